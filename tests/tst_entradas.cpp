/*
 * Drives the goods-receipt screen frmEntradas from end to end against a test database. It covers
 * picking articles from a search grid, adding checked quantity lines, saving the receipt so that
 * general-store stock rises, and exporting the lines to a spreadsheet that is then opened.
 * initTestCase prepares the database and swaps the sheet opener for a recorder, so opened sheets
 * are listed in m_abiertas and m_abre decides what the opener reports. Each init empties the
 * tables and the documents folder, opens a fresh main window and program, signs in a session, and
 * adds twelve numbered articles plus AGUA and PAN, all with 10 in stock.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/datos/config.h"
#include "foundation/datos/formatos.h"
#include "foundation/salida/hojacalculo.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "inventory/frmentradas.h"

#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

using namespace PruebaVentas;

// Goods receipts: picking articles, the lines, saving them whole, and the spreadsheet.
class TstEntradas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void apertura();
    void busqueda();
    void dosLineasYHoja();
    void mismoArticuloDosLineas();
    void respuestaNo();
    void entradaVacia();
    void cantidadRechazada_data();
    void cantidadRechazada();
    void quitaLinea();
    void guardadoRehusado();
    void hojaSinAbrir();
    void hojaFallida();
    void hojasNoSeSobreescriben();

private:
    frmEntradas *abre();
    void elige(frmEntradas *e, const QString &nombre, const QString &cantidad);
    // Lists the .xlsx files in the documents folder by name; the tests use it to count the sheets
    // written and to find their names.
    QStringList hojas() const { return QDir(m_documentos.path()).entryList({"*.xlsx"}, QDir::Files, QDir::Name); }
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
    QTemporaryDir m_documentos;
    QList<QUrl> m_abiertas;
    // What the recording opener reports back; false makes the sheet count as not opened.
    bool m_abre = true;
};

void TstEntradas::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // Nothing is launched: the sheet that would open is recorded.
    Hojas::ponAbridor([this](const QUrl &u) {
        m_abiertas << u;
        return m_abre;
    });
}

void TstEntradas::init()
{
    Prueba::limpiaTablas();
    QDir(m_documentos.path()).removeRecursively();
    // Pointing the documents folder at the emptied temporary folder makes every test start with no
    // sheets.
    config().carpetaDocumentos = m_documentos.path();
    m_abiertas.clear();
    m_abre = true;
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
    sesion(m_p->sesion(), "ana", "ADMI");
    // A fixed date for the session, so the screen's date label can be predicted.
    m_p->sesion().fechaHoy = QDateTime(QDate(2026, 12, 13), QTime());
    for (int i = 1; i <= 12; ++i) articulo(i, QString("C%1").arg(i), QString("ARTICULO %1").arg(i, 2, 10, QChar('0')), "1");
    articulo(40000, "A", "AGUA", "10");
    articulo(40001, "P", "PAN", "12.5");
    // Every article starts with 10 in the general store, the base for the stock checks below.
    Prueba::ejecuta("update articulos set almacengeneral = 10");
}

void TstEntradas::cleanup()
{
    delete m_w;
    m_w = nullptr;
    // Undoes the 1-second lock wait set by guardadoRehusado on the connection from Prueba::bd(),
    // which later tests use as well.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT");
}

frmEntradas *TstEntradas::abre()
{
    m_p->abreGerencia();
    return qobject_cast<frmEntradas *>(m_p->abreDesdeGerencia("frmEntradas"));
}

// Searches the article, double-clicks it and types the quantity; "Agregar a la Entrada" is left to the caller.
void TstEntradas::elige(frmEntradas *e, const QString &nombre, const QString &cantidad)
{
    caja(e, "txtBusca")->setText(nombre);
    ListGrid *g = e->lsGridArticulos();
    // Keeps the last row whose name column matches exactly; the QVERIFY fails the test if none
    // does.
    int fila = -1;
    for (int i = 0; i < g->filas(); ++i)
        if (g->texto(i, 1) == nombre) fila = i;
    QVERIFY(fila >= 0);
    const QRect r = g->visualRect(g->model()->index(fila, 1));
    // A double click on the name cell opens the add frame with the article filled in and the focus
    // on the quantity box.
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QVERIFY(e->findChild<QGroupBox *>("frameAgregaEntrada")->isVisible());
    QCOMPARE(caja(e, "txtArticulo")->text(), nombre);
    QVERIFY(caja(e, "txtCantidad")->hasFocus());
    caja(e, "txtCantidad")->setText(cantidad);
}

void TstEntradas::apertura()
{
    // An existing receipt row with id 41 makes the next number 42, which the label must show.
    Prueba::ejecuta("insert into entradas (id_entrada, id_articulo, costo, cantidad, usuario) values (41, 1, 1, 1, 'x')");
    frmEntradas *e = abre();
    QVERIFY(e);
    QCOMPARE(etiqueta(e, "Label1")->text(), QStringLiteral("ENTRADA DE ARTICULOS"));
    QCOMPARE(etiqueta(e, "lblEntrada")->text(), QStringLiteral("42"));
    QCOMPARE(etiqueta(e, "FechaPrincipal")->text(), Formatos::fecha(QDate(2026, 12, 13)));
    QVERIFY(e->findChild<QGroupBox *>("frameAgregaEntrada")->isHidden());
    ListGrid *a = e->lsGridArticulos();
    // The first ten by name, only the names shown.
    QCOMPARE(a->filas(), 10);
    QCOMPARE(a->texto(0, 1), QStringLiteral("AGUA"));
    QCOMPARE(a->texto(1, 1), QStringLiteral("ARTICULO 01"));
    // Widths are given in twips and converted to pixels; the hidden columns have width 0.
    QCOMPARE(a->anchoColumna(1), a->twipsAPixeles(3000));
    for (int c : {0, 2, 3}) QCOMPARE(a->anchoColumna(c), 0);
    QStringList encabezados;
    for (int c = 0; c < e->lsGridEntrada()->columnas(); ++c) encabezados << e->lsGridEntrada()->encabezado(c);
    QCOMPARE(encabezados, QStringList({"id_articulo", "Articulo", "Precio", "Cantidad", "Importe", "id_orden", "Existencia"}));
    // The id, order and stock columns are hidden, and price, quantity and amount are
    // right-aligned.
    for (int c : {0, 5, 6}) QCOMPARE(e->lsGridEntrada()->anchoColumna(c), 0);
    for (int c : {2, 3, 4}) QVERIFY(e->lsGridEntrada()->columnaADerecha(c));
    QCOMPARE(e->findChild<QPushButton *>("cmdGuardar")->text(), QStringLiteral("Guardar Entrada"));
    QCOMPARE(e->findChild<QPushButton *>("cmdAgregar")->text(), QStringLiteral("Agregar a la Entrada"));

    // On an empty table the first receipt is number 1.
    delete m_w;
    Prueba::ejecuta("delete from entradas");
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
    m_p->sesion().ponUsuario("ana", "ADMI");
    m_p->sesion().ponTurno(7);
    QCOMPARE(etiqueta(abre(), "lblEntrada")->text(), QStringLiteral("1"));
}

void TstEntradas::busqueda()
{
    frmEntradas *e = abre();
    QLineEdit *t = caja(e, "txtBusca");
    QTest::keyClicks(t, "articulo 1");
    // The box holds upper case; ten rows at most, names only.
    QCOMPARE(t->text(), QStringLiteral("ARTICULO 1"));
    // Names are padded to two digits, so 'ARTICULO 1' matches only 10, 11 and 12: three rows, with
    // 10 first.
    QCOMPARE(e->lsGridArticulos()->filas(), 3);
    QCOMPARE(e->lsGridArticulos()->texto(0, 1), QStringLiteral("ARTICULO 10"));
    // During a search the name column is narrower, 2100 twips instead of 3000.
    QCOMPARE(e->lsGridArticulos()->anchoColumna(1), e->lsGridArticulos()->twipsAPixeles(2100));
    t->setText("ART");
    QCOMPARE(e->lsGridArticulos()->filas(), 10);
    // Clearing the box lists the first ten by name again, starting with AGUA.
    t->clear();
    QCOMPARE(e->lsGridArticulos()->filas(), 10);
    QCOMPARE(e->lsGridArticulos()->texto(0, 1), QStringLiteral("AGUA"));
}

void TstEntradas::dosLineasYHoja()
{
    Prueba::Mensajero msj;
    frmEntradas *e = abre();
    QPointer<frmEntradas> vivo(e);
    elige(e, "AGUA", "2.5");
    e->findChild<QPushButton *>("cmdAgregar")->click();
    // Agregar hides the add frame until the next article is picked.
    QVERIFY(e->findChild<QGroupBox *>("frameAgregaEntrada")->isHidden());
    elige(e, "PAN", "4");
    // Return in the quantity box adds the line just as the button does.
    QTest::keyClick(caja(e, "txtCantidad"), Qt::Key_Return);
    // Each row reads id|name|price|quantity|amount|order|stock, and the amount is price times
    // quantity: 10 × 2.5 = 25.
    QCOMPARE(filas(e->lsGridEntrada()), QStringList({"40000|AGUA|10|2.5|25|0|10", "40001|PAN|12.5|4|50|0|10"}));
    // Another till's receipt raises the bread's stock after it was listed: both count.
    Prueba::otraConexion()->Execute("update articulos set almacengeneral = almacengeneral + 5 where id_articulo = 40001");
    // The number the save is expected to use, read just before saving.
    const long long numero = EntradaAlmacen(Prueba::bd()).CreaConsecutivoEntrada();
    msj.respuestas << QMessageBox::Yes;
    e->findChild<QPushButton *>("cmdGuardar")->click();
    QCOMPARE(msj.textos(), QStringList({"Desea agregar la ENTRADA de mercancia.", "Entrada guardada con exito!",
                                        " Datos exportados a Excel OK "}));
    QCOMPARE(msj.vistos[0].botones, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(msj.vistos[0].icono, QMessageBox::NoIcon);
    QCOMPARE(msj.vistos[2].icono, QMessageBox::Information);
    QCOMPARE(Prueba::filas("select id_articulo, costo, cantidad, usuario from entradas order by id_entrada"),
             QStringList({"40000|10|2.5|ana", "40001|12.5|4|ana"}));
    // Stock rises by each quantity on top of what the database holds at save time: AGUA 10 + 2.5 =
    // 12.5, PAN 10 + 5 + 4 = 19; existencia stays at 10.
    QCOMPARE(Prueba::filas("select almacengeneral, existencia from articulos where id_articulo >= 40000 order by id_articulo"),
             QStringList({"12.5|10", "19|10"}));
    // A successful save closes the screen.
    QTRY_VERIFY(!vivo);

    // The sheet: new in the documents folder, opened once, its content as the grid showed it.
    QCOMPARE(hojas().size(), 1);
    QVERIFY2(hojas()[0].startsWith(QStringLiteral("Entrada-%1-").arg(numero)), qPrintable(hojas()[0]));
    const QString archivo = QDir(m_documentos.path()).filePath(hojas()[0]);
    QCOMPARE(m_abiertas, QList<QUrl>{QUrl::fromLocalFile(archivo)});
    const QJsonObject h = Prueba::leeHoja(archivo);
    QCOMPARE(h["hojas"].toArray(), QJsonArray{"Hoja1"});
    // Three title rows are merged across A to F and row 4 stays blank; bold headers follow on row
    // 5 and the lines start on row 6.
    QCOMPARE(h["uniones"].toArray(), QJsonArray({"A1:F1", "A2:F2", "A3:F3"}));
    const QJsonObject c = h["celdas"].toObject();
    QCOMPARE(c["A1"].toString(), QStringLiteral("Quelvo - Sistema de Punto de Venta"));
    QCOMPARE(c["A2"].toString(), QStringLiteral("ENTRADA DE MERCANCIA AL ALMACEN GENERAL Abarrotes - Centro"));
    // The third title row starts with the real current date, not the session's fixed date.
    QVERIFY2(c["A3"].toString().startsWith("DEL " + Formatos::fecha(QDate::currentDate()) + " "), qPrintable(c["A3"].toString()));
    QVERIFY(!c.contains("A4"));
    const QStringList columnas{"A", "B", "C", "D", "E", "F", "G"};
    const QStringList encabezados{"id_articulo", "Articulo", "Precio", "Cantidad", "Importe", "id_orden", "Existencia"};
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(c[columnas[i] + "5"].toString(), encabezados[i]);
        QVERIFY(h["negritas"].toArray().contains(columnas[i] + "5"));
    }
    QStringList fila6, fila7;
    for (const QString &col : columnas) {
        fila6 << c[col + "6"].toString();
        fila7 << c[col + "7"].toString();
    }
    QCOMPARE(fila6, QStringList({"40000", "AGUA", "10", "2.5", "25", "0", "10"}));
    QCOMPARE(fila7, QStringList({"40001", "PAN", "12.5", "4", "50", "0", "10"}));
    // Price and amount are money, as in every sheet; quantity and stock plain numbers.
    const QJsonObject formatos = h["formatos"].toObject();
    for (const char *celda : {"C6", "E6", "C7", "E7"}) QCOMPARE(formatos[celda].toString(), QStringLiteral("#,##0.00"));
    for (const char *celda : {"D6", "G6"}) QVERIFY(!formatos.contains(celda));
    // No row follows the two lines, and the data rows are not bold.
    QVERIFY(!c.contains("A8"));
    QVERIFY(!h["negritas"].toArray().contains("A6"));
}

void TstEntradas::mismoArticuloDosLineas()
{
    Prueba::Mensajero msj;
    frmEntradas *e = abre();
    elige(e, "AGUA", "3");
    // Agregar and Guardar are called directly here, without the buttons.
    e->Agregar();
    elige(e, "AGUA", "4");
    e->Agregar();
    msj.respuestas << QMessageBox::Yes;
    e->Guardar();
    // Both lines count: 10 + 3 + 4.
    QCOMPARE(Prueba::valor("select almacengeneral from articulos where id_articulo = 40000"), QStringLiteral("17"));
    QCOMPARE(Prueba::valor("select count(*) from entradas"), QStringLiteral("2"));
}

void TstEntradas::respuestaNo()
{
    Prueba::Mensajero msj;
    frmEntradas *e = abre();
    elige(e, "AGUA", "3");
    e->Agregar();
    msj.respuestas << QMessageBox::No;
    e->Guardar();
    // Answering No stops at the question: nothing is written, no sheet is made, and the screen
    // stays open with its line.
    QCOMPARE(msj.vistos.size(), 1);
    QCOMPARE(Prueba::valor("select count(*) from entradas"), QStringLiteral("0"));
    QCOMPARE(Prueba::valor("select almacengeneral from articulos where id_articulo = 40000"), QStringLiteral("10"));
    QCOMPARE(e->lsGridEntrada()->filas(), 1);
    QVERIFY(hojas().isEmpty());
    QVERIFY(e->isVisible());
}

void TstEntradas::entradaVacia()
{
    Prueba::Mensajero msj;
    frmEntradas *e = abre();
    QPointer<frmEntradas> vivo(e);
    msj.respuestas << QMessageBox::Yes;
    e->Guardar();
    // A save with no lines still asks the question, shows the success text as the second message
    // and closes the screen.
    QCOMPARE(msj.textos().mid(1, 1), QStringList{"Entrada guardada con exito!"});
    QCOMPARE(Prueba::valor("select count(*) from entradas"), QStringLiteral("0"));
    QTRY_VERIFY(!vivo);
    // The sheet still has its heading and the headers.
    QCOMPARE(hojas().size(), 1);
    const QJsonObject c = Prueba::leeHoja(QDir(m_documentos.path()).filePath(hojas()[0]))["celdas"].toObject();
    QCOMPARE(c["B5"].toString(), QStringLiteral("Articulo"));
    QVERIFY(!c.contains("A6"));
}

void TstEntradas::cantidadRechazada_data()
{
    QTest::addColumn<QString>("cantidad");
    // Text, negative, zero, empty, 1000000, five decimals and a comma as decimal mark must each be
    // refused.
    for (const char *c : {"2x", "-3", "0", "", "abc", "1000000", "1.23456", "12,5"}) QTest::newRow(c) << QString(c);
}

void TstEntradas::cantidadRechazada()
{
    QFETCH(QString, cantidad);
    Prueba::Mensajero msj;
    frmEntradas *e = abre();
    elige(e, "AGUA", cantidad);
    e->findChild<QPushButton *>("cmdAgregar")->click();
    QCOMPARE(msj.vistos.size(), 1);
    QVERIFY2(msj.vistos[0].texto.startsWith("Verifique la Cantidad"), qPrintable(msj.vistos[0].texto));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Warning);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Verificar"));
    // No line, not even half of one; the entry stays to correct it.
    QCOMPARE(e->lsGridEntrada()->filas(), 0);
    // entrada() holds the receipt lines behind the grid, and it must stay empty too.
    QVERIFY(e->entrada().lineas().isEmpty());
    QVERIFY(e->findChild<QGroupBox *>("frameAgregaEntrada")->isVisible());
}

void TstEntradas::quitaLinea()
{
    Prueba::Mensajero msj;
    frmEntradas *e = abre();
    elige(e, "AGUA", "3");
    e->Agregar();
    elige(e, "PAN", "2");
    e->Agregar();
    // Delete with no line selected removes nothing.
    e->lsGridEntrada()->setFocus();
    e->lsGridEntrada()->ponFilaSeleccionada(-1);
    QTest::keyClick(e->lsGridEntrada(), Qt::Key_Delete);
    QCOMPARE(e->lsGridEntrada()->filas(), 2);
    // With row 0 selected, Delete removes the AGUA line, so only the bread is saved and AGUA's
    // stock stays untouched.
    clicFila(e->lsGridEntrada(), 0);
    QTest::keyClick(e->lsGridEntrada(), Qt::Key_Delete);
    QCOMPARE(filas(e->lsGridEntrada()), QStringList{"40001|PAN|12.5|2|25|0|10"});
    msj.respuestas << QMessageBox::Yes;
    e->Guardar();
    QCOMPARE(Prueba::filas("select id_articulo, cantidad from entradas"), QStringList{"40001|2"});
    QCOMPARE(Prueba::valor("select almacengeneral from articulos where id_articulo = 40000"), QStringLiteral("10"));
}

void TstEntradas::guardadoRehusado()
{
    Prueba::Mensajero msj;
    frmEntradas *e = abre();
    QPointer<frmEntradas> vivo(e);
    elige(e, "AGUA", "3");
    e->Agregar();
    elige(e, "PAN", "2");
    e->Agregar();
    // A 1-second lock wait makes the save fail quickly instead of blocking while the other
    // connection holds the row.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    {
        // Another till holds the bread's row.
        std::unique_ptr<Conexion> otra = Prueba::otraConexion();
        // The transaction keeps the FOR UPDATE lock until the block ends, which is after Guardar
        // has already failed.
        Transaccion bloqueo(*otra);
        otra->Execute("select * from articulos where id_articulo = 40001 for update");
        msj.respuestas << QMessageBox::Yes;
        e->Guardar();
    }
    QCOMPARE(msj.vistos.size(), 2);
    QCOMPARE(msj.vistos[1].titulo, QStringLiteral("Entrada no guardada"));
    // The database's error text, with its code, reaches the user in the second message.
    QVERIFY(msj.vistos[1].texto.contains("1205"));
    // Nothing stayed, neither the lines nor the stock of the first article.
    QCOMPARE(Prueba::valor("select count(*) from entradas"), QStringLiteral("0"));
    QCOMPARE(Prueba::filas("select almacengeneral from articulos where id_articulo >= 40000"), QStringList({"10", "10"}));
    // A refused save keeps the screen and its lines so the user can try again.
    QVERIFY(vivo);
    QCOMPARE(e->lsGridEntrada()->filas(), 2);
    QVERIFY(hojas().isEmpty());
    msj.respuestas << QMessageBox::Yes;
    // Once the lock is gone, the retry stores both lines: AGUA 10 + 3 and PAN 10 + 2.
    e->Guardar();
    QCOMPARE(Prueba::filas("select almacengeneral from articulos where id_articulo >= 40000"), QStringList({"13", "12"}));
}

void TstEntradas::hojaSinAbrir()
{
    // For this test the recording opener reports that opening failed.
    m_abre = false;
    Prueba::Mensajero msj;
    frmEntradas *e = abre();
    msj.respuestas << QMessageBox::Yes;
    e->Guardar();
    // The sheet is still written once, even though it could not be opened.
    QCOMPARE(hojas().size(), 1);
    // After the usual notice, where the sheet is.
    QCOMPARE(msj.textos().mid(1, 2), QStringList({"Entrada guardada con exito!", " Datos exportados a Excel OK "}));
    QCOMPARE(msj.vistos.size(), 4);
    QVERIFY(msj.vistos[3].texto.contains(QDir(m_documentos.path()).filePath(hojas()[0])));
}

void TstEntradas::hojaFallida()
{
    // A file where the documents folder should be.
    const QString estorbo = QDir(m_documentos.path()).filePath("estorbo");
    QDir().mkpath(m_documentos.path());
    {
        QFile f(estorbo);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // No folder can be made under a regular file, so writing the sheet fails.
    config().carpetaDocumentos = estorbo + "/hojas";
    Prueba::Mensajero msj;
    frmEntradas *e = abre();
    QPointer<frmEntradas> vivo(e);
    elige(e, "AGUA", "1");
    e->Agregar();
    msj.respuestas << QMessageBox::Yes;
    e->Guardar();
    QCOMPARE(msj.vistos.size(), 3);
    // The third message is critical and names the path, and no sheet is opened.
    QCOMPARE(msj.vistos[2].icono, QMessageBox::Critical);
    QVERIFY2(msj.vistos[2].texto.contains(estorbo), qPrintable(msj.vistos[2].texto));
    QVERIFY(m_abiertas.isEmpty());
    // The receipt is stored all the same, and the screen closes.
    QCOMPARE(Prueba::valor("select count(*) from entradas"), QStringLiteral("1"));
    QTRY_VERIFY(!vivo);
    QCOMPARE(e == nullptr, false);
}

void TstEntradas::hojasNoSeSobreescriben()
{
    ListGrid g;
    g.agregaColumna("A");
    g.agregaFila({"1"});
    QProgressBar barra;
    // Two exports with the same titles, one right after the other, must both be written under
    // different file names, and the progress bar must end back at 0.
    const ResultadoHoja a = Exportar_Excel(g, &barra, "dos", "tres");
    const ResultadoHoja b = Exportar_Excel(g, &barra, "dos", "tres");
    QVERIFY(a.hecha && b.hecha);
    QVERIFY(a.archivo != b.archivo);
    QCOMPARE(hojas().size(), 2);
    QCOMPARE(barra.value(), 0);
}

int main(int argc, char **argv)
{
    // The program's Aplicacion object is built before the test object, then qExec runs the tests
    // with the same arguments.
    Aplicacion app(argc, argv);
    TstEntradas t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_entradas.moc"
