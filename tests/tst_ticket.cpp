#include "soporte.h"
#include "ventas_prueba.h"

#include "foundation/config.h"
#include "foundation/fin.h"
#include "foundation/globales.h"
#include "foundation/listgrid.h"
#include "sales/ticket.h"

#include <QDate>
#include <QLabel>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

using namespace PruebaVentas;

// The ledger of a ticket: amounts and their display, the predicted number,
// and saving the ticket whole, once, under the database's number.
class TstTicket : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void montos_data();
    void montos();
    void recorreNoPoneEnCero();
    void numeroPredicho_data();
    void numeroPredicho();
    void guardaTicketCompleto();
    void precioYCantidadCambiados();
    void dosLineasDelMismoArticulo();
    void otraCajaTomaElNumero();
    void guardaUnaSolaVez();
    void cajasSimultaneas();
    void fallaYSeDeshace();
    void conexionPerdidaNoDejaNada();

private:
    // A ledger over a bare list and labels, as the sales screen holds them.
    struct Libro {
        ListGrid grid;
        QLabel ticket, total, pago, saldo, letra;
        TicketVenta t;
        Libro()
        {
            PreparaDetalle(&grid);
            t.ligaControles(&grid, &ticket, &total, &pago, &saldo, &letra);
        }
    };
    static Dinero d(const char *t) { return *Dinero::estricto(QString::fromLatin1(t)); }
    static Conexion *otraConexion();
};

Conexion *TstTicket::otraConexion()
{
    const Config &c = config();
    auto *x = new Conexion;
    x->OpenConnection(c.host, c.usuario, c.password, c.baseDatos, c.puerto, c.socket);
    return x;
}

void TstTicket::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstTicket::init()
{
    Prueba::limpiaTablas();
    sesion();
}

void TstTicket::cleanup()
{
    gConexion.Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT");
}

void TstTicket::montos_data()
{
    QTest::addColumn<QStringList>("cargos");   // price*quantity, a leading "-" takes the line off
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("letra");
    QTest::newRow("tres de 10.10") << QStringList{"10.10*1", "10.10*1", "10.10*1"} << "$ 30.30"
                                   << "( TREINTA PESOS 30/100 M.N. )";
    QTest::newRow("mitad al par hacia abajo") << QStringList{"0.125*1"} << "$ 0.12" << "( PESO 12/100 M.N. )";
    QTest::newRow("mitad al par hacia arriba") << QStringList{"0.135*1"} << "$ 0.14" << "( PESO 14/100 M.N. )";
    QTest::newRow("miles") << QStringList{"1234.5*2"} << "$ 2,469.00"
                           << "( DOS MIL CUATROCIENTOS SESENTA Y NUEVE PESOS 00/100 M.N. )";
    QTest::newRow("negativo") << QStringList{"-3*2"} << "-$ 6.00" << "";
    QTest::newRow("linea quitada") << QStringList{"15*3", "-15*3", "10*1"} << "$ 10.00" << "( DIEZ PESOS 00/100 M.N. )";
}

void TstTicket::montos()
{
    QFETCH(QStringList, cargos);
    QFETCH(QString, total);
    QFETCH(QString, letra);
    Libro l;
    for (QString c : cargos) {
        const bool abono = c.startsWith('-');
        if (abono) c.remove(0, 1);
        const QStringList p = c.split('*');
        const Dinero precio = *Dinero::estricto(p[0]), cantidad = *Dinero::estricto(p[1]);
        if (abono) l.t.AbonoArticuloACuenta(precio, cantidad);
        else l.t.CargoArticuloACuenta(precio, cantidad);
    }
    QCOMPARE(l.total.text(), total);
    QCOMPARE(l.pago.text(), QStringLiteral("$ 0.00"));
    QCOMPARE(l.saldo.text(), total);
    QCOMPARE(l.letra.text(), letra);
    // Nothing is rounded in the running total itself.
    if (cargos == QStringList{"0.125*1"}) QCOMPARE(gTotalVenta.plano(), QStringLiteral("0.125"));
}

void TstTicket::recorreNoPoneEnCero()
{
    Libro l;
    l.t.AgregaArticuloTicket("A", 1, d("12.5"), d("4"));
    l.t.AgregaArticuloTicket("B", 2, d("3"), d("4"));
    l.grid.ponTexto(1, ColDetalle::Cant, "2");
    gPagado = d("5");
    // The caller zeroes the total first; this one adds to what is there (15.5).
    l.t.RecorreGridParaSumarTotales();
    QCOMPARE(gTotalVenta.plano(), QStringLiteral("34"));
    QCOMPARE(l.saldo.text(), QStringLiteral("$ 29.00"));
    QCOMPARE(l.pago.text(), QStringLiteral("$ 5.00"));
    // A cell that is not wholly a number is an error, not a zero.
    l.grid.ponTexto(0, ColDetalle::Precio, "12.5x");
    QVERIFY_THROWS_EXCEPTION(std::exception, l.t.RecorreGridParaSumarTotales());
}

void TstTicket::numeroPredicho_data()
{
    QTest::addColumn<QString>("ids");
    QTest::addColumn<long long>("esperado");
    QTest::newRow("sin tickets") << "" << 1LL;
    QTest::newRow("hasta 1540") << "3,1540,17" << 1541LL;
}

void TstTicket::numeroPredicho()
{
    QFETCH(QString, ids);
    QFETCH(long long, esperado);
    for (const QString &id : ids.split(',', Qt::SkipEmptyParts))
        Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario) values (" + id + ", '2026-12-12', 7, 'x')");
    Libro l;
    l.t.AbreTicket();
    QCOMPARE(gTicket, esperado);
    QCOMPARE(l.ticket.text(), QString::number(esperado));
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QString::number(ids.split(',', Qt::SkipEmptyParts).size()));
}

void TstTicket::guardaTicketCompleto()
{
    Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario) values (1540, '2026-12-12', 6, 'x')");
    articulo(1, "750100", "COCA 600", "10.10", "48");
    articulo(2, "750200", "PAN", "10.10", "12.5");
    articulo(3, "750300", "AGUA", "10.10", "0");
    Prueba::Mensajero msj;
    Libro l;
    l.t.AbreTicket();
    QCOMPARE(gTicket, 1541LL);
    for (int id = 1; id <= 3; ++id) l.t.AgregaArticuloTicket(QString("A%1").arg(id), id, d("10.10"), d("7"));
    QCOMPARE(l.total.text(), QStringLiteral("$ 30.30"));
    QVERIFY(l.t.GuardaTicket());
    QVERIFY(msj.vistos.isEmpty());
    QVERIFY(l.t.TicketGuardado());
    QCOMPARE(l.t.NumeroGuardado(), 1541LL);
    QCOMPARE(gTicket, 1541LL);
    QCOMPARE(l.ticket.text(), QStringLiteral("1541"));
    const QString hoy = QDate::currentDate().toString("yyyy-MM-dd");
    QCOMPARE(Prueba::filas("select id_ticket, fechaAfecta, id_turno, id_usuario, pagada from ticket where id_ticket > 1540"),
             QStringList{"1541|" + hoy + "|7|ana|0"});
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
    Libro l;
    l.t.AbreTicket();
    l.t.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    l.grid.ponTexto(0, ColDetalle::Precio, "12.5");
    l.grid.ponTexto(0, ColDetalle::Cant, "2");
    l.grid.ponTexto(0, ColDetalle::Importe, "25");
    gTotalVenta = Dinero();
    l.t.RecorreGridParaSumarTotales();
    QVERIFY(l.t.GuardaTicket());
    QCOMPARE(Prueba::filas("select precio, cantidad from venta"), QStringList{"12.5|2"});
    QCOMPARE(Prueba::valor("select cargo from ticket_detalle"), QStringLiteral("25"));
    QCOMPARE(Prueba::valor("select existencia from articulos"), QStringLiteral("8"));
}

void TstTicket::dosLineasDelMismoArticulo()
{
    articulo(1, "750100", "COCA 600", "15", "10");
    Libro l;
    l.t.AbreTicket();
    l.t.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    l.t.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    l.grid.ponTexto(1, ColDetalle::Cant, "2");
    QVERIFY(l.t.GuardaTicket());
    // Both lines count: 10 - 1 - 2.
    QCOMPARE(Prueba::valor("select existencia from articulos"), QStringLiteral("7"));
}

void TstTicket::otraCajaTomaElNumero()
{
    articulo(1, "750100", "COCA 600", "15", "10");
    Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario) values (4, '2026-12-12', 7, 'x')");
    Libro l;
    l.t.AbreTicket();
    QCOMPARE(gTicket, 5LL);
    l.t.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    // Another till saves first and gets number 5.
    std::unique_ptr<Conexion> otra(otraConexion());
    otra->Execute("insert into ticket (fechaAfecta, id_turno, id_usuario) values ('2026-12-13', 7, 'beto')");
    otra->Execute("insert into venta (id_articulo, precio, cantidad, id_ticket, status, usuario) values (1, 15, 4, 5, 1, 'beto')");
    QVERIFY(l.t.GuardaTicket());
    QCOMPARE(gTicket, 6LL);
    QCOMPARE(l.ticket.text(), QStringLiteral("6"));
    QCOMPARE(Prueba::filas("select id_ticket, id_usuario from ticket order by id_ticket"), QStringList({"4|x", "5|beto", "6|ana"}));
    QCOMPARE(Prueba::filas("select id_ticket, usuario, cantidad from venta order by id_venta"), QStringList({"5|beto|4", "6|ana|1"}));
    QCOMPARE(Prueba::filas("select id_ticket, cargo from ticket_detalle"), QStringList{"6|15"});
}

void TstTicket::guardaUnaSolaVez()
{
    articulo(1, "750100", "COCA 600", "15", "10");
    Libro l;
    l.t.AbreTicket();
    l.t.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    QVERIFY(l.t.GuardaTicket());
    QVERIFY(l.t.GuardaTicket());
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("1"));
    QCOMPARE(Prueba::valor("select count(*) from ticket_detalle"), QStringLiteral("1"));
    QCOMPARE(Prueba::valor("select count(*) from venta"), QStringLiteral("1"));
    QCOMPARE(Prueba::valor("select existencia from articulos"), QStringLiteral("9"));
    // A new ticket on the same ledger starts unsaved.
    l.t.AbreTicket();
    QVERIFY(!l.t.TicketGuardado());
    QCOMPARE(l.t.NumeroGuardado(), 0LL);
}

void TstTicket::cajasSimultaneas()
{
    articulo(1, "750100", "COCA 600", "15", "1000");
    articulo(2, "750200", "PAN", "20", "1000");
    constexpr int nuestras = 25, suyas = 60;
    std::atomic<int> hechas{0};
    QString errorOtra;
    // Another till, on its own connection, saving its tickets the same way all along.
    std::thread otra([&] {
        try {
            std::unique_ptr<Conexion> c(otraConexion());
            for (int i = 0; i < suyas; ++i) {
                for (int intento = 0;; ++intento) {
                    try {
                        Transaccion tx(*c);
                        Recordset r = c->Execute("insert into ticket (fechaAfecta, id_turno, id_usuario) values (curdate(), 7, 'beto')");
                        const QString id = r.idInsertado().toString();
                        c->Execute("insert into ticket_detalle (cuenta, id_ticket, concepto, cargo) values ('ARTICULOS', '" + id + "', 'ARTICULOS', '20')");
                        c->Execute("insert into venta (id_articulo, precio, cantidad, id_ticket, status, usuario) values ('2', '20', '1', '" + id + "', '1', 'beto')");
                        c->Execute("update articulos set existencia = existencia - (1) where id_articulo = '2'");
                        tx.commit();
                        break;
                    } catch (const ErrorBD &e) {
                        if ((e.numero != 1213 && e.numero != 1205) || intento > 20) throw;
                    }
                }
                ++hechas;
            }
        } catch (const ErrorBD &e) {
            errorOtra = QString("%1 %2").arg(e.numero).arg(e.descripcion);
        }
    });
    struct Une { std::thread &t; ~Une() { if (t.joinable()) t.join(); } } une{otra};
    Prueba::Mensajero msj;
    QList<long long> numeros;
    for (int i = 0; i < nuestras; ++i) {
        Libro l;
        l.t.AbreTicket();
        l.t.AgregaArticuloTicket("PAN", 2, d("20"), d("1000"));
        l.t.AgregaArticuloTicket("COCA 600", 1, d("15"), d("1000"));
        l.grid.ponTexto(1, ColDetalle::Cant, "2");
        l.t.CargoArticuloACuenta(d("15"), d("1"));
        QVERIFY(l.t.GuardaTicket());
        numeros << l.t.NumeroGuardado();
        QCOMPARE(l.ticket.text(), QString::number(l.t.NumeroGuardado()));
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
    Libro l;
    l.t.AbreTicket();
    QCOMPARE(gTicket, 1LL);
    l.t.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    l.t.AgregaArticuloTicket("PAN", 2, d("20"), d("10"));
    gConexion.Execute("SET SESSION innodb_lock_wait_timeout = 1");
    {
        // Another till holds the bread's row: the save waits, gives up, and takes nothing with it.
        std::unique_ptr<Conexion> otra(otraConexion());
        Transaccion bloqueo(*otra);
        otra->Execute("select * from articulos where id_articulo = 2 for update");
        QVERIFY(!l.t.GuardaTicket());
        QCOMPARE(msj.vistos.size(), 1);
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
        QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Venta no guardada"));
        QVERIFY(msj.vistos[0].texto.contains("no se guardó nada"));
        QVERIFY(msj.vistos[0].texto.contains("1205"));
        QCOMPARE(otra->Execute("select count(*) from ticket").Fields(0).texto(), QStringLiteral("0"));
    }
    QCOMPARE(Prueba::valor("select count(*) from ticket"), QStringLiteral("0"));
    QCOMPARE(Prueba::valor("select count(*) from ticket_detalle"), QStringLiteral("0"));
    QCOMPARE(Prueba::valor("select count(*) from venta"), QStringLiteral("0"));
    QCOMPARE(Prueba::filas("select existencia from articulos order by id_articulo"), QStringList({"10", "10"}));
    // The sale is still there to try again.
    QVERIFY(!l.t.TicketGuardado());
    QCOMPARE(l.grid.filas(), 2);
    QCOMPARE(gTotalVenta.plano(), QStringLiteral("35"));
    QCOMPARE(gTicket, 1LL);
    QVERIFY(l.t.GuardaTicket());
    QCOMPARE(msj.vistos.size(), 1);
    // The rolled-back attempt may leave a gap; the rows carry the number given.
    const QString n = QString::number(gTicket);
    QCOMPARE(Prueba::filas("select id_ticket from ticket"), QStringList{n});
    QCOMPARE(Prueba::filas("select distinct id_ticket from venta"), QStringList{n});
    QCOMPARE(Prueba::filas("select existencia from articulos order by id_articulo"), QStringList({"9", "9"}));
}

void TstTicket::conexionPerdidaNoDejaNada()
{
    articulo(1, "750100", "COCA 600", "15", "10");
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    Libro l;
    l.t.AbreTicket();
    l.t.AgregaArticuloTicket("COCA 600", 1, d("15"), d("10"));
    const QString miConexion = Prueba::valor("select connection_id()");
    std::unique_ptr<Conexion> otra(otraConexion());
    {
        auto bloqueo = std::make_unique<Transaccion>(*otra);
        otra->Execute("select * from articulos where id_articulo = 1 for update");
        // While the save waits on the row, its connection is cut.
        std::thread corta([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            std::unique_ptr<Conexion> k(otraConexion());
            k->Execute("KILL " + miConexion);
        });
        struct Une { std::thread &t; ~Une() { if (t.joinable()) t.join(); } } une{corta};
        protegido([&] { l.t.GuardaTicket(); });
        corta.join();
    }
    QCOMPARE(fin.codigos, QList<int>{1});
    QCOMPARE(msj.vistos.size(), 1);
    QVERIFY2(msj.vistos[0].texto.startsWith("Error 2013") || msj.vistos[0].texto.startsWith("Error 1927")
                 || msj.vistos[0].texto.startsWith("Error 2006"),
             qPrintable(msj.vistos[0].texto));
    QVERIFY(!l.t.TicketGuardado());
    // The server rolled the open transaction back.
    QCOMPARE(otra->Execute("select count(*) from ticket").Fields(0).texto(), QStringLiteral("0"));
    QCOMPARE(otra->Execute("select count(*) from venta").Fields(0).texto(), QStringLiteral("0"));
    QCOMPARE(otra->Execute("select existencia from articulos").Fields(0).texto(), QStringLiteral("10"));
    // The rest of this program goes on with a working connection.
    const Config &c = config();
    gConexion.OpenConnection(c.host, c.usuario, c.password, c.baseDatos, c.puerto, c.socket);
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstTicket t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_ticket.moc"
