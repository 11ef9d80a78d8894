#include "foundation/vista/formaayudante.h"

#include <QCloseEvent>
#include <QVariant>

void FormaAyudante::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    if (!e->isAccepted() || m_cerrada) return;
    m_cerrada = true;
    emit cerrada();
}

void DeshabilitaMientras(QWidget *pantalla, FormaAyudante *forma)
{
    // Counted on the screen itself: it waits until the last of its forms is closed.
    static const char *const Abiertas = "quelvoFormasAbiertas";
    pantalla->setProperty(Abiertas, pantalla->property(Abiertas).toInt() + 1);
    pantalla->setEnabled(false);
    QObject::connect(forma, &FormaAyudante::cerrada, pantalla, [pantalla] {
        const int quedan = pantalla->property(Abiertas).toInt() - 1;
        pantalla->setProperty(Abiertas, quedan);
        if (quedan <= 0) pantalla->setEnabled(true);
    });
}
