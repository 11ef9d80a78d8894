/*
 * Builds labels, buttons, grids and whole screen layouts, and opens, fronts, closes and resizes
 * screens as child windows of the main window's MDI area. Each builder parents its widgets to the
 * `padre` it is given. `rejillaCampos` returns a grid with no owner, which `disponeForma` then
 * places. Every window opened through `abreEnArea` gets a `VuelveAlQueLaAbrio` filter: when that
 * window hides, the front goes back to the window that was active when it opened. `abreJunto` and
 * `abreAyudante` fall back to a standalone window when the screen has no area, and then return
 * null.
 */
#include "foundation/vista/controles.h"

#include "foundation/vista/fungen.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Controles {

QLabel *etiqueta(QWidget *padre, const char *nombre, const QString &texto, int puntos, bool negrita)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(QLatin1String(nombre));
    // The font is touched only when a size or bold is asked for; a size of 0 or less keeps the
    // inherited point size.
    if (puntos > 0 || negrita) {
        QFont f = l->font();
        if (puntos > 0) f.setPointSize(puntos);
        f.setBold(negrita);
        l->setFont(f);
    }
    return l;
}

QLabel *etiquetaEnMarco(QWidget *padre, const char *marco, const QString &titulo, const char *nombre, int puntos)
{
    auto *g = new QGroupBox(titulo, padre);
    g->setObjectName(QLatin1String(marco));
    // The label is parented to the group box, so the frame can be reached through `parentWidget()`
    // of the returned label.
    QLabel *l = etiqueta(g, nombre, QString(), puntos, true);
    l->setAlignment(Qt::AlignCenter);
    auto *lay = new QVBoxLayout(g);
    lay->setContentsMargins(8, 4, 8, 6);
    lay->addWidget(l);
    return l;
}

QToolButton *botonImagen(QWidget *padre, const char *nombre, const QIcon &icono, const QString &tip, int lado,
                         const QString &texto)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(QLatin1String(nombre));
    b->setIcon(icono);
    b->setToolTip(tip);
    b->setIconSize(QSize(lado, lado));
    b->setAutoRaise(true);
    // A picture pressed must not first trip the focus-out checks of the boxes.
    b->setFocusPolicy(Qt::NoFocus);
    // An empty text leaves an icon-only button in the default tool-button style.
    if (!texto.isEmpty()) {
        b->setText(texto);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    return b;
}

QPushButton *boton(QWidget *padre, const char *nombre, const QString &texto, int puntos, int alto)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QLatin1String(nombre));
    b->setMinimumHeight(alto);
    QFont f = b->font();
    f.setPointSize(puntos);
    f.setBold(true);
    b->setFont(f);
    return b;
}

QGridLayout *rejillaCampos(QWidget *padre, const QList<CampoRotulado> &campos, Qt::Alignment alineacionCampo)
{
    // The grid has no parent widget; the caller must put it in a layout, as `disponeForma` does
    // for layout parts.
    auto *rejilla = new QGridLayout;
    rejilla->setHorizontalSpacing(12);
    int fila = 0;
    for (const CampoRotulado &c : campos) {
        QLabel *l = etiqueta(padre, c.etiqueta, c.texto);
        // As the buddy, the label's mnemonic moves the focus to the field.
        l->setBuddy(c.campo);
        rejilla->addWidget(l, fila, 0);
        rejilla->addWidget(c.campo, fila++, 1, alineacionCampo);
    }
    return rejilla;
}

void disponeForma(QWidget *pantalla, const QList<QObject *> &partes, const QList<QWidget *> &botones, QObject *crece)
{
    auto *lay = new QVBoxLayout(pantalla);
    lay->setContentsMargins(16, 12, 16, 12);
    for (QObject *o : partes) {
        // Only `crece` gets stretch 1, so it alone takes the spare height; with `crece` null, no
        // part grows.
        const int estira = o == crece ? 1 : 0;
        // A part that is neither a layout nor a widget is skipped.
        if (auto *l = qobject_cast<QLayout *>(o)) lay->addLayout(l, estira);
        else if (auto *w = qobject_cast<QWidget *>(o)) lay->addWidget(w, estira);
    }
    auto *abajo = new QHBoxLayout;
    // The stretch before the buttons pushes them to the right edge.
    abajo->addStretch();
    for (QWidget *b : botones) abajo->addWidget(b);
    lay->addLayout(abajo);
}

void disponeLista(QWidget *pantalla, const QList<QWidget *> &arriba, QWidget *lista, QWidget *botones, QWidget *cerrar)
{
    auto *centro = new QHBoxLayout;
    centro->addWidget(lista, 1);
    centro->addWidget(botones);
    auto *abajo = new QHBoxLayout;
    abajo->addStretch();
    abajo->addWidget(cerrar);
    auto *lay = new QVBoxLayout(pantalla);
    lay->setContentsMargins(16, 12, 16, 12);
    for (QWidget *w : arriba) lay->addWidget(w);
    // The middle row takes the spare height and the list takes the spare width, so the buttons and
    // the close picture keep their natural size.
    lay->addLayout(centro, 1);
    lay->addLayout(abajo);
}

namespace {
// The one rule of which window is in front: a window that goes away hands the
// front back to the window the user was in when it opened (its opener), never
// to whichever the area would pick; with no opener left, the top one stays.
class VuelveAlQueLaAbrio : public QObject {
public:
    // Parented to the sub-window, the filter is deleted with it; `QPointer` turns `m_abridor` null
    // if the opener is deleted first.
    VuelveAlQueLaAbrio(QMdiSubWindow *sub, QMdiSubWindow *abridor) : QObject(sub), m_abridor(abridor) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Hide) return false;
        auto *sub = static_cast<QMdiSubWindow *>(o);
        QMdiArea *area = sub->mdiArea();
        if (!area) return false;
        // The opener is used only while it still exists and is visible.
        QMdiSubWindow *destino = m_abridor && m_abridor->isVisible() ? m_abridor.data() : nullptr;
        if (!destino) {
            const QList<QMdiSubWindow *> pila = area->subWindowList(QMdiArea::StackingOrder);
            // Stacking order lists the topmost window last, so the walk goes backwards and takes
            // the highest visible window other than the one hiding.
            for (auto i = pila.crbegin(); i != pila.crend() && !destino; ++i)
                if (*i != sub && (*i)->isVisible()) destino = *i;
        }
        if (destino) area->setActiveSubWindow(destino);
        // The event is never consumed, so the hide itself goes ahead.
        return false;
    }

private:
    QPointer<QMdiSubWindow> m_abridor;
};
}

QMdiSubWindow *abreEnArea(QMdiArea *area, QWidget *forma, bool centrar, bool cerrable)
{
    // Read before the new window is added and activated; after that, the new window would be the
    // active one.
    QMdiSubWindow *abridor = area->activeSubWindow();
    forma->setAttribute(Qt::WA_DeleteOnClose);
    // A customised frame with only the title hint (plus close when `cerrable`) leaves out the
    // minimise and maximise buttons.
    Qt::WindowFlags marco = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (cerrable) marco |= Qt::WindowCloseButtonHint;
    QMdiSubWindow *sub = area->addSubWindow(forma, marco);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(forma->windowTitle());
    sub->setWindowIcon(QIcon());
    sub->adjustSize();
    // A screen wider or taller than the area fits it, down to its minimum; its lists scroll.
    sub->resize(sub->size().boundedTo(area->viewport()->size()).expandedTo(sub->minimumSizeHint()));
    sub->show();
    if (centrar) CentraForma(forma, area);
    area->setActiveSubWindow(sub);
    // The filter is installed last, so the hide caused by closing later activates the window
    // captured in `abridor`.
    sub->installEventFilter(new VuelveAlQueLaAbrio(sub, abridor));
    return sub;
}

QMdiArea *areaDe(const QWidget *pantalla)
{
    // Only the direct parent is checked, which is where `abreEnArea` puts the screen.
    auto *sub = pantalla ? qobject_cast<QMdiSubWindow *>(pantalla->parentWidget()) : nullptr;
    return sub ? sub->mdiArea() : nullptr;
}

QMdiSubWindow *abreJunto(const QWidget *pantalla, QWidget *forma, bool centrar, bool cerrable)
{
    if (QMdiArea *area = areaDe(pantalla)) return abreEnArea(area, forma, centrar, cerrable);
    // Standalone, the form still deletes itself when closed, as in the area case.
    forma->setAttribute(Qt::WA_DeleteOnClose);
    forma->show();
    return nullptr;
}

QMdiSubWindow *abreAyudante(const QWidget *pantalla, QWidget *forma, bool centrar)
{
    QMdiSubWindow *sub = abreJunto(pantalla, forma, centrar);
    if (!sub) return nullptr;
    // A click on the disabled screen must not bury the form that holds it.
    sub->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    sub->show();
    if (centrar) CentraForma(forma, sub->mdiArea());
    sub->mdiArea()->setActiveSubWindow(sub);
    return sub;
}

void cierraVentana(QWidget *forma)
{
    // With `WA_DeleteOnClose` on both, closing the sub-window deletes the form with it.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(forma->parentWidget())) sub->close();
    else forma->close();
}

void ajustaAlContenido(QWidget *parte)
{
    QMdiSubWindow *sub = nullptr;
    // The walk goes up from `parte` to the nearest enclosing sub-window, so any widget inside a
    // screen can be passed.
    for (QWidget *w = parte; w && !sub; w = w->parentWidget()) sub = qobject_cast<QMdiSubWindow *>(w);
    if (!sub || !sub->mdiArea()) return;
    const QRect area = sub->mdiArea()->viewport()->rect();
    // Activating the layout first makes the size hint reflect parts shown or hidden since the last
    // layout pass.
    if (QLayout *l = sub->widget()->layout()) l->activate();
    // `boundedTo` is applied last, so the area's size wins over the minimum.
    sub->resize(sub->sizeHint().expandedTo(sub->minimumSizeHint()).boundedTo(area.size()));
    QPoint p = sub->pos();
    // Example: in an 800-wide area, a 300-wide window at x 600 moves to x 500, and a negative x
    // becomes 0.
    p.setX(qMax(0, qMin(p.x(), area.width() - sub->width())));
    p.setY(qMax(0, qMin(p.y(), area.height() - sub->height())));
    sub->move(p);
}

void alFrente(QWidget *forma)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(forma->parentWidget());
    if (!sub) {
        forma->show();
        forma->raise();
        return;
    }
    sub->show();
    if (QMdiArea *area = sub->mdiArea()) area->setActiveSubWindow(sub);
}
}
