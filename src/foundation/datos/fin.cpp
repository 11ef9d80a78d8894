/*
 * Keeps numbered end actions and an optional hook. TerminaPrograma runs the actions in ascending
 * id order, then either hands the code to the hook or flushes output and exits at once.
 */
#include "foundation/datos/fin.h"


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
    acciones().insert(++serie, std::move(accion));
    return serie;
}
void quita(int id) { acciones().remove(id); }
void ponGancho(std::function<void(int)> g) { gancho() = std::move(g); }
}

void TerminaPrograma(int codigo)
{
    // Blocks re-entry, so an action that itself calls TerminaPrograma returns immediately.
    if (terminando) return;
    terminando = true;
    const auto copia = acciones();
    for (const auto &a : copia) {
        try { a(); } catch (...) { /* the end must not fail */ }
    }
    if (gancho()) {
        terminando = false;
        gancho()(codigo);
        return;
    }
    std::fflush(nullptr);
    // Everything that matters is in the database already; nothing else to unwind.
    ::_exit(codigo);
}
