#pragma once
// General procedures shared by the screens.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Conexion;
class QEvent;
class QWidget;
class Sesion;

// "1.4.1": major, minor and revision of the program.
QString versionPrograma();

// True for a focus-out the user caused (Tab, a click, a shortcut); a message
// box or another window taking the focus does not count.
bool SalidaPorElUsuario(const QEvent *e);

// Places a screen in the middle of the main window's inner area (the main
// window or its area may be given).
void CentraForma(QWidget *forma, QWidget *principal);
// Places a screen in its window's area so that it stands in the middle of the
// whole display the main window is on.
void CentraEnPantalla(QWidget *forma);

// Opens the till's connection; on an unreachable server shows the connection
// message and ends the program. Returns false when the program is ending.
bool ConectaBase(Conexion &conexion, const QString &host, const QString &baseDatos, const QString &usuario,
                 const QString &password);
QString textoSinConexion();

// Reads the stored receipt printer into the session and makes it current.
void TraeImpresoraTicket(Sesion &sesion);
// Makes the installed printer of exactly that name (letter case included) current.
void SeleccionaImpresora(const QString &nombre);

namespace Impresoras {
// Device names of the installed printers; tests may hand in their own list.
QStringList instaladas();
void ponListaPrueba(std::optional<QStringList> lista);
// The printer the next printout goes to; empty means the system's default.
QString actual();
void ponActual(const QString &nombre);
}
