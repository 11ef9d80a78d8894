#pragma once
// The one way the program ends, and the path of errors no screen handles.
#include <QApplication>
#include <functional>
#include <exception>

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

// The error's number and description in a message box, then the end; a change
// refused while the database is being restored is only told.
void ErrorNoManejado(const std::exception_ptr &e);

// Runs an event handler; an error escaping it takes the unhandled-error path.
template <typename F>
void protegido(F &&f)
{
    try {
        f();
    } catch (...) {
        ErrorNoManejado(std::current_exception());
    }
}

// Catches what escapes any event handler, so no exception crosses the event loop.
class Aplicacion : public QApplication {
public:
    Aplicacion(int &argc, char **argv);
    bool notify(QObject *receptor, QEvent *evento) override;
};
