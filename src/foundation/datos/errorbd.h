#pragma once
// What the server or the connection refused, and how the work takes it.
#include <QString>
#include <stdexcept>

// A failing statement or connection: the server's number and description.
class ErrorBD : public std::runtime_error {
public:
    ErrorBD(int numero, const QString &descripcion);
    // "(Error N: text)", as messages name a refusal.
    QString motivo() const;
    int numero;
    QString descripcion;
};

// Returned by OpenConnection when the server cannot be reached.
constexpr int ErrorSinConexion = 40003;
// A node of a cluster that answered but is not ready to serve (1047, as the server says it).
constexpr int NodoNoListo = 1047;

// True when the server itself answered with the error (a deadlock, a lock wait,
// a refused value): the connection still works and the work can be retried.
// False for a lost connection, which takes the unhandled-error path.
bool servidorRespondio(const ErrorBD &e);
// Among those, the ones that pass by themselves (a lock wait, a deadlock):
// trying again can succeed. Any other refusal is about the values sent.
bool servidorOcupado(const ErrorBD &e);
