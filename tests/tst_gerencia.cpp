/*
 * Drives the management menu through the real main window and program. Each test starts from a
 * fresh window with an administrator session, one article and one branch in the database, then
 * opens the menu from a front screen and works its buttons. Helpers find visible sub-windows by
 * object name and check that a screen's frame sits where it is expected. Some screens disable the
 * menu until they close; others leave it working. Closing the menu brings a front screen back. A
 * Prueba::Mensajero in each test catches the message boxes, so the tests can require none, or
 * exactly one.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "inventory/frmaltaarticulo.h"
#include "inventory/frmarticulos.h"
#include "management/frmgerencia.h"
#include "management/frmusuarios.h"
#include "management/frmusuarioscatalogo.h"
#include "shift/frmfrontventa.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <algorithm>

using namespace PruebaVentas;

// The management menu: its buttons, the screens they open, and the way back
// to the front screen.
class TstGerencia : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void botones_data();
    void botones();
    void abrePantalla_data();
    void abrePantalla();
    void pantallaSinBloqueo_data();
    void pantallaSinBloqueo();
    void cerrarMenuTraeFrente_data();
    void cerrarMenuTraeFrente();
    void soloAdministrador();
    void ventaEnCurso_data();
    void ventaEnCurso();
    void altaDejaLaListaAlFrente_data();
    void altaDejaLaListaAlFrente();

private:
    // Stacking order of the sub-windows as Prueba::pila reports it; the tests take its last entry
    // as the screen on top.
    QList<QWidget *> pila() const { return Prueba::pila(m_w); }
    // From a new front screen, as its GERENCIA button does; the front screen is gone by then.
    frmGerencia *abreMenu();
    // The screens on show with that name (a closed one lingers until its deferred deletion).
    QList<QWidget *> abiertas(const QString &nombre) const;
    // Null when no sub-window is active, so comparing it with a widget fails the check instead of
    // dereferencing nothing.
    QWidget *activa() const { return m_w->area()->activeSubWindow() ? m_w->area()->activeSubWindow()->widget() : nullptr; }
    // The QMdiSubWindow holding a screen: moving, closing and activating act on this frame, not on
    // the screen widget.
    static QMdiSubWindow *marco(QWidget *w) { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); }
    bool centrada(QWidget *w) const;
    // Recreated by init for every test and deleted in cleanup; m_p is only set back to null there,
    // never deleted.
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
};

void TstGerencia::initTestCase()
{
    // The database is prepared once for the whole class; any error text is shown as the failure
    // message.
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstGerencia::init()
{
    // Tables are emptied before each test so rows added by an earlier one, such as the new article
    // or user, cannot change the next.
    Prueba::limpiaTablas();
    // Active-window and active-sub-window checks depend on the main window really being active, so
    // the test waits for it.
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
    // The ADMI level lets the menu open; soloAdministrador downgrades it to CAJA.
    sesion(m_p->sesion(), "ana", "ADMI");
    // Article code 750100 is the one ventaEnCurso scans.
    articulo(1, "750100", "COCA 600", "15", "10");
    // A branch row for the Sucursal screen to show.
    Prueba::ejecuta("insert into sucursales (id_sucursal, sucursal, domicilio, ip_sucursal) values (1, 'Centro', 'Av. Revolución 12', '')");
}

void TstGerencia::cleanup()
{
    delete m_w;
    m_w = nullptr;
    m_p = nullptr;
}

frmGerencia *TstGerencia::abreMenu()
{
    // Held in a QPointer because the front screen is deleted once its button is pressed.
    QPointer<frmFrontVenta> f(m_p->abreFrente());
    f->findChild<QPushButton *>("Command2")->click();
    // QTRY_VERIFY returns plainly on failure, which only compiles in a void function, hence the
    // lambda inside this pointer-returning helper.
    [&] { QTRY_VERIFY(!f); }();
    const QList<QWidget *> menus = abiertas("frmGerencia");
    // Null unless exactly one menu is on show, so a duplicated menu fails the caller's QVERIFY.
    return menus.size() == 1 ? qobject_cast<frmGerencia *>(menus[0]) : nullptr;
}

QList<QWidget *> TstGerencia::abiertas(const QString &nombre) const
{
    QList<QWidget *> r;
    // Hidden widgets are skipped so a screen already closed but still awaiting deletion is not
    // counted.
    for (QWidget *w : m_w->findChildren<QWidget *>(nombre))
        if (w->isVisible()) r << w;
    return r;
}

bool TstGerencia::centrada(QWidget *w) const
{
    // The branch screen stands in the middle of the whole display, the others in the middle of the area.
    const QPoint a = w->objectName() == QLatin1String("frmSucursal")
                         ? m_w->area()->viewport()->mapFromGlobal(m_w->screen()->geometry().center())
                         : m_w->area()->viewport()->rect().center();
    // The frame's geometry is used, title bar included; with a 1000 by 600 viewport the target is
    // (499, 299), and one pixel either way is accepted for odd sizes.
    const QPoint c = marco(w)->geometry().center();
    return qAbs(c.x() - a.x()) <= 1 && qAbs(c.y() - a.y()) <= 1;
}

void TstGerencia::botones_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("columna");
    QTest::addColumn<int>("fila");
    // Each list gives object name and caption top to bottom; the row number is counted separately
    // per column, so "Articulos" is column 0, row 1.
    const QStringList izquierda[] = {{"Command12", "Sección Articulos"}, {"Command4", "Articulos"},
                                     {"Command9", "Compra Bodega"},      {"Command11", "Existencia en Bodega"},
                                     {"Command8", "Traspaso a Tienda"},  {"Command6", "Existencia en Tienda"}};
    const QStringList derecha[] = {{"Command5", "Impresora Ticket"}, {"Command1", "Usuarios del Sistema"},
                                   {"Command3", "Alta Almacen"},     {"Command7", "Reporte de tickets"},
                                   {"Command13", "Sucursal"}};
    int fila = 0;
    for (const QStringList &b : izquierda) QTest::newRow(qPrintable(b[1])) << b[0] << b[1] << 0 << fila++;
    fila = 0;
    for (const QStringList &b : derecha) QTest::newRow(qPrintable(b[1])) << b[0] << b[1] << 1 << fila++;
}

void TstGerencia::botones()
{
    QFETCH(QString, control);
    QFETCH(QString, texto);
    QFETCH(int, columna);
    QFETCH(int, fila);
    frmGerencia *g = abreMenu();
    QVERIFY(g);
    const QList<QPushButton *> todos = g->findChildren<QPushButton *>();
    // Six plus five buttons; a twelfth would also upset the column count below.
    QCOMPARE(todos.size(), 11);
    QPushButton *b = g->findChild<QPushButton *>(control);
    QVERIFY(b);
    QCOMPARE(b->text(), texto);
    QVERIFY(b->isVisible() && b->isEnabled());
    // The columns are told apart by their left edge, the order by the top edge.
    QList<int> columnas;
    // Distinct left edges, sorted, give the column index: 0 for the left one, 1 for the right one.
    for (QPushButton *o : todos)
        if (!columnas.contains(o->x())) columnas << o->x();
    std::sort(columnas.begin(), columnas.end());
    QCOMPARE(columnas.size(), 2);
    QCOMPARE(b->x(), columnas[columna]);
    // The row is the number of buttons in the same column above this one, so spacing does not
    // matter: "Compra Bodega" has two above it.
    const int encima = int(std::count_if(todos.begin(), todos.end(),
                                         [b](QPushButton *o) { return o->x() == b->x() && o->y() < b->y(); }));
    QCOMPARE(encima, fila);
}

void TstGerencia::abrePantalla_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<QString>("cerrar");
    QTest::newRow("Sección Articulos") << "Command12" << "frmAltaSeccionArticulos" << "Image3";
    QTest::newRow("Articulos") << "Command4" << "frmArticulos" << "Image3";
    QTest::newRow("Alta Almacen") << "Command3" << "frmAltaAlmacenes" << "Image3";
    QTest::newRow("Compra Bodega") << "Command9" << "frmEntradas" << "Image3";
    QTest::newRow("Traspaso a Tienda") << "Command8" << "frmRequisicion" << "Image3";
    QTest::newRow("Existencia en Tienda") << "Command6" << "frmExistenciaTienda" << "Image3";
    QTest::newRow("Existencia en Bodega") << "Command11" << "frmExistenciaBodega" << "Image3";
    QTest::newRow("Usuarios del Sistema") << "Command1" << "frmUsuariosCatalogo" << "Image3";
    QTest::newRow("Sucursal") << "Command13" << "frmSucursal" << "cmdCancelar";
}

void TstGerencia::abrePantalla()
{
    QFETCH(QString, control);
    QFETCH(QString, pantalla);
    QFETCH(QString, cerrar);
    // Catches message boxes for the final check that none appeared.
    Prueba::Mensajero msj;
    frmGerencia *g = abreMenu();
    QVERIFY(g);
    QPushButton *b = g->findChild<QPushButton *>(control);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(abiertas(pantalla).size(), 1);
    QPointer<QWidget> w = abiertas(pantalla)[0];
    QCOMPARE(activa(), w.data());
    QVERIFY(centrada(w));
    // The menu is disabled while one of these screens is open.
    QVERIFY(!g->isEnabled());
    // The menu waits: pressing the button again does nothing.
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(abiertas(pantalla).size(), 1);
    // Asked for again while open (moved away, behind the menu): the same screen, centred, in front.
    marco(w)->move(0, 0);
    m_w->area()->setActiveSubWindow(marco(g));
    QCOMPARE(m_p->abreDesdeGerencia(pantalla), w.data());
    QCOMPARE(abiertas(pantalla).size(), 1);
    QVERIFY(centrada(w));
    QCOMPARE(activa(), w.data());
    QVERIFY(!g->isEnabled());
    // Closed, the menu works again and the button opens a new screen.
    w->findChild<QToolButton *>(cerrar)->click();
    // The menu is enabled again at once on the click, before the screen's deferred deletion.
    QVERIFY(g->isEnabled());
    // The screen's deletion is deferred, so the test waits for the QPointer to clear.
    QTRY_VERIFY(!w);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(abiertas(pantalla).size(), 1);
    QVERIFY(!g->isEnabled());
    QVERIFY(msj.vistos.isEmpty());
}

void TstGerencia::pantallaSinBloqueo_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<QString>("cerrar");
    // Both close through Image1, unlike the locking screens.
    QTest::newRow("Reporte de tickets") << "Command7" << "frmReporteIngresos" << "Image1";
    QTest::newRow("Impresora Ticket") << "Command5" << "frmImpresoraTicket" << "Image1";
}

// The report and the printer choice leave the menu working; their button brings the open one back.
void TstGerencia::pantallaSinBloqueo()
{
    QFETCH(QString, control);
    QFETCH(QString, pantalla);
    QFETCH(QString, cerrar);
    Prueba::Mensajero msj;
    QPointer<frmGerencia> g = abreMenu();
    QPushButton *b = g->findChild<QPushButton *>(control);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(abiertas(pantalla).size(), 1);
    QPointer<QWidget> w = abiertas(pantalla)[0];
    QVERIFY(centrada(w));
    // Unlike the screens in abrePantalla, these leave the menu enabled.
    QVERIFY(g->isEnabled());
    marco(w)->move(0, 0);
    m_w->area()->setActiveSubWindow(marco(g));
    // Here the button itself is pressed again, not abreDesdeGerencia, and it still brings back the
    // one open screen.
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(abiertas(pantalla).size(), 1);
    QVERIFY(centrada(w));
    QCOMPARE(activa(), w.data());
    // Closing the menu leaves it open and brings the front screen back.
    g->findChild<QToolButton *>("Image3")->click();
    QTRY_VERIFY(!g);
    QVERIFY(w && w->isVisible());
    // Exactly one new front screen, even with the report still open.
    QCOMPARE(abiertas("frmFrontVenta").size(), 1);
    w->findChild<QToolButton *>(cerrar)->click();
    QTRY_VERIFY(!w);
    QVERIFY(msj.vistos.isEmpty());
}

void TstGerencia::cerrarMenuTraeFrente_data()
{
    QTest::addColumn<bool>("conImagen");
    QTest::newRow("Image3") << true;
    QTest::newRow("cierre de la ventana") << false;
}

void TstGerencia::cerrarMenuTraeFrente()
{
    QFETCH(bool, conImagen);
    Prueba::Mensajero msj;
    QPointer<frmGerencia> g = abreMenu();
    QVERIFY(g);
    // The front screen was destroyed to open the menu, so the program has none.
    QVERIFY(!m_p->frente());
    if (conImagen) g->findChild<QToolButton *>("Image3")->click();
    else marco(g)->close();
    QTRY_VERIFY(!g);
    QCOMPARE(abiertas("frmFrontVenta").size(), 1);
    frmFrontVenta *f = m_p->frente();
    QVERIFY(f && f->isVisible());
    QVERIFY(centrada(f));
    QCOMPARE(activa(), f);
    QVERIFY(msj.vistos.isEmpty());
    // The front screen brought back opens the menu again.
    f->findChild<QPushButton *>("Command2")->click();
    // Checked without waiting: the button opens the menu synchronously.
    QCOMPARE(abiertas("frmGerencia").size(), 1);
}

void TstGerencia::soloAdministrador()
{
    // Set before the front screen is built, so its GERENCIA button comes up hidden.
    m_p->sesion().ponUsuario("ana", "CAJA");
    Prueba::Mensajero msj;
    QPointer<frmFrontVenta> f = m_p->abreFrente();
    QVERIFY(!f->findChild<QPushButton *>("Command2")->isVisible());
    // The slot is called directly because the button is hidden, which shows the refusal is in the
    // slot itself.
    f->Gerencia();
    QCOMPARE(msj.textos(), QStringList{"No tiene acceso. "});
    // Lets deferred deletions run, so a still-alive front screen shows it was not closed.
    QTest::qWait(20);
    QVERIFY(f && f->isVisible());
    QVERIFY(abiertas("frmGerencia").isEmpty());
}

void TstGerencia::ventaEnCurso_data()
{
    QTest::addColumn<bool>("enCurso");
    QTest::newRow("venta en curso") << true;
    QTest::newRow("pantalla de ventas vacia") << false;
}

void TstGerencia::ventaEnCurso()
{
    QFETCH(bool, enCurso);
    Prueba::Mensajero msj;
    QPointer<frmFrontVenta> f = m_p->abreFrente();
    QPointer<frmVentas> v = m_p->abreVentas();
    // Scanning the article leaves one row in the sale; the other row leaves the sales screen
    // empty.
    if (enCurso) escanea(v, "750100");
    // The front screen is made active so its button is pressed as a cashier would.
    m_w->area()->setActiveSubWindow(marco(f));
    f->findChild<QPushButton *>("Command2")->click();
    if (enCurso) {
        QCOMPARE(msj.vistos.size(), 1);
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
        QVERIFY2(msj.vistos[0].texto.startsWith("Hay una venta en curso")
                     && msj.vistos[0].texto.endsWith("antes de entrar a la gerencia."),
                 qPrintable(msj.vistos[0].texto));
        QTest::qWait(20);
        QVERIFY(v && f);
        // The refusal keeps the scanned row, and the sales screen is brought back to the front.
        QCOMPARE(v->lsGridDetalle()->filas(), 1);
        QCOMPARE(activa(), v.data());
        QVERIFY(abiertas("frmGerencia").isEmpty());
    } else {
        QVERIFY(msj.vistos.isEmpty());
        // An empty sales screen and the front screen are both closed, and the program's list of
        // sales ends empty.
        QTRY_VERIFY(!v);
        QTRY_VERIFY(!f);
        QVERIFY(m_p->ventas().isEmpty());
        QCOMPARE(abiertas("frmGerencia").size(), 1);
        QCOMPARE(activa(), abiertas("frmGerencia")[0]);
    }
}

void TstGerencia::altaDejaLaListaAlFrente_data()
{
    QTest::addColumn<QString>("lista");
    QTest::newRow("artículo nuevo") << "frmArticulos";
    QTest::newRow("usuario nuevo") << "frmUsuariosCatalogo";
}

// After saving a new article or user, the list the form came from is on top
// and active again; the menu, disabled meanwhile, stays under it.
void TstGerencia::altaDejaLaListaAlFrente()
{
    QFETCH(QString, lista);
    Prueba::ejecuta("insert into seccionarticulos (id_seccionarticulos, seccionarticulos) values (2, 'BEBIDAS')");
    Prueba::Mensajero msj;
    frmGerencia *g = abreMenu();
    QVERIFY(g);
    // The list is opened directly, the way the menu's button would.
    QWidget *l = m_p->abreDesdeGerencia(lista);
    QVERIFY(l);
    QWidget *forma = nullptr;
    if (auto *a = qobject_cast<frmArticulos *>(l)) {
        a->findChild<QToolButton *>("cmdAgregarArticulo")->click();
        // The new-article form is looked up among all the window's children, since it opens as its
        // own sub-window.
        auto *f = m_w->findChild<frmAltaArticulo *>();
        QVERIFY(f);
        f->findChild<QLineEdit *>("txtCodigo")->setText("750999");
        f->findChild<QLineEdit *>("txtArticulo")->setText("AGUA 1 L");
        f->findChild<QLineEdit *>("txtPrecioPublico")->setText("12");
        forma = f;
    } else {
        auto *u = qobject_cast<frmUsuariosCatalogo *>(l);
        u->findChild<QAbstractButton *>("cmdAgregarUsuario")->click();
        frmUsuarios *f = u->alta();
        QVERIFY(f);
        f->findChild<QLineEdit *>("txtUserName")->setText("memo");
        f->findChild<QLineEdit *>("txtPassword")->setText("secreto123");
        f->findChild<QLineEdit *>("txtPasswordCon")->setText("secreto123");
        auto *nivel = f->findChild<QComboBox *>("Combo1");
        // The level is chosen by its text, not by its index.
        nivel->setCurrentIndex(nivel->findText("CAJA"));
        f->findChild<QLineEdit *>("txtNombre")->setText("Guillermo");
        forma = f;
    }
    // Before saving, the form is on top and active above its list.
    QCOMPARE(pila().last(), forma);
    QCOMPARE(activa(), forma);
    // The form deletes itself after saving; the QPointer shows when that happened.
    QPointer<QWidget> viva(forma);
    forma->findChild<QToolButton *>("Image2")->click();
    // Saving shows exactly one message.
    QCOMPARE(msj.vistos.size(), 1);
    QTRY_VERIFY(!viva);
    QCOMPARE(pila().last(), l);
    QCOMPARE(activa(), l);
    // The menu stays below the list in the stacking order.
    QVERIFY(pila().indexOf(g) < pila().indexOf(l));
}

int main(int argc, char **argv)
{
    // The program's own application class is built here instead of through QTEST_MAIN, and then
    // runs the tests.
    Aplicacion app(argc, argv);
    TstGerencia t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_gerencia.moc"
