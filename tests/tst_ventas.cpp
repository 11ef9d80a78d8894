/*
 * Drives the sales screen end to end against a real database. Each test empties the tables, opens
 * a fresh main window and program, adds articles through the helpers and opens a sales screen. It
 * then checks the screen's labels, lists and buttons, and the rows that were stored. An
 * application-wide event filter counts each payment chooser that is shown, so a test can tell
 * whether paying was reached without going through it. Message boxes are caught by a
 * Prueba::Mensajero living in the test: checks read what it saw in vistos and queue answers in
 * respuestas.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/datos/config.h"
#include "foundation/datos/formatos.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "sales/frmventas.h"
#include "sales/pago.h"
#include "shift/frmfrontventa.h"

#include <QDate>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <memory>

using namespace PruebaVentas;

// The sales screen: scanning, the name search, picking from the list, the
// line buttons, "Pagar" and the ways out.
class TstVentas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void apertura_data();
    void apertura();
    void fechaDelFrente();
    void escaneo_data();
    void escaneo();
    void consultasSinInternet();
    void busqueda_data();
    void busqueda();
    void formatoDeLaLista();
    void eligeDeLaLista_data();
    void eligeDeLaLista();
    void escanearNoMarcaRecarga();
    void botonesSiguenLaLinea();
    void enterEnCodigoVacio_data();
    void enterEnCodigoVacio();
    void pagarGuardaUnaVez();
    void salir_data();
    void salir();
    void cancelarSinPreguntar();
    void guardadoFallidoSigueEnPantalla();
    void valorRechazadoSigueEnPantalla();
    void cerrarHabilitaElFrente();

protected:
    // Counts the payment choosers that open.
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    frmVentas *abre() { return m_p->abreVentas(); }
    // Leaves the open payment chooser without paying, as its back picture does.
    void regresaDelPago(frmVentas *v);
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
    int m_pagos = 0;
};

// Prepares the database once for the whole suite; an empty string means success, and any other
// text is reported as the failure reason.
void TstVentas::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

// Runs before every test: clears the tables, opens a 1400x900 main window and waits until it is
// active, builds the program on it and hands its session to the helpers. It resets the chooser
// count and starts watching every object's events.
void TstVentas::init()
{
    Prueba::limpiaTablas();
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
    sesion(m_p->sesion());
    m_pagos = 0;
    qApp->installEventFilter(this);
}

// Undoes init in reverse. The filter goes first so no event reaches this object during teardown,
// and deleting the main window takes the program's screens with it. The lock wait timeout returns
// to its default so a lowered value does not carry into the next test.
void TstVentas::cleanup()
{
    qApp->removeEventFilter(this);
    delete m_w;
    m_w = nullptr;
    m_p = nullptr;
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT");
}

// Only Show events of a frmFormaDePago count, so a chooser that is shown twice would count twice.
// The event is always passed on unchanged.
bool TstVentas::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::Show && qobject_cast<frmFormaDePago *>(o)) ++m_pagos;
    return QObject::eventFilter(o, e);
}

// Requires an open chooser. Clicking its "Image3" button must destroy it: the QPointer becomes
// null, and QTRY_VERIFY polls the event loop until that happens. After that the sales screen must
// be enabled again, so the chooser had disabled it while open.
void TstVentas::regresaDelPago(frmVentas *v)
{
    QPointer<frmFormaDePago> f = m_w->findChild<frmFormaDePago *>();
    QVERIFY(f);
    f->findChild<QToolButton *>("Image3")->click();
    QTRY_VERIFY(!f);
    QVERIFY(v->isEnabled());
}

// Runs the opening checks once as a cashier ("CAJA") and once as an administrator ("ADMI"); only
// the role changes.
void TstVentas::apertura_data()
{
    QTest::addColumn<bool>("admin");
    QTest::newRow("cajero") << false;
    QTest::newRow("administrador") << true;
}

// An existing ticket 41 makes the next number 42: opening shows 42 but stores nothing, since the
// ticket count stays at 1. Only the administrator sees cmdCancel. Both lists start empty, focus is
// in the code box, and no message box appears.
void TstVentas::apertura()
{
    QFETCH(bool, admin);
    m_p->sesion().ponUsuario("ana", admin ? "ADMI" : "CAJA");
    // A ticket row whose number is one below the expected 42, used to check how the next ticket
    // number is chosen.
    Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario) values (41, '2026-12-12', 7, 'x')");
    Prueba::Mensajero msj;
    frmVentas *v = abre();
    QCOMPARE(m_p->ventas(), QList<frmVentas *>{v});
    QCOMPARE(etiqueta(v, "lblSucursal")->text(), QStringLiteral("Centro"));
    QCOMPARE(etiqueta(v, "lblFechaComanda")->text(), Formatos::fecha(QDate::currentDate()));
    QCOMPARE(etiqueta(v, "lblTicket")->text(), QStringLiteral("42"));
    QCOMPARE(v->venta().numero(), 42LL);
    QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("Total"));
    QCOMPARE(etiqueta(v, "lblPago")->text(), QStringLiteral("Pago"));
    QCOMPARE(etiqueta(v, "lblSaldo")->text(), QStringLiteral("Saldo"));
    QCOMPARE(etiqueta(v, "lblMuchoMoney")->text(), QStringLiteral("Mucho Money"));
    QCOMPARE(boton(v, "cmdCancel")->isVisible(), admin);
    QCOMPARE(v->lsGridArticulos()->filas(), 0);
    QCOMPARE(v->lsGridDetalle()->filas(), 0);
    QStringList encabezados;
    // Reads every header of the line list in column order, so an added, missing or reordered
    // column fails the comparison.
    for (int c = 0; c < v->lsGridDetalle()->columnas(); ++c) encabezados << v->lsGridDetalle()->encabezado(c);
    QCOMPARE(encabezados, QStringList({"Articulo", "id_articulo", "Precio", "Cant", "Importe", "id_orden", "existencia"}));
    QVERIFY(caja(v, "txtCodigo")->hasFocus());
    // Every picture button carries its picture and its tip.
    for (const char *b : {"cmdCobrar", "Image1", "cmdBorrar", "cmdCantidad", "cmdPrecio", "cmdCancel"}) {
        QVERIFY2(!boton(v, b)->icon().isNull(), b);
        QVERIFY2(!boton(v, b)->toolTip().isEmpty(), b);
    }
    QCOMPARE(boton(v, "cmdCobrar")->toolTip(), QStringLiteral("Pagar"));
    QCOMPARE(boton(v, "Image1")->toolTip(), QStringLiteral("Salir"));
    QCOMPARE(v->findChild<QGroupBox *>("Frame9")->title(), QStringLiteral("Continuar"));
    QCOMPARE(v->findChild<QPushButton *>("Command4")->text(), QStringLiteral("CERRAR TURNO"));
    QCOMPARE(v->findChild<QMenu *>("menuComandas")->title(), QStringLiteral("Menu Comandas"));
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("1"));
}

// Opening the front screen sets the session's fechaHoy to today, and its FechaPrincipal label
// shows it in the Formatos::fecha format.
void TstVentas::fechaDelFrente()
{
    frmFrontVenta *f = m_p->abreFrente();
    QCOMPARE(m_p->sesion().fechaHoy.date(), QDate::currentDate());
    QCOMPARE(f->findChild<QLabel *>("FechaPrincipal")->text(), Formatos::fecha(QDate::currentDate()));
    // A front screen opened on another day (before midnight): the sales screen shows that day, not today.
    m_p->sesion().fechaHoy = QDateTime(QDate(2026, 12, 12), QTime());
    frmVentas *v = abre();
    QCOMPARE(etiqueta(v, "lblFechaComanda")->text(), QStringLiteral("12/12/26"));
}

void TstVentas::escaneo_data()
{
    // Each line of the expected lines is name|id|price|quantity|amount|order|stock, matching the
    // line list's columns.
    QTest::addColumn<QStringList>("catalogo");   // id|code|name|price|stock
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QStringList>("lineas");
    QTest::addColumn<QString>("mensaje");
    const QStringList base{"1|750100|COCA 600|18.50|48", "2|750200|PAN BLANCO|46|12.5"};
    // Price "18.50" shows as "18.5" and stock 48 carries over; one unit at 18.5 gives an amount of
    // 18.5.
    QTest::newRow("encontrado") << base << "750100" << QStringList{"COCA 600|1|18.5|1|18.5|0|48"} << "";
    QTest::newRow("no existe") << base << "999" << QStringList{} << "El articulo no existe";
    // Two articles share code 777: the one first by name (ALFA, id 2) is chosen, not the first
    // inserted.
    QTest::newRow("codigo compartido: el primero por nombre")
        << QStringList{"1|777|ZETA|5|1", "2|777|ALFA|6|2"} << "777" << QStringList{"ALFA|2|6|1|6|0|2"} << "";
    QTest::newRow("id 40000") << QStringList{"40000|400|RECARGA 100|100|0"} << "400"
                              << QStringList{"RECARGA 100|40000|100|1|100|0|0"} << "";
    QTest::newRow("comilla") << QStringList{"3|A'1|CON COMILLA|7|1", "4|A1|SIN COMILLA|8|1"} << "A'1"
                             << QStringList{"CON COMILLA|3|7|1|7|0|1"} << "";
    // A backslash in the code matches only itself, so "A\\B" finds id 6 and not "AB".
    QTest::newRow("diagonal se busca a si misma") << QStringList{"5|AB|SIN DIAGONAL|9|1", "6|A\\B|CON DIAGONAL|10|1"}
                                                   << "A\\B" << QStringList{"CON DIAGONAL|6|10|1|10|0|1"} << "";
    // "%" and "_" still act as patterns: "7501%" matches 750100 and "75020_" matches 750200, so
    // each picks one article.
    QTest::newRow("porcentaje es patron") << base << "7501%" << QStringList{"COCA 600|1|18.5|1|18.5|0|48"} << "";
    QTest::newRow("guion bajo es patron") << base << "75020_" << QStringList{"PAN BLANCO|2|46|1|46|0|12.5"} << "";
}

// Loads the catalogue, scans one code and compares the whole line list. On success there is no
// message; total and balance equal the single price and the paid label is "$ 0.00". On failure
// exactly one critical box appears and the total label keeps its placeholder. In both cases the
// code box is emptied and keeps focus.
void TstVentas::escaneo()
{
    QFETCH(QStringList, catalogo);
    QFETCH(QString, codigo);
    QFETCH(QStringList, lineas);
    QFETCH(QString, mensaje);
    for (const QString &a : catalogo) {
        const QStringList c = a.split('|');
        articulo(c[0].toLongLong(), c[1], c[2], c[3], c[4]);
    }
    Prueba::Mensajero msj;
    frmVentas *v = abre();
    escanea(v, codigo);
    QCOMPARE(filas(v->lsGridDetalle()), lineas);
    if (mensaje.isEmpty()) {
        QVERIFY(msj.vistos.isEmpty());
        // The price is the third field of the first expected line; for "COCA 600|1|18.5|..." that
        // is 18.5, shown in pesos format.
        const Dinero precio = Dinero::inicial(lineas[0].split('|')[2]);
        QCOMPARE(etiqueta(v, "lblTotal")->text(), precio.formatoPesos());
        QCOMPARE(etiqueta(v, "lblSaldo")->text(), precio.formatoPesos());
        QCOMPARE(etiqueta(v, "lblPago")->text(), QStringLiteral("$ 0.00"));
        QVERIFY(etiqueta(v, "lblMuchoMoney")->text().endsWith("/100 M.N. )"));
    } else {
        QCOMPARE(msj.textos(), QStringList{mensaje});
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
        QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Punto de Quelvo"));
        QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("Total"));
    }
    QCOMPARE(caja(v, "txtCodigo")->text(), QString());
    QVERIFY(caja(v, "txtCodigo")->hasFocus());
    // Scanned articles never mark a top-up.
    QVERIFY(!v->venta().recargaTelcel());
}

// A first scan succeeds, then the articles table is renamed away so the next query fails; the
// scope guard renames it back even if a check returns early.
void TstVentas::consultasSinInternet()
{
    articulo(1, "750100", "COCA 600", "18.5", "48");
    Prueba::Mensajero msj;
    frmVentas *v = abre();
    escanea(v, "750100");
    Prueba::ejecuta("RENAME TABLE articulos TO articulos_fuera");
    auto regresa = qScopeGuard([] { Prueba::ejecuta("RENAME TABLE articulos_fuera TO articulos"); });
    // The failing scan must show the information box titled "Sin internet", leave the code in the
    // box and leave the ticket at one line totalling 18.5.
    escanea(v, "750100");
    QCOMPARE(msj.textos(), QStringList{"Espere un momento, no hay conexión de internet"});
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Sin internet"));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Information);
    // The code stays to try again; the ticket is as it was.
    QCOMPARE(caja(v, "txtCodigo")->text(), QStringLiteral("750100"));
    QCOMPARE(v->lsGridDetalle()->filas(), 1);
    QCOMPARE(v->venta().lineas().size(), 1);
    QCOMPARE(v->venta().total().plano(), QStringLiteral("18.5"));
    // Typing into the name search meets the same missing table and shows the same message a second
    // time.
    QTest::keyClicks(caja(v, "txtBuscaArticulo"), "c");
    QCOMPARE(msj.vistos.size(), 2);
    QCOMPARE(msj.vistos[1].titulo, QStringLiteral("Sin internet"));
    QCOMPARE(msj.vistos[1].texto, QStringLiteral("Espere un momento, no hay conexión de internet"));
}

// Rows pair the text typed in the search box with the exact names expected in the article list, in
// order.
void TstVentas::busqueda_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QStringList>("nombres");
    QStringList cocas;
    // Builds "COCA 01" to "COCA 20": two-digit, zero-padded numbers, so sorting by name matches
    // numeric order.
    for (int i = 1; i <= 20; ++i) cocas << QString("COCA %1").arg(i, 2, 10, QChar('0'));
    QTest::newRow("coca: 20 por nombre, sin distinguir mayusculas")
        << "coca" << cocas;
    QTest::newRow("blancos alrededor") << "  light  " << QStringList{"Coca Light"};
    // Emptying the box lists the first 20 by name: AGUA, then COCA 01 to COCA 19.
    QTest::newRow("caja vacia: los primeros 20") << "" << (QStringList{"AGUA"} + cocas.mid(0, 19));
    QTest::newRow("comilla") << "o'b" << QStringList{"O'BRIEN \\ PAN"};
    QTest::newRow("diagonal") << "n \\ p" << QStringList{"O'BRIEN \\ PAN"};
    // "\\a" matches nothing, so the backslash is searched as itself rather than escaping the next
    // character.
    QTest::newRow("diagonal no es comodin") << "\\a" << QStringList{};
    QTest::newRow("porcentaje conserva su sentido") << "ag%a" << QStringList{"AGUA"};
    QTest::newRow("guion bajo conserva su sentido") << "ag_a" << QStringList{"AGUA"};
}

// The catalogue has 25 COCAs inserted in reverse id order, plus Coca Light, AGUA, a name with a
// quote and a backslash, and ZANAHORIA. With "coca", 26 names match and the list must hold only
// the first 20 by name.
void TstVentas::busqueda()
{
    QFETCH(QString, tecleado);
    QFETCH(QStringList, nombres);
    for (int i = 25; i >= 1; --i) articulo(i, QString("C%1").arg(i), QString("COCA %1").arg(i, 2, 10, QChar('0')), "18");
    articulo(100, "L1", "Coca Light", "19");
    articulo(101, "A1", "AGUA", "9");
    articulo(102, "B1", "O'BRIEN \\ PAN", "9");
    articulo(103, "Z1", "ZANAHORIA", "9");
    Prueba::Mensajero msj;
    frmVentas *v = abre();
    QLineEdit *t = caja(v, "txtBuscaArticulo");
    // A box that ends empty searches too.
    QTest::keyClicks(t, tecleado.isEmpty() ? QString("x") : tecleado);
    if (tecleado.isEmpty()) QTest::keyClick(t, Qt::Key_Backspace);
    QStringList r;
    for (int i = 0; i < v->lsGridArticulos()->filas(); ++i) r << v->lsGridArticulos()->texto(i, 0);
    QCOMPARE(r, nombres);
    QVERIFY(msj.vistos.isEmpty());
}

// Checks the article list's six columns, their values, their widths in twips converted to pixels
// and their alignment. The id and stock columns are zero-width, so they are hidden while still
// carrying values.
void TstVentas::formatoDeLaLista()
{
    articulo(7, "7501055300075", "COCA 600", "18.50", "48", "2");
    frmVentas *v = abre();
    QTest::keyClicks(caja(v, "txtBuscaArticulo"), "coca");
    ListGrid *g = v->lsGridArticulos();
    QStringList encabezados;
    for (int c = 0; c < g->columnas(); ++c) encabezados << g->encabezado(c);
    QCOMPARE(encabezados, QStringList({"articulo", "preciopublico", "id_articulo", "existencia", "codigo", "seccion"}));
    // Price "18.50" shows as "18.5", and the section given to the helper lands in the last column.
    QCOMPARE(filas(g), QStringList{"COCA 600|18.5|7|48|7501055300075|2"});
    QCOMPARE(g->anchoColumna(0), g->twipsAPixeles(4000));
    QCOMPARE(g->anchoColumna(1), g->twipsAPixeles(1500));
    QCOMPARE(g->anchoColumna(2), 0);
    QCOMPARE(g->anchoColumna(3), 0);
    QCOMPARE(g->anchoColumna(4), g->twipsAPixeles(2000));
    QCOMPARE(g->anchoColumna(5), g->twipsAPixeles(1440));
    QVERIFY(g->columnaADerecha(1));
    QVERIFY(g->columnaADerecha(4));
    QVERIFY(!g->columnaADerecha(0));
    // The line list after a line is added.
    clicFila(g, 0);
    ListGrid *d = v->lsGridDetalle();
    QCOMPARE(d->anchoColumna(ColDetalle::Articulo), d->twipsAPixeles(3120));
    for (int c : {int(ColDetalle::IdArticulo), int(ColDetalle::IdOrden), int(ColDetalle::Existencia)})
        QCOMPARE(d->anchoColumna(c), 0);
    for (int c : {int(ColDetalle::Precio), int(ColDetalle::Cant), int(ColDetalle::Importe)}) {
        QVERIFY(d->columnaADerecha(c));
        QVERIFY(d->anchoColumna(c) > 40);
    }
}

// Section 6 must set the first top-up flag and section 7 the second. Any other section, or SQL
// NULL, sets neither.
void TstVentas::eligeDeLaLista_data()
{
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<bool>("telcel");
    QTest::addColumn<bool>("movistar");
    QTest::newRow("telcel") << "6" << true << false;
    QTest::newRow("movistar") << "7" << false << true;
    QTest::newRow("otra") << "2" << false << false;
    QTest::newRow("sin seccion") << "NULL" << false << false;
}

// Picking the top-up article from the list adds a line and sets the flags for its section. Adding
// AGUA makes the total 100 + 12.5 = 112.5. Deleting the top-up line then leaves one line but does
// not clear the flags it set.
void TstVentas::eligeDeLaLista()
{
    QFETCH(QString, seccion);
    QFETCH(bool, telcel);
    QFETCH(bool, movistar);
    PruebaVentas::seccion(2, "BEBIDAS");
    PruebaVentas::seccion(6, "TELCEL");
    PruebaVentas::seccion(7, "MOVISTAR");
    articulo(40001, "T100", "RECARGA 100", "100.00", "0", seccion);
    articulo(2, "B1", "AGUA", "12.50", "7.25", "2");
    Prueba::Mensajero msj;
    frmVentas *v = abre();
    QTest::keyClicks(caja(v, "txtBuscaArticulo"), "recarga");
    clicFila(v->lsGridArticulos(), 0);
    QCOMPARE(filas(v->lsGridDetalle()), QStringList{"RECARGA 100|40001|100|1|100|0|0"});
    QCOMPARE(v->venta().recargaTelcel(), telcel);
    QCOMPARE(v->venta().recargaMovistar(), movistar);
    QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("$ 100.00"));
    // Another pick adds its line; the flags stay, removing the line does not clear them.
    QLineEdit *t = caja(v, "txtBuscaArticulo");
    // The box is cleared before typing so the search reads "agua" and not "recargaagua".
    t->clear();
    QTest::keyClicks(t, "agua");
    clicFila(v->lsGridArticulos(), 0);
    QCOMPARE(filas(v->lsGridDetalle()).last(), QStringLiteral("AGUA|2|12.5|1|12.5|0|7.25"));
    QCOMPARE(v->venta().recargaTelcel(), telcel);
    QCOMPARE(v->venta().total().plano(), QStringLiteral("112.5"));
    v->lsGridDetalle()->ponFilaSeleccionada(0);
    boton(v, "cmdBorrar")->click();
    QCOMPARE(v->venta().lineas().size(), 1);
    QCOMPARE(v->venta().recargaTelcel(), telcel);
    QCOMPARE(v->venta().recargaMovistar(), movistar);
    QVERIFY(msj.vistos.isEmpty());
}

// The same top-up article in section 6 sets no flag when it is scanned; only a pick from the list
// does.
void TstVentas::escanearNoMarcaRecarga()
{
    PruebaVentas::seccion(6, "TELCEL");
    articulo(40001, "T100", "RECARGA 100", "100", "0", "6");
    frmVentas *v = abre();
    escanea(v, "T100");
    QCOMPARE(v->lsGridDetalle()->filas(), 1);
    QVERIFY(!v->venta().recargaTelcel());
    QVERIFY(!v->venta().recargaMovistar());
}

// With six identical lines, the delete, quantity and price buttons stay disabled until a row is
// clicked. Each click moves the buttons to that row: the first button sits 280 twips above the
// row's top. The three buttons keep one equal vertical step of at least 480 twips and at least one
// button height, all in one x column.
void TstVentas::botonesSiguenLaLinea()
{
    articulo(1, "750100", "COCA 600", "18.5", "48");
    frmVentas *v = abre();
    for (int i = 0; i < 6; ++i) escanea(v, "750100");
    ListGrid *d = v->lsGridDetalle();
    QToolButton *b = boton(v, "cmdBorrar"), *c = boton(v, "cmdCantidad"), *p = boton(v, "cmdPrecio");
    QVERIFY(!b->isEnabled() && !c->isEnabled() && !p->isEnabled());
    for (int fila : {3, 1, 5}) {
        clicFila(d, fila);
        QVERIFY(b->isEnabled() && c->isEnabled() && p->isEnabled());
        // Maps the row's top into the sales screen's coordinates, so the comparison does not
        // depend on which widget holds the buttons.
        const int topeFila = d->mapTo(v, QPoint(0, d->topeFila(fila))).y();
        QCOMPARE(b->mapTo(v, QPoint(0, 0)).y(), topeFila - d->twipsAPixeles(280));
        const int paso = c->y() - b->y();
        QVERIFY(paso >= d->twipsAPixeles(480));
        QVERIFY(paso >= b->height());
        QCOMPARE(p->y() - c->y(), paso);
        QCOMPARE(b->x(), c->x());
        QCOMPARE(c->x(), p->x());
    }
    // Never out of their column, even for the first row.
    clicFila(d, 0);
    QVERIFY(b->y() >= 0);
    QVERIFY(p->geometry().bottom() <= p->parentWidget()->height());
}

// A balance of 25 must open the chooser once and save one ticket; a balance of 0 must do neither.
void TstVentas::enterEnCodigoVacio_data()
{
    QTest::addColumn<QString>("precio");
    QTest::addColumn<int>("pagos");
    QTest::newRow("saldo de 25") << "25" << 1;
    QTest::newRow("saldo de 0") << "0" << 0;
}

// Enter in the code box right after a scan (which empties it) acts as paying when something is
// owed. m_pagos, the ticket count and TicketGuardado must all agree.
void TstVentas::enterEnCodigoVacio()
{
    QFETCH(QString, precio);
    QFETCH(int, pagos);
    articulo(1, "750100", "ARTICULO", precio, "10");
    Prueba::Mensajero msj;
    frmVentas *v = abre();
    escanea(v, "750100");
    QTest::keyClick(caja(v, "txtCodigo"), Qt::Key_Return);
    QCOMPARE(m_pagos, pagos);
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QString::number(pagos));
    QCOMPARE(v->TicketGuardado(), pagos == 1);
    QVERIFY(msj.vistos.isEmpty());
}

// Three scans give 18.5 + 46 + 18.5 = 83. With ticket 9 already there, paying stores ticket 10
// with that charge and three sale rows in scan order. Stock drops from 48 to 46 and from 12 to 11.
// Afterwards input is locked, and calling Borrar or ChecaCodigoArticulo directly changes nothing.
void TstVentas::pagarGuardaUnaVez()
{
    articulo(1, "750100", "COCA 600", "18.5", "48");
    articulo(2, "750200", "PAN", "46", "12");
    Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario) values (9, '2026-12-12', 7, 'x')");
    Prueba::Mensajero msj;
    frmVentas *v = abre();
    QPointer<frmVentas> vivo(v);
    escanea(v, "750100");
    escanea(v, "750200");
    escanea(v, "750100");
    boton(v, "cmdCobrar")->click();
    QCOMPARE(m_pagos, 1);
    // Only rows above the seeded ticket 9 are read, so the seed does not affect the comparison.
    QCOMPARE(Prueba::filas("select id_ticket, id_turno, id_usuario from ticket where id_ticket > 9"), QStringList{"10|7|ana"});
    QCOMPARE(Prueba::filas("select id_ticket, cargo from ticket_detalle"), QStringList{"10|83"});
    QCOMPARE(Prueba::filas("select id_articulo, precio, cantidad, id_ticket from venta order by id_venta"),
             QStringList({"1|18.5|1|10", "2|46|1|10", "1|18.5|1|10"}));
    QCOMPARE(Prueba::filas("select existencia from articulos order by id_articulo"), QStringList({"46", "11"}));
    QCOMPARE(etiqueta(v, "lblTicket")->text(), QStringLiteral("10"));
    // The stored ticket no longer changes.
    QVERIFY(v->TicketGuardado());
    QVERIFY(caja(v, "txtCodigo")->isReadOnly());
    QVERIFY(!caja(v, "txtBuscaArticulo")->isEnabled());
    QVERIFY(!v->lsGridArticulos()->isEnabled());
    v->lsGridDetalle()->ponFilaSeleccionada(1);
    for (const char *b : {"cmdBorrar", "cmdCantidad", "cmdPrecio"}) QVERIFY2(!boton(v, b)->isEnabled(), b);
    v->Borrar();
    v->ChecaCodigoArticulo("750200");
    QCOMPARE(v->lsGridDetalle()->filas(), 3);
    QCOMPARE(v->venta().lineas().size(), 3);
    // Paying again (after a cancelled payment) opens the payment, saves nothing.
    regresaDelPago(v);
    boton(v, "cmdCobrar")->click();
    QCOMPARE(m_pagos, 2);
    regresaDelPago(v);
    QTest::keyClick(caja(v, "txtCodigo"), Qt::Key_Return);
    QCOMPARE(m_pagos, 3);
    regresaDelPago(v);
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("2"));
    QCOMPARE(Prueba::valor("select count(*) from venta"), QStringLiteral("3"));
    QCOMPARE(Prueba::valor("select count(*) from ticket_detalle"), QStringLiteral("1"));
    QCOMPARE(Prueba::filas("select existencia from articulos order by id_articulo"), QStringList({"46", "11"}));
    // Leaving does not ask: the ticket is stored.
    boton(v, "Image1")->click();
    QTRY_VERIFY(!vivo);
    QVERIFY(msj.vistos.isEmpty());
    QVERIFY(m_p->ventas().isEmpty());
}

// Exits through either the Salir button or the window's own close. A respuesta of 0 queues no
// answer and expects no question.
void TstVentas::salir_data()
{
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("como");       // Image1 | ventana
    QTest::addColumn<int>("respuesta");      // QMessageBox::Yes / No; 0 = no question
    QTest::newRow("Si guarda") << "25" << "Image1" << int(QMessageBox::Yes);
    QTest::newRow("No descarta") << "25" << "Image1" << int(QMessageBox::No);
    QTest::newRow("total 0 sale sin preguntar") << "0" << "Image1" << 0;
    QTest::newRow("cierre de la ventana, Si") << "25" << "ventana" << int(QMessageBox::Yes);
    QTest::newRow("cierre de la ventana, No") << "25" << "ventana" << int(QMessageBox::No);
}

// A fresh table starts numbering at 1. Leaving with 25 owed asks to save with Yes and No buttons;
// leaving with 0 owed asks nothing. Only Yes stores the ticket and the sale and lowers the stock
// from 10 to 9. Nothing reaches the payment chooser. The next screen then shows 2 after a save and
// 1 otherwise.
void TstVentas::salir()
{
    QFETCH(QString, precio);
    QFETCH(QString, como);
    QFETCH(int, respuesta);
    articulo(1, "750100", "ARTICULO", precio, "10");
    Prueba::Mensajero msj;
    if (respuesta) msj.respuestas << QMessageBox::StandardButton(respuesta);
    frmVentas *v = abre();
    QPointer<frmVentas> vivo(v);
    QCOMPARE(v->venta().numero(), 1LL);
    escanea(v, "750100");
    if (como == "Image1") boton(v, "Image1")->click();
    else QVERIFY(qobject_cast<QMdiSubWindow *>(v->parentWidget())->close());
    if (respuesta) {
        QCOMPARE(msj.textos(), QStringList{"Desea guardar estos datos?"});
        QCOMPARE(msj.vistos[0].botones, QMessageBox::Yes | QMessageBox::No);
    } else {
        QVERIFY(msj.vistos.isEmpty());
    }
    QTRY_VERIFY(!vivo);
    QCOMPARE(m_pagos, 0);
    QVERIFY(m_p->ventas().isEmpty());
    const bool guardado = respuesta == QMessageBox::Yes;
    QCOMPARE(Prueba::valor("select count(*) from ticket"), guardado ? QString("1") : QString("0"));
    QCOMPARE(Prueba::valor("select count(*) from venta"), guardado ? QString("1") : QString("0"));
    QCOMPARE(Prueba::valor("select existencia from articulos"), guardado ? QString("9") : QString("10"));
    // The next screen shows the number that is next now.
    frmVentas *otra = abre();
    QCOMPARE(etiqueta(otra, "lblTicket")->text(), guardado ? QString("2") : QString("1"));
}

// The administrator's cancel button closes the screen with a line on it, asking nothing and
// storing no ticket.
void TstVentas::cancelarSinPreguntar()
{
    m_p->sesion().ponUsuario("ana", "ADMI");
    articulo(1, "750100", "ARTICULO", "25", "10");
    Prueba::Mensajero msj;
    frmVentas *v = abre();
    QPointer<frmVentas> vivo(v);
    escanea(v, "750100");
    boton(v, "cmdCancel")->click();
    QTRY_VERIFY(!vivo);
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("0"));
    QVERIFY(m_p->ventas().isEmpty());
}

// A second connection locks every article row inside a transaction, and this session waits at most
// one second for locks. Pagar therefore fails with "Venta no guardada", never reaches the chooser
// and leaves input open. Salir with Yes retries the save, shows the same failure text and keeps
// the screen.
void TstVentas::guardadoFallidoSigueEnPantalla()
{
    articulo(1, "750100", "ARTICULO", "25", "10");
    Prueba::Mensajero msj;
    frmVentas *v = abre();
    QPointer<frmVentas> vivo(v);
    escanea(v, "750100");
    // Lowers the lock wait so the blocked save fails after about a second instead of stalling the
    // test.
    m_p->sesion().conexion().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    {
        std::unique_ptr<Conexion> otra = Prueba::otraConexion();
        Transaccion bloqueo(*otra);
        otra->Execute("select * from articulos for update");
        boton(v, "cmdCobrar")->click();
        QCOMPARE(msj.vistos.size(), 1);
        QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Venta no guardada"));
        QCOMPARE(m_pagos, 0);
        QVERIFY(!v->TicketGuardado());
        QVERIFY(!caja(v, "txtCodigo")->isReadOnly());
        // "Salir" and "Si": the save fails again and the screen stays.
        msj.respuestas << QMessageBox::Yes;
        boton(v, "Image1")->click();
        QCOMPARE(msj.textos().mid(1), QStringList({"Desea guardar estos datos?", msj.vistos[0].texto}));
        // Gives any deferred close a chance to run before checking that the screen is still alive
        // and visible.
        QTest::qWait(50);
        QVERIFY(vivo);
        QVERIFY(v->isVisible());
    }
    // Once the block ends, the other connection and its transaction are gone, and the ticket and
    // its line are as they were. Paying now succeeds: one chooser, one ticket, and stock 10
    // becomes 9.
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("0"));
    QCOMPARE(v->lsGridDetalle()->filas(), 1);
    QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("$ 25.00"));
    boton(v, "cmdCobrar")->click();
    QCOMPARE(m_pagos, 1);
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("1"));
    QCOMPARE(Prueba::valor("select existencia from articulos"), QStringLiteral("9"));
}

void TstVentas::valorRechazadoSigueEnPantalla()
{
    // The stock cannot go lower than its column allows: the server refuses the value itself.
    articulo(1, "750100", "ARTICULO", "25", "-99999999999999.9999");
    Prueba::Mensajero msj;
    frmVentas *v = abre();
    escanea(v, "750100");
    boton(v, "cmdCobrar")->click();
    QCOMPARE(msj.vistos.size(), 1);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Venta no guardada"));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    // The message must open with the rejection sentence and carry the server's error in
    // parentheses. It must not use the wording about a busy table, which belongs to the lock case.
    QVERIFY2(msj.vistos[0].texto.startsWith("La base de datos rechazó la venta y no se guardó nada."), qPrintable(msj.vistos[0].texto));
    QVERIFY2(msj.vistos[0].texto.contains("(Error 1264: "), qPrintable(msj.vistos[0].texto));
    QVERIFY(!msj.vistos[0].texto.contains("ocupada"));
    QCOMPARE(m_pagos, 0);
    QVERIFY(!v->TicketGuardado());
    QCOMPARE(v->lsGridDetalle()->filas(), 1);
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("0"));
}

// The front screen is disabled while the sales screen is active. Closing the sales screen must
// enable the front again and make its subwindow the active one.
void TstVentas::cerrarHabilitaElFrente()
{
    frmFrontVenta *f = m_p->abreFrente();
    frmVentas *v = abre();
    QPointer<frmVentas> vivo(v);
    f->setEnabled(false);
    QCOMPARE(m_w->area()->activeSubWindow()->widget(), v);
    boton(v, "Image1")->click();
    QTRY_VERIFY(!vivo);
    QVERIFY(f->isEnabled());
    QCOMPARE(m_w->area()->activeSubWindow()->widget(), f);
    QVERIFY(m_p->ventas().isEmpty());
}

// The application object is built before the test object, so the QApplication exists when
// QTest::qExec runs the slots.
int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstVentas t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_ventas.moc"
