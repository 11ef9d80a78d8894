/*
 * Reports errors that no screen handled. ErrorNoManejado rethrows the captured exception to learn
 * its kind, shows its number and description, and then ends the program with code 1. A database
 * refusal numbered 1290 is only told, and the program goes on. Aplicacion::notify wraps every
 * event delivery so that an exception thrown by a handler reaches this path instead of leaving the
 * event loop.
 */
#include "foundation/vista/protegido.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/fin.h"
#include "foundation/vista/mensajes.h"

void ErrorNoManejado(const std::exception_ptr &e)
{
    // -1 is the number shown for errors that are not ErrorBD.
    int numero = -1;
    QString descripcion;
    try {
        std::rethrow_exception(e);
    } catch (const ErrorBD &x) {
        // Refused whole while the shop's database is restored: nothing was
        // written, and the till works again once the restore ends.
        if (x.numero == 1290) {
            Mensajes::critico(QStringLiteral("La base de datos de la tienda se está restaurando y por ahora no acepta cambios; "
                                             "no se guardó nada.\nIntente de nuevo cuando termine la restauración."),
                              QStringLiteral("Base de datos en restauración"));
            // Returns before TerminaPrograma, so this refusal does not end the program.
            return;
        }
        numero = x.numero;
        descripcion = x.descripcion;
    } catch (const std::exception &x) {
        descripcion = QString::fromUtf8(x.what());
    } catch (...) {
        descripcion = QStringLiteral("Error desconocido");
    }
    Mensajes::critico(QStringLiteral("Error %1\n%2").arg(numero).arg(descripcion));
    TerminaPrograma(1);
}

Aplicacion::Aplicacion(int &argc, char **argv) : QApplication(argc, argv) {}

bool Aplicacion::notify(QObject *receptor, QEvent *evento)
{
    try {
        return QApplication::notify(receptor, evento);
    } catch (...) {
        ErrorNoManejado(std::current_exception());
        // Reached when ErrorNoManejado returns, as after the restore notice; the event is then
        // reported as handled.
        return true;
    }
}
