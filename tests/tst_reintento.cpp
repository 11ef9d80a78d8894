#include "soporte.h"
#include "ventas_prueba.h"

#include "foundation/fin.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace PruebaVentas;

// A save or payment whose transaction the cluster refused, or whose node died at
// the commit, is stored exactly once; a connection moves to the next node listed.
class TstReintento : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void cortes_data();
    void cortes();
    void siguienteNodo();

private:
    // A till on a connection of its own, so a test can kill it from bd().
    std::unique_ptr<Conexion> m_caja;
    std::unique_ptr<Sesion> m_sesion;
    QTemporaryDir m_dir;
};

void TstReintento::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

// The servers of siguienteNodo, also when it stopped half-way.
void TstReintento::cleanupTestCase() { Prueba::guion(QStringLiteral("detiene_mariadb '%1/a'; detiene_mariadb '%1/b'").arg(m_dir.path())); }

void TstReintento::init()
{
    Prueba::limpiaTablas();
    articulo(1, "750100", "COCA 600", "15", "10");
    m_caja = Prueba::otraConexion();
    m_sesion = std::make_unique<Sesion>(*m_caja);
    sesion(*m_sesion);
}

void TstReintento::cleanup()
{
    m_sesion.reset();
    m_caja.reset();
}

void TstReintento::cortes_data()
{
    QTest::addColumn<bool>("pago");       // the cut falls on the payment's commit, else on the save's
    QTest::addColumn<QString>("corte");
    for (bool pago : {false, true}) {
        const char *que = pago ? "pago" : "guardado";
        // The cluster refuses the transaction in certification (its deadlock error).
        QTest::addRow("%s: conflicto de certificación", que) << pago << "conflicto";
        // The node dies before the commit reaches it: nothing stored, so it runs again.
        QTest::addRow("%s: nodo muerto antes del commit", que) << pago << "antes";
        // The node commits and dies before answering: stored, so it does not run again.
        QTest::addRow("%s: nodo muerto tras el commit", que) << pago << "despues";
    }
}

void TstReintento::cortes()
{
    QFETCH(bool, pago);
    QFETCH(QString, corte);
    Venta v(*m_sesion);
    v.AbreTicket();
    v.AgregaArticuloTicket("COCA 600", 1, Dinero::deEntero(15), Dinero::deEntero(10));
    v.CambiaCantidad(0, Dinero::deEntero(2));
    if (pago) QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);

    bool hecho = false;
    int commits = 0;
    m_caja->antesDeEjecutar = [&](const QString &sql) {
        if (sql != "COMMIT") return;
        ++commits;
        if (hecho) return;
        hecho = true;
        if (corte == "conflicto")
            throw ErrorBD(1213, "WSREP detected deadlock/conflict and aborted the transaction. Try restarting the transaction");
        const QString id = m_caja->Execute("SELECT CONNECTION_ID()").Fields(0).texto();
        if (corte == "despues") m_caja->Execute("COMMIT");
        Prueba::ejecuta("KILL CONNECTION " + id);
    };
    Venta::Resultado r;
    if (pago) {
        v.ponRecibido(Dinero::deEntero(50));
        r = v.RegistraPagoEfectivo();
    } else {
        r = v.GuardaTicket();
    }
    m_caja->antesDeEjecutar = nullptr;
    QCOMPARE(r, Venta::Resultado::Hecho);
    QVERIFY(hecho);
    QCOMPARE(commits, 2);
    // Once: one ticket, its one line, its stock taken once, one payment when paid.
    QCOMPARE(Prueba::filas("select id_ticket, pagada from ticket"),
             QStringList{QString::number(v.numero()) + "|" + (pago ? "1" : "0")});
    QCOMPARE(Prueba::valor("select count(*) from venta"), "1");
    QCOMPARE(Prueba::valor("select count(*) from ticket_detalle where cuenta = 'ARTICULOS' and cargo = 30"), "1");
    QCOMPARE(Prueba::valor("select count(*) from ticket_detalle where cuenta = 'EFECTIVO'"), pago ? "1" : "0");
    QCOMPARE(Prueba::valor("select existencia from articulos where id_articulo = 1").toDouble(), 8.0);
    QVERIFY(v.TicketGuardado());
    // The till goes on on its new connection.
    Venta otra(*m_sesion);
    otra.AbreTicket();
    otra.AgregaArticuloTicket("COCA 600", 1, Dinero::deEntero(15), Dinero::deEntero(10));
    QCOMPARE(otra.GuardaTicket(), Venta::Resultado::Hecho);
}

// Three listed nodes (two servers of their own and a port nobody listens on): the
// first that answers is used, the next one when it dies, and with none left the
// error reaches the caller.
void TstReintento::siguienteNodo()
{
    const QString d = m_dir.path();
    const QStringList puertos = Prueba::guion(QStringLiteral(
        "A=$(puerto_libre 4030); inicia_mariadb '%1/a' '%1/a.sock' $A >/dev/null; crea_cuenta '%1/a.sock' nodo n '*.*' >/dev/null; "
        "B=$(puerto_libre $((A + 1))); inicia_mariadb '%1/b' '%1/b.sock' $B >/dev/null; crea_cuenta '%1/b.sock' nodo n '*.*' >/dev/null; "
        "M=$(puerto_libre $((B + 1))); echo $A $B $M").arg(d)).split(' ');
    QCOMPARE(puertos.size(), 3);
    const QString a = "127.0.0.1:" + puertos[0], b = "127.0.0.1:" + puertos[1], muerto = "127.0.0.1:" + puertos[2];
    Conexion c;
    c.OpenConnection(muerto + "," + a + "," + b, "nodo", "n", QString(), 3306);
    QCOMPARE(c.nodo(), a);
    QCOMPARE(c.Execute("SELECT @@port").Fields(0).texto(), puertos[0]);
    Prueba::guion(QStringLiteral("detiene_mariadb '%1/a'").arg(d));
    // A read on the dead node is asked again on the next one.
    QCOMPARE(c.Execute("SELECT @@port").Fields(0).texto(), puertos[1]);
    QCOMPARE(c.nodo(), b);
    Prueba::guion(QStringLiteral("detiene_mariadb '%1/b'").arg(d));
    try {
        c.Execute("SELECT @@port");
        QFAIL("sin nodos, la lectura no debía responder");
    } catch (const ErrorBD &e) {
        QVERIFY2(Conexion::perdida(e), qPrintable(e.motivo()));
    }
    QVERIFY(!c.abierta());
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstReintento t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_reintento.moc"
