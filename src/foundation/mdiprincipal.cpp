/*
 * Builds the program's main window. It holds a multiple-document area painted with a gradient and
 * captions, a status bar hidden until a login fills it, and a close command that is always
 * refused. inicia runs the start sequence: locale, maximized window, database connection, ticket
 * printer, then frmSplash as the first subwindow. The window registers itself in g_instancia so
 * other code reaches it through instancia().
 */
#include "foundation/mdiprincipal.h"

#include "foundation/config.h"
#include "foundation/fin.h"
#include "foundation/frmsplash.h"
#include "foundation/fungen.h"
#include "foundation/globales.h"
#include "foundation/mensajes.h"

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
MDIPrincipal *g_instancia = nullptr;

// The background picture, drawn at whatever size the area has.
class AreaConFondo : public QMdiArea {
public:
    using QMdiArea::QMdiArea;
protected:
    // The whole viewport rect is refilled on each paint, so gradient and bottom-right captions
    // follow any resize.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(viewport());
        const QRect r = viewport()->rect();
        QLinearGradient g(0, 0, 0, r.height());
        g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
        g.setColorAt(1, QColor(0x0b, 0x23, 0x3a));
        p.fillRect(r, g);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f(QStringLiteral("DejaVu Sans"), 56, QFont::Bold);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 40));
        p.drawText(r.adjusted(0, 0, -40, -40), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Quelvo"));
        f.setPointSize(14);
        f.setBold(false);
        p.setFont(f);
        p.drawText(r.adjusted(0, 0, -44, -18), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Punto de venta"));
    }
};
}

void fijaLocalMexico()
{
    QLocale mx(QLocale::Spanish, QLocale::Mexico);
    // Without group separators QLocale writes 1234.5 with no thousands mark; setDefault affects
    // every QLocale made afterwards.
    mx.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(mx);
}

MDIPrincipal::MDIPrincipal(QWidget *parent) : QMainWindow(parent)
{
    g_instancia = this;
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

MDIPrincipal::~MDIPrincipal()
{
    // Cleared only when this window is the registered one, so destroying an older window leaves a
    // newer registration intact.
    if (g_instancia == this) g_instancia = nullptr;
}

MDIPrincipal *MDIPrincipal::instancia() { return g_instancia; }

QStatusBar *MDIPrincipal::StatusBar1() const { return statusBar(); }

std::function<void()> &MDIPrincipal::abreLogin()
{
    // One std::function for the whole process, empty until some code assigns it; calling it while
    // empty throws std::bad_function_call.
    static std::function<void()> f;
    return f;
}

QMdiSubWindow *MDIPrincipal::abre(QWidget *forma, bool centrar, bool cerrable)
{
    // Both form and subwindow delete themselves on close, so neither pointer may be used after
    // that.
    forma->setAttribute(Qt::WA_DeleteOnClose);
    Qt::WindowFlags marco = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (cerrable) marco |= Qt::WindowCloseButtonHint;
    QMdiSubWindow *sub = m_area->addSubWindow(forma, marco);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(forma->windowTitle());
    sub->setWindowIcon(QIcon());
    sub->adjustSize();
    sub->show();
    if (centrar) CentraForma(forma, this);
    m_area->setActiveSubWindow(sub);
    return sub;
}

void MDIPrincipal::closeEvent(QCloseEvent *e)
{
    protegido([&] {
        Mensajes::aviso(QStringLiteral("No puede cerrar el sistema desde aqui!"));
    });
    // Ignoring the event keeps the window open after every close request, once the notice has run
    // inside protegido.
    e->ignore();
}

bool MDIPrincipal::inicia()
{
    fijaLocalMexico();
    auto *w = new MDIPrincipal;
    if (QScreen *pantalla = QGuiApplication::primaryScreen()) w->setGeometry(pantalla->availableGeometry());
    w->showMaximized();
    const Config &c = config();
    // The locale is set before any widget exists and the window is shown before connecting; on
    // failure inicia returns false with the window still open.
    if (!ConectaBase(c.host, c.baseDatos, c.usuario, c.password)) return false;
    TraeImpresoraTicket();
    w->abre(new frmSplash);
    return true;
}
