/*
 * Drives the requisition screen through its widgets as a user would, against tables emptied before
 * each test, and checks both what the screen shows and what reaches requisicion_detalle and
 * articulos. Each test opens the screen from the management menu with abre(), picks articles and
 * types quantities with elige and agrega, picks the destination with eligeAlmacen, and presses
 * save with guarda. Prueba::Mensajero records every message box and, when respuestas is filled,
 * answers it, so tests assert on texts, icons and buttons. A second connection from
 * Prueba::otraConexion changes or locks rows between listing and saving, as another till would.
 * init rebuilds m_w and m_p for each test and cleanup deletes the window.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/datos/formatos.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "inventory/frmrequisicion.h"
#include "management/frmgerencia.h"

#include <QGroupBox>
#include <QPushButton>

using namespace PruebaVentas;

// Requisitions: stock moved from the general warehouse to the shop, saved whole,
// never taking more than the warehouse holds.
class TstRequisicion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void apertura_data();
    void apertura();
    void busqueda_data();
    void busqueda();
    void almacenes();
    void revisaExistencia_data();
    void revisaExistencia();
    void cantidad_data();
    void cantidad();
    void guarda_data();
    void guarda();
    void yaNoAlcanza_data();
    void yaNoAlcanza();
    void respuestaNo();
    void sinAlmacen();
    void rehusadoPorServidor();
    void quitaLinea_data();
    void quitaLinea();
    void botonSigueLaLinea();

private:
    frmRequisicion *abre();
    // Searches the article by its id's name, double-clicks it and types the quantity.
    void elige(frmRequisicion *f, const QString &id, const QString &cantidad);
    // "id:cantidad" picked and added with "Agregar".
    void agrega(frmRequisicion *f, const QString &linea);
    void eligeAlmacen(frmRequisicion *f, const QString &id);
    static void guarda(frmRequisicion *f) { f->findChild<QPushButton *>("cmdGuardar")->click(); }
    static QGroupBox *entrada(frmRequisicion *f) { return f->findChild<QGroupBox *>("frameAgregaEntrada"); }
    // Rows stored by a save, one per detail line, as "id_articulo|cantidad|id_almacen".
    static QStringList guardadas()
    {
        return Prueba::filas("select id_articulo, cantidad, id_almacen from requisicion_detalle order by id_requisicion");
    }
    // Warehouse and shop stock of the three articles the tests move, as
    // "id|almacengeneral|existencia"; the galleta articles are left out.
    static QStringList existencias()
    {
        return Prueba::filas("select id_articulo, almacengeneral, existencia from articulos "
                             "where id_articulo in (1, 2, 40000) order by id_articulo");
    }
    // The management menu found under the main window; apertura expects it disabled while the
    // screen is open, and guarda expects it enabled again after a save closes the screen.
    frmGerencia *menu() const { return m_w->findChild<frmGerencia *>(); }
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
    // An unhandled error would end the test process: recorded instead, and failed in cleanup.
    Prueba::FinCapturado m_fin;
};

// Exact texts the screen must show: the save question, the success notice, and the refusal when a
// quantity exceeds the warehouse stock.
const QString Pregunta = QStringLiteral("Desea agregar la REQUISICION de articulos?");
const QString Guardada = QStringLiteral("Requisicion guardada con exito!");
const QString SinExistencia = QStringLiteral("No hay existencia suficiente del articulo");

void TstRequisicion::initTestCase()
{
    const QString e = Prueba::preparaBase();
    // preparaBase returns an empty string on success and the reason otherwise; a failure in
    // initTestCase stops every test from running.
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstRequisicion::init()
{
    // Each test starts from empty tables and no captured exit codes, so rows or codes from an
    // earlier test cannot reach its checks.
    Prueba::limpiaTablas();
    m_fin.codigos.clear();
    // Waits until the new main window is active, because the mouse and key events sent later must
    // reach its widgets.
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
    sesion(m_p->sesion(), "ana", "ADMI");
    // A fixed day for the session, so the FechaPrincipal label can be compared with
    // Formatos::fecha of that same day.
    m_p->sesion().fechaHoy = QDateTime(QDate(2026, 12, 13), QTime());
    // Shop stock (existencia) and warehouse stock (almacengeneral) apart.
    articulo(1, "750100", "COCA 600", "18", "4");
    articulo(2, "750200", "AGUA", "9", "0");
    articulo(40000, "750300", "PAN", "12", "1");
    // Eleven GALLETA articles give more matches than the list shows; with AGUA and COCA 600 ahead
    // of them by name, the unfiltered list of ten stops at GALLETA 08.
    for (int i = 1; i <= 11; ++i) articulo(10 + i, QString("G%1").arg(i), QString("GALLETA %1").arg(i, 2, 10, QChar('0')), "5", "0");
    // Every article gets 1 in the warehouse first; the next three updates then override it for the
    // articles the tests move, including a fractional 2.5 for PAN.
    Prueba::ejecuta("update articulos set almacengeneral = 1");
    Prueba::ejecuta("update articulos set almacengeneral = 10 where id_articulo = 1");
    Prueba::ejecuta("update articulos set almacengeneral = 5 where id_articulo = 2");
    Prueba::ejecuta("update articulos set almacengeneral = 2.5 where id_articulo = 40000");
    // Only rows with eliminado 1 are expected in the picker; ALMACEN BAJA, with 0, must not be
    // listed.
    Prueba::ejecuta("insert into almacenes (id_almacen, almacen, eliminado) values "
                    "(3, 'TIENDA NORTE', 1), (40000, 'BODEGA CENTRAL', 1), (5, 'ALMACEN BAJA', 0)");
}

void TstRequisicion::cleanup()
{
    delete m_w;
    m_w = nullptr;
    // Undoes the one-second lock wait that rehusadoPorServidor sets; it runs before the QVERIFY
    // below, which returns at once when it fails.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT");
    QVERIFY2(m_fin.codigos.isEmpty(), "el programa habria terminado");
}

frmRequisicion *TstRequisicion::abre()
{
    // The management menu must be open first; abreDesdeGerencia then opens the screen by class
    // name, and a cast that fails yields null, which apertura checks.
    m_p->abreGerencia();
    return qobject_cast<frmRequisicion *>(m_p->abreDesdeGerencia("frmRequisicion"));
}

void TstRequisicion::elige(frmRequisicion *f, const QString &id, const QString &cantidad)
{
    // Types the article's stored name, read from the database, so the list filters to it; the row
    // is then matched by the hidden id in column 0.
    caja(f, "txtBusca")->setText(Prueba::valor("select articulo from articulos where id_articulo = " + id));
    ListGrid *g = f->lsGridArticulos();
    int fila = -1;
    for (int i = 0; i < g->filas(); ++i)
        if (g->texto(i, 0) == id) fila = i;
    QVERIFY2(fila >= 0, qPrintable(id));
    // A double-click on the name cell picks the article; the entry group must then open with that
    // name and put focus in txtCantidad, so keyClicks types there key by key.
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(fila, 1)).center());
    QVERIFY(entrada(f)->isVisible());
    QCOMPARE(caja(f, "txtArticulo")->text(), g->texto(fila, 1));
    QVERIFY(caja(f, "txtCantidad")->hasFocus());
    QTest::keyClicks(caja(f, "txtCantidad"), cantidad);
}

void TstRequisicion::agrega(frmRequisicion *f, const QString &linea)
{
    // "1:3" splits into id 1 and quantity 3; "1:" gives an empty quantity, which guarda_data
    // expects to be stored as 0.
    const QStringList p = linea.split(u':');
    elige(f, p[0], p[1]);
    f->findChild<QPushButton *>("cmdAgregar")->click();
}

void TstRequisicion::eligeAlmacen(frmRequisicion *f, const QString &id)
{
    // A click on txtAlmacen shows the picker; the row whose id matches is then clicked, and the
    // screen's almacenTag must become that id.
    QTest::mouseClick(caja(f, "txtAlmacen"), Qt::LeftButton);
    auto *picker = f->findChild<ListGrid *>("lsGridAlmacen");
    QVERIFY(picker->isVisible());
    QCoreApplication::processEvents();   // the shown picker takes its place in the layout
    for (int i = 0; i < picker->filas(); ++i)
        if (picker->texto(i, 0) == id) clicFila(picker, i);
    QCOMPARE(f->almacenTag(), id);
}

void TstRequisicion::apertura_data()
{
    QTest::addColumn<QStringList>("previas");   // id_requisicion of rows already stored
    QTest::addColumn<QString>("numero");
    QTest::newRow("tabla vacia") << QStringList{} << "1";
    // The number shown is one above the highest stored id_requisicion, not a count: with 7 and 41
    // stored it shows 42, and with none it shows 1.
    QTest::newRow("despues de la mayor") << QStringList({"7", "41"}) << "42";
}

void TstRequisicion::apertura()
{
    QFETCH(QStringList, previas);
    QFETCH(QString, numero);
    for (const QString &id : previas)
        Prueba::ejecuta("insert into requisicion_detalle (id_requisicion, id_articulo, cantidad, id_almacen) values (" + id
                        + ", 1, 1, 3)");
    Prueba::Mensajero msj;
    frmRequisicion *f = abre();
    QVERIFY(f);
    QCOMPARE(etiqueta(f, "Label1")->text(), QStringLiteral("REQUISICION DE ARTICULOS"));
    QCOMPARE(etiqueta(f, "lblRequisicion")->text(), numero);
    QCOMPARE(etiqueta(f, "FechaPrincipal")->text(), Formatos::fecha(QDate(2026, 12, 13)));
    // The menu waits while the screen is open.
    QVERIFY(!menu()->isEnabled());
    ListGrid *a = f->lsGridArticulos();
    // Column 2 shows warehouse stock, not shop stock, with rows ordered by name and cut at ten:
    // AGUA 5, COCA 600 10, then GALLETA 01 to 08 with 1 each; PAN and GALLETA 09 to 11 fall past
    // the tenth.
    QStringList esperadas{"2|AGUA|5", "1|COCA 600|10"};
    for (int i = 1; i <= 8; ++i) esperadas << QString("%1|GALLETA %2|1").arg(10 + i).arg(i, 2, 10, QChar('0'));
    QCOMPARE(filas(a), esperadas);
    QCOMPARE(a->encabezado(2), QStringLiteral("Existencia"));
    // Column 0 holds the id with zero width, readable through texto() but not seen by the user;
    // the stock column is 1000 twips wide and right-aligned.
    QCOMPARE(a->anchoColumna(0), 0);
    QCOMPARE(a->anchoColumna(2), a->twipsAPixeles(1000));
    QVERIFY(a->columnaADerecha(2));
    QStringList encabezados;
    for (int c = 0; c < f->lsGridEntrada()->columnas(); ++c) encabezados << f->lsGridEntrada()->encabezado(c);
    // The entry grid starts empty with these four headers; its last column repeats the warehouse
    // stock listed for the article when the line was added.
    QCOMPARE(encabezados, QStringList({"id_articulo", "Articulo", "Cantidad", "Existencia"}));
    QCOMPARE(f->lsGridEntrada()->filas(), 0);
    QVERIFY(entrada(f)->isHidden());
    QVERIFY(f->findChild<ListGrid *>("lsGridAlmacen")->isHidden());
    // No warehouse is chosen on opening; sinAlmacen shows that a save is then refused.
    QCOMPARE(f->almacenTag(), QString());
    QCOMPARE(f->findChild<QPushButton *>("cmdGuardar")->text(), QStringLiteral("Guardar Requisición"));
    QVERIFY(msj.vistos.isEmpty());
}

void TstRequisicion::busqueda_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("enCaja");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("existencia");   // lblInExistencia after picking the first row
    QStringList galletas;
    for (int i = 11; i <= 20; ++i) galletas << QString::number(i);
    // The box shows typed text in capitals and keeps surrounding blanks, yet "  pan " still finds
    // PAN; "galleta" matches eleven articles but only ids 11 to 20 are listed; "xyz" lists nothing
    // and skips the pick.
    QTest::newRow("minusculas") << "coca" << "COCA" << QStringList{"1"} << "10";
    QTest::newRow("diez de once") << "galleta" << "GALLETA" << galletas << "1";
    QTest::newRow("blancos alrededor") << "  pan " << "  PAN " << QStringList{"40000"} << "2.5";
    QTest::newRow("nada") << "xyz" << "XYZ" << QStringList{} << "";
}

void TstRequisicion::busqueda()
{
    QFETCH(QString, tecleado);
    QFETCH(QString, enCaja);
    QFETCH(QStringList, ids);
    QFETCH(QString, existencia);
    Prueba::Mensajero msj;
    frmRequisicion *f = abre();
    ListGrid *a = f->lsGridArticulos();
    QLineEdit *t = caja(f, "txtBusca");
    QTest::keyClicks(t, tecleado);
    QCOMPARE(t->text(), enCaja);
    QStringList r;
    for (int i = 0; i < a->filas(); ++i) r << a->texto(i, 0);
    QCOMPARE(r, ids);
    if (!ids.isEmpty()) {
        // The stock column is hidden, yet the picked article shows its warehouse stock.
        QCOMPARE(a->anchoColumna(2), 0);
        QTest::mouseDClick(a->viewport(), Qt::LeftButton, {}, a->visualRect(a->model()->index(0, 1)).center());
        QCOMPARE(etiqueta(f, "lblInExistencia")->text(), existencia);
        // IdElegido holds the picked article's id as a number; for PAN it must be 40000.
        QCOMPARE(f->IdElegido, ids[0].toLongLong());
    }
    // Emptied, the box lists the first ten again with their stock.
    t->clear();
    // Clearing the box brings back the unfiltered list, headed by AGUA, and restores the stock
    // column's 1000-twip width.
    QCOMPARE(a->filas(), 10);
    QCOMPARE(a->texto(0, 1), QStringLiteral("AGUA"));
    QCOMPARE(a->anchoColumna(2), a->twipsAPixeles(1000));
    QVERIFY(msj.vistos.isEmpty());
}

void TstRequisicion::almacenes()
{
    Prueba::Mensajero msj;
    frmRequisicion *f = abre();
    auto *picker = f->findChild<ListGrid *>("lsGridAlmacen");
    QTest::mouseClick(caja(f, "txtAlmacen"), Qt::LeftButton);
    QVERIFY(picker->isVisible());
    // Only warehouses in use, by name.
    QCOMPARE(filas(picker), QStringList({"40000|BODEGA CENTRAL|1", "3|TIENDA NORTE|1"}));
    QCOMPARE(picker->anchoColumna(1), picker->twipsAPixeles(6000));
    QCoreApplication::processEvents();
    // Choosing row 1 and then row 0 shows that a second choice replaces the first: text and tag
    // follow the last click, ending on 40000.
    for (int fila : {1, 0}) {
        QTest::mouseClick(caja(f, "txtAlmacen"), Qt::LeftButton);
        QCoreApplication::processEvents();
        clicFila(picker, fila);
        QVERIFY(picker->isHidden());
        QCOMPARE(caja(f, "txtAlmacen")->text(), picker->texto(fila, 1));
        QCOMPARE(f->almacenTag(), picker->texto(fila, 0));
    }
    QCOMPARE(f->almacenTag(), QStringLiteral("40000"));
    QVERIFY(msj.vistos.isEmpty());
}

void TstRequisicion::revisaExistencia_data()
{
    QTest::addColumn<QString>("previa");     // a line added before, "id:cantidad"
    QTest::addColumn<QString>("tecleado");   // typed for COCA 600, listed with 10
    QTest::addColumn<bool>("aceptada");
    // The typed quantity plus what earlier lines of the same article already take must not exceed
    // the listed 10: 10 fits, 11 and 10.0001 do not; after a line of 6, 4 fits and 5 does not; a
    // line of AGUA does not count against COCA 600.
    QTest::newRow("la existencia mostrada") << "" << "10" << true;
    QTest::newRow("una mas") << "" << "11" << false;
    QTest::newRow("una diezmilesima mas") << "" << "10.0001" << false;
    QTest::newRow("con otra linea, cabe") << "1:6" << "4" << true;
    QTest::newRow("con otra linea, no cabe") << "1:6" << "5" << false;
    QTest::newRow("otro articulo no cuenta") << "2:5" << "10" << true;
}

void TstRequisicion::revisaExistencia()
{
    QFETCH(QString, previa);
    QFETCH(QString, tecleado);
    QFETCH(bool, aceptada);
    Prueba::Mensajero msj;
    frmRequisicion *f = abre();
    if (!previa.isEmpty()) agrega(f, previa);
    const int lineas = f->lsGridEntrada()->filas();
    // Typed key by key: every change is checked.
    elige(f, "1", tecleado);
    QCOMPARE(etiqueta(f, "lblInExistencia")->text(), QStringLiteral("10"));
    if (aceptada) {
        QVERIFY(msj.vistos.isEmpty());
        QCOMPARE(caja(f, "txtCantidad")->text(), tecleado);
        f->findChild<QPushButton *>("cmdAgregar")->click();
        QCOMPARE(f->lsGridEntrada()->filas(), lineas + 1);
        QCOMPARE(filas(f->lsGridEntrada()).last(), "1|COCA 600|" + tecleado + "|10");
        QVERIFY(entrada(f)->isHidden());
    } else {
        // A refused quantity shows one Critical box and empties txtCantidad, and no line is added.
        QCOMPARE(msj.textos(), QStringList{SinExistencia});
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
        QCOMPARE(caja(f, "txtCantidad")->text(), QString());
        QCOMPARE(f->lsGridEntrada()->filas(), lineas);
    }
}

void TstRequisicion::cantidad_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<bool>("valida");
    // Only Agregar judges the form of the quantity: a letter, a minus sign, seven integer digits
    // or a fifth decimal are refused with a warning, while 999999, four decimals and 0 are
    // accepted.
    QTest::newRow("letra") << "2x" << false;
    QTest::newRow("negativa") << "-3" << false;
    QTest::newRow("un millon") << "1000000" << false;
    QTest::newRow("cinco decimales") << "1.23456" << false;
    QTest::newRow("la maxima") << "999999" << true;
    QTest::newRow("cuatro decimales") << "1.2345" << true;
    QTest::newRow("cero") << "0" << true;
}

void TstRequisicion::cantidad()
{
    QFETCH(QString, tecleado);
    QFETCH(bool, valida);
    // Stock enough for any of them: only "Agregar" judges the quantity.
    Prueba::ejecuta("update articulos set almacengeneral = 2000000 where id_articulo = 1");
    Prueba::Mensajero msj;
    frmRequisicion *f = abre();
    eligeAlmacen(f, "3");
    elige(f, "1", tecleado);
    f->findChild<QPushButton *>("cmdAgregar")->click();
    if (!valida) {
        QCOMPARE(msj.vistos.size(), 1);
        QVERIFY2(msj.vistos[0].texto.startsWith("Verifique la Cantidad"), qPrintable(msj.vistos[0].texto));
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Warning);
        QCOMPARE(f->lsGridEntrada()->filas(), 0);
        // After the warning the entry group stays open with no line added, so the user can correct
        // the quantity.
        QVERIFY(entrada(f)->isVisible());
        return;
    }
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(filas(f->lsGridEntrada()), QStringList{"1|COCA 600|" + tecleado + "|2000000"});
    guarda(f);
    QCOMPARE(msj.textos(), QStringList({Pregunta, Guardada}));
    // Stored with warehouse 3 from eligeAlmacen; for "1.2345" the warehouse's 2000000 falls to
    // 1999998.7655 and the shop's 4 rises to 5.2345, which the query below undoes to "2000000|4".
    QCOMPARE(guardadas(), QStringList{"1|" + tecleado + "|3"});
    // The stored quantity is the one moved.
    QCOMPARE(Prueba::filas("select a.almacengeneral + r.cantidad, a.existencia - r.cantidad "
                           "from articulos a join requisicion_detalle r using (id_articulo)"),
             QStringList{"2000000|4"});
}

void TstRequisicion::guarda_data()
{
    QTest::addColumn<QStringList>("lineas");     // "id:cantidad"
    QTest::addColumn<QString>("almacen");
    QTest::addColumn<QString>("otraCaja");       // run by another till after the articles were listed
    QTest::addColumn<QStringList>("detalle");
    QTest::addColumn<QStringList>("stock");      // id|almacengeneral|existencia
    // A save moves each quantity from almacengeneral to existencia: 3 of COCA 600 turn 10|4 into
    // 7|7, and 2.5 of PAN empties its warehouse and raises its shop stock from 1 to 3.5.
    QTest::newRow("tres de diez") << QStringList{"1:3"} << "3" << ""
                                  << QStringList{"1|3|3"} << QStringList({"1|7|7", "2|5|0", "40000|2.5|1"});
    QTest::newRow("dos y medio, almacen 40000")
        << QStringList{"40000:2.5"} << "40000" << "" << QStringList{"40000|2.5|40000"}
        << QStringList({"1|10|4", "2|5|0", "40000|0|3.5"});
    // An empty quantity is stored as 0 and moves no stock.
    QTest::newRow("cantidad vacia") << QStringList{"1:"} << "3" << "" << QStringList{"1|0|3"}
                                    << QStringList({"1|10|4", "2|5|0", "40000|2.5|1"});
    // Two lines of the same article are stored apart and both subtracted: 6 + 4 takes COCA 600's
    // warehouse from 10 to 0 and its shop stock from 4 to 14.
    QTest::newRow("mismo articulo en dos lineas")
        << QStringList({"1:6", "2:5", "1:4"}) << "3" << "" << QStringList({"1|6|3", "2|5|3", "1|4|3"})
        << QStringList({"1|0|14", "2|0|5", "40000|2.5|1"});
    // The other till's change is kept: the save subtracts 3 from the new 8|1, giving 5|4, not from
    // the 10 that was listed on screen.
    QTest::newRow("otra caja cambio ambas existencias")
        << QStringList{"1:3"} << "3" << "update articulos set almacengeneral = 8, existencia = 1 where id_articulo = 1"
        << QStringList{"1|3|3"} << QStringList({"1|5|4", "2|5|0", "40000|2.5|1"});
}

void TstRequisicion::guarda()
{
    QFETCH(QStringList, lineas);
    QFETCH(QString, almacen);
    QFETCH(QString, otraCaja);
    QFETCH(QStringList, detalle);
    QFETCH(QStringList, stock);
    Prueba::Mensajero msj;
    frmRequisicion *f = abre();
    // QPointer turns null once the screen is deleted, which is how the test sees it close after a
    // successful save.
    QPointer<frmRequisicion> vivo(f);
    eligeAlmacen(f, almacen);
    for (const QString &l : lineas) agrega(f, l);
    QCOMPARE(f->lsGridEntrada()->filas(), lineas.size());
    // Nothing is stored before saving.
    QVERIFY(guardadas().isEmpty());
    // Run between adding lines and saving, on a connection of its own, as another till would
    // change stock in the meantime.
    if (!otraCaja.isEmpty()) Prueba::otraConexion()->Execute(otraCaja);
    guarda(f);
    QCOMPARE(msj.textos(), QStringList({Pregunta, Guardada}));
    // The question offers Yes and No; the success notice offers only Ok and has no icon.
    QCOMPARE(msj.vistos[0].botones, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(msj.vistos[1].botones, QMessageBox::Ok);
    QCOMPARE(msj.vistos[1].icono, QMessageBox::NoIcon);
    QCOMPARE(guardadas(), detalle);
    QCOMPARE(existencias(), stock);
    // The screen closes and the menu works again.
    QTRY_VERIFY(!vivo);
    QVERIFY(menu()->isEnabled());
}

void TstRequisicion::yaNoAlcanza_data()
{
    QTest::addColumn<QStringList>("lineas");
    QTest::addColumn<QString>("otraCaja");
    QTest::addColumn<QStringList>("stock");
    // The other till lowers COCA 600's warehouse to 2, under the 3 on screen, so the whole save is
    // refused and AGUA's 2, which still fit, is not moved: "2|5|0" stays.
    QTest::newRow("otra caja bajo la existencia")
        << QStringList({"2:2", "1:3"}) << "update articulos set almacengeneral = 2 where id_articulo = 1"
        << QStringList({"1|2|4", "2|5|0", "40000|2.5|1"});
    // Each COCA 600 line fits the new 9 alone, but 6 + 4 = 10 does not, so lines of the same
    // article are added together before being compared.
    QTest::newRow("dos lineas juntas ya no caben")
        << QStringList({"1:6", "2:2", "1:4"}) << "update articulos set almacengeneral = 9 where id_articulo = 1"
        << QStringList({"1|9|4", "2|5|0", "40000|2.5|1"});
}

void TstRequisicion::yaNoAlcanza()
{
    QFETCH(QStringList, lineas);
    QFETCH(QString, otraCaja);
    QFETCH(QStringList, stock);
    Prueba::Mensajero msj;
    frmRequisicion *f = abre();
    QPointer<frmRequisicion> vivo(f);
    eligeAlmacen(f, "3");
    for (const QString &l : lineas) agrega(f, l);
    const QStringList enPantalla = filas(f->lsGridEntrada());
    Prueba::otraConexion()->Execute(otraCaja);
    guarda(f);
    // Refused whole, naming the article; the fitting article is not moved either.
    QCOMPARE(msj.vistos.size(), 2);
    QVERIFY2(msj.vistos[1].texto.contains("COCA 600"), qPrintable(msj.vistos[1].texto));
    QCOMPARE(msj.vistos[1].icono, QMessageBox::Critical);
    QVERIFY(guardadas().isEmpty());
    QCOMPARE(existencias(), stock);
    // After the refusal the screen stays open with its lines as they were, so the user can correct
    // them and save again.
    QVERIFY(vivo);
    QCOMPARE(filas(f->lsGridEntrada()), enPantalla);
}

void TstRequisicion::respuestaNo()
{
    Prueba::Mensajero msj;
    frmRequisicion *f = abre();
    eligeAlmacen(f, "3");
    agrega(f, "1:3");
    // Queues No as the answer to the next message box, which is the save question.
    msj.respuestas << QMessageBox::No;
    guarda(f);
    QCOMPARE(msj.textos(), QStringList{Pregunta});
    QCOMPARE(msj.vistos[0].botones, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(guardadas().isEmpty());
    QCOMPARE(existencias(), QStringList({"1|10|4", "2|5|0", "40000|2.5|1"}));
    QCOMPARE(filas(f->lsGridEntrada()), QStringList{"1|COCA 600|3|10"});
    // Answering No stores nothing, leaves stock as init set it and keeps the screen open with its
    // line.
    QVERIFY(f->isVisible());
    // The question carries no icon.
    QCOMPARE(msj.vistos[0].icono, QMessageBox::NoIcon);
}

void TstRequisicion::sinAlmacen()
{
    Prueba::Mensajero msj;
    frmRequisicion *f = abre();
    QPointer<frmRequisicion> vivo(f);
    // No warehouse is chosen here, so almacenTag stays empty when saving.
    agrega(f, "1:3");
    guarda(f);
    // Refused before the question: nothing is asked that cannot be stored.
    QCOMPARE(msj.vistos.size(), 1);
    QVERIFY2(msj.vistos[0].texto.contains(QStringLiteral("almacén"), Qt::CaseInsensitive), qPrintable(msj.vistos[0].texto));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QVERIFY(guardadas().isEmpty());
    QCOMPARE(existencias(), QStringList({"1|10|4", "2|5|0", "40000|2.5|1"}));
    QVERIFY(vivo);
    QCOMPARE(filas(f->lsGridEntrada()), QStringList{"1|COCA 600|3|10"});
    // Once chosen, the same lines save.
    eligeAlmacen(f, "40000");
    // Clears the recorded boxes so textos() compares only the messages of this second save.
    msj.vistos.clear();
    guarda(f);
    QCOMPARE(msj.textos(), QStringList({Pregunta, Guardada}));
    // The lines kept on screen save to the warehouse chosen afterwards, 40000.
    QCOMPARE(guardadas(), QStringList{"1|3|40000"});
}

void TstRequisicion::rehusadoPorServidor()
{
    Prueba::Mensajero msj;
    frmRequisicion *f = abre();
    QPointer<frmRequisicion> vivo(f);
    eligeAlmacen(f, "3");
    agrega(f, "2:2");
    agrega(f, "1:3");
    const QStringList enPantalla = filas(f->lsGridEntrada());
    // A one-second lock wait on the test connection makes the blocked save fail quickly with the
    // server's lock wait timeout, error 1205, which the message must contain.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    std::unique_ptr<Conexion> otra = Prueba::otraConexion();
    {
        // Another till holds the article's row meanwhile.
        Transaccion venta(*otra);
        otra->Execute("select * from articulos where id_articulo = 1 for update");
        // Saved while the other transaction holds article 1's row; that transaction ends when
        // venta leaves this scope.
        guarda(f);
    }
    // Both lines are refused together: AGUA, whose row was not held, is neither stored nor moved,
    // and the screen keeps its lines.
    QCOMPARE(msj.vistos.size(), 2);
    QCOMPARE(msj.vistos[1].titulo, QStringLiteral("Requisición no guardada"));
    QVERIFY2(msj.vistos[1].texto.contains("1205"), qPrintable(msj.vistos[1].texto));
    QVERIFY(guardadas().isEmpty());
    QCOMPARE(existencias(), QStringList({"1|10|4", "2|5|0", "40000|2.5|1"}));
    QVERIFY(vivo);
    QCOMPARE(filas(f->lsGridEntrada()), enPantalla);
    // The row is free again: the same lines save.
    msj.vistos.clear();
    guarda(f);
    QCOMPARE(msj.textos(), QStringList({Pregunta, Guardada}));
    QCOMPARE(guardadas(), QStringList({"2|2|3", "1|3|3"}));
    // The same lines save once the row is free: AGUA's 5|0 becomes 3|2 and COCA 600's 10|4 becomes
    // 7|7.
    QCOMPARE(existencias(), QStringList({"1|7|7", "2|3|2", "40000|2.5|1"}));
}

void TstRequisicion::quitaLinea_data()
{
    QTest::addColumn<int>("fila");   // the line clicked; -1: none selected
    QTest::addColumn<QStringList>("detalle");
    QTest::newRow("la primera") << 0 << QStringList({"2|2|3", "1|4|3"});
    QTest::newRow("la de en medio") << 1 << QStringList({"1|3|3", "1|4|3"});
    QTest::newRow("la ultima") << 2 << QStringList({"1|3|3", "2|2|3"});
    QTest::newRow("sin linea elegida") << -1 << QStringList({"1|3|3", "2|2|3", "1|4|3"});
}

void TstRequisicion::quitaLinea()
{
    QFETCH(int, fila);
    QFETCH(QStringList, detalle);
    Prueba::Mensajero msj;
    frmRequisicion *f = abre();
    eligeAlmacen(f, "3");
    for (const QString &l : {"1:3", "2:2", "1:4"}) agrega(f, l);
    ListGrid *g = f->lsGridEntrada();
    QStringList quedan = filas(g);
    if (fila >= 0) {
        clicFila(g, fila);
        quedan.removeAt(fila);
    } else {
        // Clears the selection so the delete button has no line to act on.
        g->ponFilaSeleccionada(-1);
    }
    boton(f, "cmdBorrarArticulo")->click();
    // Deleting a line shows no message of any kind.
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(filas(g), quedan);
    // What is saved is what is left on screen.
    guarda(f);
    QCOMPARE(msj.textos(), QStringList({Pregunta, Guardada}));
    QCOMPARE(guardadas(), detalle);
}

void TstRequisicion::botonSigueLaLinea()
{
    Prueba::Mensajero msj;
    frmRequisicion *f = abre();
    // No warehouse is chosen, because this test only looks at where the delete button sits.
    for (const QString &l : {"1:1", "2:1", "40000:1"}) agrega(f, l);
    ListGrid *g = f->lsGridEntrada();
    QToolButton *b = boton(f, "cmdBorrarArticulo");
    QCOMPARE(b->toolTip(), QStringLiteral("Eliminar"));
    const int x = b->mapTo(f, QPoint(0, 0)).x();
    for (int fila : {2, 0}) {
        clicFila(g, fila);
        // The button follows the clicked row: its top, in the screen's coordinates, is the row's
        // top plus 1300 twips, while its x stays put; row 2 and then row 0 show it moving up as
        // well as down.
        const int tope = g->mapTo(f, QPoint(0, g->topeFila(fila))).y();
        QCOMPARE(b->mapTo(f, QPoint(0, 0)).y(), tope + g->twipsAPixeles(1300));
        QCOMPARE(b->mapTo(f, QPoint(0, 0)).x(), x);
    }
}

int main(int argc, char **argv)
{
    // The application object is built before qExec runs the test slots, which create widgets.
    Aplicacion app(argc, argv);
    TstRequisicion t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_requisicion.moc"
