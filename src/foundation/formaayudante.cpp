/*
 * Emits cerrada at most once, the first time a close is accepted.
 */
#include "foundation/formaayudante.h"

#include <QCloseEvent>

void FormaAyudante::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    if (!e->isAccepted() || m_cerrada) return;
    m_cerrada = true;
    emit cerrada();
}
