/*
 * Tests Dinero, an exact decimal money value that its own comment describes as a 64-bit count of
 * ten-thousandths. The tests cover strict and lenient reading from text, sums and products that
 * stay exact or throw ErrorDesborde when they cannot fit, rounding half to even, and the grouped
 * and peso formats. The helper d reads with estricto and dereferences the result, so it must only
 * be given texts that estricto accepts.
 */
#include "foundation/datos/dinero.h"

#include <QTest>
#include <limits>

class TstDinero : public QObject {
    Q_OBJECT
private slots:
    void sumasExactas();
    void lectura_data();
    void lectura();
    void formatos_data();
    void formatos();
    void producto_data();
    void producto();
    void desborde_data();
    void desborde();
};

// Dereferences the optional without checking; every text passed to it is a valid number.
static Dinero d(const char *t) { return *Dinero::estricto(QString::fromLatin1(t)); }

void TstDinero::sumasExactas()
{
    // Three times 0.10 is exactly 0.3, with no binary rounding. plano drops trailing zeros, and
    // formatoPesos always shows two decimals.
    Dinero total = d("0.10") + d("0.10") + d("0.10");
    QCOMPARE(total, d("0.3"));
    QCOMPARE(total.plano(), QStringLiteral("0.3"));
    QCOMPARE(total.formatoPesos(), QStringLiteral("$ 0.30"));
    QVERIFY((d("0.30") - total).esCero());
    // deValor accepts a numeric string, an empty QVariant (read as zero) and an integer.
    QCOMPARE(Dinero::deValor(QVariant(QStringLiteral("12.5000"))).plano(), QStringLiteral("12.5"));
    QCOMPARE(Dinero::deValor(QVariant()).plano(), QStringLiteral("0"));
    QCOMPARE(Dinero::deValor(QVariant(qlonglong(7))).plano(), QStringLiteral("7"));
}

void TstDinero::lectura_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("estricto"); // "x" = refused
    QTest::addColumn<QString>("inicial");
    // estricto accepts only a whole number after trimming. inicial reads what it can from the
    // start: '100abc' gives 100, '1,500' stops at the comma and gives 1, '1 2' gives 12, and empty
    // text, letters or an overflow give 0.
    QTest::newRow("entero") << "100" << "100" << "100";
    QTest::newRow("decimal") << "87.50" << "87.5" << "87.5";
    QTest::newRow("blancos alrededor") << "  12.5 " << "12.5" << "12.5";
    QTest::newRow("texto detras") << "100abc" << "x" << "100";
    QTest::newRow("blancos dentro") << "1 2" << "x" << "12";
    QTest::newRow("vacio") << "" << "x" << "0";
    QTest::newRow("letras") << "abc" << "x" << "0";
    QTest::newRow("negativo") << "-6" << "-6" << "-6";
    QTest::newRow("punto inicial") << ".5" << "0.5" << "0.5";
    QTest::newRow("coma de miles") << "1,500" << "x" << "1";
    // Past four decimals the value is rounded half to even: 0.00005 goes down to 0 and 0.00015
    // goes up to 0.0002.
    QTest::newRow("quinto decimal par") << "0.00005" << "0" << "0";
    QTest::newRow("quinto decimal impar") << "0.00015" << "0.0002" << "0.0002";
    QTest::newRow("desborde") << "99999999999999999999" << "x" << "0";
    QTest::newRow("sesenta digitos") << QString(60, '9') << "x" << "0";
    QTest::newRow("sesenta digitos con decimales") << QString(60, '1') + "." + QString(60, '7') << "x" << "0";
}

void TstDinero::lectura()
{
    QFETCH(QString, texto);
    QFETCH(QString, estricto);
    QFETCH(QString, inicial);
    auto e = Dinero::estricto(texto);
    QCOMPARE(e ? e->plano() : QStringLiteral("x"), estricto);
    QCOMPARE(Dinero::inicial(texto).plano(), inicial);
}

void TstDinero::formatos_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("pesos");
    QTest::newRow("cero") << "0" << "0.00" << "$ 0.00";
    // formato rounds to two decimals half to even and groups thousands with commas; the minus goes
    // before the peso sign, so -1500.005 shows as -$ 1,500.00.
    QTest::newRow("mitad abajo al par") << "0.125" << "0.12" << "$ 0.12";
    QTest::newRow("mitad arriba al par") << "0.135" << "0.14" << "$ 0.14";
    QTest::newRow("miles") << "1234.5" << "1,234.50" << "$ 1,234.50";
    QTest::newRow("millones") << "1234567.891" << "1,234,567.89" << "$ 1,234,567.89";
    QTest::newRow("negativo") << "-6" << "-6.00" << "-$ 6.00";
    QTest::newRow("negativo con miles") << "-1500.005" << "-1,500.00" << "-$ 1,500.00";
}

void TstDinero::formatos()
{
    QFETCH(QString, valor);
    QFETCH(QString, formato);
    QFETCH(QString, pesos);
    Dinero v = *Dinero::estricto(valor);
    QCOMPARE(v.formato(), formato);
    QCOMPARE(v.formatoPesos(), pesos);
}

void TstDinero::producto_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("producto");
    QTest::addColumn<QString>("techo");
    QTest::newRow("precio por cantidad") << "15" << "2" << "30" << "30";
    // techo rounds up to the next whole unit: 101 × 0.03 = 3.03 gives 4, while an exact 3 stays 3.
    QTest::newRow("comision 3%") << "101" << "0.03" << "3.03" << "4";
    QTest::newRow("comision exacta") << "100" << "0.03" << "3" << "3";
    QTest::newRow("fraccion") << "12.5" << "0.333" << "4.1625" << "5";
    // 0.0001 × 0.5 = 0.00005 is rounded half to even at four decimals, which gives 0.
    QTest::newRow("redondeo al par") << "0.0001" << "0.5" << "0" << "0";
    QTest::newRow("techo de centavos") << "250.5" << "0.03" << "7.515" << "8";
}

void TstDinero::producto()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, producto);
    QFETCH(QString, techo);
    Dinero p = *Dinero::estricto(a) * *Dinero::estricto(b);
    QCOMPARE(p.plano(), producto);
    QCOMPARE(p.techo().plano(), techo);
}

void TstDinero::desborde_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("operacion");
    QTest::addColumn<QString>("b");
    // 14 digits by a price: the true product needs more than 64 bits of ten-thousandths.
    QTest::newRow("cantidad de 14 digitos por 18.50") << "99999999999999" << "*" << "18.5";
    // Each operand fits, but a sum or difference of 1.8e15 at four decimals is 1.8e19, past the
    // 64-bit limit of about 9.2e18.
    QTest::newRow("suma") << "900000000000000" << "+" << "900000000000000";
    QTest::newRow("resta") << "-900000000000000" << "-" << "900000000000000";
}

void TstDinero::desborde()
{
    QFETCH(QString, a);
    QFETCH(QString, operacion);
    QFETCH(QString, b);
    const Dinero x = *Dinero::estricto(a), y = *Dinero::estricto(b);
    if (operacion == "*") QVERIFY_THROWS_EXCEPTION(ErrorDesborde, x * y);
    else if (operacion == "+") QVERIFY_THROWS_EXCEPTION(ErrorDesborde, x + y);
    else QVERIFY_THROWS_EXCEPTION(ErrorDesborde, x - y);
    // What fits is still exact.
    QCOMPARE((d("9999") * d("999999.99")).plano(), QStringLiteral("9998999900.01"));
    // deEntero must throw for int64 max / 1000, about 9.2e15 units, which at ten-thousandths would
    // need ten times the 64-bit range.
    QVERIFY_THROWS_EXCEPTION(ErrorDesborde, Dinero::deEntero(std::numeric_limits<int64_t>::max() / 1000));
}

QTEST_GUILESS_MAIN(TstDinero)
#include "tst_dinero.moc"
