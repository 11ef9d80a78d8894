/*
 * Gathers helpers shared by screens: the version text, telling user-made focus-outs apart,
 * centring a screen in the MDI area or on the display, opening the database connection with its
 * failure handling, and choosing the receipt printer. The current printer name and an optional
 * test list of installed printers live in function-local statics, so each is created on first use
 * and shared by every caller.
 */
#include "foundation/vista/fungen.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/fin.h"
#include "foundation/datos/impresoracupon.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QPrinterInfo>
#include <QWidget>

QString versionPrograma()
{
    return QStringLiteral("%1.%2.%3").arg(QUELVO_VERSION_MAJOR).arg(QUELVO_VERSION_MINOR).arg(QUELVO_VERSION_PATCH);
}

bool SalidaPorElUsuario(const QEvent *e)
{
    // Popup, active-window and other focus reasons return false.
    if (e->type() != QEvent::FocusOut) return false;
    const auto razon = static_cast<const QFocusEvent *>(e)->reason();
    return razon == Qt::TabFocusReason || razon == Qt::BacktabFocusReason || razon == Qt::MouseFocusReason
           || razon == Qt::ShortcutFocusReason;
}

void CentraForma(QWidget *forma, QWidget *principal)
{
    if (!forma || !principal) return;
    // Inside the MDI area the screen's frame is its sub-window.
    QWidget *marco = forma;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(forma->parentWidget())) marco = sub;
    QWidget *area = principal;
    // Given a window that is not an area, the first `QMdiArea` among its descendants is used;
    // without one, the window itself is the reference.
    if (auto *mdi = qobject_cast<QMdiArea *>(principal)) area = mdi->viewport();
    else if (auto *hija = principal->findChild<QMdiArea *>()) area = hija->viewport();
    const QSize dentro = area->size();
    // Example: a 1000×700 area and a 400×300 frame give (300, 200); a frame wider than the area
    // gets a negative x.
    marco->move((dentro.width() - marco->width()) / 2, (dentro.height() - marco->height()) / 2);
}

void CentraEnPantalla(QWidget *forma)
{
    if (!forma) return;
    QWidget *marco = forma;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(forma->parentWidget())) marco = sub;
    QWidget *area = marco->parentWidget();
    QScreen *pantalla = (area ? area : marco)->screen();
    if (!pantalla) return;
    const QPoint centro = pantalla->geometry().center();
    // The display's centre is in global coordinates, so it is mapped into the area's coordinates
    // before the frame is moved there.
    const QPoint en = area ? area->mapFromGlobal(centro) : centro;
    marco->move(en.x() - marco->width() / 2, en.y() - marco->height() / 2);
}

QString textoSinConexion()
{
    return QStringLiteral("No tiene conexión a la red Internet/Intranet,\n"
                          "ó el servidor de la base de datos está detenido.\n"
                          "\n"
                          "Por favor verifique ó de aviso al administrador del sistema. \n"
                          "correo electronico:")
           + config().correoSoporte
           + QStringLiteral("\n\nSe cerrará el sistema.");
}

bool ConectaBase(Conexion &conexion, const QString &host, const QString &baseDatos, const QString &usuario,
                 const QString &password)
{
    try {
        // With a blank user, database or host no connection is attempted and true is still
        // returned.
        if (!usuario.trimmed().isEmpty() && !baseDatos.trimmed().isEmpty() && !host.trimmed().isEmpty())
            conexion.OpenConnection(host, usuario, password, baseDatos, config().puerto, config().socket);
    } catch (const ErrorBD &e) {
        if (e.numero == ErrorSinConexion) {
            Mensajes::critico(textoSinConexion(), QStringLiteral("Sin Conexión a la Red"));
            // Only the no-connection error ends the program; every other database error is passed
            // to `ErrorNoManejado` and the program goes on.
            TerminaPrograma(1);
            return false;
        }
        // A refused account or a missing database: say which, rather than fail later.
        ErrorNoManejado(std::current_exception());
        return false;
    }
    return true;
}

namespace {
std::optional<QStringList> &listaPrueba() { static std::optional<QStringList> l; return l; }
QString &impresoraActual()
{
    // Read from the system once, on first use; later changes come only through `ponActual`.
    static QString n = QPrinterInfo::defaultPrinterName();
    return n;
}
}

namespace Impresoras {
QStringList instaladas()
{
    // A test list, once set, replaces the system's list until `ponListaPrueba` is given an empty
    // optional.
    if (listaPrueba()) return *listaPrueba();
    return QPrinterInfo::availablePrinterNames();
}
void ponListaPrueba(std::optional<QStringList> lista) { listaPrueba() = std::move(lista); }
QString actual() { return impresoraActual(); }
void ponActual(const QString &nombre) { impresoraActual() = nombre; }
}

void SeleccionaImpresora(const QString &nombre)
{
    // The comparison is exact; with no installed printer of that name, the current printer stays
    // as it was.
    for (const QString &p : Impresoras::instaladas())
        if (p == nombre) Impresoras::ponActual(p);
}

void TraeImpresoraTicket(Sesion &sesion)
{
    // No stored row keeps the printer the session had.
    if (const auto guardada = ImpresoraCupon(sesion.conexion()).Lee()) sesion.impresoraTicket = *guardada;
    // The session's printer becomes current only if it is installed now.
    SeleccionaImpresora(sesion.impresoraTicket);
}
