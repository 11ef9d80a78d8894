#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/datos/config.h"
#include "foundation/datos/contrasenas.h"
#include "foundation/datos/turno.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "sales/pago.h"
#include "shift/frmfrontventa.h"
#include "shift/frmlogin.h"
#include "shift/frmsalir.h"

#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <barrier>
#include <thread>

using namespace PruebaVentas;

// Two tills on one database: every sale lands in exactly one cut, a shift is
// opened and closed once, and a user is logged in at one till at a time.
class TstCajas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ventaTrasCierreDeOtraCaja_data();
    void ventaTrasCierreDeOtraCaja();
    void dosCierresUnCorte();
    void cierreQueEsperaDemasiado();
    void cierreCuentaLasVentasQueSeGuardan();
    void turnoAbiertoMientrasSeAvisa();
    void dosCajasAbrenTurnoALaVez();
    void mismoUsuarioEnDosCajas();
    void baseEnRestauracion();
    void conflictosDeCertificacion_data();
    void conflictosDeCertificacion();

private:
    // Till A: the screens of this test's main window over Prueba::bd().
    Programa *m_p = nullptr;
    MDIPrincipal *m_w = nullptr;
    QTemporaryDir m_impresiones;
    // Till B: its own connection and session, in shift 7 as user beto.
    std::unique_ptr<Conexion> m_otra;
    std::unique_ptr<Sesion> m_b;
    QStringList cortes() const { return QDir(m_impresiones.path()).entryList({"corte*.txt"}, QDir::Files); }
    void pagaEnEfectivo(const QString &recibido);
};

void TstCajas::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    config().carpetaImpresion = m_impresiones.path();
}

void TstCajas::init()
{
    QVERIFY(abreCaja(m_w, m_p, m_impresiones.path()));
    m_otra = Prueba::otraConexion();
    m_b = std::make_unique<Sesion>(*m_otra);
    m_b->ponUsuario("beto", "ADMI");
    m_b->ponTurno(7);
    articulo(1, "750100", "COCA 600", "15", "1000");
}

void TstCajas::cleanup()
{
    delete m_w;
    m_w = nullptr;
    m_b.reset();
    m_otra.reset();
}

void TstCajas::pagaEnEfectivo(const QString &recibido)
{
    auto *forma = m_w->findChild<frmFormaDePago *>();
    QVERIFY(forma);
    forma->Efectivo();
    auto *efectivo = m_w->findChild<frmPagoEfectivo *>();
    QVERIFY(efectivo);
    caja(efectivo, "txtEfectivo")->setText(recibido);
    efectivo->Confirmar();
}

void TstCajas::ventaTrasCierreDeOtraCaja_data()
{
    QTest::addColumn<bool>("guardadaAntes");   // saved (not paid) before till B closed the shift
    QTest::addColumn<bool>("otroTurnoAbierto"); // a till opened shift 8 after the closing
    QTest::newRow("se guarda despues, sin turno abierto") << false << false;
    QTest::newRow("se guarda despues, con turno abierto") << false << true;
    QTest::newRow("se paga despues, sin turno abierto") << true << false;
    QTest::newRow("se paga despues, con turno abierto") << true << true;
}

void TstCajas::ventaTrasCierreDeOtraCaja()
{
    QFETCH(bool, guardadaAntes);
    QFETCH(bool, otroTurnoAbierto);
    Prueba::Mensajero msj;
    frmFrontVenta *frente = m_p->abreFrente();
    frmVentas *v = m_p->abreVentas();
    escanea(v, "750100");
    if (guardadaAntes) boton(v, "cmdCobrar")->click();
    // Till B closes shift 7 and prints its cut.
    const Turno::Cierre cierre = Turno(*m_b).CerrarTurno();
    QVERIFY(cierre.hecho);
    QCOMPARE(cierre.corte.efectivo.plano(), QStringLiteral("0"));
    if (otroTurnoAbierto) QCOMPARE(Turno(*m_b).CrearTurno(), 8LL);
    if (!guardadaAntes) boton(v, "cmdCobrar")->click();
    pagaEnEfectivo("20");

    // The sale was stored and paid in the shift open now, which this till follows.
    QCOMPARE(Prueba::filas("select id_ticket, id_turno, pagada from ticket"), QStringList{"1|8|1"});
    QCOMPARE(Prueba::filas("select id_turno, abierto from turnos order by id_turno"), QStringList({"7|0", "8|1"}));
    if (otroTurnoAbierto) QCOMPARE(msj.textos(), QStringList{"Se registro el pago"});
    else QCOMPARE(msj.textos(), QStringList({"No hay turno abierto", "Turno abierto", "Se registro el pago"}));
    QCOMPARE(m_p->sesion().turno(), 8LL);
    QCOMPARE(frente->findChild<QLabel *>("lblElTurno")->text(), QStringLiteral("8"));
    // Exactly one cut counts the payment.
    QCOMPARE(Turno(*m_b).LosTurnos(7).efectivo.plano(), QStringLiteral("0"));
    QCOMPARE(Turno(*m_b).LosTurnos(8).efectivo.plano(), QStringLiteral("15"));
    // The next ticket of this till sells in shift 8 without a word.
    QTRY_COMPARE(m_p->ventas().size(), 1);
    escanea(m_p->ventas()[0], "750100");
    msj.vistos.clear();
    boton(m_p->ventas()[0], "cmdCobrar")->click();
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(Prueba::valor("select id_turno from ticket where id_ticket = 2"), QStringLiteral("8"));
}

void TstCajas::dosCierresUnCorte()
{
    Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario, pagada) values (1, curdate(), 7, 'ana', 1)");
    Prueba::ejecuta("insert into ticket_detalle (id_ticket, cuenta, concepto, cargo, abono) values "
                    "(1, 'ARTICULOS', 'ARTICULOS', 30, 0), (1, 'EFECTIVO', 'PAGO EN EFECTIVO', 0, 30)");
    Prueba::Mensajero msj;
    // Till B closes first, with its own screens.
    auto *w2 = Prueba::abrePrincipal(1400, 900);
    auto *p2 = new Programa(*m_otra, w2, w2);
    p2->sesion().ponUsuario("beto", "ADMI");
    p2->sesion().ponTurno(7);
    p2->abreFrente()->findChild<QPushButton *>("Command4")->click();
    QCOMPARE(cortes().size(), 1);
    const QStringList cerrado = Prueba::filas("select abierto, responsable, fechacierre from turnos");
    QCOMPARE(cerrado.size(), 1);
    QVERIFY(cerrado[0].startsWith("0|beto|"));
    QVERIFY(w2->findChild<frmSalir *>());
    delete w2;

    // Till A, still in shift 7, is told and prints nothing.
    QTest::qWait(1100);
    frmFrontVenta *frente = m_p->abreFrente();
    QPointer<frmFrontVenta> vivo(frente);
    frente->findChild<QPushButton *>("Command4")->click();
    QCOMPARE(msj.vistos.size(), 1);
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QVERIFY2(msj.vistos[0].texto.startsWith("El turno 7 ya lo cerró otra caja"), qPrintable(msj.vistos[0].texto));
    QCOMPARE(cortes().size(), 1);
    QCOMPARE(Prueba::filas("select abierto, responsable, fechacierre from turnos"), cerrado);
    QVERIFY(vivo);
    QVERIFY(!m_w->findChild<frmSalir *>());
}

void TstCajas::cierreQueEsperaDemasiado()
{
    Prueba::Mensajero msj;
    frmFrontVenta *frente = m_p->abreFrente();
    QPointer<frmFrontVenta> vivo(frente);
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    auto espera = qScopeGuard([] { Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT"); });
    {
        // Till B is in the middle of saving a sale in shift 7 and does not let go.
        Transaccion venta(*m_otra);
        m_otra->Execute("SELECT abierto FROM turnos WHERE id_turno = 7 LOCK IN SHARE MODE");
        frente->findChild<QPushButton *>("Command4")->click();
    }
    QCOMPARE(msj.vistos.size(), 1);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Turno no cerrado"));
    QVERIFY(msj.vistos[0].texto.contains("1205"));
    QCOMPARE(Prueba::filas("select abierto, responsable from turnos"), QStringList{"1|"});
    QVERIFY(cortes().isEmpty());
    QVERIFY(vivo);
    QCOMPARE(m_p->sesion().turno(), 7LL);
    // Once the sale is in, closing works.
    msj.vistos.clear();
    frente->findChild<QPushButton *>("Command4")->click();
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(cortes().size(), 1);
    QCOMPARE(Prueba::filas("select abierto, responsable from turnos"), QStringList{"0|ana"});
}

void TstCajas::cierreCuentaLasVentasQueSeGuardan()
{
    // Till B sells without pause on its own connection while this till closes the shift.
    CajaQueVende caja([](Venta &v) { v.AgregaArticuloTicket("COCA 600", 1, Dinero::deEntero(15), Dinero::deEntero(1000)); });
    QTRY_VERIFY(caja.vendidas >= 5);
    const Turno::Cierre cierre = Turno(m_p->sesion()).CerrarTurno();
    const int alCerrar = caja.vendidas;
    QTRY_VERIFY(caja.vendidas >= alCerrar + 5);
    caja.detente(5);
    QVERIFY2(caja.error.isEmpty(), qPrintable(caja.error));
    const int vendidas = caja.vendidas;
    QVERIFY(cierre.hecho);
    // The cut counted every sale the shift holds, and nothing joined the closed shift afterwards.
    const QString enSieteEfectivo = Prueba::valor("select coalesce(sum(d.abono), 0) from ticket_detalle d join ticket t "
                                                  "on t.id_ticket = d.id_ticket where t.id_turno = 7 and d.cuenta = 'EFECTIVO'");
    QCOMPARE(cierre.corte.efectivo, Dinero::inicial(enSieteEfectivo));
    QCOMPARE(cierre.corte.pagosEfectivo, Prueba::valor("select count(*) from ticket where id_turno = 7").toLongLong());
    QVERIFY(cierre.corte.pagosEfectivo >= 5);
    // Every sale is paid in one shift or the other: none is lost, none counted twice.
    QCOMPARE(Prueba::valor("select count(*) from ticket where pagada = 1 and id_turno in (7, 8)"), QString::number(vendidas));
    QVERIFY(Prueba::valor("select count(*) from ticket where id_turno = 8").toInt() >= 5);
}

void TstCajas::turnoAbiertoMientrasSeAvisa()
{
    Prueba::ejecuta("update turnos set abierto = 0, fechacierre = now()");
    Prueba::Mensajero msj;
    // While this till shows "No hay turno abierto", till B opens one.
    msj.alVer = [this](const Mensaje &m) {
        if (m.texto == "No hay turno abierto") m_otra->Execute("insert into turnos (abierto, fechainicio) values ('1', now())");
    };
    frmLogin *l = m_p->abreLogin();
    QCOMPARE(msj.textos(), QStringList({"No hay turno abierto", "Turno abierto"}));
    // This till joins it instead of opening a second one.
    QCOMPARE(Prueba::filas("select id_turno, abierto from turnos order by id_turno"), QStringList({"7|0", "8|1"}));
    QCOMPARE(l->findChild<QLabel *>("lblTurno")->text(), QStringLiteral("8"));
    QCOMPARE(m_p->sesion().turno(), 8LL);
}

void TstCajas::dosCajasAbrenTurnoALaVez()
{
    Prueba::ejecuta("update turnos set abierto = 0");
    constexpr int rondas = 25;
    std::barrier inicio(2);
    QString errores[2];
    long long abiertos[2][rondas] = {};
    auto caja = [&](int n) {
        try {
            std::unique_ptr<Conexion> c = Prueba::otraConexion();
            Sesion s(*c);
            for (int r = 0; r < rondas; ++r) {
                inicio.arrive_and_wait();
                abiertos[n][r] = Turno(s).CrearTurno();
                inicio.arrive_and_wait();
                // Between rounds one till closes every shift again.
                if (n == 0) c->Execute("update turnos set abierto = 0");
            }
        } catch (const std::exception &e) {
            errores[n] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(caja, 0), b(caja, 1);
    a.join();
    b.join();
    QVERIFY2(errores[0].isEmpty() && errores[1].isEmpty(), qPrintable(errores[0] + errores[1]));
    // Every round opened exactly one shift, and both tills joined it.
    QCOMPARE(Prueba::valor("select count(*) from turnos"), QString::number(1 + rondas));
    for (int r = 0; r < rondas; ++r) QCOMPARE(abiertos[0][r], abiertos[1][r]);
}

void TstCajas::mismoUsuarioEnDosCajas()
{
    Prueba::ejecuta("insert into huser (username, userpassword, nivel, totalaccesos, enSistema, borrado) values "
                    "('ana', '" + Q(Contrasenas::hash("x")) + "', 'ADMI', 3, 0, 1), "
                    "('ana', '" + Q(Contrasenas::hash("y")) + "', 'CAJA', NULL, NULL, 0)");
    // Both tills check the password before either marks the login.
    const auto enA = Contrasenas::verificaUsuario(Prueba::bd(), "ana", "y");
    const auto enB = Contrasenas::verificaUsuario(*m_otra, "ana", "y");
    QVERIFY(enA && enB);
    QVERIFY(!enA->enSistema && !enB->enSistema);
    QVERIFY(m_p->sesion().marcaEntrada(*enA));
    QVERIFY(!m_b->marcaEntrada(*enB));
    // Only the verified row changed, once; the deleted one of the same name kept its values.
    QCOMPARE(Prueba::filas("select borrado, totalaccesos, enSistema from huser order by numero"),
             QStringList({"1|3|0", "0|1|1"}));
}

// While the shop's database is restored the server takes no change (read-only):
// the cashier is told so, the sale stays on screen, and the till goes on.
void TstCajas::baseEnRestauracion()
{
    // The server's own refusal, as a read-only server gives it, for this test's database only.
    const QString rehusa = "SIGNAL SQLSTATE 'HY000' SET MYSQL_ERRNO = 1290, MESSAGE_TEXT = "
                           "'The MariaDB server is running with the --read-only option so it cannot execute this statement'";
    Prueba::ejecuta("create trigger restaurando_ticket before insert on ticket for each row " + rehusa);
    Prueba::ejecuta("create trigger restaurando_bitacora before insert on bitacora for each row " + rehusa);
    auto quita = qScopeGuard([] {
        Prueba::ejecuta("drop trigger if exists restaurando_ticket");
        Prueba::ejecuta("drop trigger if exists restaurando_bitacora");
    });
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    frmVentas *v = m_p->abreVentas();
    escanea(v, "750100");
    boton(v, "cmdCobrar")->click();
    QCOMPARE(msj.vistos.size(), 1);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Venta no guardada"));
    QVERIFY2(msj.vistos[0].texto.startsWith("No se guardó la venta: la base de datos de la tienda se está restaurando"),
             qPrintable(msj.vistos[0].texto));
    QCOMPARE(v->venta().lineas().size(), 1);
    QVERIFY(!v->venta().TicketGuardado());
    QCOMPARE(Prueba::valor("select count(*) from ticket"), "0");
    // Any other change the program makes meanwhile is told the same way, and nothing ends.
    msj.vistos.clear();
    protegido([this] { m_p->sesion().GuardaBitacora("Apertura del cajón sin venta"); });
    QCOMPARE(msj.vistos.size(), 1);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Base de datos en restauración"));
    QCOMPARE(fin.codigos, QList<int>());
    // Once the restore ends the same sale is charged.
    quita.dismiss();
    Prueba::ejecuta("drop trigger restaurando_ticket");
    Prueba::ejecuta("drop trigger restaurando_bitacora");
    msj.vistos.clear();
    boton(v, "cmdCobrar")->click();
    QCOMPARE(Prueba::valor("select count(*) from ticket"), "1");
}

void TstCajas::conflictosDeCertificacion_data()
{
    QTest::addColumn<QString>("paso");      // what meets the cluster's refusal
    QTest::addColumn<int>("veces");         // how many times it is refused (-1: every time)
    for (const char *paso : {"abrir al entrar", "abrir al cobrar", "cerrar"}) {
        QTest::addRow("%s, rehusado dos veces", paso) << paso << 2;
        QTest::addRow("%s, rehusado siempre", paso) << paso << -1;
    }
}

// A cluster refuses opening or closing a shift in certification (its deadlock
// error) when another node wrote the same row first: it is tried again, and
// when it keeps being refused the user is told and the program goes on.
void TstCajas::conflictosDeCertificacion()
{
    QFETCH(QString, paso);
    QFETCH(int, veces);
    const bool cierre = paso == "cerrar";
    if (!cierre) Prueba::ejecuta("update turnos set abierto = 0");
    const QString candado = cierre ? "'turno 7'" : "'turno'";
    int rehusadas = 0;
    Prueba::bd().antesDeEjecutar = [&](const QString &sql) {
        if (!sql.startsWith("INSERT INTO candados") || !sql.contains(candado)) return;
        if (veces >= 0 && rehusadas >= veces) return;
        ++rehusadas;
        throw ErrorBD(1213, "WSREP detected deadlock/conflict and aborted the transaction. Try restarting the transaction");
    };
    auto quita = qScopeGuard([] { Prueba::bd().antesDeEjecutar = nullptr; });
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    const bool hecho = veces >= 0;
    if (paso == "abrir al entrar") {
        QPointer<frmLogin> login(m_p->abreLogin());
        QVERIFY(login);
        QCOMPARE(Prueba::valor("select count(*) from turnos where abierto = 1"), hecho ? "1" : "0");
        if (hecho) QCOMPARE(msj.vistos.last().texto, QStringLiteral("Turno abierto"));
        else QCOMPARE(msj.vistos.last().titulo, QStringLiteral("Turno no abierto"));
    } else if (paso == "abrir al cobrar") {
        frmVentas *v = m_p->abreVentas();
        escanea(v, "750100");
        boton(v, "cmdCobrar")->click();
        QCOMPARE(Prueba::valor("select count(*) from ticket"), hecho ? "1" : "0");
        if (!hecho) {
            QCOMPARE(msj.vistos.at(msj.vistos.size() - 2).titulo, QStringLiteral("Turno no abierto"));
            QVERIFY(msj.vistos.last().texto.startsWith("No se guardó la venta: no hay turno abierto."));
            // The sale is still there to be charged once the shift opens.
            QCOMPARE(v->venta().lineas().size(), 1);
            QVERIFY(!v->venta().TicketGuardado());
        }
    } else {
        m_p->abreFrente()->findChild<QPushButton *>("Command4")->click();
        QCOMPARE(Prueba::valor("select abierto from turnos"), hecho ? "0" : "1");
        QCOMPARE(cortes().size(), hecho ? 1 : 0);
        if (!hecho) QCOMPARE(msj.vistos.last().titulo, QStringLiteral("Turno no cerrado"));
    }
    if (!hecho) QVERIFY(msj.vistos.last().texto.contains("1213") || msj.vistos.at(msj.vistos.size() - 2).texto.contains("1213"));
    QCOMPARE(rehusadas, hecho ? veces : IntentosPorConflicto);
    QCOMPARE(fin.codigos, QList<int>());
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstCajas t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_cajas.moc"
