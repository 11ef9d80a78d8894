#pragma once
// Every message box of the program goes through here: one default title,
// the icons, and a hook so tests can read and answer them without a dialog.
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

extern const QString TituloAplicacion; // "Punto de Quelvo"

struct Mensaje {
    QString texto;
    QString titulo;
    QMessageBox::Icon icono = QMessageBox::NoIcon;
    QMessageBox::StandardButtons botones = QMessageBox::Ok;
};

class ErrorBD;

namespace Mensajes {
// Shows the message and returns the button pressed.
QMessageBox::StandardButton muestra(const QString &texto,
                                    QMessageBox::Icon icono = QMessageBox::NoIcon,
                                    const QString &titulo = QString(),
                                    QMessageBox::StandardButtons botones = QMessageBox::Ok);
inline void aviso(const QString &t, const QString &titulo = QString())
{ muestra(t, QMessageBox::NoIcon, titulo); }
inline void info(const QString &t, const QString &titulo = QString())
{ muestra(t, QMessageBox::Information, titulo); }
inline void critico(const QString &t, const QString &titulo = QString())
{ muestra(t, QMessageBox::Critical, titulo); }
// A statement the server refused: the text, then the refusal's number and words (critical icon).
void rechazado(const QString &texto, const ErrorBD &e, const QString &titulo);
// Yes/No questions carry no icon, as the shop's screens always showed them.
inline bool pregunta(const QString &t, const QString &titulo = QString())
{ return muestra(t, QMessageBox::NoIcon, titulo, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes; }

// Text prompt; returns false when cancelled.
bool pideTexto(const QString &pregunta, const QString &titulo, QString &respuesta);

using Gancho = std::function<QMessageBox::StandardButton(const Mensaje &)>;
using GanchoTexto = std::function<bool(const QString &pregunta, QString &respuesta)>;
// Tests answer messages here; an empty hook shows real dialogs.
void ponGancho(Gancho g);
void ponGanchoTexto(GanchoTexto g);
}
