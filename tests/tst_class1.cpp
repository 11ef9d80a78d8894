/*
 * Tests Class1, a balloon tip that belongs to a tool widget. Crear builds one hidden top-level tip
 * named Class1Globo for the tool, the tool's enter, move, leave, press and hide events decide when
 * it shows, and MuestraAhora shows it at once. The helpers find tips among the top-level widgets
 * and send enter, move and leave events straight to the tool, so the timings do not depend on the
 * real pointer. Every test destroys its tip, because cleanup fails if any Class1Globo window is
 * left. The checks cover defaults, colours, icons, title rules, live changes, the rest and
 * duration timers, placement and the masked balloon shape.
 */
#include "foundation/vista/class1.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include <memory>

namespace {

// Collects every top-level widget whose object name is Class1Globo; the tests use the count to
// show that no tip is leaked or made twice.
QList<QWidget *> globos()
{
    QList<QWidget *> r;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Class1Globo")) r << w;
    return r;
}

// Finds one of the tip's labels (Class1Titulo, Class1Texto or Class1Icono) by object name; a null
// tip gives null without a search, and callers dereference the result directly.
QLabel *etiqueta(QWidget *globo, const char *nombre)
{
    return globo ? globo->findChild<QLabel *>(QLatin1String(nombre)) : nullptr;
}

// A shown window that serves as the tool.
std::unique_ptr<QWidget> herramienta(QRect geometria = QRect(200, 150, 300, 160))
{
    auto w = std::make_unique<QWidget>();
    w->setGeometry(geometria);
    w->show();
    // Returns null if the window is never exposed, so each caller's QVERIFY(w) stops the test
    // before a tip is attached to a window that is not on screen.
    if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
    return w;
}

QPoint centroGlobal(QWidget *w) { return w->mapToGlobal(w->rect().center()); }

// Builds the Enter event with the local and scene positions equal and the global one mapped from
// them, so the tip sees the pointer at a known place while the real cursor stays at (5, 5).
void entra(QWidget *w, QPoint local)
{
    QEnterEvent e(local, local, w->mapToGlobal(local));
    QApplication::sendEvent(w, &e);
}

// A move with no buttons held, sent straight to the widget; the tests expect it to restart the
// tip's rest count.
void mueve(QWidget *w, QPoint local)
{
    QMouseEvent e(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A bare Leave event; the tests expect it to hide a shown tip at once and to arm the tip again for
// the next Enter.
void sale(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// Draws the running style's standard icon at 16 by 16, so it can be compared image for image with
// the tip's icon label, which must use the same size.
QImage iconoDe(QStyle::StandardPixmap cual)
{
    return QApplication::style()->standardIcon(cual).pixmap(16, 16).toImage();
}

} // namespace

class TstClass1 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void valoresIniciales();
    void crearDosVecesDejaUnGlobo();
    void destroySinGloboNoHaceNada();
    void muestraTituloTextoYColores();
    void coloresDelSistemaConCero();
    void iconos_data();
    void iconos();
    void tituloAlCrearYEnVivo();
    void cambiosEnVivo();
    void apareceTrasElReposo();
    void moverReiniciaElReposo();
    void seOcultaTrasLaDuracion();
    void seOcultaAlSalirOAlPulsar();
    void seDestruyeConElObjeto();
    void herramientaDestruidaAntes();
    void rejillaConElPunteroEncima();
    void anclaAlPuntero();
    void centradoBajoLaHerramienta();
    void arribaCuandoNoCabeAbajo();
    void formaDeGlobo();
    void textoLargoCabeEnPantalla();
};

void TstClass1::init()
{
    // Keep the pointer off every tool so no tip starts by itself.
    QCursor::setPos(QPoint(5, 5));
}

// Runs after every test. A tip window still alive here means one was left behind, and it would
// also throw off the next test's globos() count.
void TstClass1::cleanup()
{
    QVERIFY(globos().isEmpty());
}

// Defaults before any Crear: a 500 ms rest, 5000 ms on screen, style 0 (a plain rectangle), no
// icon, zero colours (the system tooltip colours) and no tip widget.
void TstClass1::valoresIniciales()
{
    Class1 c;
    QCOMPARE(c.Delay(), 500);
    QCOMPARE(c.Duracion(), 5000);
    QCOMPARE(c.Estilo(), 0);
    QCOMPARE(c.Icono(), 0);
    QCOMPARE(c.BackColor(), 0u);
    QCOMPARE(c.ForeColor(), 0u);
    QVERIFY(!c.Centrar());
    QVERIFY(c.globo() == nullptr);
}

void TstClass1::crearDosVecesDejaUnGlobo()
{
    auto w = herramienta();
    QVERIFY(w);
    Class1 c;
    c.Crear(w.get());
    QPointer<QWidget> primero = c.globo();
    QVERIFY(primero);
    // The second Crear deletes the first tip, so the QPointer goes null, and builds a fresh hidden
    // one; exactly one Class1Globo exists afterwards.
    c.Crear(w.get());
    QVERIFY(primero.isNull());
    QCOMPARE(globos().size(), 1);
    QCOMPARE(globos().first(), c.globo());
    QCOMPARE(c.globo()->objectName(), QStringLiteral("Class1Globo"));
    QVERIFY(!c.globo()->isVisible());
    c.Destroy();
}

void TstClass1::destroySinGloboNoHaceNada()
{
    Class1 c;
    // Destroy and MuestraAhora must do nothing when no tip exists, and calling Destroy twice in a
    // row must be harmless.
    c.Destroy();
    c.Destroy();
    QVERIFY(c.globo() == nullptr);
    c.MuestraAhora();
    QVERIFY(globos().isEmpty());

    auto w = herramienta();
    QVERIFY(w);
    c.Crear(w.get());
    c.Destroy();
    // A repeated Destroy after a real Crear must also leave no tip behind.
    c.Destroy();
    QVERIFY(c.globo() == nullptr);
    QVERIFY(globos().isEmpty());
    // Without a tip the tool's events change nothing.
    entra(w.get(), QPoint(10, 10));
    QTest::qWait(50);
    QVERIFY(globos().isEmpty());
}

void TstClass1::muestraTituloTextoYColores()
{
    auto w = herramienta();
    QVERIFY(w);
    Class1 c;
    // Colours are integers with red in the low byte: 0x000080 reads back as QColor(128, 0, 0), as
    // the letter colour checked below shows.
    c.setBackColor(8438015);
    c.setForeColor(0x000080);
    c.setEstilo(1);
    c.setIcono(1);
    c.setTitulo(QStringLiteral("Ticket : 12 & más"));
    // The text uses CRLF line breaks, which the label must show as plain LF. The '&' and the
    // accented letter must come through unchanged, because both labels are expected to be plain
    // text.
    c.setTexto(QStringLiteral("Articulos Vendidos: 1\r\nPara el Ticket: 12\r\n\r\nArticulo: PAN & LECHE - 2 X 15 = 30"));
    c.Crear(w.get());
    c.MuestraAhora();
    QWidget *g = c.globo();
    QVERIFY(g && g->isVisible());

    QCOMPARE(etiqueta(g, "Class1Titulo")->text(), QStringLiteral("Ticket : 12 & más"));
    QCOMPARE(etiqueta(g, "Class1Texto")->text(),
             QStringLiteral("Articulos Vendidos: 1\nPara el Ticket: 12\n\nArticulo: PAN & LECHE - 2 X 15 = 30"));
    QCOMPARE(etiqueta(g, "Class1Titulo")->textFormat(), Qt::PlainText);
    QCOMPARE(etiqueta(g, "Class1Texto")->textFormat(), Qt::PlainText);
    QVERIFY(etiqueta(g, "Class1Titulo")->font().bold());

    const QColor fondo(255, 192, 128);
    const QColor letra(128, 0, 0);
    QCOMPARE(g->palette().color(QPalette::Window), fondo);
    QCOMPARE(etiqueta(g, "Class1Texto")->palette().color(QPalette::WindowText), letra);
    QCOMPARE(etiqueta(g, "Class1Titulo")->palette().color(QPalette::WindowText), letra);
    // The background really is painted in that colour, inside the border.
    const QImage imagen = g->grab().toImage();
    QCOMPARE(imagen.pixelColor(4, imagen.height() / 2), fondo);
    c.Destroy();
}

void TstClass1::coloresDelSistemaConCero()
{
    auto w = herramienta();
    QVERIFY(w);
    Class1 c;
    c.setTexto(QStringLiteral("x"));
    c.Crear(w.get());
    c.MuestraAhora();
    QWidget *g = c.globo();
    QVERIFY(g);
    // The expected colours come from the Inactive group of QToolTip's palette, so the check holds
    // under any style or theme that is running.
    const QPalette sistema = QToolTip::palette();
    QCOMPARE(g->palette().color(QPalette::Window), sistema.color(QPalette::Inactive, QPalette::ToolTipBase));
    QCOMPARE(etiqueta(g, "Class1Texto")->palette().color(QPalette::WindowText),
             sistema.color(QPalette::Inactive, QPalette::ToolTipText));
    // No title and no icon: the title row takes no room.
    QVERIFY(!etiqueta(g, "Class1Titulo")->isVisible());
    QVERIFY(!etiqueta(g, "Class1Icono")->isVisible());

    // Turning a colour back to 0 on a live tip gives the system's again.
    c.setBackColor(0x0000FF);
    // 0x0000FF has 255 in its low byte, so it reads back as pure red.
    QCOMPARE(g->palette().color(QPalette::Window), QColor(255, 0, 0));
    c.setBackColor(0);
    QCOMPARE(g->palette().color(QPalette::Window), sistema.color(QPalette::Inactive, QPalette::ToolTipBase));
    c.Destroy();
}

void TstClass1::iconos_data()
{
    QTest::addColumn<int>("icono");
    QTest::addColumn<int>("estandar"); // -1: no icon shown
    // Icono 1 to 3 pick the information, warning and critical message-box icons; 0 and an unknown
    // value such as 9 show no icon.
    QTest::newRow("ninguno") << 0 << -1;
    QTest::newRow("informacion") << 1 << int(QStyle::SP_MessageBoxInformation);
    QTest::newRow("advertencia") << 2 << int(QStyle::SP_MessageBoxWarning);
    QTest::newRow("error") << 3 << int(QStyle::SP_MessageBoxCritical);
    QTest::newRow("desconocido") << 9 << -1;
}

void TstClass1::iconos()
{
    QFETCH(int, icono);
    QFETCH(int, estandar);
    auto w = herramienta();
    QVERIFY(w);
    Class1 c;
    c.setIcono(icono);
    // A title is set so that the title row is built; the icon label's visibility then depends only
    // on the icon value, and the title stays visible in every row.
    c.setTitulo(QStringLiteral("Titulo"));
    c.Crear(w.get());
    c.MuestraAhora();
    QLabel *l = etiqueta(c.globo(), "Class1Icono");
    QVERIFY(l);
    QCOMPARE(l->isVisible(), estandar >= 0);
    if (estandar >= 0)
        QCOMPARE(l->pixmap().toImage(), iconoDe(QStyle::StandardPixmap(estandar)));
    QVERIFY(etiqueta(c.globo(), "Class1Titulo")->isVisible());
    c.Destroy();
}

void TstClass1::tituloAlCrearYEnVivo()
{
    auto w = herramienta();
    QVERIFY(w);
    Class1 c;
    c.setTitulo(QStringLiteral("Ticket : 5"));
    c.Crear(w.get());
    c.MuestraAhora();
    QLabel *titulo = etiqueta(c.globo(), "Class1Titulo");
    QLabel *icono = etiqueta(c.globo(), "Class1Icono");
    // At creation a title alone is enough.
    QCOMPARE(titulo->text(), QStringLiteral("Ticket : 5"));
    QVERIFY(titulo->isVisible());
    QVERIFY(!icono->isVisible());

    // On a live tip a title without icon is kept but not shown.
    c.setTitulo(QStringLiteral("Ticket : 6"));
    QCOMPARE(c.Titulo(), QStringLiteral("Ticket : 6"));
    QCOMPARE(titulo->text(), QStringLiteral("Ticket : 5"));

    // Setting the icon then brings both in.
    c.setIcono(3);
    // The title held back above shows up only now, when setIcono(3) gives the live tip an icon,
    // together with the critical icon itself.
    QCOMPARE(titulo->text(), QStringLiteral("Ticket : 6"));
    QVERIFY(icono->isVisible());
    QCOMPARE(icono->pixmap().toImage(), iconoDe(QStyle::SP_MessageBoxCritical));

    // An empty title on a live tip changes nothing.
    c.setTitulo(QString());
    QCOMPARE(titulo->text(), QStringLiteral("Ticket : 6"));

    // The next Crear takes the stored values.
    c.setTitulo(QStringLiteral("Ticket : 7"));
    c.setIcono(0);
    // Crear rebuilds the tip from the stored values, so the title set while the tip was live is
    // used, and icon 0 now hides the icon label.
    c.Crear(w.get());
    c.MuestraAhora();
    QCOMPARE(etiqueta(c.globo(), "Class1Titulo")->text(), QStringLiteral("Ticket : 7"));
    QVERIFY(!etiqueta(c.globo(), "Class1Icono")->isVisible());
    c.Destroy();
}

void TstClass1::cambiosEnVivo()
{
    auto w = herramienta();
    QVERIFY(w);
    Class1 c;
    c.setDelay(100);
    c.setTexto(QStringLiteral("uno"));
    c.Crear(w.get());
    c.MuestraAhora();
    QWidget *g = c.globo();
    // The height with one line of text is kept so that growth can be measured once the text has
    // three lines.
    const int altoAntes = g->height();

    c.setTexto(QStringLiteral("uno\r\ndos\r\ntres"));
    QCOMPARE(etiqueta(g, "Class1Texto")->text(), QStringLiteral("uno\ndos\ntres"));
    QVERIFY(g->height() > altoAntes); // the shown tip grows with its text
    c.setForeColor(0xFF0000);
    QCOMPARE(etiqueta(g, "Class1Texto")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    c.setBackColor(0x00FF00);
    QCOMPARE(g->palette().color(QPalette::Window), QColor(0, 255, 0));

    // Rest delay and shape wait for the next Crear.
    c.setDelay(60000);
    c.setEstilo(1);
    sale(w.get());
    QVERIFY(!g->isVisible());
    entra(w.get(), QPoint(20, 20));
    // Entering again still uses the 100 ms rest from the last Crear, not 60000, so the tip shows
    // within the timeout; the mask is still empty, so style 1 has not been applied either.
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), 5000);
    QVERIFY(g->mask().isEmpty());
    // No rebuild took place: the same tip widget is reused.
    QCOMPARE(c.globo(), g);
    c.Destroy();
}

void TstClass1::apareceTrasElReposo()
{
    auto w = herramienta();
    QVERIFY(w);
    Class1 c;
    c.setDelay(400);
    c.setTexto(QStringLiteral("hola"));
    c.Crear(w.get());
    entra(w.get(), QPoint(30, 30));
    QWidget *g = c.globo();
    QVERIFY(!g->isVisible());
    // After 150 ms of a 400 ms rest the tip must still be hidden. It then shows once the rest has
    // passed with no further events.
    QTest::qWait(150);
    QVERIFY(!g->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), 5000);
    c.Destroy();
}

void TstClass1::moverReiniciaElReposo()
{
    auto w = herramienta();
    QVERIFY(w);
    Class1 c;
    // Rest 1500 with two waits of 800 ms: without a restart on the move the tip would be due at
    // 1500 ms, before the check at 1600 ms.
    c.setDelay(1500);
    c.Crear(w.get());
    QWidget *g = c.globo();
    entra(w.get(), QPoint(30, 30));
    QTest::qWait(800);
    mueve(w.get(), QPoint(40, 30));
    QTest::qWait(800);
    QVERIFY(!g->isVisible()); // 1.6 s since entering, but only 0.8 s at rest
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), 5000);
    c.Destroy();
}

void TstClass1::seOcultaTrasLaDuracion()
{
    auto w = herramienta();
    QVERIFY(w);
    Class1 c;
    // A zero rest shows the tip with no wait, and a duration of 1000 hides it again after about a
    // second.
    c.setDelay(0);
    c.setDuracion(1000);
    c.Crear(w.get());
    QWidget *g = c.globo();
    entra(w.get(), QPoint(30, 30));
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!g->isVisible(), 5000);
    // Timed out: moving on the same tool does not bring it back.
    mueve(w.get(), QPoint(50, 50));
    QTest::qWait(100);
    QVERIFY(!g->isVisible());
    // Leaving and coming back does.
    sale(w.get());
    entra(w.get(), QPoint(30, 30));
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), 5000);
    c.Destroy();
}

void TstClass1::seOcultaAlSalirOAlPulsar()
{
    auto w = herramienta();
    QVERIFY(w);
    Class1 c;
    c.setDelay(0);
    // A 50 s duration keeps the tip up long enough that only the leave, the press or the hide can
    // be what hides it.
    c.setDuracion(50000);
    c.Crear(w.get());
    QWidget *g = c.globo();
    entra(w.get(), QPoint(30, 30));
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), 5000);
    sale(w.get());
    QVERIFY(!g->isVisible());
    // The short wait makes sure no pending timer brings the tip back after leaving.
    QTest::qWait(50);
    QVERIFY(!g->isVisible());

    entra(w.get(), QPoint(30, 30));
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), 5000);
    // A real mouse press on the tool hides the tip at once, before the button is released.
    QTest::mousePress(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QVERIFY(!g->isVisible());
    QTest::mouseRelease(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));

    // A hidden tool takes its tip with it.
    sale(w.get());
    entra(w.get(), QPoint(30, 30));
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), 5000);
    w->hide();
    QVERIFY(!g->isVisible());
    c.Destroy();
}

void TstClass1::seDestruyeConElObjeto()
{
    auto w = herramienta();
    QVERIFY(w);
    auto *c = new Class1;
    c->Crear(w.get());
    c->MuestraAhora();
    QPointer<QWidget> g = c->globo();
    QVERIFY(g && g->isVisible());
    // Deleting the Class1 object also deletes its tip, and no Class1Globo is left.
    delete c;
    QVERIFY(g.isNull());
    QVERIFY(globos().isEmpty());
    // The tool no longer feeds a dead object.
    entra(w.get(), QPoint(10, 10));
    mueve(w.get(), QPoint(12, 10));
    sale(w.get());
}

void TstClass1::herramientaDestruidaAntes()
{
    auto w = herramienta();
    QVERIFY(w);
    Class1 c;
    c.setDelay(50);
    c.Crear(w.get());
    entra(w.get(), QPoint(10, 10));
    // The tool is destroyed while a 50 ms rest is still pending; its tip goes with it and
    // c.globo() turns null.
    w.reset();
    QVERIFY(c.globo() == nullptr);
    QTest::qWait(150); // the pending rest finds no tool
    // Both calls must be harmless once the tool is gone.
    c.MuestraAhora();
    c.Destroy();
    QVERIFY(globos().isEmpty());
}

void TstClass1::rejillaConElPunteroEncima()
{
    // The ticket grid remakes its tip from its own mouse move: no Enter follows.
    QTreeWidget rejilla;
    rejilla.setGeometry(150, 100, 400, 300);
    rejilla.setColumnCount(2);
    for (int i = 0; i < 5; ++i)
        rejilla.addTopLevelItem(new QTreeWidgetItem({QString::number(i), QStringLiteral("Ticket")}));
    rejilla.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rejilla));
    QWidget *vista = rejilla.viewport();
    const QPoint sobre(60, 30);
    // The real pointer is moved over the viewport, so Crear finds the grid already under the mouse
    // even though no Enter is sent.
    QTest::mouseMove(vista, sobre);
    QTRY_VERIFY(rejilla.underMouse());

    Class1 c;
    c.setDelay(200);
    c.setEstilo(1);
    c.setTexto(QStringLiteral("Articulo: PAN"));
    c.Crear(&rejilla);
    QWidget *g = c.globo();
    QVERIFY(!g->isVisible());
    // The tip appears after the 200 ms rest with no Enter at all, because the pointer was already
    // over the grid.
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), 5000);
    // Near the pointer, below it.
    const QPoint puntero = vista->mapToGlobal(sobre);
    QVERIFY2(qAbs(g->geometry().top() - puntero.y()) < 40,
             qPrintable(QStringLiteral("%1 vs %2").arg(g->geometry().top()).arg(puntero.y())));
    QVERIFY(g->geometry().left() <= puntero.x() && puntero.x() <= g->geometry().right());

    // Moves over the grid's rows come through its viewport and restart the rest.
    sale(&rejilla);
    QVERIFY(!g->isVisible());
    // Leaving has hidden the tip. A fresh Crear, an Enter on the grid and a move sent only to the
    // viewport bring it back, so the viewport's moves count for the grid.
    c.setDelay(200);
    c.Crear(&rejilla);
    g = c.globo();
    entra(&rejilla, QPoint(5, 5));
    mueve(vista, QPoint(80, 40));
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), 5000);
    // A click on a row hides it.
    QTest::mousePress(vista, Qt::LeftButton, Qt::NoModifier, QPoint(80, 40));
    QVERIFY(!g->isVisible());
    QTest::mouseRelease(vista, Qt::LeftButton, Qt::NoModifier, QPoint(80, 40));
    c.Destroy();
}

void TstClass1::anclaAlPuntero()
{
    auto w = herramienta(QRect(200, 150, 300, 160));
    QVERIFY(w);
    Class1 c;
    c.setEstilo(1);
    c.setTexto(QStringLiteral("Articulo: PAN"));
    c.setDelay(0);
    c.Crear(w.get());
    // With the pointer at (120, 40) in the tool, the tip's top must land less than 40 px below it
    // and its left edge less than 60 px to its left.
    const QPoint local(120, 40);
    const QPoint puntero = w->mapToGlobal(local);
    entra(w.get(), local);
    QWidget *g = c.globo();
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), 5000);
    const QRect r = g->geometry();
    QVERIFY2(r.top() > puntero.y() && r.top() < puntero.y() + 40, qPrintable(QString::number(r.top())));
    QVERIFY(r.left() < puntero.x() && puntero.x() < r.left() + 60);
    // The stem stands right under the pointer.
    QVERIFY(g->mask().contains(QPoint(puntero.x() - r.left(), 5)));
    // Thirty pixels to the right of the pointer, on row 5, lies outside the stem, so the stem is
    // narrow and follows the pointer's x.
    QVERIFY(!g->mask().contains(QPoint(puntero.x() - r.left() + 30, 5)));
    c.Destroy();
}

void TstClass1::centradoBajoLaHerramienta()
{
    auto w = herramienta(QRect(200, 150, 300, 160));
    QVERIFY(w);
    Class1 c;
    c.setEstilo(1);
    // With Centrar the tip is centred on the tool and its top sits on the tool's bottom edge,
    // whatever the pointer position of (10, 10).
    c.setCentrar(true);
    c.setTexto(QStringLiteral("Articulo: PAN"));
    c.setDelay(0);
    c.Crear(w.get());
    entra(w.get(), QPoint(10, 10));
    QWidget *g = c.globo();
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), 5000);
    const QRect r = g->geometry();
    // For the 300 by 160 tool the anchor is its local point (150, 160) mapped to global; the
    // centring check allows one pixel for an odd tip width.
    const QPoint abajo = w->mapToGlobal(QPoint(w->width() / 2, w->height()));
    QVERIFY2(qAbs(r.left() + r.width() / 2 - abajo.x()) <= 1, qPrintable(QString::number(r.left())));
    QCOMPARE(r.top(), abajo.y());

    // Without a known pointer the plain tip also goes under the tool.
    Class1 d;
    d.setTexto(QStringLiteral("x"));
    d.Crear(w.get());
    d.MuestraAhora();
    QVERIFY(d.globo()->geometry().top() >= abajo.y());
    d.Destroy();
    c.Destroy();
}

void TstClass1::arribaCuandoNoCabeAbajo()
{
    QScreen *pantalla = QGuiApplication::primaryScreen();
    const QRect area = pantalla->availableGeometry();
    // The tool is 50 px high and its top is 60 px above the bottom of the available area, so a
    // four-line tip below the pointer would run off the screen.
    auto w = herramienta(QRect(area.left() + 100, area.bottom() - 60, 300, 50));
    QVERIFY(w);
    Class1 c;
    c.setEstilo(1);
    c.setTexto(QStringLiteral("uno\r\ndos\r\ntres\r\ncuatro"));
    c.setDelay(0);
    c.Crear(w.get());
    const QPoint local(50, 20);
    entra(w.get(), local);
    QWidget *g = c.globo();
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), 5000);
    const QRect r = g->geometry();
    QVERIFY(area.contains(r));
    // The tip flips above: its bottom must not go below the pointer's y, and the whole tip must
    // stay inside the available area.
    QVERIFY2(r.bottom() <= w->mapToGlobal(local).y(), qPrintable(QString::number(r.bottom())));
    c.Destroy();
}

void TstClass1::formaDeGlobo()
{
    auto w = herramienta();
    QVERIFY(w);
    Class1 c;
    c.setTexto(QStringLiteral("Articulo: PAN"));
    c.Crear(w.get());
    c.MuestraAhora();
    QVERIFY(c.globo()->mask().isEmpty()); // plain rectangle

    // Style 1 takes effect only through a new Crear, as cambiosEnVivo shows.
    c.setEstilo(1);
    c.Crear(w.get());
    c.MuestraAhora();
    QWidget *g = c.globo();
    const QRegion forma = g->mask();
    QVERIFY(!forma.isEmpty());
    // On the middle row the shape must reach from the centre out to x = 0, so the body fills the
    // full width there.
    const int medio = g->height() / 2;
    QVERIFY(forma.contains(QPoint(g->width() / 2, medio)));
    QVERIFY(forma.contains(QPoint(0, medio)));
    // Rounded corners: the very corners of the body are left out.
    QVERIFY(!forma.contains(QPoint(0, g->height() - 1)));
    QVERIFY(!forma.contains(QPoint(g->width() - 1, g->height() - 1)));
    c.Destroy();
}

void TstClass1::textoLargoCabeEnPantalla()
{
    auto w = herramienta();
    QVERIFY(w);
    QStringList lineas;
    // 400 lines, one of them 2000 characters long, more than the screen can hold either across or
    // down.
    for (int i = 1; i <= 400; ++i)
        lineas << QStringLiteral("Articulo: ARTICULO %1 - 1 X 10 = 10").arg(i);
    lineas[3] = QString(2000, u'X');
    Class1 c;
    c.setEstilo(1);
    c.setIcono(1);
    c.setTitulo(QStringLiteral("Ticket : 99"));
    c.setTexto(lineas.join(QStringLiteral("\r\n")));
    c.Crear(w.get());
    c.MuestraAhora();
    QWidget *g = c.globo();
    const QRect area = w->screen()->availableGeometry();
    QVERIFY2(area.contains(g->geometry()), qPrintable(QStringLiteral("%1x%2")
                                                          .arg(g->width()).arg(g->height())));
    // The shown text, split back into lines, keeps the first line, shortens the long line with an
    // ellipsis and ends with a lone ellipsis line standing for the rows that were cut off.
    const QStringList vistas = etiqueta(g, "Class1Texto")->text().split(u'\n');
    QCOMPARE(vistas.first(), lineas.first());
    QCOMPARE(vistas.last(), QStringLiteral("…"));
    QVERIFY(vistas.size() > 5);
    QVERIFY(vistas[3].endsWith(u'…'));
    QVERIFY(vistas[3].size() < 2000);
    // The tool keeps the full text.
    QCOMPARE(c.Texto(), lineas.join(QStringLiteral("\r\n")));
    c.Destroy();
}

QTEST_MAIN(TstClass1)
#include "tst_class1.moc"
