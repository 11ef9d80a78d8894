/*
 * Builds the program's main window: a QMainWindow whose central widget is an MDI area that paints
 * its own background, plus a status bar that stays hidden. Screens open as child windows through
 * abre, which passes the area on to Controles::abreEnArea. Closing the main window is refused:
 * closeEvent shows a notice and ignores the event, so the window stays open. fijaLocalMexico sets
 * the process-wide default locale to Spanish (Mexico) and turns off digit grouping.
 */
#include "foundation/vista/mdiprincipal.h"

#include "foundation/vista/controles.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLinearGradient>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>

namespace {
// The background picture, drawn at whatever size the area has.
class AreaConFondo : public QMdiArea {
public:
    using QMdiArea::QMdiArea;
protected:
    // Paints on the viewport, the widget a QMdiArea actually shows, so the picture is redrawn at
    // the viewport's current size on every repaint.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(viewport());
        const QRect r = viewport()->rect();
        // The gradient runs vertically from the viewport's top edge (lighter blue) to its bottom
        // edge (darker), so it stretches as the window is resized.
        QLinearGradient g(0, 0, 0, r.height());
        g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
        g.setColorAt(1, QColor(0x0b, 0x23, 0x3a));
        p.fillRect(r, g);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f(QStringLiteral("DejaVu Sans"), 56, QFont::Bold);
        p.setFont(f);
        // White at alpha 40 out of 255 keeps both texts a faint watermark behind the child
        // windows.
        p.setPen(QColor(255, 255, 255, 40));
        p.drawText(r.adjusted(0, 0, -40, -40), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Quelvo"));
        f.setPointSize(14);
        f.setBold(false);
        p.setFont(f);
        // The smaller line is inset 18 px from the bottom, against 40 px for the title, so it sits
        // below the title and slightly further left (44 px against 40 px from the right).
        p.drawText(r.adjusted(0, 0, -44, -18), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Punto de venta"));
    }
};
}

void fijaLocalMexico()
{
    QLocale mx(QLocale::Spanish, QLocale::Mexico);
    // With grouping off, numbers formatted through the default locale print as 1234.5 rather than
    // 1,234.5.
    mx.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(mx);
}

MDIPrincipal::MDIPrincipal(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIPrincipal"));
    setWindowTitle(QStringLiteral("Quelvo"));
    // No close command: the program ends only through its own screens.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    m_area = new AreaConFondo(this);
    m_area->setObjectName(QStringLiteral("areaMDI"));
    setCentralWidget(m_area);
    auto *barra = new QStatusBar(this);
    barra->setObjectName(QStringLiteral("StatusBar1"));
    barra->setSizeGripEnabled(false);
    setStatusBar(barra);
    barra->hide(); // empty until a login fills it
    resize(1024, 720);
}

MDIPrincipal::~MDIPrincipal() = default;

QStatusBar *MDIPrincipal::StatusBar1() const { return statusBar(); }

QMdiSubWindow *MDIPrincipal::abre(QWidget *forma, bool centrar, bool cerrable)
{
    return Controles::abreEnArea(m_area, forma, centrar, cerrable);
}

void MDIPrincipal::closeEvent(QCloseEvent *e)
{
    // The notice runs inside protegido, so an exception thrown while showing it takes the
    // unhandled-error path rather than escaping the close handler.
    protegido([&] {
        Mensajes::aviso(QStringLiteral("No puede cerrar el sistema desde aqui!"));
    });
    // Ignoring the event after the notice is what keeps the main window open.
    e->ignore();
}
