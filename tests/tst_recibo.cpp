/*
 * Builds receipts from tickets saved and paid through Venta against the test database, and checks
 * the text lines that DocumentoRecibo produces. initTestCase prepares the database once and fills
 * the owner data printed in the footer. init empties the tables and installs a fresh Sesion before
 * each test, and cleanup drops it. Each test rings up a ticket, usually through guardada and
 * pagaEfectivo. It then compares whole lines, or finds an anchor line and checks its neighbours,
 * because the header's date line changes from run to run.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "foundation/datos/cantidadenletra.h"
#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/salida/impresion.h"
#include "foundation/vista/protegido.h"
#include "sales/recibo.h"
#include "sales/venta.h"

#include <QTest>
#include <memory>

using namespace PruebaVentas;

// The customer's receipt, line by line, from a real sale saved and paid.
class TstRecibo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ventaEnEfectivo();
    void ventaConTarjeta();
    void importeEnLetraLargo();
    void sinLineas();
    void recargaConTelefono();
    void cifrasGrandesNoSeTapan_data();
    void cifrasGrandesNoSeTapan();

private:
    // A new ticket with one line per "name|id|price|quantity", saved.
    std::unique_ptr<Venta> guardada(const QStringList &lineas);
    // Sets the amount handed over from Latin-1 text and records a cash payment, failing the
    // current test unless the result is Hecho.
    static void pagaEfectivo(Venta &v, const char *recibido);
    // Renders the receipt for a sale as plain text lines, with an optional extra message such as a
    // phone number.
    static QStringList recibo(const Venta &v, const QString &mensaje = {})
    {
        return DocumentoRecibo(v, mensaje).lineasTexto();
    }
    // Turns money text such as "12.5" into Dinero by dereferencing the strict parser's result, so
    // callers pass well-formed amounts.
    static Dinero d(const QString &t) { return *Dinero::estricto(t); }
    // Kept here so it outlives every Venta built in one test; init recreates it and cleanup
    // releases it.
    std::unique_ptr<Sesion> m_sesion;
};

void TstRecibo::initTestCase()
{
    // An empty string means the database is ready; any other text is the error shown when the run
    // stops.
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // These fields feed the footer lines compared at the end of ventaEnEfectivo.
    Config &c = config();
    c.propietario = "Juana Pérez";
    c.rfc = "PEJJ800101AB1";
    c.poblacion = "Tepoztlán";
    c.estadoPaisCp = "Morelos, México, 62520";
    c.telefono = "739 123 4567";
    c.redSocial = "@tepozcalo";
}

void TstRecibo::init()
{
    // Each test starts from empty tables, so ticket numbers and payments from earlier tests cannot
    // leak in.
    Prueba::limpiaTablas();
    m_sesion = std::make_unique<Sesion>(Prueba::bd());
    // Registers the new session as the current one for code that reaches it through sesion().
    sesion(*m_sesion);
}

void TstRecibo::cleanup() { m_sesion.reset(); }

std::unique_ptr<Venta> TstRecibo::guardada(const QStringList &lineas)
{
    // Follows the till's own steps: open the ticket, add each article, then set the quantity of
    // the line just added.
    auto v = std::make_unique<Venta>(*m_sesion);
    v->AbreTicket();
    for (const QString &l : lineas) {
        const QStringList c = l.split('|');
        v->AgregaArticuloTicket(c[0], c[1].toLongLong(), d(c[2]), d("10"));
        // The article just added is the last line, so its index is the line count minus one.
        v->CambiaCantidad(int(v->lineas().size()) - 1, d(c[3]));
    }
    // QCOMPARE returns from the function it sits in, which must return void; the lambda gives it
    // one, so a failed save is reported and the ticket is still returned.
    [&] { QCOMPARE(v->GuardaTicket(), Venta::Resultado::Hecho); }();
    return v;
}

void TstRecibo::pagaEfectivo(Venta &v, const char *recibido)
{
    v.ponRecibido(d(QString::fromLatin1(recibido)));
    QCOMPARE(v.RegistraPagoEfectivo(), Venta::Resultado::Hecho);
}

void TstRecibo::ventaEnEfectivo()
{
    // Seeding ticket 56 makes 57 the number the open ticket predicts.
    Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario) values (56, '2026-12-12', 7, 'x')");
    auto v = std::make_unique<Venta>(*m_sesion);
    v->AbreTicket();
    QCOMPARE(v->numero(), 57LL);
    v->AgregaArticuloTicket("COCA COLA 600 ML", 1, d("15"), d("48"));
    v->CambiaCantidad(0, d("2"));
    v->AgregaArticuloTicket("GANSITO MARINELA", 10, d("12.5"), d("24"));
    // Another till takes the predicted number, and another cashier logs in here before the receipt.
    Prueba::otraConexion()->Execute("insert into ticket (fechaAfecta, id_turno, id_usuario) values ('2026-12-13', 7, 'beto')");
    // Saving takes the next free number, 58, because the other connection claimed 57 in between;
    // the receipt must print 58.
    QCOMPARE(v->GuardaTicket(), Venta::Resultado::Hecho);
    pagaEfectivo(*v, "50");
    // The login changes after the sale, yet the receipt still names the cashier who made it.
    m_sesion->ponUsuario("beto", "CAJA");
    const QStringList lineas = recibo(*v);
    const QString igual(50, '=');
    QCOMPARE(lineas[0], QStringLiteral("  Tepozcalo! - Centro"));
    QCOMPARE(lineas[1], QStringLiteral("  Tu tienda de conveniencia"));
    QCOMPARE(lineas[2], QStringLiteral("       que te conviene"));
    QCOMPARE(lineas[3], QString());
    // Element 4 holds the date and time joined by " = "; only the separator is checked because the
    // values change with each run.
    QVERIFY(lineas[4].contains(" = "));
    // Worked figures: 2 × 15.00 = 30.00, plus 12.50, gives 42.50; 50 received leaves 7.5 in
    // change.
    QCOMPARE(lineas.mid(5), QStringList({
        "",
        "Ticket # 58",
        igual,
        "Cant Articulo         Precio Importe",
        igual,
        "  2COCA COLA 600 ML      15.00 30.00",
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
        " Le atendió ana",
        " Agradecemos su preferencia. ",
        "",
        "Juana Pérez",
        "RFC: PEJJ800101AB1",
        "Av. Revolución 12",
        "Tepoztlán",
        "Morelos, México, 62520",
        "739 123 4567",
        "@tepozcalo",
    }));
}

void TstRecibo::ventaConTarjeta()
{
    auto v = guardada({"PAN BLANCO BIMBO GRANDE|14|101|1"});
    v->PreparaPagoTarjeta();
    QCOMPARE(v->RegistraPagoTarjeta("TARJETA"), Venta::Resultado::Hecho);
    const QStringList lineas = recibo(*v);
    // The total line is right-aligned to 32 columns: 18 blanks plus the 14 characters of "Total $
    // 101.00", one blank fewer than for 42.50.
    const int i = lineas.indexOf(QString(18, ' ') + "Total $ 101.00");
    QVERIFY(i > 0);
    // The card pays the balance plus the 3 % commission rounded up to a peso.
    QCOMPARE(lineas.mid(i + 1, 5), QStringList({"", "           Pago con TARJETA $105", "", "            Recibimos: $105",
                                                "       Su CAMBIO $0"}));
    // The name is cut to 21 characters; figures that would touch it or each other move one blank away.
    QVERIFY2(lineas.contains("  1PAN BLANCO BIMBO GRAN 101.00 101.00"), qPrintable(lineas.join('\n')));
}

void TstRecibo::importeEnLetraLargo()
{
    // The amount in words runs to 64 characters, more than the 50-character receipt width, so it
    // has to wrap.
    const QString letra = CantidadEnLetra(d("17777.77"));
    QCOMPARE(letra.size(), 64);
    auto v = guardada({"PANTALLA|5|17777.77|1"});
    pagaEfectivo(*v, "17800");
    const QStringList lineas = recibo(*v);
    // The first 50 characters make one line and the remaining 14 the next; 17800 − 17777.77 leaves
    // 22.23 in change.
    const int i = lineas.indexOf(letra.left(50));
    QVERIFY(i > 0);
    QCOMPARE(lineas[i + 1], letra.mid(50));
    QCOMPARE(lineas[i + 1].size(), 14);
    QVERIFY(lineas.contains("       Su CAMBIO $22.23"));
}

void TstRecibo::sinLineas()
{
    auto v = guardada({});
    // Nothing to pay: no payment is recorded and the receipt names none.
    QCOMPARE(v->RegistraPagoEfectivo(), Venta::Resultado::SinPago);
    const QStringList lineas = recibo(*v);
    const int i = lineas.indexOf("Cant Articulo         Precio Importe");
    QVERIFY(i > 0);
    // With no items the two rule lines touch, and the total 0.00 keeps the 32-column alignment. No
    // payment line comes between the blank and the change.
    QCOMPARE(lineas.mid(i + 1, 6), QStringList({QString(50, '='), QString(50, '='), "                    Total $ 0.00", "",
                                                "       Su CAMBIO $0", ""}));
}

void TstRecibo::recargaConTelefono()
{
    auto v = guardada({"TIEMPO AIRE TELCEL $50|28|50|1"});
    pagaEfectivo(*v, "50");
    // The phone is set after payment and passed to the receipt as its message.
    v->ponTelefono("1234567890");
    const QStringList lineas = recibo(*v, v->telefono());
    const int i = lineas.indexOf(" Telefono:    1234567890");
    QVERIFY(i > 0);
    // The phone line is framed by two rule lines right below the item line, whose name is cut to
    // 21 characters.
    QCOMPARE(lineas[i - 1], QString(50, '='));
    QCOMPARE(lineas[i + 1], QString(50, '='));
    QVERIFY(lineas[i - 2].startsWith("  1TIEMPO AIRE TELCEL $5"));
}

void TstRecibo::cifrasGrandesNoSeTapan_data()
{
    QTest::addColumn<QString>("linea");        // name|id|price|quantity
    QTest::addColumn<QStringList>("partes");   // must appear whole and in order
    QTest::newRow("cantidad de 1000") << "CHICLE|3|1|1000" << QStringList{"1000", "CHICLE", "1.00", "1,000.00"};
    QTest::newRow("cantidad 1.25") << "JAMON|4|100|1.25" << QStringList{"1.25", "JAMON", "100.00", "125.00"};
    QTest::newRow("precio de 10,000.00") << "PANTALLA|5|10000|1" << QStringList{"1", "PANTALLA", "10,000.00", "10,000.00"};
    // 100 × 1,000.00 makes 100,000.00, the widest figure in these rows.
    QTest::newRow("importe de 100,000.00") << "CAJA|6|1000|100" << QStringList{"100", "CAJA", "1,000.00", "100,000.00"};
}

void TstRecibo::cifrasGrandesNoSeTapan()
{
    QFETCH(QString, linea);
    QFETCH(QStringList, partes);
    auto v = guardada({linea});
    // Pays exactly the balance, passed as plain text, so the change is zero.
    pagaEfectivo(*v, qPrintable(v->saldo().plano()));
    const QStringList lineas = recibo(*v);
    // Two lines below the header, past the rule, sits the only item line.
    const QString impresa = lineas[lineas.indexOf("Cant Articulo         Precio Importe") + 2];
    int desde = 0;
    // Each figure is searched from where the previous one ended, so the four must appear in this
    // order.
    for (const QString &p : partes) {
        const int i = impresa.indexOf(p, desde);
        QVERIFY2(i >= 0, qPrintable(impresa + " / " + p));
        desde = i + p.size();
    }
    // Nothing was glued together: every figure stands between blanks (or the line's ends).
    const QStringList palabras = impresa.split(' ', Qt::SkipEmptyParts);
    // Quantity and name are skipped because the layout prints the quantity flush against the name,
    // as in "  2" followed by the article.
    for (const QString &p : partes.mid(2)) QVERIFY2(palabras.contains(p), qPrintable(impresa));
}

int main(int argc, char **argv)
{
    // Runs every slot of one TstRecibo under the application object.
    Aplicacion app(argc, argv);
    TstRecibo t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_recibo.moc"
