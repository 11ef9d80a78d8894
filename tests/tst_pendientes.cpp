/*
 * Exercises pending tickets, those saved and not paid, against a real database through three
 * routes: the sales screen, the pending list, and the Venta and Pendientes classes used directly.
 * init opens a till whose open shift the tests take to be 7, with two articles of stock 10.
 * Printouts go to a temporary folder that recibos and cortes read back. Some tests write tickets
 * straight into the tables with ticket(). Others race a second connection, or two threads, against
 * one ticket and check that exactly one outcome is recorded. foto snapshots the affected tables to
 * prove that a refused action changed nothing.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/datos/config.h"
#include "foundation/datos/contrasenas.h"
#include "foundation/datos/formatos.h"
#include "foundation/datos/ticketspendientes.h"
#include "foundation/datos/turno.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "management/reporteingresos.h"
#include "sales/frmpendientes.h"
#include "sales/pago.h"
#include "shift/frmfrontventa.h"
#include "shift/frmlogin.h"

#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <barrier>
#include <thread>

using namespace PruebaVentas;

// Tickets saved and not paid: brought back and paid at any till, cancelled by
// an administrator, counted after a login and at the closing of the shift.
class TstPendientes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void traidoYCobrado_data();
    void traidoYCobrado();
    void rehusadoConVentaEnCurso_data();
    void rehusadoConVentaEnCurso();
    void cancelaAdministrador();
    void cancelacionRechazadaNoCambiaNada();
    void cajeroNoCancela();
    void otraCajaSeAdelanta_data();
    void otraCajaSeAdelanta();
    void dosCajasALaVez_data();
    void dosCajasALaVez();
    void cuentaTrasEntrar_data();
    void cuentaTrasEntrar();
    void cierreConPendientes_data();
    void cierreConPendientes();

private:
    // The open form of type T under the main window. Tests treat a null result as the form being
    // closed.
    template <typename T> T *forma() const { return PruebaVentas::forma<T>(m_w); }
    // A new ticket saved and not paid by the session's till, one line per "name|id|price|quantity".
    long long guardaPendiente(Sesion &s, const QStringList &lineas);
    // Opens the pending list from an empty sales screen.
    frmPendientes *abreLista(frmVentas *v);
    // Receipts and shift cuts printed into the temporary folder, sorted by kind.
    QStringList recibos() const { return impresiones(m_impresiones.path(), "ticket"); }
    QStringList cortes() const { return impresiones(m_impresiones.path(), "corte"); }
    QStringList lineasDe(const QString &archivo) const { return lineasImpresas(m_impresiones.path(), archivo); }
    // Everything a cancel or a payment may touch.
    static QStringList foto();
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
    // Lives as long as the test object, so initTestCase can point the print folder at it once for
    // every test.
    QTemporaryDir m_impresiones;
};

// A ticket written straight into the tables: its ARTICULOS line (none when the
// concept is empty), and for a paid one its cash payment.
static void ticket(int id, int turno, bool pagada, const QString &cargo, const QString &concepto = "ARTICULOS")
{
    // curdate() puts the ticket in today's lists, counts and reports.
    Prueba::ejecuta(QString("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario, pagada) values (%1, curdate(), %2, 'ana', %3)")
                        .arg(id).arg(turno).arg(pagada ? 1 : 0));
    if (!concepto.isEmpty())
        Prueba::ejecuta(QString("insert into ticket_detalle (id_ticket, cuenta, concepto, cargo) values (%1, 'ARTICULOS', '%2', %3)")
                            .arg(id).arg(concepto, cargo));
    // The cash payment equals the charge, so a paid ticket balances exactly.
    if (pagada)
        Prueba::ejecuta(QString("insert into ticket_detalle (id_ticket, cuenta, concepto, abono) values (%1, 'EFECTIVO', 'PAGO EN EFECTIVO', %2)")
                            .arg(id).arg(cargo));
}

void TstPendientes::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // Set once for all tests; every receipt and cut lands in the temporary folder.
    config().carpetaImpresion = m_impresiones.path();
}

void TstPendientes::init()
{
    // Each test starts from a fresh till. COCA 600 costs 15, GANSITO costs 12.5, and both have
    // stock 10.
    QVERIFY(abreCaja(m_w, m_p, m_impresiones.path()));
    articulo(1, "750100", "COCA 600", "15", "10");
    articulo(2, "750200", "GANSITO", "12.5", "10");
}

void TstPendientes::cleanup()
{
    delete m_w;
    m_w = nullptr;
    m_p = nullptr;
}

long long TstPendientes::guardaPendiente(Sesion &s, const QStringList &lineas)
{
    // Works on the session with no screen, saving the ticket the way a till would.
    Venta v(s);
    v.AbreTicket();
    for (const QString &l : lineas) {
        const QStringList c = l.split('|');
        // The line is added first, and then its quantity is set on the last line. So "COCA
        // 600|1|15|2" becomes two at 15.
        v.AgregaArticuloTicket(c[0], c[1].toLongLong(), *Dinero::estricto(c[2]), Dinero());
        v.CambiaCantidad(int(v.lineas().size()) - 1, *Dinero::estricto(c[3]));
    }
    // Returns the new ticket's number, or 0 when saving failed, so callers can QCOMPARE it to 1.
    return v.GuardaTicket() == Venta::Resultado::Hecho ? v.numero() : 0;
}

frmPendientes *TstPendientes::abreLista(frmVentas *v)
{
    boton(v, "cmdPendientes")->click();
    // Null when the screen refused to open the list.
    return forma<frmPendientes>();
}

QStringList TstPendientes::foto()
{
    QStringList r;
    // Every table is ordered by its first column, so two snapshots compare row by row.
    for (const char *t : {"ticket", "ticket_detalle", "venta", "articulos", "bitacora"})
        r << Prueba::filas(QString("select * from %1 order by 1").arg(t));
    return r;
}

void TstPendientes::traidoYCobrado_data()
{
    QTest::addColumn<bool>("turnoCerrado");   // the ticket's shift was closed before it was brought back
    QTest::newRow("del turno abierto") << false;
    QTest::newRow("de un turno cerrado") << true;
}

void TstPendientes::traidoYCobrado()
{
    QFETCH(bool, turnoCerrado);
    Prueba::Mensajero msj;
    // The cashier leaves a ticket with "Salir" and "Si".
    frmVentas *v = m_p->abreVentas();
    // The QPointer turns null once the screen is deleted, which is how the test sees that leaving
    // with "Si" closed it.
    QPointer<frmVentas> vivo(v);
    escanea(v, "750100");
    escanea(v, "750100");
    escanea(v, "750200");
    boton(v, "Image1")->click();
    QCOMPARE(msj.textos(), QStringList{"Desea guardar estos datos?"});
    QTRY_VERIFY(!vivo);
    // Ticket 1, on shift 7, saved and unpaid.
    QCOMPARE(Prueba::filas("select id_ticket, id_turno, pagada from ticket"), QStringList{"1|7|0"});
    // The saved time is read back to build the date and time the list is expected to show.
    const QDateTime guardado = QDateTime::fromString(Prueba::valor("select fecha from ticket"), "yyyy-MM-dd HH:mm:ss");
    const long long turno = turnoCerrado ? 8 : 7;
    // Closes shift 7 and opens shift 8 in the session, so the payment has to count in shift 8
    // instead.
    if (turnoCerrado) {
        Prueba::ejecuta("update turnos set abierto = 0, fechacierre = now(), responsable = 'beto' where id_turno = 7");
        Prueba::ejecuta("insert into turnos (id_turno, abierto, fechainicio) values (8, '1', now())");
        m_p->sesion().ponTurno(8);
    }

    // A new sales screen brings it back from the list.
    msj.vistos.clear();
    v = m_p->abreVentas();
    // Ticket 1 is taken, so a new screen starts on ticket 2.
    QCOMPARE(v->venta().numero(), 2LL);
    frmPendientes *lista = abreLista(v);
    QVERIFY(lista);
    // The sales screen stays disabled while the list is open over it.
    QVERIFY(!v->isEnabled());
    QCOMPARE(filas(lista->lsGridPendientes()),
             QStringList{"1|" + Formatos::fecha(guardado.date()) + " " + Formatos::hora(guardado.time()) + "|7|ana|42.50"});
    clicFila(lista->lsGridPendientes(), 0);
    boton(lista, "cmdTraer")->click();
    QTRY_VERIFY(!forma<frmPendientes>());
    QVERIFY(v->isEnabled());
    QCOMPARE(etiqueta(v, "lblTicket")->text(), QStringLiteral("1"));
    // Two scans of the same code give two lines of one each, not one line of two.
    QCOMPARE(filas(v->lsGridDetalle()), QStringList({"COCA 600|1|15|1|15|0|8", "COCA 600|1|15|1|15|0|8", "GANSITO|2|12.5|1|12.5|0|9"}));
    QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("$ 42.50"));
    QCOMPARE(etiqueta(v, "lblSaldo")->text(), QStringLiteral("$ 42.50"));
    // Its lines are locked, as after "Pagar".
    QVERIFY(caja(v, "txtCodigo")->isReadOnly());
    QVERIFY(!caja(v, "txtBuscaArticulo")->isEnabled());
    v->lsGridDetalle()->ponFilaSeleccionada(0);
    QVERIFY(!boton(v, "cmdBorrar")->isEnabled());
    QVERIFY(v->VentaEnCurso());
    QVERIFY(msj.vistos.isEmpty());

    // "Pagar" goes straight to the payment: nothing is saved again.
    boton(v, "cmdCobrar")->click();
    // Still one ticket row: cobrar did not save a second copy.
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("1"));
    // 50 handed over for 42.50 leaves 7.50 in change, which the receipt checks below.
    pagaEnEfectivo(m_w, "50");
    QCOMPARE(msj.textos(), QStringList{"Se registro el pago"});
    QCOMPARE(Prueba::filas("select id_ticket, id_turno, pagada from ticket"), QStringList{"1|" + QString::number(turno) + "|1"});
    QCOMPARE(Prueba::filas("select cuenta, cargo, abono from ticket_detalle order by id_detalle"),
             QStringList({"ARTICULOS|42.5|0", "EFECTIVO|0|42.5"}));
    // Stock is 10 − 2 and 10 − 1, taken only once, even though the ticket was saved and later
    // paid.
    QCOMPARE(Prueba::filas("select id_articulo, existencia from articulos order by 1"), QStringList({"1|8", "2|9"}));
    QCOMPARE(Prueba::valor("select count(*) from venta where status = 1"), QStringLiteral("3"));
    // The receipt under its real number, with what the customer handed over.
    QCOMPARE(recibos().size(), 1);
    const QStringList recibo = lineasDe(recibos()[0]);
    QVERIFY(recibo.contains("Ticket # 1"));
    QVERIFY(recibo.contains("           Pago en EFECTIVO $42.5"));
    QVERIFY(recibo.contains("            Recibimos: $50"));
    QVERIFY(recibo.contains("       Su CAMBIO $7.5"));
    // Exactly one cut counts the payment: the open shift's.
    const Turno t(m_p->sesion());
    // Shift 7's cut counts the payment only while it is the open shift. Otherwise it stays 0 and
    // shift 8 gets the 42.5.
    QCOMPARE(t.LosTurnos(7).efectivo.plano(), turnoCerrado ? QStringLiteral("0") : QStringLiteral("42.5"));
    if (turnoCerrado) QCOMPARE(t.LosTurnos(8).efectivo.plano(), QStringLiteral("42.5"));
    // And the till goes on with its next ticket.
    QTRY_COMPARE(m_p->ventas().size(), 1);
    QCOMPARE(m_p->ventas()[0]->venta().numero(), 2LL);
    QCOMPARE(Pendientes(m_p->sesion()).Lista().size(), 0);
}

void TstPendientes::rehusadoConVentaEnCurso_data()
{
    QTest::addColumn<bool>("guardada");   // the sale on screen is saved and not paid
    QTest::newRow("lineas sin guardar") << false;
    QTest::newRow("guardada sin cobrar") << true;
}

void TstPendientes::rehusadoConVentaEnCurso()
{
    QFETCH(bool, guardada);
    // Ticket 1 is pending before the screen opens, so the screen's own sale is a later number.
    QVERIFY(guardaPendiente(m_p->sesion(), {"COCA 600|1|15|1"}));
    Prueba::Mensajero msj;
    frmVentas *v = m_p->abreVentas();
    escanea(v, "750200");
    if (guardada) {
        boton(v, "cmdCobrar")->click();
        // Leaves the payment form without paying; in this row that keeps the sale saved and
        // unpaid.
        forma<frmFormaDePago>()->findChild<QToolButton *>("Image3")->click();
    }
    const long long numero = v->venta().numero();
    boton(v, "cmdPendientes")->click();
    // Exactly one message, a critical one, and the list stays closed.
    QCOMPARE(msj.vistos.size(), 1);
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QVERIFY2(msj.vistos[0].texto.startsWith("Hay una venta en curso en esta pantalla"), qPrintable(msj.vistos[0].texto));
    QVERIFY(!forma<frmPendientes>());
    // The sale on screen is untouched, and the screen will not take a ticket over it.
    v->TraePendiente(1);
    QCOMPARE(v->venta().numero(), numero);
    QCOMPARE(filas(v->lsGridDetalle()).size(), 1);
    QVERIFY(v->isEnabled());
}

void TstPendientes::cancelaAdministrador()
{
    // Ticket 1: two COCA at 15 and one GANSITO at 12.5, for 42.50.
    QCOMPARE(guardaPendiente(m_p->sesion(), {"COCA 600|1|15|2", "GANSITO|2|12.5|1"}), 1LL);
    // Sold after it was saved: the stock goes back onto what the shop holds now.
    Venta pagada(m_p->sesion());
    pagada.AbreTicket();
    pagada.AgregaArticuloTicket("COCA 600", 1, Dinero::deEntero(15), Dinero());
    QCOMPARE(pagada.GuardaTicket(), Venta::Resultado::Hecho);
    pagada.ponRecibido(Dinero::deEntero(15));
    QCOMPARE(pagada.RegistraPagoEfectivo(), Venta::Resultado::Hecho);
    // Stock is 10 − 2 − 1 = 7 for COCA and 10 − 1 = 9 for GANSITO.
    QCOMPARE(Prueba::filas("select id_articulo, existencia from articulos order by 1"), QStringList({"1|7", "2|9"}));

    Prueba::Mensajero msj;
    frmVentas *v = m_p->abreVentas();
    frmPendientes *lista = abreLista(v);
    QVERIFY(lista);
    QCOMPARE(lista->lsGridPendientes()->filas(), 1);
    clicFila(lista->lsGridPendientes(), 0);
    QToolButton *cancelar = boton(lista, "cmdCancelarTicket");
    QVERIFY(cancelar->isVisible());
    cancelar->click();
    QCOMPARE(msj.textos(), QStringList({"¿Cancelar el ticket 1 de $ 42.50?\nSus artículos regresan a la existencia y ya no se podrá cobrar.",
                                        "Ticket 1 cancelado."}));
    QCOMPARE(msj.vistos[0].botones, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(lista->lsGridPendientes()->filas(), 0);

    // The venta lines of ticket 1 drop to status 0, while ticket 2's line keeps status 1.
    QCOMPARE(Prueba::filas("select id_ticket, status from venta order by id_venta"), QStringList({"1|0", "1|0", "2|1"}));
    // The cancelled quantities are added to current stock: 7 + 2 = 9 and 9 + 1 = 10.
    QCOMPARE(Prueba::filas("select id_articulo, existencia from articulos order by 1"), QStringList({"1|9", "2|10"}));
    // Ticket 1 keeps its ARTICULOS line, with concept CANCELADO and a charge of 0. Ticket 2 is
    // untouched.
    QCOMPARE(Prueba::filas("select id_ticket, cuenta, concepto, cargo, abono from ticket_detalle order by id_detalle"),
             QStringList({"1|ARTICULOS|CANCELADO|0|0", "2|ARTICULOS|ARTICULOS|15|0", "2|EFECTIVO|PAGO EN EFECTIVO|0|15"}));
    QCOMPARE(Prueba::filas("select id_ticket, pagada from ticket order by 1"), QStringList({"1|0", "2|1"}));
    QCOMPARE(Prueba::filas("select UserId, movimiento from bitacora"), QStringList{"ana|Cancelación del ticket pendiente 1 de $ 42.50"});
    // The shift's grid and cut, and the income report, count nothing for it.
    const CorteCaja corte = Turno(m_p->sesion()).LosTurnos(7);
    QCOMPARE(corte.tickets.size(), 1);
    QCOMPARE(corte.tickets[0].ticket, QStringLiteral("2"));
    // The cut holds only ticket 2's 15.
    QCOMPARE(corte.efectivo.plano(), QStringLiteral("15"));
    const QList<FilaIngresos> ingresos = ReporteIngresos(Prueba::bd()).TraeIngresos(QDate::currentDate(), QDate::currentDate());
    QCOMPARE(ingresos.last().articulos->plano(), QStringLiteral("15"));
    QCOMPARE(TicketsPendientes::Cuenta(Prueba::bd()).cuantos, 0LL);

    // A cancelled ticket is no longer brought back, nor cancelled twice.
    Controles::cierraVentana(lista);
    msj.vistos.clear();
    v->TraePendiente(1);
    QCOMPARE(msj.textos(), QStringList{"El ticket 1 se canceló; ya no está pendiente."});
    // The refusal leaves the screen on a new ticket, 3, since 1 and 2 are taken.
    QCOMPARE(v->venta().numero(), 3LL);
    QVERIFY(!v->VentaEnCurso());
    // Cancela reports the ticket's state. Neither refusal adds a bitacora row, so the count stays
    // at 1.
    QCOMPARE(Pendientes(m_p->sesion()).Cancela(1), Pendientes::Resultado::YaCancelado);
    QCOMPARE(Pendientes(m_p->sesion()).Cancela(2), Pendientes::Resultado::YaPagado);
    QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("1"));
}

void TstPendientes::cancelacionRechazadaNoCambiaNada()
{
    QCOMPARE(guardaPendiente(m_p->sesion(), {"COCA 600|1|15|2", "GANSITO|2|12.5|1"}), 1LL);
    const QStringList antes = foto();
    Prueba::Mensajero msj;
    frmVentas *v = m_p->abreVentas();
    frmPendientes *lista = abreLista(v);
    clicFila(lista->lsGridPendientes(), 0);
    // A one-second lock wait on the main connection makes the blocked cancel fail quickly. The
    // guard restores the default even if a check fails.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    auto espera = qScopeGuard([] { Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT"); });
    {
        // Another till holds the second article while the cancel is half done.
        std::unique_ptr<Conexion> otra = Prueba::otraConexion();
        // The transaction keeps the row lock until the end of this block, so the cancel runs while
        // the lock is held.
        Transaccion retiene(*otra);
        // Article 2's row is locked, so the cancel waits on it and times out partway through.
        otra->Execute("select existencia from articulos where id_articulo = 2 for update");
        boton(lista, "cmdCancelarTicket")->click();
    }
    QCOMPARE(msj.vistos.size(), 2);
    QCOMPARE(msj.vistos[1].icono, QMessageBox::Critical);
    QCOMPARE(msj.vistos[1].titulo, QStringLiteral("Ticket no cancelado"));
    QVERIFY2(msj.vistos[1].texto.startsWith("No se pudo cancelar el ticket 1; no se cambió nada."), qPrintable(msj.vistos[1].texto));
    // 1205 is MySQL's lock wait timeout error, and the message carries it.
    QVERIFY(msj.vistos[1].texto.contains("1205"));
    // Identical snapshots: whatever the cancel had done before it blocked was undone.
    QCOMPARE(foto(), antes);
    QCOMPARE(lista->lsGridPendientes()->filas(), 1);
    // Once the other till lets go, the cancel goes through.
    clicFila(lista->lsGridPendientes(), 0);
    boton(lista, "cmdCancelarTicket")->click();
    // Two more messages: the confirmation and the result.
    QCOMPARE(msj.vistos.size(), 4);
    QCOMPARE(msj.vistos[3].texto, QStringLiteral("Ticket 1 cancelado."));
    // Both articles return to 10, since the saved ticket had taken 2 and 1.
    QCOMPARE(Prueba::filas("select id_articulo, existencia from articulos order by 1"), QStringList({"1|10", "2|10"}));
}

void TstPendientes::cajeroNoCancela()
{
    // A session at CAJA level.
    m_p->sesion().ponUsuario("beto", "CAJA");
    QCOMPARE(guardaPendiente(m_p->sesion(), {"COCA 600|1|15|1"}), 1LL);
    const QStringList antes = foto();
    Prueba::Mensajero msj;
    frmVentas *v = m_p->abreVentas();
    frmPendientes *lista = abreLista(v);
    QVERIFY(lista);
    // The button is hidden for a cashier. CancelarTicket is still called directly to check that it
    // refuses too.
    QVERIFY(boton(lista, "cmdCancelarTicket")->isHidden());
    QVERIFY(boton(lista, "cmdTraer")->isVisible());
    clicFila(lista->lsGridPendientes(), 0);
    lista->CancelarTicket();
    QCOMPARE(msj.textos(), QStringList{"Solo un administrador puede cancelar un ticket pendiente."});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    // Pendientes refuses on its own as well, and nothing in the tables changes.
    QCOMPARE(Pendientes(m_p->sesion()).Cancela(1), Pendientes::Resultado::SinPermiso);
    QCOMPARE(foto(), antes);
    QCOMPARE(lista->lsGridPendientes()->filas(), 1);
}

void TstPendientes::otraCajaSeAdelanta_data()
{
    QTest::addColumn<bool>("cancela");   // the other till cancels it instead of paying it
    QTest::addColumn<QString>("aviso");
    QTest::newRow("la otra caja lo cobra") << false << "El ticket 1 ya se cobró en otra caja; aquí no se registró ningún pago.\n"
                                                       "La pantalla pasa a un ticket nuevo.";
    QTest::newRow("la otra caja lo cancela") << true << "El ticket 1 se canceló; no se registró ningún pago.\n"
                                                        "La pantalla pasa a un ticket nuevo.";
}

void TstPendientes::otraCajaSeAdelanta()
{
    QFETCH(bool, cancela);
    QFETCH(QString, aviso);
    QCOMPARE(guardaPendiente(m_p->sesion(), {"COCA 600|1|15|1"}), 1LL);
    Prueba::Mensajero msj;
    // This till brings it back and opens the cash form...
    frmVentas *v = m_p->abreVentas();
    QPointer<frmVentas> vivo(v);
    // This till holds ticket 1 and opens the cash form before the other till acts.
    v->TraePendiente(1);
    boton(v, "cmdCobrar")->click();
    // ...while the other till, which brought it back too, pays or cancels it first.
    std::unique_ptr<Conexion> otra = Prueba::otraConexion();
    // A second session on its own connection, as another till on shift 7.
    Sesion b(*otra);
    b.ponUsuario("beto", "ADMI");
    b.ponTurno(7);
    if (cancela) {
        QCOMPARE(Pendientes(b).Cancela(1), Pendientes::Resultado::Hecho);
    } else {
        Venta enB(b);
        // TraeTicket returns the state it found; Pendiente means it may be paid.
        QCOMPARE(enB.TraeTicket(1, Venta::Hallado::Pendiente), Venta::Hallado::Pendiente);
        enB.ponRecibido(Dinero::deEntero(20));
        QCOMPARE(enB.RegistraPagoEfectivo(), Venta::Resultado::Hecho);
    }
    // Snapshot taken after the other till acted; this till's attempt must leave it unchanged.
    const QStringList antes = foto();
    pagaEnEfectivo(m_w, "20");
    QCOMPARE(msj.textos(), QStringList{aviso});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Pago no registrado"));
    // Nothing was recorded here, and nothing printed; the till moves on to a new ticket.
    QCOMPARE(foto(), antes);
    // The only cash line is the other till's payment, or none when that till cancelled.
    QCOMPARE(Prueba::valor("select count(*) from ticket_detalle where cuenta = 'EFECTIVO'"), cancela ? QString("0") : QString("1"));
    QVERIFY(recibos().isEmpty());
    QTRY_VERIFY(!vivo);
    QTRY_COMPARE(m_p->ventas().size(), 1);
    QCOMPARE(m_p->ventas()[0]->venta().numero(), 2LL);
    QVERIFY(!m_p->ventas()[0]->VentaEnCurso());
}

void TstPendientes::dosCajasALaVez_data()
{
    QTest::addColumn<bool>("cancela");   // the second till cancels while the first one pays
    QTest::newRow("dos pagos") << false;
    QTest::newRow("un pago y una cancelacion") << true;
}

void TstPendientes::dosCajasALaVez()
{
    QFETCH(bool, cancela);
    constexpr int rondas = 20;
    for (int r = 1; r <= rondas; ++r) {
        // Each round races on its own pending ticket r, charged 15, with one venta line of article
        // 1.
        ticket(r, 7, false, "15");
        Prueba::ejecuta(QString("insert into venta (id_articulo, precio, cantidad, id_ticket, status, usuario) values (1, 15, 1, %1, 1, 'ana')").arg(r));
    }
    // The barrier holds each round until both threads have loaded ticket r, so the pay or cancel
    // calls truly race.
    std::barrier juntas(2);
    QString errores[2];
    // Zero-initialized. When the second thread cancels, its pagos row is never written.
    Venta::Resultado pagos[2][rondas] = {};
    Pendientes::Resultado cancelaciones[rondas] = {};
    auto caja = [&](int n) {
        try {
            // Each thread acts as a separate till, with its own connection and session.
            std::unique_ptr<Conexion> c = Prueba::otraConexion();
            Sesion s(*c);
            s.ponUsuario(n ? "beto" : "ana", "ADMI");
            s.ponTurno(7);
            for (int r = 0; r < rondas; ++r) {
                Venta v(s);
                if (v.TraeTicket(r + 1, Venta::Hallado::Pendiente) != Venta::Hallado::Pendiente)
                    throw std::runtime_error("ticket no traido");
                v.ponRecibido(Dinero::deEntero(15));
                juntas.arrive_and_wait();
                if (n == 1 && cancela) cancelaciones[r] = Pendientes(s).Cancela(r + 1);
                else pagos[n][r] = v.RegistraPagoEfectivo();
            }
        } catch (const std::exception &e) {
            // The error is kept instead of rethrown, since an exception escaping a std::thread
            // calls std::terminate.
            errores[n] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(caja, 0), b(caja, 1);
    a.join();
    b.join();
    QVERIFY2(errores[0].isEmpty() && errores[1].isEmpty(), qPrintable(errores[0] + errores[1]));
    int canceladas = 0;
    for (int r = 0; r < rondas; ++r) {
        const QString t = QString::number(r + 1);
        const QString pagosEnBase = Prueba::valor("select count(*) from ticket_detalle where cuenta = 'EFECTIVO' and id_ticket = " + t);
        // First row of the join: pagada, the ARTICULOS concept, its charge, and the venta status.
        const QString estado = Prueba::filas("select t.pagada, d.concepto, d.cargo, v.status from ticket t "
                                             "join ticket_detalle d on d.id_ticket = t.id_ticket and d.cuenta = 'ARTICULOS' "
                                             "join venta v on v.id_ticket = t.id_ticket where t.id_ticket = " + t).value(0);
        if (!cancela) {
            // One payment recorded, the other refused.
            QCOMPARE(int(pagos[0][r] == Venta::Resultado::Hecho) + int(pagos[1][r] == Venta::Resultado::Hecho), 1);
            QVERIFY(pagos[0][r] == Venta::Resultado::YaPagada || pagos[1][r] == Venta::Resultado::YaPagada);
            QCOMPARE(pagosEnBase, QStringLiteral("1"));
            QCOMPARE(estado, QStringLiteral("1|ARTICULOS|15|1"));
        } else if (cancelaciones[r] == Pendientes::Resultado::Hecho) {
            ++canceladas;
            QCOMPARE(pagos[0][r], Venta::Resultado::Cancelada);
            QCOMPARE(pagosEnBase, QStringLiteral("0"));
            QCOMPARE(estado, QStringLiteral("0|CANCELADO|0|0"));
        } else {
            // The payment won: the cancel got YaPagado.
            QCOMPARE(cancelaciones[r], Pendientes::Resultado::YaPagado);
            QCOMPARE(pagos[0][r], Venta::Resultado::Hecho);
            QCOMPARE(pagosEnBase, QStringLiteral("1"));
            QCOMPARE(estado, QStringLiteral("1|ARTICULOS|15|1"));
        }
    }
    // Each cancelled ticket gave its one article back, once.
    QCOMPARE(Prueba::valor("select existencia from articulos where id_articulo = 1"), QString::number(10 + canceladas));
    QCOMPARE(Prueba::valor("select count(*) from bitacora"), QString::number(canceladas));
}

void TstPendientes::cuentaTrasEntrar_data()
{
    QTest::addColumn<bool>("hay");
    QTest::newRow("tres pendientes") << true;
    QTest::newRow("ninguno") << false;
}

void TstPendientes::cuentaTrasEntrar()
{
    QFETCH(bool, hay);
    // A program just started, nobody logged in yet.
    delete m_w;
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
    // beto's password is stored hashed, as the login checks it.
    Prueba::ejecuta("insert into huser (username, userpassword, nivel) values ('beto', '" + Q(Contrasenas::hash("y")) + "', 'CAJA')");
    // A closed shift 6, which holds ticket 4.
    Prueba::ejecuta("insert into turnos (id_turno, abierto, fechainicio) values (6, '0', '2026-12-12 08:00:00')");
    // Neither paid, cancelled nor without their charge line count.
    ticket(1, 7, true, "15");
    ticket(2, 7, false, "0", "CANCELADO");
    ticket(3, 7, false, "", "");
    if (hay) {
        // The count spans shifts: ticket 4 is in closed shift 6, and with tickets 5 and 6 the
        // label reads 3.
        ticket(4, 6, false, "10");
        ticket(5, 7, false, "20");
        ticket(6, 7, false, "30");
    }
    Prueba::Mensajero msj;
    frmLogin *login = m_p->abreLogin();
    entra(login, "beto", "y");
    QVERIFY(msj.vistos.isEmpty());
    // The login opened exactly one sales screen.
    QCOMPARE(m_p->ventas().size(), 1);
    QLabel *l = m_p->ventas()[0]->lblPendientes();
    QCOMPARE(l->objectName(), QStringLiteral("lblPendientes"));
    // With nothing pending, the label is hidden and empty.
    QCOMPARE(l->isVisible(), hay);
    QCOMPARE(l->text(), hay ? QStringLiteral("Tickets pendientes: 3") : QString());
}

void TstPendientes::cierreConPendientes_data()
{
    QTest::addColumn<QStringList>("cargos");   // of the shift's pending tickets
    QTest::addColumn<QString>("cuantos");      // as the message says it
    QTest::newRow("dos pendientes") << QStringList{"20", "25"} << "2 tickets pendientes de cobro por $ 45.00";
    // Amounts use thousands separators and two decimals, and the noun is singular for one: 1234.5
    // shows as "$ 1,234.50".
    QTest::newRow("uno") << QStringList{"1234.5"} << "1 ticket pendiente de cobro por $ 1,234.50";
    QTest::newRow("ninguno") << QStringList{} << "";
}

void TstPendientes::cierreConPendientes()
{
    QFETCH(QStringList, cargos);
    QFETCH(QString, cuantos);
    const bool hay = !cargos.isEmpty();
    Prueba::ejecuta("insert into turnos (id_turno, abierto, fechainicio) values (6, '0', '2026-12-12 08:00:00')");
    ticket(1, 7, true, "30");
    // A pending ticket of an earlier shift is not this shift's to tell.
    ticket(2, 6, false, "99");
    // This shift's pending tickets are numbered from 3.
    for (int i = 0; i < cargos.size(); ++i) ticket(3 + i, 7, false, cargos[i]);
    Prueba::Mensajero msj;
    QString abiertoAlAvisar;
    // Runs as each message is shown and records whether shift 7 was still open at that moment.
    msj.alVer = [&](const Mensaje &) { abiertoAlAvisar = Prueba::valor("select abierto from turnos where id_turno = 7"); };
    frmFrontVenta *f = m_p->abreFrente();
    // Command4 on the front screen starts the closing of the shift.
    f->findChild<QPushButton *>("Command4")->click();
    if (hay) {
        QCOMPARE(msj.textos(), QStringList{"El turno 7 deja " + cuantos + ".\n"
                                           "El corte no los cuenta; se pueden cobrar o cancelar después con \"Pendientes\" "
                                           "en la pantalla de ventas."});
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Information);
        QCOMPARE(msj.vistos[0].botones, QMessageBox::Ok);
        // The warning comes before the closing, while shift 7 is still open.
        QCOMPARE(abiertoAlAvisar, QStringLiteral("1"));
    } else {
        QVERIFY(msj.vistos.isEmpty());
    }
    // Then the closing as always: the shift closed, its cut counting the payments only.
    QVERIFY(Prueba::valor("select concat(abierto, responsable) from turnos where id_turno = 7") == "0ana");
    // After closing, the session holds no shift.
    QCOMPARE(m_p->sesion().turno(), 0LL);
    QCOMPARE(cortes().size(), 1);
    const QStringList corte = lineasDe(cortes()[0]);
    // The cut counts only ticket 1's 30 in cash.
    for (const char *l : {" Total EFECTIVO : $30.00", " Total TARJETA : $0.00", " Total INGRESO : $30.00", " Ticket inicial : 1"})
        QVERIFY2(corte.contains(l), l);
    // The final ticket is the highest of shift 7. Ticket 2 belongs to shift 6, so with none
    // pending the final ticket is 1, and with two pending it is 4.
    QVERIFY(corte.contains(" Ticket final : " + QString::number(hay ? 2 + cargos.size() : 1)));
    // The pending tickets stay pending.
    QCOMPARE(Prueba::valor("select count(*) from ticket where pagada = 0"), QString::number(1 + cargos.size()));
}

int main(int argc, char **argv)
{
    // The application object must exist before the test creates any window.
    Aplicacion app(argc, argv);
    TstPendientes t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_pendientes.moc"
