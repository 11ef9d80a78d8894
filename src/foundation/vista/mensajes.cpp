/*
 * Shows the program's message boxes and text prompts, using TituloAplicacion when the title is
 * empty and the active window as parent. When a hook has been set through ponGancho or
 * ponGanchoTexto, muestra and pideTexto pass the request to it and return its answer without
 * opening any dialog. Both hooks live in function-local statics, so they stay empty until set.
 */
#include "foundation/vista/mensajes.h"

#include "foundation/datos/basedatos.h"

#include <QApplication>
#include <QInputDialog>
#include <QPushButton>

const QString TituloAplicacion = QStringLiteral("Punto de Quelvo");

namespace {
Mensajes::Gancho &gancho() { static Mensajes::Gancho g; return g; }
Mensajes::GanchoTexto &ganchoTexto() { static Mensajes::GanchoTexto g; return g; }
}

namespace Mensajes {

QMessageBox::StandardButton muestra(const QString &texto, QMessageBox::Icon icono,
                                    const QString &titulo, QMessageBox::StandardButtons botones)
{
    Mensaje m{texto, titulo.isEmpty() ? TituloAplicacion : titulo, icono, botones};
    if (gancho()) return gancho()(m);
    QMessageBox box(m.icono, m.titulo, m.texto, m.botones, QApplication::activeWindow());
    // Only button sets containing Yes get Spanish labels; the code assumes such a set also
    // contains No, because button(No) is dereferenced.
    if (botones & QMessageBox::Yes) {
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sí"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    }
    // exec returns the pressed button's StandardButton value, which is cast back to the enum.
    return QMessageBox::StandardButton(box.exec());
}

bool pideTexto(const QString &pregunta, const QString &titulo, QString &respuesta)
{
    if (ganchoTexto()) return ganchoTexto()(pregunta, respuesta);
    bool ok = false;
    // The prompt starts with the caller's current respuesta as its default text.
    QString r = QInputDialog::getText(QApplication::activeWindow(), titulo.isEmpty() ? TituloAplicacion : titulo,
                                      pregunta, QLineEdit::Normal, respuesta, &ok);
    // On cancel respuesta keeps the text it came in with; it is replaced only when the user
    // accepts.
    if (ok) respuesta = r;
    return ok;
}

void rechazado(const QString &texto, const ErrorBD &e, const QString &titulo)
{
    critico(texto + QStringLiteral("\n\n") + e.motivo(), titulo);
}

void ponGancho(Gancho g) { gancho() = std::move(g); }
void ponGanchoTexto(GanchoTexto g) { ganchoTexto() = std::move(g); }
}
