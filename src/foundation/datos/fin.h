#pragma once
// The one way the program ends.
#include <functional>

// Runs what must happen before the end, then ends the process with the code.
// Callers return right after it (in tests the hook records the end instead).
void TerminaPrograma(int codigo);

namespace Fin {
// Registered actions run by TerminaPrograma before the end (in order of registration).
int alTerminar(std::function<void()> accion);
void quita(int id);
// Tests record the end here instead of ending the process.
void ponGancho(std::function<void(int)> g);
}
