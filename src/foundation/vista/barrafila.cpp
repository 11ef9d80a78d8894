/*
 * Keeps a column of square buttons aligned with the list's selected or clicked row. Clicks,
 * selection changes and scrolling all call sigue, which maps the row's top into this column,
 * spaces the buttons and clamps the stack inside the column, then emits siguio.
 */
#include "foundation/vista/barrafila.h"

#include "foundation/vista/controles.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/protegido.h"

#include <QScrollBar>
#include <QToolButton>

BarraDeFila::BarraDeFila(ListGrid *lista, int desplazamientoTwips, int lado, QWidget *parent)
    : QWidget(parent), m_lista(lista), m_desplazamiento(desplazamientoTwips), m_lado(lado)
{
    setObjectName(QStringLiteral("barraDeFila"));
    setFixedWidth(lado + 4);
    connect(lista, &ListGrid::filaClic, this, [this](int fila) { protegido([this, fila] { sigue(fila); }); });
    connect(lista, &ListGrid::seleccionCambiada, this, [this](int fila) { protegido([this, fila] { sigue(fila); }); });
    connect(lista->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { protegido([this] { sigue(m_lista->filaSeleccionada()); }); });
}

QToolButton *BarraDeFila::agrega(const char *nombre, const QIcon &icono, const QString &tip)
{
    QToolButton *b = Controles::botonImagen(this, nombre, icono, tip, m_lado - 12);
    b->setAutoRaise(false);
    b->setFixedSize(m_lado, m_lado);
    m_botones << b;
    sigue(-1);
    return b;
}

void BarraDeFila::sigue(int fila)
{
    const bool hay = fila >= 0 && fila < m_lista->filas();
    // Losing the row after one was shown leaves the buttons where they are and only reports -1.
    if (!hay && m_fila >= 0 && m_fila < m_lista->filas()) {
        emit siguio(-1);
        return;
    }
    // Step between buttons: 480 twips, but never less than a button plus 4 pixels; with lado 32 at
    // least 36.
    const int paso = qMax(m_lista->twipsAPixeles(480), m_lado + 4);
    // Stack height: three buttons with step 36 and lado 32 give 2*36+32 = 104.
    const int alto = int(m_botones.size() - 1) * paso + m_lado;
    int y = 0;
    if (hay) {
        m_fila = fila;
        // Row top mapped through the window into this column, then moved by the configured twips
        // offset.
        y = mapFrom(window(), m_lista->mapTo(window(), QPoint(0, m_lista->topeFila(fila)))).y()
            + m_lista->twipsAPixeles(m_desplazamiento);
    }
    // Clamped so the whole stack stays inside: a column 300 high with a 104 stack keeps y between
    // 0 and 196; a column shorter than the stack pins it at 0.
    y = qBound(0, y, qMax(0, height() - alto));
    for (int i = 0; i < m_botones.size(); ++i) m_botones[i]->move(2, y + i * paso);
    emit siguio(hay ? fila : -1);
}

void BarraDeFila::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const int fila = m_lista->filaSeleccionada();
    // Without a selection the last followed row keeps the buttons by it.
    sigue(fila >= 0 ? fila : m_fila);
}
