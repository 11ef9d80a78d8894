#pragma once
// The path of errors no screen handles.
#include <QApplication>
#include <exception>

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
