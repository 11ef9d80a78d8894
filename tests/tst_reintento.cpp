#include "soporte.h"
#include "ventas_prueba.h"

#include "foundation/vista/protegido.h"

#include "foundation/datos/instalacion.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>
#include <pwd.h>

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
    void commitLento_data();
    void commitLento();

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

// The servers of siguienteNodo and commitLento, also when they stopped half-way.
void TstReintento::cleanupTestCase()
{
    Prueba::guion(QStringLiteral("detiene_mariadb '%1/a'; detiene_mariadb '%1/b'; detiene_mariadb '%1/l'").arg(m_dir.path()));
}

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
        // Refused by the cluster (three times), and its node dies as the next try begins.
        QTest::addRow("%s: conflictos y el nodo muere al volver a empezar", que) << pago << "conflictos y muerto";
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

    bool hecho = false, muerto = false;
    int commits = 0;
    const int conflictos = corte == "conflictos y muerto" ? 3 : 1;
    m_caja->antesDeEjecutar = [&](const QString &sql) {
        if (corte == "conflictos y muerto" && hecho && !muerto && sql == "START TRANSACTION") {
            muerto = true;
            Prueba::ejecuta("KILL CONNECTION " + m_caja->Execute("SELECT CONNECTION_ID()").Fields(0).texto());
            return;
        }
        if (sql != "COMMIT") return;
        ++commits;
        if (hecho) return;
        hecho = commits >= conflictos;
        if (corte.startsWith("conflicto"))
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
    QCOMPARE(commits, conflictos + 1);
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

void TstReintento::commitLento_data()
{
    QTest::addColumn<bool>("pago");
    QTest::newRow("guardado") << false;
    QTest::newRow("pago") << true;
}

// The server takes longer over the commit than the till waits for its answer:
// the till finds the work not stored yet and runs it again, and the first
// commit ends after all. The second try meets the first one's key: one ticket,
// one payment.
void TstReintento::commitLento()
{
    QFETCH(bool, pago);
    // A server of its own: holding every commit would stall the other tests.
    const QString d = m_dir.path(), sock = d + "/l.sock";
    Prueba::guion(QStringLiteral("[ -S '%1' ] || { inicia_mariadb '%2/l' '%1' >/dev/null; crea_cuenta '%1' caja c '*.*' >/dev/null; }; "
                                 "mariadb_admin_sql '%1' 'DROP DATABASE IF EXISTS lenta; CREATE DATABASE lenta'")
                      .arg(sock, d));
    Conexion caja;
    caja.esperaLectura = 1;
    caja.OpenConnection("localhost", "caja", "c", "lenta", 0, sock);
    Instalacion::aplicaEsquema(caja);
    caja.Execute("insert into articulos (id_articulo, codigo, articulo, preciopublico, existencia) values (1, '750100', 'COCA 600', 15, 10)");
    caja.Execute("insert into turnos (id_turno, abierto, fechainicio) values (7, 1, '2026-12-13 08:00:00')");
    Sesion s(caja);
    s.ponUsuario("ana", "CAJA");
    s.ponTurno(7);
    Venta v(s);
    v.AbreTicket();
    v.AgregaArticuloTicket("COCA 600", 1, Dinero::deEntero(15), Dinero::deEntero(10));
    if (pago) QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);

    const QString primera = caja.Execute("SELECT CONNECTION_ID()").Fields(0).texto();
    // The server's administrator holds every commit for longer than the till waits.
    const passwd *yo = ::getpwuid(::geteuid());
    std::promise<QString> retenido;
    QString error;
    std::thread admin([&] {
        try {
            Conexion a;
            a.OpenConnection("localhost", QString::fromLocal8Bit(yo->pw_name), QString(), QString(), 0, sock);
            a.Execute("BACKUP STAGE START");
            a.Execute("BACKUP STAGE BLOCK_COMMIT");
            retenido.set_value(QString());
            // Let go once the till's answer timed out and it came back on a new
            // connection (the server may keep the first commit waiting, or drop it
            // with the connection: either way the work must be stored once).
            const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < hasta
                   && a.Execute("select count(*) from information_schema.processlist where user = 'caja' and id <> " + primera)
                              .Fields(0)
                              .Value()
                              .toInt()
                          == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            a.Execute("BACKUP STAGE END");
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            try { retenido.set_value(error); } catch (...) {}
        }
    });
    const QString antes = retenido.get_future().get();
    Venta::Resultado r = Venta::Resultado::Rechazado;
    QString fallo;
    QStringList traza;
    QElapsedTimer reloj;
    reloj.start();
    caja.antesDeEjecutar = [&](const QString &sql) { traza << QString::number(reloj.elapsed()) + " " + sql.left(50); };
    try {
        if (antes.isEmpty() && pago) {
            v.ponRecibido(Dinero::deEntero(20));
            r = v.RegistraPagoEfectivo();
        } else if (antes.isEmpty()) {
            r = v.GuardaTicket();
        }
    } catch (const ErrorBD &e) {
        fallo = e.motivo();
    }
    admin.join();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo + "\n" + traza.join("\n")));
    QCOMPARE(r, Venta::Resultado::Hecho);
    auto valor = [&caja](const QString &sql) { return caja.Execute(sql).Fields(0).texto(); };
    QCOMPARE(valor("select count(*) from ticket"), "1");
    QCOMPARE(valor("select min(id_ticket) from ticket"), QString::number(v.numero()));
    QCOMPARE(valor("select count(*) from venta"), "1");
    QCOMPARE(valor("select existencia from articulos").toDouble(), 9.0);
    QCOMPARE(valor("select count(*) from ticket_detalle where cuenta = 'EFECTIVO'"), pago ? "1" : "0");
    QCOMPARE(valor("select pagada from ticket"), pago ? "1" : "0");
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstReintento t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_reintento.moc"
