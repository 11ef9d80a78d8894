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
#include <QStatusBar>

namespace { MDIPrincipal *g_instancia = nullptr; }

void fijaLocalMexico()
{
    QLocale mx(QLocale::Spanish, QLocale::Mexico);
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
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("areaMDI"));
    setCentralWidget(m_area);
    auto *barra = new QStatusBar(this);
    barra->setObjectName(QStringLiteral("StatusBar1"));
    barra->setSizeGripEnabled(false);
    setStatusBar(barra);
    barra->hide(); // empty until a login fills it
    resize(1024, 720);
    pintaFondo();
}

MDIPrincipal::~MDIPrincipal()
{
    if (g_instancia == this) g_instancia = nullptr;
}

MDIPrincipal *MDIPrincipal::instancia() { return g_instancia; }

QStatusBar *MDIPrincipal::StatusBar1() const { return statusBar(); }

std::function<void()> &MDIPrincipal::abreLogin()
{
    static std::function<void()> f;
    return f;
}

QMdiSubWindow *MDIPrincipal::abre(QWidget *forma, bool centrar)
{
    forma->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = m_area->addSubWindow(forma, Qt::SubWindow | Qt::CustomizeWindowHint
                                                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(forma->windowTitle());
    sub->setWindowIcon(QIcon());
    sub->adjustSize();
    sub->show();
    if (centrar) CentraForma(forma, this);
    forma->activateWindow();
    return sub;
}

void MDIPrincipal::closeEvent(QCloseEvent *e)
{
    protegido([&] {
        Mensajes::aviso(QStringLiteral("No puede cerrar el sistema desde aqui!"));
    });
    e->ignore();
}

void MDIPrincipal::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    pintaFondo();
}

void MDIPrincipal::pintaFondo()
{
    const QSize t = m_area->viewport()->size().expandedTo(QSize(400, 300));
    QPixmap fondo(t);
    QPainter p(&fondo);
    QLinearGradient g(0, 0, 0, t.height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0x0b, 0x23, 0x3a));
    p.fillRect(fondo.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("DejaVu Sans"), 56, QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 40));
    p.drawText(fondo.rect().adjusted(0, 0, -40, -30), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Quelvo"));
    f.setPointSize(14);
    f.setBold(false);
    p.setFont(f);
    p.drawText(fondo.rect().adjusted(0, 0, -44, -12), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("Punto de venta"));
    m_area->setBackground(fondo);
}

bool MDIPrincipal::inicia()
{
    fijaLocalMexico();
    auto *w = new MDIPrincipal;
    w->showMaximized();
    const Config &c = config();
    if (!ConectaBase(c.host, c.baseDatos, c.usuario, c.password)) return false;
    TraeImpresoraTicket();
    w->abre(new frmSplash);
    return true;
}
