/*
 * Ends the program through a single path: actions registered with Fin::alTerminar run in
 * registration order, then a test hook or _exit. Errors that escape any handler end in
 * ErrorNoManejado, reached through protegido or Aplicacion::notify. The error is shown, and the
 * program ends except for the restore refusal, which only shows a message.
 */
#include "foundation/fin.h"

#include "foundation/basedatos.h"
#include "foundation/mensajes.h"

#include <QMap>
#include <cstdio>
#include <unistd.h>

namespace {
QMap<int, std::function<void()>> &acciones() { static QMap<int, std::function<void()>> a; return a; }
std::function<void(int)> &gancho() { static std::function<void(int)> g; return g; }
bool terminando = false;
}

namespace Fin {
int alTerminar(std::function<void()> accion)
{
    static int serie = 0;
    // Ids only grow, so the QMap's key order is registration order.
    acciones().insert(++serie, std::move(accion));
    return serie;
}
void quita(int id) { acciones().remove(id); }
void ponGancho(std::function<void(int)> g) { gancho() = std::move(g); }
}

void TerminaPrograma(int codigo)
{
    // Guards against re-entry, for example an action that fails and leads back here.
    if (terminando) return;
    terminando = true;
    // Runs over a copy, so an action that calls Fin::quita does not change the map being walked.
    const auto copia = acciones();
    for (const auto &a : copia) {
        try { a(); } catch (...) { /* the end must not fail */ }
    }
    if (gancho()) {
        // Cleared before the hook is called, so a test can end the program again later.
        terminando = false;
        gancho()(codigo);
        return;
    }
    // _exit skips stdio flushing and static destructors, so pending output is written first.
    std::fflush(nullptr);
    // Everything that matters is in the database already; nothing else to unwind.
    ::_exit(codigo);
}

void ErrorNoManejado(const std::exception_ptr &e)
{
    // Stays -1 for errors that are not ErrorBD.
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
            // The program keeps running; TerminaPrograma is not called.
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
        // The event counts as handled after the error path has run.
        return true;
    }
}
