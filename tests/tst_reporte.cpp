/*
 * Tests the income report window: how it opens, the rows and totals it lists for a range of days,
 * what repeated runs do, the balloon shown over a ticket, and the spreadsheet it exports. Before
 * each test, init empties the tables and the documents folder, opens a main window and program
 * with a session for ana, and seeds ledger lines for tickets 1 to 8. Each test reaches the window
 * through abre, sets its dates with rango, then builds the list. lista and apertura check the grid
 * against porLaLetra, a separate walk over ticket_detalle. cleanup deletes the main window.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/datos/config.h"
#include "foundation/salida/hojacalculo.h"
#include "foundation/vista/class1.h"
#include "foundation/vista/globoticket.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "management/frmreporteingresos.h"

#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

using namespace PruebaVentas;

// The income report: the rows and totals of a range of days, the balloon of a
// ticket, and the list sent to a spreadsheet.
class TstReporte : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void apertura();
    void lista_data();
    void lista();
    void dosCorridasSeAgregan();
    void globo();
    void hoja();

private:
    frmReporteIngresos *abre();
    void rango(frmReporteIngresos *r, const QDate &inicio, const QDate &fin);
    // The rows the ledger's own statements give for the range, walked line by line
    // with one look-up per ticket; `usuario` and `turno` carry over as on the screen.
    static QStringList porLaLetra(const QDate &inicio, const QDate &fin, QString &usuario, QString &turno);
    // Main window created in init and deleted in cleanup; m_p is the program opened on it.
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
    // Set as the documents folder in init and emptied first, so hoja finds only the file its own
    // export wrote.
    QTemporaryDir m_documentos;
    // URLs handed to the spreadsheet opener installed in initTestCase, cleared in init.
    QList<QUrl> m_abiertas;
};

namespace {
// Inserts one ticket row; pagada is stored as 1 or 0, and the two-argument arg fills %2 and %3 in
// one pass.
void ticket(int id, const QString &fecha, const QString &usuario, int turno, bool pagada = true)
{
    Prueba::ejecuta(QStringLiteral("insert into ticket (id_ticket, fecha, id_usuario, id_turno, pagada) values (%1, '%2', '%3', %4, %5)")
                        .arg(id)
                        .arg(fecha, usuario)
                        .arg(turno)
                        .arg(pagada ? 1 : 0));
}

// Inserts one ledger line; cargo and abono go in unquoted as numeric literals, and the line's date
// may differ from its ticket's.
void linea(int ticket, const QString &fecha, const QString &cuenta, const QString &cargo, const QString &abono)
{
    Prueba::ejecuta(QStringLiteral("insert into ticket_detalle (id_ticket, cuenta, cargo, abono, fecha) values (%1, '%2', %3, %4, '%5')")
                        .arg(ticket)
                        .arg(cuenta, cargo, abono, fecha));
}

// Formats through Dinero, as the grid does, so "1234.5" compares as "1,234.50".
QString montoComo(const QString &texto) { return Dinero::inicial(texto).formato(); }
}

void TstReporte::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // The opener records the URL and reports success, so an export launches nothing and hoja can
    // check which file would be opened.
    Hojas::ponAbridor([this](const QUrl &u) {
        m_abiertas << u;
        return true;
    });
}

void TstReporte::init()
{
    Prueba::limpiaTablas();
    QDir(m_documentos.path()).removeRecursively();
    config().carpetaDocumentos = m_documentos.path();
    m_abiertas.clear();
    // m_w is assigned inside the wait, so the window is both kept and required to become active.
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
    sesion(m_p->sesion(), "ana", "ADMI");

    // Cash; card; both; unpaid; another account and a second cash line; a ticket whose
    // payment falls on the next day; a line whose ticket row is missing; one outside.
    ticket(1, "2026-12-10 09:15:00", "ana", 7);
    linea(1, "2026-12-10 09:15:00", "ARTICULOS", "100", "0");
    linea(1, "2026-12-10 09:15:05", "EFECTIVO", "0", "100");
    ticket(2, "2026-12-11 10:00:00", "luis", 8);
    linea(2, "2026-12-11 10:00:00", "ARTICULOS", "1234.5", "0");
    linea(2, "2026-12-11 10:00:10", "TARJETA", "0", "1234.5");
    ticket(3, "2026-12-11 18:30:00", "ana", 8);
    linea(3, "2026-12-11 18:30:00", "ARTICULOS", "300", "0");
    linea(3, "2026-12-11 18:30:05", "EFECTIVO", "0", "100");
    linea(3, "2026-12-11 18:30:06", "TARJETA", "0", "200");
    ticket(4, "2026-12-12 08:00:00", "luis", 9, false);
    linea(4, "2026-12-12 08:00:00", "ARTICULOS", "80", "0");
    ticket(5, "2026-12-12 12:00:00", "ana", 9);
    linea(5, "2026-12-12 12:00:00", "ARTICULOS", "50", "0");
    linea(5, "2026-12-12 12:00:01", "DEVOLUCION", "0", "10");
    linea(5, "2026-12-12 12:00:02", "EFECTIVO", "0", "30");
    linea(5, "2026-12-12 12:00:03", "EFECTIVO", "0", "20");
    // Ticket 6's amount has a third decimal, which the list shows as 1,000,000.12, and its cash
    // line falls on the 13th.
    ticket(6, "2026-12-12 23:59:59", "mar", 10);
    linea(6, "2026-12-12 23:59:59", "ARTICULOS", "1000000.125", "0");
    linea(6, "2026-12-13 00:00:00", "EFECTIVO", "0", "1000000.125");
    // Ticket 7 has lines but no ticket row.
    linea(7, "2026-12-13 09:00:00", "ARTICULOS", "5", "0");
    // Ticket 8 on the 14th lies outside every range except the last run of dosCorridasSeAgregan.
    ticket(8, "2026-12-14 00:00:00", "ana", 11);
    linea(8, "2026-12-14 00:00:00", "ARTICULOS", "999", "0");
}

void TstReporte::cleanup()
{
    delete m_w;
    m_w = nullptr;
}

frmReporteIngresos *TstReporte::abre()
{
    m_p->abreGerencia();
    // qobject_cast gives null if the form opened under that name is of another type; apertura
    // checks for it.
    return qobject_cast<frmReporteIngresos *>(m_p->abreDesdeGerencia("frmReporteIngresos"));
}

void TstReporte::rango(frmReporteIngresos *r, const QDate &inicio, const QDate &fin)
{
    // Date edits are found by object name; the tests depend on these names staying the same.
    r->findChild<QDateEdit *>("dtFechaInicial")->setDate(inicio);
    r->findChild<QDateEdit *>("dtFechaFinal")->setDate(fin);
}

QStringList TstReporte::porLaLetra(const QDate &inicio, const QDate &fin, QString &usuario, QString &turno)
{
    // A line is kept when its date lies strictly between a and b or equals either one; when a is
    // after b, nothing lies between them, so only the two end days are listed.
    const QString a = inicio.toString("yyyy-MM-dd"), b = fin.toString("yyyy-MM-dd");
    Recordset rs = Prueba::bd().Execute(
        "select ticket_detalle.fecha as FECHA, ticket_detalle.id_ticket as TICKET, ticket_detalle.cuenta as CUENTA,"
        " ticket_detalle.cargo as CARGO, ticket_detalle.abono as ABONO from ticket_detalle where (('"
        + a + "' < date(ticket_detalle.fecha) and '" + b + "' > date(ticket_detalle.fecha)) or ('" + a
        + "' = date(ticket_detalle.fecha)) or ('" + b + "' = date(ticket_detalle.fecha))) order by TICKET, FECHA ASC;");
    QList<QStringList> filas;
    Dinero cargos, efectivo, tarjeta;
    QString anterior;
    // Lines come sorted by ticket, then by date; a new row starts whenever the ticket changes, and
    // it takes the date of that ticket's first line in the range.
    for (bool primero = true; !rs.Eof(); rs.MoveNext(), primero = false) {
        const QString t = rs.Fields("TICKET").texto();
        if (primero || t != anterior) {
            Recordset u = Prueba::bd().Execute("select id_usuario, id_turno from ticket where id_ticket = '" + t + "'");
            // With no ticket row, usuario and turno keep the previous ticket's values; they are
            // references, so values also carry over from a caller's earlier walk.
            if (u.RecordCount() > 0) {
                usuario = u.Fields("id_usuario").texto();
                turno = u.Fields("id_turno").texto();
            }
            // Dates as every list of the program shows them.
            filas.append({rs.Fields("FECHA").Value().toDateTime().toString("dd/MM/yy HH:mm:ss"), t, usuario, turno, "", "", "", ""});
            anterior = t;
        }
        const QString cuenta = rs.Fields("CUENTA").texto();
        const QString cargo = rs.Fields("CARGO").texto(), abono = rs.Fields("ABONO").texto();
        if (cuenta == "ARTICULOS") {
            // An ARTICULOS line fills both the ARTICULOS and TOTINGRESOS columns with its charge.
            filas.last()[4] = filas.last()[5] = montoComo(cargo);
            cargos += Dinero::inicial(cargo);
        } else if (cuenta == "EFECTIVO") {
            // Each cash line overwrites the cell, while the total adds them all: ticket 5 shows
            // 20.00 but adds 30 + 20 to the cash total.
            filas.last()[6] = montoComo(abono);
            efectivo += Dinero::inicial(abono);
        } else if (cuenta == "TARJETA") {
            filas.last()[7] = montoComo(abono);
            tarjeta += Dinero::inicial(abono);
        }
    }
    // The totals row, labelled TOT$ in the TURNO column, is added only when at least one row
    // exists.
    if (!filas.isEmpty()) filas.append({"", "", "", "TOT$", cargos.formato(), cargos.formato(), efectivo.formato(), tarjeta.formato()});
    QStringList r;
    for (const QStringList &f : filas) r << f.join(u'|');
    return r;
}

void TstReporte::apertura()
{
    frmReporteIngresos *r = abre();
    QVERIFY(r);
    QCOMPARE(r->windowTitle(), QStringLiteral("REPORTE DE INGRESOS"));
    // Both dates start on today.
    for (const char *d : {"dtFechaInicial", "dtFechaFinal"}) QCOMPARE(r->findChild<QDateEdit *>(d)->date(), QDate::currentDate());
    QCOMPARE(r->findChild<QDateEdit *>("dtFechaInicial")->parentWidget()->property("title").toString(), QStringLiteral("Fecha inicial"));
    QCOMPARE(r->findChild<QDateEdit *>("dtFechaFinal")->parentWidget()->property("title").toString(), QStringLiteral("Fecha final"));
    QCOMPARE(r->findChild<QPushButton *>("cmdCreaLista")->text(), QStringLiteral("Crear lista"));
    QCOMPARE(r->findChild<QPushButton *>("cmdToExcel")->text(), QStringLiteral("Exportar a Excel"));
    ListGrid *g = r->lsGrid();
    const QStringList encabezados{"FECHA", "TICKET", "USUARIO", "TURNO", "ARTICULOS", "TOTINGRESOS", "EFECTIVO", "TARJETAS"};
    // Widths are in twips; the grid's own twipsAPixeles converts them before comparing.
    const int anchos[] = {3528, 1764, 2540, 2540, 2646, 2540, 2540, 2540};
    const bool derecha[] = {false, true, false, false, true, true, true, false};
    QCOMPARE(g->columnas(), 8);
    for (int c = 0; c < 8; ++c) {
        QCOMPARE(g->encabezado(c), encabezados[c]);
        QCOMPARE(g->anchoColumna(c), g->twipsAPixeles(anchos[c]));
        QCOMPARE(g->columnaADerecha(c), derecha[c]);
    }
    QCOMPARE(g->filas(), 0);
    // Wider than the area with every column: the window fits the area and the list scrolls.
    auto *marco = qobject_cast<QMdiSubWindow *>(r->parentWidget());
    // The subwindow's left edge is not negative and its right edge lies inside the viewport.
    QVERIFY(marco->x() >= 0 && marco->geometry().right() < marco->mdiArea()->viewport()->width());
    Class1 *globo = r->globo()->globo();
    QCOMPARE(globo->BackColor(), quint32(0x80C0FF));
    QCOMPARE(globo->Estilo(), 1);
    QCOMPARE(globo->Icono(), 1);
    QCOMPARE(globo->Duracion(), 50000);
    // As opened: the lines of today.
    ticket(20, QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"), "eva", 12);
    linea(20, QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"), "ARTICULOS", "12.5", "0");
    r->findChild<QPushButton *>("cmdCreaLista")->click();
    QString usuario, turno;
    const QStringList hoy = porLaLetra(QDate::currentDate(), QDate::currentDate(), usuario, turno);
    // Checked first so the comparison below cannot pass with two empty lists.
    QVERIFY(hoy.join("\n").contains("|20|eva|12|12.50|12.50||"));
    QCOMPARE(filas(g), hoy);
}

void TstReporte::lista_data()
{
    QTest::addColumn<QDate>("inicio");
    QTest::addColumn<QDate>("fin");
    QTest::addColumn<QStringList>("esperado");
    const QString t1 = "10/12/26 09:15:00|1|ana|7|100.00|100.00|100.00|";
    // Amounts carry thousands separators: 1234.5 shows as 1,234.50.
    const QString t2 = "11/12/26 10:00:00|2|luis|8|1,234.50|1,234.50||1,234.50";
    const QString t3 = "11/12/26 18:30:00|3|ana|8|300.00|300.00|100.00|200.00";
    const QString t4 = "12/12/26 08:00:00|4|luis|9|80.00|80.00||";
    const QString t5 = "12/12/26 12:00:00|5|ana|9|50.00|50.00|20.00|";
    const QString t6 = "12/12/26 23:59:59|6|mar|10|1,000,000.12|1,000,000.12|1,000,000.12|";
    // Ticket 7 has no ticket row: it shows the cashier and shift of the ticket before it.
    const QString t7 = "13/12/26 09:00:00|7|mar|10|5.00|5.00||";
    // Totals: charges 100 + 1234.5 + 300 + 80 + 50 + 1000000.125 + 5 = 1001769.625, shown .62;
    // cash 100 + 100 + 30 + 20 + 1000000.125; card 1234.5 + 200.
    QTest::newRow("del 10 al 13") << QDate(2026, 12, 10) << QDate(2026, 12, 13)
                                  << QStringList{t1, t2, t3, t4, t5, t6, t7,
                                                 "|||TOT$|1,001,769.62|1,001,769.62|1,000,250.12|1,434.50"};
    // Only tickets 2 and 3: charges 1234.5 + 300 = 1534.50, cash 100, card 1234.5 + 200.
    QTest::newRow("un dia") << QDate(2026, 12, 11) << QDate(2026, 12, 11)
                            << QStringList{t2, t3, "|||TOT$|1,534.50|1,534.50|100.00|1,434.50"};
    // Only the two days themselves, nothing between them.
    QTest::newRow("inicio despues del fin") << QDate(2026, 12, 12) << QDate(2026, 12, 10)
                                            << QStringList{t1, t4, t5, "12/12/26 23:59:59|6|mar|10|1,000,000.12|1,000,000.12||",
                                                           "|||TOT$|1,000,230.12|1,000,230.12|150.00|0.00"};
    // On the 13th, ticket 6 shows only its cash, with no charge, and its row takes the payment's
    // date.
    QTest::newRow("el pago del dia siguiente")
        << QDate(2026, 12, 13) << QDate(2026, 12, 13)
        << QStringList{"13/12/26 00:00:00|6|mar|10|||1,000,000.12|", t7, "|||TOT$|5.00|5.00|1,000,000.12|0.00"};
    // No lines: no rows and no totals row.
    QTest::newRow("rango sin lineas") << QDate(2026, 12, 1) << QDate(2026, 12, 5) << QStringList{};
}

void TstReporte::lista()
{
    QFETCH(QDate, inicio);
    QFETCH(QDate, fin);
    QFETCH(QStringList, esperado);
    frmReporteIngresos *r = abre();
    rango(r, inicio, fin);
    r->findChild<QPushButton *>("cmdCreaLista")->click();
    QCOMPARE(filas(r->lsGrid()), esperado);
    // The same as the ledger's statements walked line by line.
    QString usuario, turno;
    QCOMPARE(filas(r->lsGrid()), porLaLetra(inicio, fin, usuario, turno));
}

void TstReporte::dosCorridasSeAgregan()
{
    frmReporteIngresos *r = abre();
    rango(r, QDate(2026, 12, 13), QDate(2026, 12, 13));
    // TraeIngresos adds to the grid; the 13th gives three rows: ticket 6's payment, ticket 7 and
    // the totals.
    r->TraeIngresos();
    const QStringList una = filas(r->lsGrid());
    QCOMPARE(una.size(), 3);
    // The second run starts with a ticket without its row: it keeps the cashier of the first run's last ticket.
    rango(r, QDate(2026, 12, 13), QDate(2026, 12, 13));
    r->TraeIngresos();
    // Running the same range again appends an identical block.
    QCOMPARE(filas(r->lsGrid()), una + una);
    rango(r, QDate(2026, 12, 14), QDate(2026, 12, 14));
    r->TraeIngresos();
    // mid(6) skips the six rows of the two earlier runs; the totals of this run count only its own
    // lines.
    QCOMPARE(filas(r->lsGrid()).mid(6),
             QStringList({"14/12/26 00:00:00|8|ana|11|999.00|999.00||", "|||TOT$|999.00|999.00|0.00|0.00"}));
}

void TstReporte::globo()
{
    // Only venta rows with status 1 show in the balloon: two articles, 2 x 18.5 = 37 and 5 x 40 =
    // 200; the status 0 PAN line is left out.
    Prueba::ejecuta("insert into articulos (id_articulo, codigo, articulo, preciopublico) values (1, '1', 'COCA', 18.5), (2, '2', 'PAN', 40)");
    Prueba::ejecuta("insert into venta (id_articulo, precio, cantidad, id_ticket, status, usuario, fecha) values "
                    "(1, 18.5, 2, 3, 1, 'ana', '2026-12-11 18:29:00'), (2, 40, 1, 3, 0, 'ana', '2026-12-11 18:29:30'), "
                    "(2, 40, 5, 3, 1, 'ana', '2026-12-11 18:29:50')");
    frmReporteIngresos *r = abre();
    rango(r, QDate(2026, 12, 11), QDate(2026, 12, 11));
    r->TraeIngresos();
    ListGrid *g = r->lsGrid();
    Class1 *globo = r->globo()->globo();
    // A mouse move, sent as the grid's signal, over ticket 3's row fills the balloon from the
    // venta rows above.
    emit g->ratonMovido(1, QPoint(5, 25));
    QCOMPARE(globo->Titulo(), QStringLiteral("Ticket : 3"));
    QCOMPARE(globo->Texto(), QStringLiteral("Articulos Vendidos: 2\r\nPara el Ticket: 3\r\n"
                                            "\r\nArticulo: COCA - 2 X 18.5 = 37\r\nArticulo: PAN - 5 X 40 = 200"));
    QVERIFY(globo->globo());
    // The totals row shows nothing new.
    emit g->ratonMovido(2, QPoint(5, 45));
    QCOMPARE(globo->Titulo(), QStringLiteral("Ticket : 3"));
    // RenglonMostrado stays 1 after the move to the totals row.
    QCOMPARE(r->globo()->RenglonMostrado, 1);
}

void TstReporte::hoja()
{
    // Captures message boxes so the export's notice can be checked instead of shown.
    Prueba::Mensajero msj;
    m_p->sesion().leyendaTienda = "Abarrotes";
    frmReporteIngresos *r = abre();
    // The range covers tickets 1 to 3 only.
    rango(r, QDate(2026, 1, 5), QDate(2026, 12, 11));
    r->TraeIngresos();
    QVERIFY(r->ExportaExcel());
    QCOMPARE(msj.textos(), QStringList{" Datos exportados a Excel OK "});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Information);
    // The progress bar is back at 0 once the export ends.
    QCOMPARE(r->findChild<QProgressBar *>("ProgressBar1")->value(), 0);
    const QStringList hojas = QDir(m_documentos.path()).entryList({"*.xlsx"}, QDir::Files);
    QCOMPARE(hojas.size(), 1);
    // The file name starts with the range's dates.
    QVERIFY2(hojas[0].startsWith("Reporte-ingresos-2026-01-05-al-2026-12-11-"), qPrintable(hojas[0]));
    const QString archivo = QDir(m_documentos.path()).filePath(hojas[0]);
    QCOMPARE(m_abiertas, QList<QUrl>{QUrl::fromLocalFile(archivo)});
    const QJsonObject h = Prueba::leeHoja(archivo);
    QCOMPARE(h["hojas"].toArray(), QJsonArray{"Hoja1"});
    // Rows 1 to 3 hold the title lines, each merged across A to F, and row 4 stays empty.
    QCOMPARE(h["uniones"].toArray(), QJsonArray({"A1:F1", "A2:F2", "A3:F3"}));
    const QJsonObject c = h["celdas"].toObject();
    QCOMPARE(c["A1"].toString(), QStringLiteral("Quelvo - Sistema de Punto de Venta"));
    QCOMPARE(c["A2"].toString(), QStringLiteral("REPORTE DE Abarrotes - Centro"));
    // Month names are written out in Spanish.
    QCOMPARE(c["A3"].toString(), QStringLiteral("DEL 05-enero-2026 AL 11-diciembre-2026"));
    QVERIFY(!c.contains("A4"));
    const QString columnas = "ABCDEFGH";
    const QStringList encabezados{"FECHA", "TICKET", "USUARIO", "TURNO", "ARTICULOS", "TOTINGRESOS", "EFECTIVO", "TARJETAS"};
    const QJsonArray negritas = h["negritas"].toArray();
    for (int i = 0; i < 8; ++i) {
        // Headers in row 5 are bold; data starts at row 6.
        QCOMPARE(c[columnas[i] + QString("5")].toString(), encabezados[i]);
        QVERIFY(negritas.contains(columnas[i] + QString("5")));
    }
    auto fila = [&](int n) {
        QStringList f;
        for (QChar col : columnas) f << c[col + QString::number(n)].toString();
        return f;
    };
    // Amounts are numbers shown as the list shows them.
    QCOMPARE(fila(6), QStringList({"2026-12-10 09:15:00", "1", "ana", "7", "100", "100", "100", ""}));
    QCOMPARE(fila(7), QStringList({"2026-12-11 10:00:00", "2", "luis", "8", "1234.5", "1234.5", "", "1234.5"}));
    // Row 8 holds ticket 3; the totals in row 9 are charges 100 + 1234.5 + 300, cash 100 + 100,
    // card 1234.5 + 200.
    QCOMPARE(fila(9), QStringList({"", "", "", "TOT$", "1634.5", "1634.5", "200", "1434.5"}));
    QCOMPARE(h["formatos"].toObject()["E7"].toString(), QStringLiteral("#,##0.00"));
    QCOMPARE(h["formatos"].toObject()["G6"].toString(), QStringLiteral("#,##0.00"));
    // Dates are date cells (read back as dates), shown day first.
    QCOMPARE(h["formatos"].toObject()["A6"].toString(), QStringLiteral("dd/mm/yy hh:mm:ss"));
    // Nothing is written after the totals row.
    QVERIFY(!c.contains("A10") && !c.contains("D10"));
    // Data rows are not bold.
    QVERIFY(!negritas.contains("A6"));
}

int main(int argc, char **argv)
{
    // Aplicacion is built before the test object, which opens windows during its tests.
    Aplicacion app(argc, argv);
    TstReporte t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_reporte.moc"
