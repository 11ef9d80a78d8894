#pragma once
// The stored receipt printer: row 1 of table impresoraticket, role 'CUPON'.
#include <QString>
#include <optional>

class Conexion;

class ImpresoraCupon {
public:
    explicit ImpresoraCupon(Conexion &c) : m_c(c) {}
    // The stored name; nothing when there is no such row.
    std::optional<QString> Lee();
    // Stores the name in row 1, creating the row when it is missing, so a
    // save is never lost. ErrorBD when the server refuses it.
    void GuardaImpresoraCupon(const QString &nombre);

private:
    Conexion &m_c;
};
