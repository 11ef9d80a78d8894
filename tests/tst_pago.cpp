/*
 * Exercises paying a saved sales ticket end to end. A sale is scanned and saved with Pagar, the
 * payment-method chooser opens, and the cash or card form is confirmed. The tests then check the
 * ticket, ticket_detalle, venta and stock rows, the text receipts printed into a temporary folder,
 * and the new sales screen that replaces the paid one. init seeds an open shift 1, three sections
 * and seven articles, empties the receipt folder and logs ana in on shift 1. Forms are found by
 * visibility because closed ones stay in the widget tree until deleted. Cash-paid top-ups add a
 * phone-number step before printing.
 */
#include "soporte.h"

#include "app/programa.h"
#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/salida/impresion.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "sales/frmventas.h"
#include "sales/pago.h"
#include "sales/venta.h"
#include "shift/cortecaja.h"
#include "shift/frmfrontventa.h"

#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Paying a saved ticket: cash, card, the receipt, top-ups and the next ticket.
class TstPago : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ventaEnEfectivo();
    void cambio_data();
    void cambio();
    void ventaConTarjeta_data();
    void ventaConTarjeta();
    void pagoCanceladoYOtraVez();
    void pagoQueFallaSeRevierte();
    void recargaPideTelefono();
    void recargaConTarjetaImprimeDeInmediato();
    void recargaSinTelefonoImprimeUnaVez();
    void frenteMuestraLasVentas();
    void alCobrarLaVentaSigueAlFrente();

private:
    // Scans each code on a new sales screen, then calls Pagar, which saves the ticket and opens
    // the chooser.
    frmVentas *venta(const QStringList &codigos);
    // Presses cash on the chooser for "EFECTIVO" and the other button for anything else.
    void paga(const QString &forma);
    frmVentas *ventaDeRecarga();
    // Receipt files, sorted by name.
    QStringList recibos() const;
    QStringList lineasDe(const QString &archivo) const;
    // A form on screen; a closed one lingers until its deferred deletion.
    template <typename T> T *pantalla(const char *nombre = nullptr)
    {
        for (T *w : m_w->findChildren<T *>())
            if (w->isVisible() && (!nombre || w->objectName() == QLatin1String(nombre))) return w;
        return nullptr;
    }
    // The sales screen on the next ticket, once the finished one has closed.
    frmVentas *siguiente(const frmVentas *terminada) const
    {
        const QList<frmVentas *> v = m_p->ventas();
        // Exactly one sales screen that is not the finished one means the old screen is gone and
        // its successor is open. While the old one lingers, the size is 2 and this returns
        // nullptr.
        return v.size() == 1 && v[0] != terminada ? v[0] : nullptr;
    }
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
    // Receipts for the whole run go here; initTestCase points the print folder at it.
    QTemporaryDir m_impresiones;
};

void TstPago::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // Set once for the run; init empties the folder before each test.
    config().carpetaImpresion = m_impresiones.path();
}

void TstPago::init()
{
    Prueba::limpiaTablas();
    // Shift 1 is open. Its start time is the one the cut in frenteMuestraLasVentas uses.
    Prueba::ejecuta("insert into turnos (id_turno, abierto, fechainicio) values (1, '1', '2026-12-13 08:00:00')");
    // Article 7 belongs to section 6, TELCEL, which makes it a top-up; its stock is 9999.
    Prueba::ejecuta("insert into seccionarticulos (id_seccionarticulos, seccionarticulos) values (1, 'BEBIDAS'), (6, 'TELCEL'), (7, 'MOVISTAR')");
    Prueba::ejecuta("insert into articulos (id_articulo, codigo, articulo, preciopublico, seccion, existencia) values "
                    "(1, '750', 'COCA COLA 600 ML', 15, 1, 50), (2, '751', 'GANSITO MARINELA', 12.5, 1, 50),"
                    "(3, '752', 'CAFE', 87.5, 1, 50), (4, '753', 'PAN', 101, 1, 50), (5, '754', 'QUESO', 250.5, 1, 50),"
                    "(6, '755', 'JAMON', 100, 1, 50), (7, 'T50', 'TIEMPO AIRE TELCEL $50', 50, 6, 9999)");
    // Removed and recreated, so recibos() counts only this test's files.
    QDir(m_impresiones.path()).removeRecursively();
    QDir().mkpath(m_impresiones.path());
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1280, 900)));
    m_p = Prueba::abrePrograma(m_w);
    m_p->sesion().ponUsuario("ana", "ADMI");
    m_p->sesion().ponTurno(1);
    m_p->sesion().ponSucursal("Centro", "Av. Revolución 12");
}

void TstPago::cleanup()
{
    // Undoes any lower lock timeout a test set before the window goes away.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT");
    delete m_w;
    m_w = nullptr;
    m_p = nullptr;
}

frmVentas *TstPago::venta(const QStringList &codigos)
{
    frmVentas *v = m_p->abreVentas();
    for (const QString &c : codigos) v->ChecaCodigoArticulo(c);
    v->Pagar();
    return v;
}

// A TELCEL top-up picked from the article list, saved and waiting for payment.
frmVentas *TstPago::ventaDeRecarga()
{
    frmVentas *v = m_p->abreVentas();
    v->findChild<QLineEdit *>("txtBuscaArticulo")->setText("TIEMPO AIRE");
    // If the search does not find exactly one article, the screen comes back unpaid and the
    // caller's later checks fail.
    if (v->lsGridArticulos()->filas() != 1) return v;
    v->lsGridArticulos()->ponFilaSeleccionada(0);
    v->EligeArticulo();
    v->Pagar();
    return v;
}

void TstPago::paga(const QString &forma)
{
    auto *chooser = pantalla<frmFormaDePago>();
    QVERIFY(chooser);
    // Command1 is cash; Command2 is used for every other form of payment.
    chooser->findChild<QPushButton *>(forma == "EFECTIVO" ? "Command1" : "Command2")->click();
}

QStringList TstPago::recibos() const
{
    return QDir(m_impresiones.path()).entryList({"ticket*.txt"}, QDir::Files, QDir::Name);
}

QStringList TstPago::lineasDe(const QString &archivo) const
{
    QFile f(m_impresiones.path() + "/" + archivo);
    // A missing file yields an empty list.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n');
}

void TstPago::ventaEnEfectivo()
{
    Prueba::Mensajero msj;
    frmVentas *v = venta({"750", "750", "751"});
    QPointer<frmVentas> vieja(v);
    // Right after Pagar, the highest ticket id is this sale's.
    const QString ticket = Prueba::valor("select max(id_ticket) from ticket");
    // The sales screen is disabled while a payment form is up.
    QVERIFY(!v->isEnabled());
    paga("EFECTIVO");
    auto *efectivo = pantalla<frmPagoEfectivo>();
    QVERIFY(efectivo);
    // 15 + 15 + 12.5 = 42.50.
    QCOMPARE(efectivo->findChild<QLabel *>("lblAPagar")->text(), QStringLiteral("42.50"));
    QTest::keyClicks(efectivo->findChild<QLineEdit *>("txtEfectivo"), "50");
    // 50 − 42.50 = 7.5, shown without trailing zeros.
    QCOMPARE(efectivo->findChild<QLabel *>("lblCambio")->text(), QStringLiteral("7.5"));
    efectivo->findChild<QToolButton *>("Image2")->click();
    QCOMPARE(msj.textos(), QStringList{"Se registro el pago"});
    // One ARTICULOS charge and one EFECTIVO credit of the same 42.5 settle the ticket.
    QCOMPARE(Prueba::filas("select cuenta, concepto, cargo, abono from ticket_detalle where id_ticket = " + ticket + " order by id_detalle"),
             QStringList({"ARTICULOS|ARTICULOS|42.5|0", "EFECTIVO|PAGO EN EFECTIVO|0|42.5"}));
    QCOMPARE(Prueba::valor("select pagada from ticket where id_ticket = " + ticket), QStringLiteral("1"));
    QCOMPARE(Prueba::filas("select id_articulo, precio, cantidad, status, usuario from venta where id_ticket = " + ticket + " order by id_venta"),
             QStringList({"1|15|1|1|ana", "1|15|1|1|ana", "2|12.5|1|1|ana"}));
    // Stock falls from 50 to 48 for the two colas and to 49 for the one gansito.
    QCOMPARE(Prueba::filas("select existencia from articulos where id_articulo in (1, 2) order by id_articulo"),
             QStringList({"48", "49"}));
    QCOMPARE(recibos().size(), 1);
    const QStringList r = lineasDe(recibos()[0]);
    const int i = r.indexOf("Ticket # " + ticket);
    // The header sits above "Ticket #", so the index must be past 0.
    QVERIFY(i > 0);
    const QString igual(50, '=');
    // The ticket block is 17 lines, ending with the amount in words and a blank line.
    QCOMPARE(r.mid(i, 17), QStringList({
        "Ticket # " + ticket,
        igual,
        "Cant Articulo         Precio Importe",
        igual,
        "  1COCA COLA 600 ML      15.00 15.00",
        "  1COCA COLA 600 ML      15.00 15.00",
        "  1GANSITO MARINELA      12.50 12.50",
        igual,
        "                   Total $ 42.50",
        "",
        "           Pago en EFECTIVO $42.5",
        "",
        "            Recibimos: $50",
        "       Su CAMBIO $7.5",
        "",
        "( CUARENTA Y DOS PESOS 50/100 M.N. )",
        "",
    }));
    // The next ticket is on screen.
    QTRY_VERIFY(!vieja);
    frmVentas *nueva = siguiente(v);
    QVERIFY(nueva);
    QVERIFY(nueva->isEnabled());
    QCOMPARE(nueva->lsGridDetalle()->filas(), 0);
    // The new screen holds the next ticket number.
    QCOMPARE(nueva->venta().numero(), ticket.toLongLong() + 1);
    // Ready for the next scan: the new screen is the active one, its code box has the keyboard.
    QCOMPARE(m_w->area()->activeSubWindow()->widget(), nueva);
    QVERIFY(nueva->findChild<QLineEdit *>("txtCodigo")->hasFocus());
}

void TstPago::cambio_data()
{
    QTest::addColumn<QString>("recibido");
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("confirmable");
    // Change is received minus 87.50. Text after the leading number is ignored ("100abc" gives
    // 12.5), and an empty box counts as zero (−87.5).
    QTest::newRow("100 sobre 87.50") << "100" << "12.5" << true;
    QTest::newRow("exacto") << "87.5" << "0" << true;
    QTest::newRow("exacto con ceros") << "87.50" << "0" << true;
    QTest::newRow("falta") << "50" << "-37.5" << false;
    QTest::newRow("con letras") << "100abc" << "12.5" << true;
    QTest::newRow("vacio") << "" << "-87.5" << false;
}

void TstPago::cambio()
{
    QFETCH(QString, recibido);
    QFETCH(QString, cambio);
    QFETCH(bool, confirmable);
    Prueba::Mensajero msj;
    venta({"752"});
    paga("EFECTIVO");
    auto *efectivo = pantalla<frmPagoEfectivo>();
    auto *caja = efectivo->findChild<QLineEdit *>("txtEfectivo");
    // Setting "1" first makes the next setText always a change, so the change is recomputed even
    // for the empty row.
    caja->setText("1");
    caja->setText(recibido);
    QCOMPARE(efectivo->findChild<QLabel *>("lblCambio")->text(), cambio);
    // The confirm button (Image2) is hidden whenever the cash falls short.
    QCOMPARE(!efectivo->findChild<QToolButton *>("Image2")->isHidden(), confirmable);
    if (!confirmable) {
        // Enter cannot confirm a short payment either.
        QTest::keyClick(caja, Qt::Key_Return);
        QVERIFY(msj.vistos.isEmpty());
        // No EFECTIVO line was written.
        QCOMPARE(Prueba::valor("select count(*) from ticket_detalle where cuenta = 'EFECTIVO'"), QStringLiteral("0"));
    }
}

void TstPago::ventaConTarjeta_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("comision");
    QTest::addColumn<QString>("cargo");
    QTest::addColumn<QString>("abono");
    // cargo is the price plus the commission, e.g. 101 + 4.00 = 105.00. abono is stored without
    // trailing zeros.
    QTest::newRow("100") << "755" << "3.00" << "103.00" << "103";
    QTest::newRow("101") << "753" << "4.00" << "105.00" << "105";
    QTest::newRow("250.50") << "754" << "8.00" << "258.50" << "258.5";
}

void TstPago::ventaConTarjeta()
{
    QFETCH(QString, codigo);
    QFETCH(QString, comision);
    QFETCH(QString, cargo);
    QFETCH(QString, abono);
    Prueba::Mensajero msj;
    venta({codigo});
    paga("TARJETA");
    auto *tarjeta = pantalla<frmPagoTarjetas>();
    QVERIFY(tarjeta);
    // The card form fills the commission and the charge, and sets the cash box to the same charge,
    // so the change is 0.
    QCOMPARE(tarjeta->findChild<QLineEdit *>("txtComision")->text(), comision);
    QCOMPARE(tarjeta->findChild<QLineEdit *>("txtPagoTarjeta")->text(), cargo);
    QCOMPARE(tarjeta->findChild<QLineEdit *>("txtEfectivo")->text(), cargo);
    QCOMPARE(tarjeta->findChild<QLabel *>("lblCambio")->text(), QStringLiteral("0"));
    QVERIFY(!tarjeta->findChild<QToolButton *>("Image2")->isHidden());
    // The "101" row confirms with Enter; the others click, so both paths are covered.
    if (QByteArray(QTest::currentDataTag()) == "101") QTest::keyClick(tarjeta, Qt::Key_Return);
    else tarjeta->findChild<QToolButton *>("Image2")->click();
    QCOMPARE(msj.textos(), QStringList{"Se Registro el Pago"});
    QCOMPARE(Prueba::filas("select cuenta, concepto, abono from ticket_detalle where cuenta <> 'ARTICULOS'"),
             QStringList{"TARJETA|PAGO CON TARJETA COMISION DE: " + comision + "|" + abono});
    QCOMPARE(Prueba::valor("select pagada from ticket"), QStringLiteral("1"));
    QCOMPARE(recibos().size(), 1);
    const QStringList r = lineasDe(recibos()[0]);
    // The card receipt shows the full charge as received and a change of 0.
    QVERIFY(r.contains("           Pago con TARJETA $" + abono));
    QVERIFY(r.contains("            Recibimos: $" + abono));
    QVERIFY(r.contains("       Su CAMBIO $0"));
}

void TstPago::pagoCanceladoYOtraVez()
{
    Prueba::Mensajero msj;
    frmVentas *v = venta({"750", "751"});
    auto *chooser = pantalla<frmFormaDePago>();
    // Image3 cancels the chooser and gives the sales screen back.
    chooser->findChild<QToolButton *>("Image3")->click();
    QVERIFY(v->isEnabled());
    // From the keyboard: Enter chooses cash, Esc goes back.
    v->Pagar();
    QTest::keyClick(pantalla<frmFormaDePago>(), Qt::Key_Return);
    QVERIFY(pantalla<frmPagoEfectivo>());
    QVERIFY(!v->isEnabled());
    // Esc in the cash box closes the cash form.
    QTest::keyClick(pantalla<frmPagoEfectivo>()->findChild<QLineEdit *>("txtEfectivo"), Qt::Key_Escape);
    QTRY_VERIFY(!pantalla<frmPagoEfectivo>());
    QVERIFY(v->isEnabled());
    v->Pagar();
    paga("EFECTIVO");
    // Image3 on the cash form cancels it as well.
    pantalla<frmPagoEfectivo>()->findChild<QToolButton *>("Image3")->click();
    QVERIFY(v->isEnabled());
    // Paying again goes straight to the chooser: nothing is saved twice.
    v->Pagar();
    paga("EFECTIVO");
    auto *efectivo = pantalla<frmPagoEfectivo>();
    // 27.5 is exactly 15 + 12.5.
    QTest::keyClicks(efectivo->findChild<QLineEdit *>("txtEfectivo"), "27.5");
    QTest::keyClick(efectivo->findChild<QLineEdit *>("txtEfectivo"), Qt::Key_Return);
    // One ticket, one pair of detail lines, two sale lines and one receipt after three tries.
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("1"));
    QCOMPARE(Prueba::filas("select cuenta, cargo, abono from ticket_detalle order by id_detalle"),
             QStringList({"ARTICULOS|27.5|0", "EFECTIVO|0|27.5"}));
    QCOMPARE(Prueba::valor("select count(*) from venta"), QStringLiteral("2"));
    QCOMPARE(recibos().size(), 1);
}

void TstPago::pagoQueFallaSeRevierte()
{
    Prueba::Mensajero msj;
    frmVentas *v = venta({"752"});
    const QString ticket = Prueba::valor("select max(id_ticket) from ticket");
    // Another till holds the ticket row: the payment waits, then gives up.
    std::unique_ptr<Conexion> otra = Prueba::otraConexion();
    otra->Execute("START TRANSACTION");
    otra->Execute("select * from ticket where id_ticket = " + ticket + " for update");
    // Set on the program's own connection, so its ticket update gives up after one second.
    m_p->sesion().conexion().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    paga("EFECTIVO");
    auto *efectivo = pantalla<frmPagoEfectivo>();
    QTest::keyClicks(efectivo->findChild<QLineEdit *>("txtEfectivo"), "100");
    efectivo->findChild<QToolButton *>("Image2")->click();
    // Exactly one critical dialog with this title.
    QCOMPARE(msj.vistos.size(), 1);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Pago no registrado"));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    // The lock is released before the table is read back.
    otra->Execute("ROLLBACK");
    QCOMPARE(Prueba::valor("select count(*) from ticket_detalle where cuenta = 'EFECTIVO'"), QStringLiteral("0"));
    QCOMPARE(Prueba::valor("select pagada from ticket"), QStringLiteral("0"));
    QVERIFY(recibos().isEmpty());
    // The same screen stays, still holding a saved ticket and enabled for a retry.
    QCOMPARE(m_p->ventas(), QList<frmVentas *>{v});
    QCOMPARE(v->venta().estado(), Venta::Estado::Guardada);
    QVERIFY(v->isEnabled());
    // Once the other till lets go, paying again works.
    msj.vistos.clear();
    v->Pagar();
    paga("EFECTIVO");
    efectivo = pantalla<frmPagoEfectivo>();
    QTest::keyClicks(efectivo->findChild<QLineEdit *>("txtEfectivo"), "100");
    efectivo->findChild<QToolButton *>("Image2")->click();
    QCOMPARE(msj.textos(), QStringList{"Se registro el pago"});
    QCOMPARE(Prueba::valor("select pagada from ticket"), QStringLiteral("1"));
    QCOMPARE(recibos().size(), 1);
}

void TstPago::recargaPideTelefono()
{
    Prueba::Mensajero msj;
    frmVentas *v = ventaDeRecarga();
    QVERIFY(v->venta().recargaTelcel());
    paga("EFECTIVO");
    auto *efectivo = pantalla<frmPagoEfectivo>();
    QTest::keyClicks(efectivo->findChild<QLineEdit *>("txtEfectivo"), "50");
    efectivo->findChild<QToolButton *>("Image2")->click();
    auto *telefono = pantalla<frmNumeroRecarga>("frmNumeroTelcel");
    QVERIFY(telefono);
    // Frame2 must be visible on the phone form.
    QVERIFY(telefono->findChild<QWidget *>("Frame2")->isVisible());
    auto *caja = telefono->findChild<QLineEdit *>("txtTelefono");
    QCOMPARE(caja->toolTip(), QStringLiteral("Escribe el numero de celular"));
    QVERIFY(recibos().isEmpty());
    // Nine digits print nothing; the tenth prints two receipts at once.
    QTest::keyClicks(caja, "123456789");
    QVERIFY(recibos().isEmpty());
    QTest::keyClicks(caja, "0");
    const QStringList archivos = recibos();
    QCOMPARE(archivos.size(), 2);
    const QStringList a = lineasDe(archivos[0]), b = lineasDe(archivos[1]);
    QVERIFY(a.contains(" Telefono:    1234567890"));
    // Two identical receipts, apart from the moment printed on them.
    QCOMPARE(a.mid(6), b.mid(6));
    // The receipts carry the only ticket's number.
    QVERIFY(a.contains("Ticket # " + Prueba::valor("select id_ticket from ticket")));
    QTRY_VERIFY(!pantalla<frmNumeroRecarga>());
    // QTRY waits for the paid screen's deferred deletion.
    QTRY_VERIFY(siguiente(v));
    QCOMPARE(siguiente(v)->lsGridDetalle()->filas(), 0);
}

void TstPago::recargaConTarjetaImprimeDeInmediato()
{
    Prueba::Mensajero msj;
    frmVentas *v = ventaDeRecarga();
    paga("TARJETA");
    pantalla<frmPagoTarjetas>()->findChild<QToolButton *>("Image2")->click();
    // A card payment skips the phone form and prints a single receipt with no phone line.
    QVERIFY(!pantalla<frmNumeroRecarga>());
    QCOMPARE(recibos().size(), 1);
    QVERIFY(!lineasDe(recibos()[0]).join('\n').contains("Telefono"));
}

void TstPago::recargaSinTelefonoImprimeUnaVez()
{
    Prueba::Mensajero msj;
    frmVentas *v = ventaDeRecarga();
    paga("EFECTIVO");
    auto *efectivo = pantalla<frmPagoEfectivo>();
    QTest::keyClicks(efectivo->findChild<QLineEdit *>("txtEfectivo"), "50");
    efectivo->findChild<QToolButton *>("Image2")->click();
    auto *telefono = pantalla<frmNumeroRecarga>("frmNumeroTelcel");
    QTest::keyClicks(telefono->findChild<QLineEdit *>("txtTelefono"), "55512");
    // Closing the window around the phone form with five digits prints one receipt without a
    // phone.
    telefono->parentWidget()->close();
    QCOMPARE(recibos().size(), 1);
    QVERIFY(!lineasDe(recibos()[0]).join('\n').contains("Telefono"));
    QTRY_VERIFY(siguiente(v));
}

void TstPago::frenteMuestraLasVentas()
{
    Prueba::Mensajero msj;
    // The front screen is opened before the sales.
    frmFrontVenta *frente = m_p->abreFrente();
    frmVentas *v = venta({"752"});
    paga("EFECTIVO");
    pantalla<frmPagoEfectivo>()->findChild<QLineEdit *>("txtEfectivo")->setText("100");
    pantalla<frmPagoEfectivo>()->findChild<QToolButton *>("Image2")->click();
    frmVentas *otra = siguiente(v);
    QVERIFY(otra);
    // The second sale, 101 by card, is charged 105.00.
    otra->ChecaCodigoArticulo("753");
    otra->Pagar();
    paga("TARJETA");
    pantalla<frmPagoTarjetas>()->findChild<QToolButton *>("Image2")->click();
    // Refreshes the front screen's view of the current shift.
    frente->findChild<QPushButton *>("cmdVentaActual")->click();
    ListGrid *g = frente->findChild<ListGrid *>("lsGridTurnos");
    // Seven rows: the cash and card payments, their amounts again in rows 3 and 4, and the total
    // 87.50 + 105.00 = 192.50 in row 6.
    QCOMPARE(g->filas(), 7);
    QCOMPARE(g->texto(0, 2), QStringLiteral("87.50"));
    QCOMPARE(g->texto(0, 3), QStringLiteral("PAGO EN EFECTIVO"));
    QCOMPARE(g->texto(1, 2), QStringLiteral("105.00"));
    QCOMPARE(g->texto(1, 3), QStringLiteral("PAGO CON TARJETA COMISION DE: 4.00"));
    QCOMPARE(g->texto(3, 2), QStringLiteral("87.50"));
    QCOMPARE(g->texto(4, 2), QStringLiteral("105.00"));
    QCOMPARE(g->texto(6, 2), QStringLiteral("192.50"));
    // plano gives amounts without trailing zeros.
    QCOMPARE(frente->corte().efectivo.plano(), QStringLiteral("87.5"));
    QCOMPARE(frente->corte().tarjeta.plano(), QStringLiteral("105"));
    // The closing cut of the shift carries both sales.
    const DatosCorte d{0, QDateTime(QDate(2026, 12, 13), QTime(8, 0)), QDateTime(QDate(2026, 12, 13), QTime(20, 0)), "13/12/26"};
    const QStringList corte = DocumentoCorte(frente->corte(), d, m_p->sesion()).lineasTexto();
    const int i = corte.indexOf(" Total EFECTIVO : $87.50");
    QVERIFY(i > 0);
    // The totals are followed by the first and last ticket numbers, 1 and 2.
    QCOMPARE(corte.mid(i, 10), QStringList({" Total EFECTIVO : $87.50", " Total TARJETA : $105.00", " Total INGRESO : $192.50", "",
                                            QString(39, '='), "", " Ticket inicial : 1", " Ticket final : 2", QString(39, '='), ""}));
}

// From the front screen a sale is paid in cash: the form the cashier works in
// is on top and active at each step, the sales screen right under it, and the
// front screen never comes over them.
void TstPago::alCobrarLaVentaSigueAlFrente()
{
    Prueba::Mensajero msj;
    QWidget *f = m_p->abreFrente();
    frmVentas *v = venta({"750"});
    // Checks the subwindow stack: the last entry is taken as the top and must also be the active
    // one. When debajo is given, it must sit right below. The front screen must be lower than the
    // form on top. A failing check returns only from the lambda.
    auto revisa = [&](QWidget *arriba, QWidget *debajo) {
        const QList<QWidget *> p = Prueba::pila(m_w);
        QVERIFY(!p.isEmpty());
        QCOMPARE(p.last(), arriba);
        QCOMPARE(m_w->area()->activeSubWindow()->widget(), arriba);
        if (debajo) QCOMPARE(p.at(p.size() - 2), debajo);
        QVERIFY(p.indexOf(f) < p.indexOf(arriba));
    };
    revisa(pantalla<frmFormaDePago>(), v);
    paga("EFECTIVO");
    auto *efectivo = pantalla<frmPagoEfectivo>();
    QVERIFY(efectivo);
    revisa(efectivo, v);
    QTest::keyClicks(efectivo->findChild<QLineEdit *>("txtEfectivo"), "20");
    efectivo->findChild<QToolButton *>("Image2")->click();
    QCOMPARE(msj.textos(), QStringList{"Se registro el pago"});
    frmVentas *nueva = nullptr;
    // The assignment inside QTRY keeps the screen it finds.
    QTRY_VERIFY((nueva = siguiente(v)));
    // Gives pending window activation a moment to settle before the stack is read.
    QTest::qWait(50);
    revisa(nueva, nullptr);
}

int main(int argc, char **argv)
{
    // The application object must exist before the test object and its widgets.
    Aplicacion app(argc, argv);
    TstPago t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_pago.moc"
