/*
 * Qt Test cases that drive a Venta against a test database and check what it shows and what
 * GuardaTicket writes. The checks cover totals, balance and amount in words, the ticket number
 * predicted on opening, and the rows left in ticket, ticket_detalle, venta and articulos. Before
 * each test, init empties the tables and builds a fresh Sesion on Prueba::bd(), which every Venta
 * here uses except in conexionPerdidaGuardaUnaVez. Several tests add a second connection or a
 * thread acting as another till. These show that a save takes the database's number, gives up on a
 * locked row without leaving rows behind, and is stored once after its connection is killed.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "foundation/datos/cantidadenletra.h"
#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/protegido.h"
#include "sales/venta.h"

#include <QDate>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

using namespace PruebaVentas;

// The sale: its amounts, the predicted number, and saving the ticket whole,
// once, under the database's number.
class TstTicket : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void montos_data();
    void montos();
    void lineasCambiadas();
    void limiteDelTotal();
    void numeroPredicho_data();
    void numeroPredicho();
    void guardaTicketCompleto();
    void precioYCantidadCambiados();
    void dosLineasDelMismoArticulo();
    void otraCajaTomaElNumero();
    void guardaUnaSolaVez();
    void cajasSimultaneas();
    void fallaYSeDeshace();
    void conexionPerdidaGuardaUnaVez();

private:
    // Parses a literal and dereferences the result unchecked, so callers pass only literals that
    // parse.
    static Dinero d(const char *t) { return *Dinero::estricto(QString::fromLatin1(t)); }
    // Owned by the fixture: rebuilt in init and destroyed in cleanup, so no test sees another's
    // session.
    std::unique_ptr<Sesion> m_sesion;
};

void TstTicket::initTestCase()
{
    // An empty string means the database is ready; a failure here stops the whole run before any
    // test.
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstTicket::init()
{
    Prueba::limpiaTablas();
    // Built only after the tables are emptied, then installed with sesion() before any Venta is
    // made.
    m_sesion = std::make_unique<Sesion>(Prueba::bd());
    sesion(*m_sesion);
}

void TstTicket::cleanup()
{
    m_sesion.reset();
    // fallaYSeDeshace lowers this timeout to one second; restoring it keeps later tests from
    // giving up on locks that quickly.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT");
}

void TstTicket::montos_data()
{
    QTest::addColumn<QStringList>("lineas");   // price*quantity each; a leading "-" removes that line again
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("letra");
    QTest::newRow("tres de 10.10") << QStringList{"10.10*1", "10.10*1", "10.10*1"} << "$ 30.30"
                                   << "( TREINTA PESOS 30/100 M.N. )";
    // 0.125 lies halfway between 0.12 and 0.13 and goes to the even cent, 0.12; 0.135 likewise
    // goes to 0.14, so the two rows pin down half-to-even.
    QTest::newRow("mitad al par hacia abajo") << QStringList{"0.125*1"} << "$ 0.12" << "( PESO 12/100 M.N. )";
    QTest::newRow("mitad al par hacia arriba") << QStringList{"0.135*1"} << "$ 0.14" << "( PESO 14/100 M.N. )";
    QTest::newRow("miles") << QStringList{"1234.5*2"} << "$ 2,469.00"
                           << "( DOS MIL CUATROCIENTOS SESENTA Y NUEVE PESOS 00/100 M.N. )";
    // A negative total is formatted with the sign before the peso sign and has no amount in words.
    QTest::newRow("negativo") << QStringList{"-3*2"} << "-$ 6.00" << "";
    // "15*3" is added, then "-" removes the last line, so only the 10 peso line counts.
    QTest::newRow("linea quitada") << QStringList{"15*3", "-", "10*1"} << "$ 10.00" << "( DIEZ PESOS 00/100 M.N. )";
}

void TstTicket::montos()
{
    QFETCH(QStringList, lineas);
    QFETCH(QString, total);
    QFETCH(QString, letra);
    Venta v(*m_sesion);
    QSignalSpy montos(&v, &Venta::montosCambiados);
    for (const QString &l : lineas) {
        if (l == "-") {
            // Removes the line just added; QuitaLinea reports whether an index was accepted.
            QVERIFY(v.QuitaLinea(int(v.lineas().size()) - 1));
            continue;
        }
        const QStringList p = l.split('*');
        // The fourth argument is the stock captured on the line; the quantity comes from
        // CambiaCantidad below, not from the add.
        v.AgregaArticuloTicket("A", 1, *Dinero::estricto(p[0]), d("5"));
        v.CambiaCantidad(int(v.lineas().size()) - 1, *Dinero::estricto(p[1]));
    }
    QCOMPARE(v.total().formatoPesos(), total);
    QCOMPARE(v.pagado().formatoPesos(), QStringLiteral("$ 0.00"));
    QCOMPARE(v.saldo().formatoPesos(), total);
    // The amount in words is taken from the total rounded to two places, unlike the unrounded
    // total checked at the end.
    QCOMPARE(CantidadEnLetra(v.total().redondeado(2)), letra);
    QVERIFY(!montos.isEmpty());
    // Nothing is rounded in the running total itself.
    if (lineas == QStringList{"0.125*1"}) QCOMPARE(v.total().plano(), QStringLiteral("0.125"));
}

void TstTicket::lineasCambiadas()
{
    Venta v(*m_sesion);
    v.AbreTicket();
    v.AgregaArticuloTicket("A", 1, d("12.5"), d("4"));
    v.AgregaArticuloTicket("B", 2, d("3"), d("4"));
    v.CambiaCantidad(1, d("2"));
    v.CambiaPrecio(0, d("10"));
    // The fifth cell is price times quantity: 10 × 1 = 10 here and 3 × 2 = 6 below, giving the
    // total of 16.
    QCOMPARE(v.lineas()[0].celdas(), QStringList({"A", "1", "10", "1", "10", "0", "4"}));
    QCOMPARE(v.lineas()[1].celdas(), QStringList({"B", "2", "3", "2", "6", "0", "4"}));
    QCOMPARE(v.total().plano(), QStringLiteral("16"));
    QCOMPARE(v.saldo().plano(), QStringLiteral("16"));
    // A line out of range changes nothing.
    v.CambiaCantidad(5, d("9"));
    QVERIFY(!v.QuitaLinea(-1));
    QCOMPARE(v.total().plano(), QStringLiteral("16"));
    // Once stored, the lines no longer change.
    articulo(1, "1", "A", "10");
    articulo(2, "2", "B", "3");
    QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);
    v.CambiaCantidad(0, d("3"));
    v.AgregaArticuloTicket("C", 3, d("1"), d("1"));
    QVERIFY(!v.QuitaLinea(0));
    QCOMPARE(v.lineas().size(), 2);
    QCOMPARE(v.total().plano(), QStringLiteral("16"));
}

void TstTicket::limiteDelTotal()
{
    Venta v(*m_sesion);
    v.AbreTicket();
    // 9,999,999 plus 0.99 reaches the largest total the sale accepts.
    QVERIFY(v.AgregaArticuloTicket("A", 1, d("9999999"), d("1")));
    QVERIFY(v.AgregaArticuloTicket("B", 2, d("0.99"), d("1")));
    QCOMPARE(v.total().formatoPesos(), QStringLiteral("$ 9,999,999.99"));
    // One cent more is refused, and the sale stays as it was.
    QVERIFY(!v.AgregaArticuloTicket("C", 3, d("0.01"), d("1")));
    QVERIFY(!v.CambiaPrecio(1, d("1")));
    // A quantity whose amount no figure holds is refused the same way, never wrapped.
    QVERIFY(!v.CambiaCantidad(0, d("99999999999999")));
    QCOMPARE(v.lineas().size(), 2);
    QCOMPARE(v.lineas()[0].celdas(), QStringList({"A", "1", "9999999", "1", "9999999", "0", "1"}));
    QCOMPARE(v.total().plano(), QStringLiteral("9999999.99"));
    // Lowering a price is still accepted: 9,999,999 + 0.5 = 9,999,999.5.
    QVERIFY(v.CambiaPrecio(1, d("0.5")));
    QCOMPARE(v.total().plano(), QStringLiteral("9999999.5"));
}

void TstTicket::numeroPredicho_data()
{
    QTest::addColumn<QString>("ids");
    QTest::addColumn<long long>("esperado");
    QTest::newRow("sin tickets") << "" << 1LL;
    // The prediction is the highest existing id plus one, not the last inserted: 3, 1540 and 17
    // give 1541.
    QTest::newRow("hasta 1540") << "3,1540,17" << 1541LL;
}

void TstTicket::numeroPredicho()
{
    QFETCH(QString, ids);
    QFETCH(long long, esperado);
    for (const QString &id : ids.split(',', Qt::SkipEmptyParts))
        Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario) values (" + id + ", '2026-12-12', 7, 'x')");
    Venta v(*m_sesion);
    // The spy is made before AbreTicket, so it sees the number emitted on opening.
    QSignalSpy numero(&v, &Venta::numeroCambiado);
    v.AbreTicket();
    QCOMPARE(v.numero(), esperado);
    QCOMPARE(numero.last().at(0).toLongLong(), esperado);
    // Opening a ticket writes no row; the count stays at the number of ids inserted above.
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QString::number(ids.split(',', Qt::SkipEmptyParts).size()));
}

void TstTicket::guardaTicketCompleto()
{
    Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario) values (1540, '2026-12-12', 6, 'x')");
    articulo(1, "750100", "COCA 600", "10.10", "48");
    articulo(2, "750200", "PAN", "10.10", "12.5");
    // A stock of 0 becomes -1 after the save, so stock may go below zero.
    articulo(3, "750300", "AGUA", "10.10", "0");
    Prueba::Mensajero msj;
    Venta v(*m_sesion);
    v.AbreTicket();
    QCOMPARE(v.numero(), 1541LL);
    // Each line captures a stock of 7, while the database holds 48, 12.5 and 0; the rows below
    // prove the database's values were used.
    for (int id = 1; id <= 3; ++id) v.AgregaArticuloTicket(QString("A%1").arg(id), id, d("10.10"), d("7"));
    QCOMPARE(v.total().formatoPesos(), QStringLiteral("$ 30.30"));
    QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);
    // No message reached the Mensajero during the save.
    QVERIFY(msj.vistos.isEmpty());
    QVERIFY(v.TicketGuardado());
    QCOMPARE(v.estado(), Venta::Estado::Guardada);
    // A saved sale is still in course, and keeps its number.
    QVERIFY(v.enCurso());
    QCOMPARE(v.numero(), 1541LL);
    const QString hoy = QDate::currentDate().toString("yyyy-MM-dd");
    // The new row gets today's date and the session's shift and user, not the date and shift of
    // ticket 1540.
    QCOMPARE(Prueba::filas("select id_ticket, fechaAfecta, id_turno, id_usuario, pagada from ticket where id_ticket > 1540"),
             QStringList{"1541|" + hoy + "|7|ana|0"});
    // One detail row carries the whole charge, 3 × 10.10 = 30.3.
    QCOMPARE(Prueba::filas("select id_ticket, cuenta, concepto, cargo, abono from ticket_detalle"),
             QStringList{"1541|ARTICULOS|ARTICULOS|30.3|0"});
    QCOMPARE(Prueba::filas("select id_articulo, precio, cantidad, id_ticket, status, usuario from venta order by id_venta"),
             QStringList({"1|10.1|1|1541|1|ana", "2|10.1|1|1541|1|ana", "3|10.1|1|1541|1|ana"}));
    // From the database's stock, not the one captured on the line (7).
    QCOMPARE(Prueba::filas("select id_articulo, existencia from articulos order by id_articulo"),
             QStringList({"1|47", "2|11.5", "3|-1"}));
}

void TstTicket::precioYCantidadCambiados()
{
    articulo(1, "750100", "COCA 600", "15", "10");
    Venta v(*m_sesion);
    v.AbreTicket();
    v.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    v.CambiaPrecio(0, d("12.5"));
    v.CambiaCantidad(0, d("2"));
    QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);
    // The stored line has the changed price and quantity; 12.5 × 2 = 25 is charged and stock drops
    // from 10 to 8.
    QCOMPARE(Prueba::filas("select precio, cantidad from venta"), QStringList{"12.5|2"});
    QCOMPARE(Prueba::valor("select cargo from ticket_detalle"), QStringLiteral("25"));
    QCOMPARE(Prueba::valor("select existencia from articulos"), QStringLiteral("8"));
}

void TstTicket::dosLineasDelMismoArticulo()
{
    articulo(1, "750100", "COCA 600", "15", "10");
    Venta v(*m_sesion);
    v.AbreTicket();
    v.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    v.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    v.CambiaCantidad(1, d("2"));
    QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);
    // Both lines count: 10 - 1 - 2.
    QCOMPARE(Prueba::valor("select existencia from articulos"), QStringLiteral("7"));
}

void TstTicket::otraCajaTomaElNumero()
{
    articulo(1, "750100", "COCA 600", "15", "10");
    Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario) values (4, '2026-12-12', 7, 'x')");
    Venta v(*m_sesion);
    v.AbreTicket();
    // Predicted from ticket 4 on opening, before the other till saves.
    QCOMPARE(v.numero(), 5LL);
    v.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    // Another till saves first and gets number 5.
    std::unique_ptr<Conexion> otra = Prueba::otraConexion();
    // With 4 as the highest id, the other till's auto-numbered ticket becomes 5, the number this
    // sale predicted.
    otra->Execute("insert into ticket (fechaAfecta, id_turno, id_usuario) values ('2026-12-13', 7, 'beto')");
    otra->Execute("insert into venta (id_articulo, precio, cantidad, id_ticket, status, usuario) values (1, 15, 4, 5, 1, 'beto')");
    // Made after AbreTicket, so this spy sees only what the save itself emits.
    QSignalSpy numero(&v, &Venta::numeroCambiado);
    // The save takes the database's next id, 6, and reports it through numeroCambiado.
    QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);
    QCOMPARE(v.numero(), 6LL);
    QCOMPARE(numero.last().at(0).toLongLong(), 6LL);
    QCOMPARE(Prueba::filas("select id_ticket, id_usuario from ticket order by id_ticket"), QStringList({"4|x", "5|beto", "6|ana"}));
    QCOMPARE(Prueba::filas("select id_ticket, usuario, cantidad from venta order by id_venta"), QStringList({"5|beto|4", "6|ana|1"}));
    QCOMPARE(Prueba::filas("select id_ticket, cargo from ticket_detalle"), QStringList{"6|15"});
}

void TstTicket::guardaUnaSolaVez()
{
    articulo(1, "750100", "COCA 600", "15", "10");
    Venta v(*m_sesion);
    v.AbreTicket();
    v.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);
    // A second call on a saved ticket also reports Hecho, but the counts below show it writes
    // nothing more.
    QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("1"));
    QCOMPARE(Prueba::valor("select count(*) from ticket_detalle"), QStringLiteral("1"));
    QCOMPARE(Prueba::valor("select count(*) from venta"), QStringLiteral("1"));
    // 10 − 1: the stock came off once.
    QCOMPARE(Prueba::valor("select existencia from articulos"), QStringLiteral("9"));
    // A new ticket on the same sale starts unsaved, on the next number.
    v.AbreTicket();
    QVERIFY(!v.TicketGuardado());
    QVERIFY(v.lineas().isEmpty());
    // The first ticket took 1, so the next opening predicts 2.
    QCOMPARE(v.numero(), 2LL);
}

void TstTicket::cajasSimultaneas()
{
    articulo(1, "750100", "COCA 600", "15", "1000");
    articulo(2, "750200", "PAN", "20", "1000");
    // Each of our tickets sells 1 PAN and 2 COCA; each of the other till's sells 1 PAN.
    constexpr int nuestras = 25, suyas = 60;
    std::atomic<int> hechas{0};
    QString errorOtra;
    // Another till, on its own connection, saving its tickets the same way all along.
    std::thread otra([&] {
        try {
            std::unique_ptr<Conexion> c = Prueba::otraConexion();
            for (int i = 0; i < suyas; ++i) {
                for (int intento = 0;; ++intento) {
                    try {
                        Transaccion tx(*c);
                        // The ticket's auto id is read from this insert and used for the detail
                        // and sale rows of the same transaction.
                        Recordset r = c->Execute("insert into ticket (fechaAfecta, id_turno, id_usuario) values (curdate(), 7, 'beto')");
                        const QString id = r.idInsertado().toString();
                        c->Execute("insert into ticket_detalle (cuenta, id_ticket, concepto, cargo) values ('ARTICULOS', '" + id + "', 'ARTICULOS', '20')");
                        c->Execute("insert into venta (id_articulo, precio, cantidad, id_ticket, status, usuario) values ('2', '20', '1', '" + id + "', '1', 'beto')");
                        c->Execute("update articulos set existencia = existencia - (1) where id_articulo = '2'");
                        tx.commit();
                        break;
                    } catch (const ErrorBD &e) {
                        // MariaDB errors 1213 (deadlock) and 1205 (lock wait timeout) roll back
                        // and retry the whole ticket; after 22 attempts, or on any other error, it
                        // is rethrown.
                        if ((e.numero != 1213 && e.numero != 1205) || intento > 20) throw;
                    }
                }
                ++hechas;
            }
        } catch (const ErrorBD &e) {
            // The error is kept as text and checked on the test thread after the join.
            errorOtra = QString("%1 %2").arg(e.numero).arg(e.descripcion);
        }
    });
    // Joins the thread on any early return from a failed check, since destroying a joinable
    // std::thread calls std::terminate.
    struct Une { std::thread &t; ~Une() { if (t.joinable()) t.join(); } } une{otra};
    Prueba::Mensajero msj;
    QList<long long> numeros;
    for (int i = 0; i < nuestras; ++i) {
        Venta v(*m_sesion);
        v.AbreTicket();
        v.AgregaArticuloTicket("PAN", 2, d("20"), d("1000"));
        v.AgregaArticuloTicket("COCA 600", 1, d("15"), d("1000"));
        // PAN at 20 × 1 plus COCA at 15 × 2 gives the charge of 50 checked per ticket below.
        v.CambiaCantidad(1, d("2"));
        QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);
        numeros << v.numero();
    }
    otra.join();
    QVERIFY2(errorOtra.isEmpty(), qPrintable(errorOtra));
    QCOMPARE(hechas.load(), suyas);
    QVERIFY(msj.vistos.isEmpty());
    // Each till's lines sit under its own tickets only.
    QCOMPARE(Prueba::valor("select count(*) from venta v join ticket t on t.id_ticket = v.id_ticket where v.usuario <> t.id_usuario"),
             QStringLiteral("0"));
    QCOMPARE(Prueba::valor("select count(*) from venta v left join ticket t on t.id_ticket = v.id_ticket where t.id_ticket is null"),
             QStringLiteral("0"));
    QCOMPARE(Prueba::valor("select count(*) from ticket where id_usuario = 'ana'"), QString::number(nuestras));
    QCOMPARE(Prueba::valor("select count(*) from ticket where id_usuario = 'beto'"), QString::number(suyas));
    for (long long n : numeros) {
        QCOMPARE(Prueba::filas("select id_articulo, cantidad, usuario from venta where id_ticket = " + QString::number(n) + " order by id_venta"),
                 QStringList({"2|1|ana", "1|2|ana"}));
        QCOMPARE(Prueba::filas("select cargo from ticket_detalle where id_ticket = " + QString::number(n)), QStringList{"50"});
    }
    // Every sale of both tills came off the stock.
    QCOMPARE(Prueba::filas("select id_articulo, existencia from articulos order by id_articulo"),
             QStringList({"1|" + QString::number(1000 - 2 * nuestras), "2|" + QString::number(1000 - nuestras - suyas)}));
}

void TstTicket::fallaYSeDeshace()
{
    articulo(1, "750100", "COCA 600", "15", "10");
    articulo(2, "750200", "PAN", "20", "10");
    Prueba::Mensajero msj;
    Venta v(*m_sesion);
    v.AbreTicket();
    QCOMPARE(v.numero(), 1LL);
    v.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    v.AgregaArticuloTicket("PAN", 2, d("20"), d("10"));
    // With a one-second wait, the blocked save fails with error 1205 quickly instead of hanging
    // the test.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    {
        // Another till holds the bread's row: the save waits, gives up, and takes nothing with it.
        std::unique_ptr<Conexion> otra = Prueba::otraConexion();
        Transaccion bloqueo(*otra);
        // FOR UPDATE inside the open transaction holds the PAN row locked until the block ends.
        otra->Execute("select * from articulos where id_articulo = 2 for update");
        // The COCA row is updated before the wait on PAN, so this also checks that partial work is
        // rolled back.
        QCOMPARE(v.GuardaTicket(), Venta::Resultado::Rehusado);
        QVERIFY2(v.motivo().startsWith("(Error 1205: "), qPrintable(v.motivo()));
        // Seen from the locking connection while the lock is still held, no ticket exists.
        QCOMPARE(otra->Execute("select count(*) from ticket").Fields(0).texto(), QStringLiteral("0"));
    }
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("0"));
    QCOMPARE(Prueba::valor("select count(*) from ticket_detalle"), QStringLiteral("0"));
    QCOMPARE(Prueba::valor("select count(*) from venta"), QStringLiteral("0"));
    QCOMPARE(Prueba::filas("select existencia from articulos order by id_articulo"), QStringList({"10", "10"}));
    // The sale is still there to try again, on a predicted number again.
    QVERIFY(!v.TicketGuardado());
    QCOMPARE(v.lineas().size(), 2);
    // 15 + 20 = 35; the failed save kept every line and amount.
    QCOMPARE(v.total().plano(), QStringLiteral("35"));
    QCOMPARE(v.numero(), 1LL);
    QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);
    QVERIFY(msj.vistos.isEmpty());
    // The rolled-back attempt may leave a gap; the rows carry the number given.
    const QString n = QString::number(v.numero());
    QCOMPARE(Prueba::filas("select id_ticket from ticket"), QStringList{n});
    QCOMPARE(Prueba::filas("select distinct id_ticket from venta"), QStringList{n});
    // Retried once successfully: 10 − 1 for each article.
    QCOMPARE(Prueba::filas("select existencia from articulos order by id_articulo"), QStringList({"9", "9"}));
}

// The till's connection is cut while its save waits on a row: the save runs again,
// whole, on a new connection and is stored once; the program goes on.
void TstTicket::conexionPerdidaGuardaUnaVez()
{
    articulo(1, "750100", "COCA 600", "15", "10");
    // A connection of its own, so killing it leaves Prueba::bd() and the other tests untouched.
    std::unique_ptr<Conexion> caja = Prueba::otraConexion();
    Sesion s(*caja);
    s.ponUsuario("ana", "CAJA");
    s.ponTurno(7);
    Prueba::Mensajero msj;
    // Collects any request to end the program; it must stay empty.
    Prueba::FinCapturado fin;
    Venta v(s);
    v.AbreTicket();
    v.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    // The server-side id the other thread kills, and compared later to prove a new connection was
    // made.
    const QString miConexion = caja->Execute("select connection_id()").Fields(0).texto();
    std::atomic<bool> retenida{false};
    std::thread corta([&] {
        std::unique_ptr<Conexion> otra = Prueba::otraConexion();
        auto bloqueo = std::make_unique<Transaccion>(*otra);
        otra->Execute("select * from articulos where id_articulo = 1 for update");
        retenida = true;
        // Holds the lock for 400 ms so the save is already waiting on the row when its connection
        // is killed.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        otra->Execute("KILL " + miConexion);
        // Releasing the lock after the kill lets the repeated save go through on the new
        // connection.
        bloqueo.reset();
    });
    struct Une { std::thread &t; ~Une() { if (t.joinable()) t.join(); } } une{corta};
    while (!retenida) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Starts as a result other than Hecho, so the check fails if the call never assigns it.
    Venta::Resultado r = Venta::Resultado::Rechazado;
    protegido([&] { r = v.GuardaTicket(); });
    corta.join();
    QCOMPARE(r, Venta::Resultado::Hecho);
    QVERIFY(fin.codigos.isEmpty());
    QVERIFY(msj.vistos.isEmpty());
    // A different connection id shows the save reconnected before storing.
    QVERIFY(caja->Execute("select connection_id()").Fields(0).texto() != miConexion);
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("1"));
    QCOMPARE(Prueba::valor("select count(*) from venta"), QStringLiteral("1"));
    // Compared as a number, so the check does not depend on how the stock's text is formatted.
    QCOMPARE(Prueba::valor("select existencia from articulos").toDouble(), 9.0);
}

int main(int argc, char **argv)
{
    // The application object exists before any test runs.
    Aplicacion app(argc, argv);
    TstTicket t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_ticket.moc"
