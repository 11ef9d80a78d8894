/*
 * Qt Test suite for the shift front screen: the ticket grid that LosTurnos fills, the cash-cut
 * document built by DocumentoCorte from Turno data, closing the shift, the access checks and the
 * ticket balloon. init clears the tables, opens the main window and sets the session to user ana,
 * level ADMI, branch Centro and shift 7, which is inserted open. The ticket() helper writes
 * tickets and their lines straight into the database. Printouts go to a temporary folder that is
 * emptied per test; abreCajon clears and restores the printing settings itself.
 */
#include "impresora_prueba.h"
#include "soporte.h"

#include "app/programa.h"
#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/datos/turno.h"
#include "foundation/salida/escpos.h"
#include "foundation/salida/impresion.h"
#include "foundation/vista/class1.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "shift/cortecaja.h"
#include "shift/frmfrontventa.h"
#include "shift/frmsalir.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

// The shift front screen: its ticket grid, the cash cut and closing the shift.
class TstFrente : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void gridYTotales();
    void turnoSinTickets();
    void corteListado();
    void imprimirUsaLaUltimaCuenta();
    void corteDeCierre_data();
    void corteDeCierre();
    void cerrarTurno();
    void cerrarSinTurnoNoHaceNada();
    void gerenciaSoloAdministrador();
    void globoSobreTickets();
    void abreCajon_data();
    void abreCajon();

private:
    frmFrontVenta *abre();
    // The grid of shift tickets, found by object name.
    ListGrid *grid(frmFrontVenta *f) { return f->findChild<ListGrid *>("lsGridTurnos"); }
    // Each row's cells of every column joined with "|".
    QStringList filasGrid(frmFrontVenta *f);
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
    QTemporaryDir m_impresiones;
};

// Ticket id n is stamped at minute n of 10 o'clock, e.g. id 3 gives 10:03:00, which is the time
// the grid shows.
static void ticket(int id, int turno, const QString &lineas)
{
    // A ticket with a payment line is a paid one.
    const bool pagada = lineas.contains("EFECTIVO") || lineas.contains("TARJETA");
    Prueba::ejecuta(QString("insert into ticket (id_ticket, fecha, fechaAfecta, id_turno, id_usuario, pagada) values "
                            "('%1', '2026-12-13 10:%2:00', '2026-12-13', '%3', 'ana', %4)")
                        .arg(id).arg(id, 2, 10, QChar('0')).arg(turno).arg(pagada ? 1 : 0));
    // account:amount[:concept], ...; charges for ARTICULOS, payments for the rest
    for (const QString &l : lineas.split(',', Qt::SkipEmptyParts)) {
        const QStringList p = l.split(':');
        // Parts after the second colon are joined back, so "TARJETA:1133:PAGO CON TARJETA COMISION
        // DE: 33" keeps its whole concept. A line without a concept uses the account name.
        const QString concepto = p.size() > 2 ? p.mid(2).join(':') : p[0];
        const bool cargo = p[0] == "ARTICULOS";
        // ARTICULOS goes to cargo and every other account to abono, with 0 in the other column.
        Prueba::ejecuta(QString("insert into ticket_detalle (id_ticket, cuenta, concepto, cargo, abono) values ('%1', '%2', '%3', '%4', '%5')")
                            .arg(id).arg(p[0], Q(concepto), cargo ? p[1] : "0", cargo ? "0" : p[1]));
    }
}

void TstFrente::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // Set once; abreCajon clears it for its own run and restores it.
    config().carpetaImpresion = m_impresiones.path();
}

void TstFrente::init()
{
    Prueba::limpiaTablas();
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1200, 800)));
    m_p = Prueba::abrePrograma(m_w);
    Sesion &s = m_p->sesion();
    // ADMI unless a test changes it; gerenciaSoloAdministrador and abreCajon lower it to CAJA.
    s.ponUsuario("ana", "ADMI");
    s.ponTurno(7);
    s.ponSucursal("Centro", "Calle 1");
    // With the branch name, this makes the last cut line "Abarrotes - Centro".
    s.leyendaTienda = "Abarrotes";
    // Shift 7 is open, with a start time of 08:00.
    Prueba::ejecuta("insert into turnos (id_turno, abierto, fechainicio) values (7, '1', '2026-12-13 08:00:00')");
    // Emptied so each test counts only the files it writes.
    QDir(m_impresiones.path()).removeRecursively();
    QDir().mkpath(m_impresiones.path());
}

void TstFrente::cleanup()
{
    // Deleting the main window also disposes of the front screen.
    delete m_w;
    m_w = nullptr;
}

frmFrontVenta *TstFrente::abre() { return m_p->abreFrente(); }

QStringList TstFrente::filasGrid(frmFrontVenta *f)
{
    QStringList r;
    ListGrid *g = grid(f);
    for (int i = 0; i < g->filas(); ++i) {
        QStringList c;
        for (int j = 0; j < g->columnas(); ++j) c << g->texto(i, j);
        r << c.join('|');
    }
    return r;
}

void TstFrente::gridYTotales()
{
    // Ticket 5 belongs to shift 8 and ticket 6 has zero amounts; neither is listed.
    ticket(1, 7, "ARTICULOS:120,EFECTIVO:120:PAGO EN EFECTIVO");
    ticket(2, 7, "ARTICULOS:50");
    ticket(3, 7, "ARTICULOS:1200,EFECTIVO:100:PAGO EN EFECTIVO,TARJETA:1133:PAGO CON TARJETA COMISION DE: 33");
    ticket(4, 7, "ARTICULOS:80,AMEX:80:PAGO AMEX");
    ticket(5, 8, "ARTICULOS:999,EFECTIVO:999");
    ticket(6, 7, "ARTICULOS:0,EFECTIVO:0");
    auto *f = abre();
    QCOMPARE(grid(f)->filas(), 0); // not filled on load
    // cmdVentaActual refreshes the grid for the session's shift.
    f->findChild<QPushButton *>("cmdVentaActual")->click();
    // EFE$ is 120 from ticket 1 plus 100 from ticket 3, over 2 tickets, and TAR$ is 1,133 from one
    // ticket. TOT$ is 220 + 1,133 = 1,353 over 3 tickets. Unpaid tickets 2 and 4 are listed but
    // counted in no total.
    QCOMPARE(filasGrid(f), QStringList({
        "13/12/26 10:01:00|1|120.00|PAGO EN EFECTIVO",
        "13/12/26 10:02:00|2|50.00|",
        "13/12/26 10:03:00|3|1,133.00|PAGO CON TARJETA COMISION DE: 33",
        "13/12/26 10:04:00|4|80.00|",
        "||----------|",
        "|EFE$|220.00|2",
        "|TAR$|1,133.00|1",
        "||----------|",
        "|TOT$|1,353.00|3",
    }));
    // plano gives the amount without separators or decimals.
    QCOMPARE(f->corte().efectivo.plano(), QStringLiteral("220"));
    QCOMPARE(f->corte().tarjeta.plano(), QStringLiteral("1133"));
    QCOMPARE(f->corte().ticketInicial, 1LL);
    QCOMPARE(f->corte().ticketFinal, 4LL);
    QCOMPARE(grid(f)->encabezado(2), QStringLiteral("ABONO"));
    // A second refresh gives the same, not twice the rows.
    f->LosTurnos(7);
    // Nine rows are the four tickets plus five summary lines.
    QCOMPARE(grid(f)->filas(), 9);
}

void TstFrente::turnoSinTickets()
{
    ticket(1, 8, "ARTICULOS:10,EFECTIVO:10");
    auto *f = abre();
    f->LosTurnos(8);
    // One ticket plus the five summary lines.
    QCOMPARE(grid(f)->filas(), 6);
    // A shift without tickets empties what an earlier count showed.
    f->LosTurnos(7);
    QCOMPARE(grid(f)->filas(), 0);
    QCOMPARE(f->corte().efectivo.plano(), QStringLiteral("0"));
    QCOMPARE(f->corte().ticketFinal, 0LL);
}

void TstFrente::corteListado()
{
    ticket(57, 7, "ARTICULOS:120,EFECTIVO:120:PAGO EN EFECTIVO");
    ticket(58, 7, "ARTICULOS:1500,TARJETA:1545:PAGO CON TARJETA COMISION DE: 45");
    // A first field of 1 lists each ticket, while corteDeCierre passes 0 and gets the totals
    // block. Then come the shift start, the shift end and the date text.
    const DatosCorte d{1, QDateTime(QDate(2026, 12, 13), QTime(8, 0)), QDateTime(QDate(2026, 12, 13), QTime(21, 5, 9)), "13/12/26"};
    // Turno reads shift 7's tickets and DocumentoCorte formats them with the session's user and
    // shop names.
    const QStringList lineas = DocumentoCorte(Turno(m_p->sesion()).LosTurnos(7), d, m_p->sesion()).lineasTexto();
    const QStringList esperadas = {
        "       Tepozcalo!",
        "  Tu tienda de conveniencia",
        "       que te conviene",
        "",
        "Corte de caja del dia",
        "13/12/26",
        "",
        "TURNO # 7",
        "USUARIO : ana",
        "=======================================",
        "Inicio Turno: 13-12-2026 08:00:00",
        "Fin Turno: 13-12-2026 21:05:09",
        "=======================================",
        "TICKET      ABONO",
        "=======================================",
        "        57        120.00",
        "        58      1,545.00",
        "            ----------",
        "EFE$        120.00",
        "TAR$        1,545.00",
        "            ----------",
        "TOT$        1,665.00",
        "",
        "=======================================",
        "",
        " Ticket inicial : 57",
        " Ticket final : 58",
        "=======================================",
        "",
        "Responsable: ____________________",
        "",
        "",
        "Turno: ____________________",
        "",
        "",
    };
    // TOT$ 1,665.00 is 120 + 1,545, the second being the card payment with its commission.
    QCOMPARE(lineas.mid(0, esperadas.size()), esperadas);
    // Three lines follow the fixed part: one with " = ", one more, and the shop and branch line.
    QCOMPARE(lineas.size(), esperadas.size() + 3);
    QVERIFY(lineas[esperadas.size()].contains(" = "));
    QCOMPARE(lineas.last(), QStringLiteral("Abarrotes - Centro"));
}

void TstFrente::imprimirUsaLaUltimaCuenta()
{
    ticket(57, 7, "ARTICULOS:120,EFECTIVO:120:PAGO EN EFECTIVO");
    auto *f = abre();
    f->findChild<QPushButton *>("cmdVentaActual")->click();
    // Sold after the refresh: IMPRIMIR prints what the grid shows, without counting again.
    ticket(58, 7, "ARTICULOS:10,EFECTIVO:10:PAGO EN EFECTIVO");
    // Prints the cut held since the refresh, so ticket 58 must be missing.
    f->findChild<QPushButton *>("cmdImprimir")->click();
    const QStringList txt = QDir(m_impresiones.path()).entryList({"corte*.txt"});
    QCOMPARE(txt.size(), 1);
    QFile archivo(m_impresiones.path() + "/" + txt[0]);
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    const QStringList lineas = QString::fromUtf8(archivo.readAll()).split('\n');
    QVERIFY(lineas.contains("        57        120.00"));
    QVERIFY(!lineas.join('\n').contains("        58"));
    QVERIFY(lineas.contains(" Ticket final : 57"));
    QVERIFY(lineas.contains("EFE$        120.00"));
    // Fin Turno is now: the shift is still open.
    QVERIFY(lineas.contains("Fin Turno: " + QDateTime::currentDateTime().toString("dd-MM-yyyy HH:mm:ss"))
            || lineas.contains("Fin Turno: " + QDateTime::currentDateTime().addSecs(-1).toString("dd-MM-yyyy HH:mm:ss")));
}

void TstFrente::corteDeCierre_data()
{
    QTest::addColumn<QString>("tickets");
    QTest::addColumn<QStringList>("totales");
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<QString>("final");
    // Tickets are separated by ";" and numbered 1, 2 in order. The income of 1,334.50 is 1,234.50
    // cash plus 100.00 card.
    QTest::newRow("efectivo y tarjeta") << "ARTICULOS:1234.5,EFECTIVO:1234.5;ARTICULOS:97,TARJETA:100"
        << QStringList{" Total EFECTIVO : $1,234.50", " Total TARJETA : $100.00", " Total INGRESO : $1,334.50"} << "1" << "2";
    // With no tickets every total is zero, and both first and last ticket read 0.
    QTest::newRow("turno sin tickets") << ""
        << QStringList{" Total EFECTIVO : $0.00", " Total TARJETA : $0.00", " Total INGRESO : $0.00"} << "0" << "0";
}

void TstFrente::corteDeCierre()
{
    QFETCH(QString, tickets);
    QFETCH(QStringList, totales);
    QFETCH(QString, inicial);
    QFETCH(QString, final);
    int id = 0;
    for (const QString &t : tickets.split(';', Qt::SkipEmptyParts)) ticket(++id, 7, t);
    const DatosCorte d{0, QDateTime(QDate(2026, 12, 13), QTime(8, 0)), QDateTime(QDate(2026, 12, 13), QTime(22, 0)), "13/12/26"};
    const QStringList lineas = DocumentoCorte(Turno(m_p->sesion()).LosTurnos(7), d, m_p->sesion()).lineasTexto();
    // Located by text, since the lines above it depend on the header; the 12 lines after it are
    // the totals and the ticket range.
    const int i = lineas.indexOf("Fin Turno: 13-12-2026 22:00:00");
    QVERIFY(i > 0);
    QCOMPARE(lineas.mid(i + 1, 12), QStringList({
        "", "=======================================", "",
        totales[0], totales[1], totales[2],
        "", "=======================================", "",
        " Ticket inicial : " + inicial, " Ticket final : " + final,
        "=======================================",
    }));
}

void TstFrente::cerrarTurno()
{
    ticket(1, 7, "ARTICULOS:30,EFECTIVO:30");
    // Records any message box during the close; none is expected.
    Prueba::Mensajero msj;
    auto *f = abre();
    QPointer<frmFrontVenta> vivo(f);
    // Command4 closes the shift.
    f->findChild<QPushButton *>("Command4")->click();
    // The shift row is closed, ana is the one responsible and a closing time is stored.
    QCOMPARE(Prueba::filas("select abierto, responsable, fechacierre is not null from turnos"), QStringList{"0|ana|1"});
    // Read back in the database format, so the printed time can be compared to the second.
    const QDateTime cierre = QDateTime::fromString(Prueba::valor("select fechacierre from turnos"), "yyyy-MM-dd HH:mm:ss");
    QVERIFY(qAbs(cierre.secsTo(QDateTime::currentDateTime())) < 60);
    // The session is left without a shift.
    QCOMPARE(m_p->sesion().turno(), 0LL);
    // The front screen is destroyed after a deferred delete, and the exit screen frmSalir opens.
    QTRY_VERIFY(!vivo);
    QVERIFY(m_w->findChild<frmSalir *>());
    // The closing cut was printed with the just-stored closing time.
    const QStringList txt = QDir(m_impresiones.path()).entryList({"*.txt"});
    QCOMPARE(txt.size(), 1);
    QFile archivo(m_impresiones.path() + "/" + txt[0]);
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(archivo.readAll());
    QVERIFY(texto.contains("TURNO # 7\n"));
    QVERIFY(texto.contains("Fin Turno: " + cierre.toString("dd-MM-yyyy HH:mm:ss") + "\n"));
    QVERIFY(texto.contains(" Total EFECTIVO : $30.00\n"));
    QVERIFY(msj.vistos.isEmpty());
}

void TstFrente::cerrarSinTurnoNoHaceNada()
{
    // With no shift in the session, the close must do nothing.
    m_p->sesion().ponTurno(0);
    auto *f = abre();
    QPointer<frmFrontVenta> vivo(f);
    f->BotonCerrarTurno();
    QVERIFY(vivo);
    QCOMPARE(Prueba::valor("select abierto from turnos"), QStringLiteral("1"));
    // Neither the shift row nor the print folder changes.
    QVERIFY(QDir(m_impresiones.path()).entryList(QDir::Files).isEmpty());
}

void TstFrente::gerenciaSoloAdministrador()
{
    // A cashier asking for management gets a warning with the program's title.
    m_p->sesion().ponUsuario("ana", "CAJA");
    Prueba::Mensajero msj;
    auto *f = abre();
    f->Gerencia();
    QCOMPARE(msj.textos(), QStringList{"No tiene acceso. "});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Warning);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Punto de Quelvo"));
}

void TstFrente::globoSobreTickets()
{
    // Prices 18.5 and 40 are the ones the balloon multiplies.
    Prueba::ejecuta("insert into articulos (id_articulo, codigo, articulo, preciopublico) values (1, '1', 'COCA', 18.5), (2, '2', 'PAN', 40)");
    ticket(1, 7, "ARTICULOS:77,EFECTIVO:77");
    ticket(2, 7, "ARTICULOS:40");
    // Ticket 1 has two live lines, 2 x COCA and 1 x PAN. Ticket 2's only line has status 0.
    Prueba::ejecuta("insert into venta (id_articulo, precio, cantidad, id_ticket, status, usuario) values "
                    "(1, 18.5, 2, 1, 1, 'ana'), (2, 40, 1, 1, 1, 'ana'), (2, 40, 1, 2, 0, 'ana')");
    auto *f = abre();
    f->LosTurnos(7);
    auto *globo = f->findChild<Class1 *>();
    QVERIFY(globo);
    QCOMPARE(globo->BackColor(), quint32(8438015));
    QCOMPARE(globo->Icono(), 1);
    QCOMPARE(globo->Estilo(), 1);
    QCOMPARE(globo->Duracion(), 50000);
    ListGrid *g = grid(f);
    // Row 0 is ticket 1.
    emit g->ratonMovido(0, QPoint(5, 5));
    QCOMPARE(globo->Titulo(), QStringLiteral("Ticket : 1"));
    // "Articulos Vendidos: 2" counts lines, not units (three), and 2 x 18.5 gives 37.
    QCOMPARE(globo->Texto(), QStringLiteral("Articulos Vendidos: 2\r\nPara el Ticket: 1\r\n"
                                            "\r\nArticulo: COCA - 2 X 18.5 = 37\r\nArticulo: PAN - 1 X 40 = 40"));
    QVERIFY(globo->globo());
    // A summary row shows nothing new.
    emit g->ratonMovido(g->filas() - 1, QPoint(5, 50));
    QCOMPARE(globo->Titulo(), QStringLiteral("Ticket : 1"));
    // A ticket whose lines are all cancelled keeps the previous lines under the new title.
    emit g->ratonMovido(1, QPoint(5, 25));
    QCOMPARE(globo->Titulo(), QStringLiteral("Ticket : 2"));
    QVERIFY(globo->Texto().startsWith("Articulos Vendidos: 2\r\nPara el Ticket: 2\r\n\r\nArticulo: COCA"));
}

void TstFrente::abreCajon_data()
{
    QTest::addColumn<QString>("nivel");
    QTest::addColumn<QString>("impresora");   // "lista", "sin papel", "apagada", "" (none configured)
    QTest::addColumn<QString>("mensaje");      // "" = opened
    QTest::newRow("administrador") << "ADMI" << "lista" << "";
    QTest::newRow("cajero") << "CAJA" << "lista" << "No tiene acceso. ";
    QTest::newRow("sin impresora de tickets") << "ADMI" << ""
                                              << "El cajón se abre con la impresora de tickets ESC/POS, y no hay una configurada.";
    QTest::newRow("impresora apagada") << "ADMI" << "apagada" << "No se pudo abrir el cajón: ";
    // A printer that cannot print still takes the real-time pulse.
    QTest::newRow("impresora sin papel") << "ADMI" << "sin papel" << "";
}

// "Abrir cajón": the pulse alone, for administrators, written in the audit log.
void TstFrente::abreCajon()
{
    QFETCH(QString, nivel);
    QFETCH(QString, impresora);
    QFETCH(QString, mensaje);
    m_p->sesion().ponUsuario("ana", nivel);
    std::unique_ptr<ImpresoraDeRed> red;
    // ImpresoraDeRed stands up a local printer that answers with the given bytes; "lista" and "sin
    // papel" answer differently.
    if (impresora == "lista") red = std::make_unique<ImpresoraDeRed>(QByteArray("\x12\x12\x12", 3));
    if (impresora == "sin papel") red = std::make_unique<ImpresoraDeRed>(QByteArray("\x1A\x32\x72", 3));
    // Cleared for this test and restored at the end.
    config().carpetaImpresion.clear();
    config().escpos = !impresora.isEmpty();
    // With no fake printer, "apagada" points at local port 1, and a row with no printer leaves the
    // destination empty.
    config().destinoEscpos = red ? red->destino() : impresora == "apagada" ? QStringLiteral("127.0.0.1:1") : QString();
    Prueba::Mensajero msj;
    auto *f = abre();
    auto *boton = f->findChild<QToolButton *>("cmdAbreCajon");
    QVERIFY(boton);
    QCOMPARE(boton->toolTip(), QStringLiteral("Abrir cajón"));
    // Only administrators see the button.
    QCOMPARE(boton->isVisible(), nivel == "ADMI");
    // A cashier cannot reach it hidden; asked directly it is still refused.
    if (boton->isVisible()) boton->click();
    else f->AbreCajon();
    // Restored before any check, so a failing comparison does not leave ESC/POS on for later
    // tests.
    config().escpos = false;
    config().destinoEscpos.clear();
    config().carpetaImpresion = m_impresiones.path();
    const QStringList bitacora = Prueba::filas("select UserId, movimiento from bitacora");
    if (mensaje.isEmpty()) {
        QVERIFY(msj.vistos.isEmpty());
        // The ready printer receives EscPos::soloCajon(); the one without paper receives the five
        // bytes given here.
        QCOMPARE(red->recibido(), impresora == "lista" ? EscPos::soloCajon() : QByteArray("\x10\x14\x01\x00\x01", 5));
        // Each opening without a sale leaves exactly one audit row.
        QCOMPARE(bitacora, QStringList{"ana|Apertura del cajón sin venta"});
        return;
    }
    QCOMPARE(msj.vistos.size(), 1);
    // Compared by prefix because the failure text ends with the socket's error.
    QVERIFY2(msj.vistos[0].texto.startsWith(mensaje), qPrintable(msj.vistos[0].texto));
    QCOMPARE(bitacora, QStringList());
    // After a refusal the fake printer has received nothing.
    if (red) QCOMPARE(red->alFinal(), QByteArray());
}

int main(int argc, char **argv)
{
    // The Aplicacion object must exist before any widget is made.
    Aplicacion app(argc, argv);
    TstFrente t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_frente.moc"
