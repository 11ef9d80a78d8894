/*
 * Checks CantidadEnLetra, which turns a Dinero amount into words wrapped as "( ... PESOS nn/100
 * M.N. )". Each amount is parsed from text with Dinero::estricto, the whole pesos are spelled out
 * and the cents are shown as a rounded two-digit fraction. Other tests cover the largest amount
 * Dinero can hold and negative amounts, which give no words at all.
 */
#include "foundation/datos/cantidadenletra.h"

#include <QTest>

#include <limits>

class TstCantidadEnLetra : public QObject {
    Q_OBJECT
private slots:
    void cantidades_data();
    void cantidades();
    void loMasAltoDelDinero();
    void negativos_data();
    void negativos();
};

void TstCantidadEnLetra::cantidades_data()
{
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("letra");
    // The receipts' own table.
    QTest::newRow("cero") << "0" << "( PESO 00/100 M.N. )";
    QTest::newRow("medio peso") << "0.5" << "( PESO 50/100 M.N. )";
    QTest::newRow("un peso") << "1" << "( UN PESO 00/100 M.N. )";
    QTest::newRow("uno y medio") << "1.5" << "( UN PESOS 50/100 M.N. )";
    QTest::newRow("quince") << "15" << "( QUINCE PESOS 00/100 M.N. )";
    QTest::newRow("veintiuno") << "21" << "( VEINTIUN PESOS 00/100 M.N. )";
    QTest::newRow("treinta y cinco") << "35" << "( TREINTA Y CINCO PESOS 00/100 M.N. )";
    QTest::newRow("cien") << "100" << "( CIEN PESOS 00/100 M.N. )";
    QTest::newRow("ciento uno") << "101" << "( CIENTO UN PESOS 00/100 M.N. )";
    QTest::newRow("ciento quince") << "115" << "( CIENTO QUINCE PESOS 00/100 M.N. )";
    QTest::newRow("ciento veinticinco") << "125.5" << "( CIENTO VEINTICINCO PESOS 50/100 M.N. )";
    QTest::newRow("mil") << "1000" << "( UN MIL PESOS 00/100 M.N. )";
    QTest::newRow("mil uno") << "1001" << "( UN MIL UN PESOS 00/100 M.N. )";
    QTest::newRow("cien mil") << "100000" << "( CIEN MIL PESOS 00/100 M.N. )";
    QTest::newRow("un millon") << "1000000" << "( UN MILLON PESOS 00/100 M.N. )";
    QTest::newRow("dos millones") << "2000000" << "( DOS MILLONES PESOS 00/100 M.N. )";
    QTest::newRow("veintiun millones") << "21000000" << "( VEINTIUN MILLONES PESOS 00/100 M.N. )";
    // Cents are rounded half to even: 0.005 goes down to 00 and 0.015 up to 02, as 10.125 goes to
    // 12 below while 10.1251 goes to 13.
    QTest::newRow("medio centavo al par abajo") << "0.005" << "( PESO 00/100 M.N. )";
    QTest::newRow("centavo y medio al par arriba") << "0.015" << "( PESO 02/100 M.N. )";

    // Forms the table leaves out.
    QTest::newRow("dieciseis") << "16" << "( DIESISEIS PESOS 00/100 M.N. )";
    QTest::newRow("diecinueve") << "19" << "( DIESINUEVE PESOS 00/100 M.N. )";
    QTest::newRow("diez") << "10" << "( DIEZ PESOS 00/100 M.N. )";
    QTest::newRow("veinte") << "20" << "( VEINTE PESOS 00/100 M.N. )";
    QTest::newRow("veintinueve") << "29" << "( VEINTINUEVE PESOS 00/100 M.N. )";
    QTest::newRow("treinta") << "30" << "( TREINTA PESOS 00/100 M.N. )";
    QTest::newRow("noventa y nueve") << "99" << "( NOVENTA Y NUEVE PESOS 00/100 M.N. )";
    QTest::newRow("doscientos") << "200" << "( DOSCIENTOS PESOS 00/100 M.N. )";
    QTest::newRow("ciento diez") << "110" << "( CIENTO DIEZ PESOS 00/100 M.N. )";
    QTest::newRow("quinientos cinco") << "505" << "( QUINIENTOS CINCO PESOS 00/100 M.N. )";
    QTest::newRow("novecientos noventa") << "990" << "( NOVECIENTOS NOVENTA PESOS 00/100 M.N. )";
    QTest::newRow("dos mil") << "2000" << "( DOS MIL PESOS 00/100 M.N. )";
    QTest::newRow("veintiun mil") << "21000" << "( VEINTIUN MIL PESOS 00/100 M.N. )";
    QTest::newRow("cien mil cien") << "100100" << "( CIEN MIL CIEN PESOS 00/100 M.N. )";
    QTest::newRow("millon y pesos") << "1000001" << "( UN MILLON UN PESOS 00/100 M.N. )";
    QTest::newRow("millon y mil") << "1001000" << "( UN MILLON UN MIL PESOS 00/100 M.N. )";
    QTest::newRow("ciento un millones") << "101000000" << "( CIENTO UN MILLONES PESOS 00/100 M.N. )";
    QTest::newRow("millones con todo") << "1234567.89"
        << "( UN MILLON DOSCIENTOS TREINTA Y CUATRO MIL QUINIENTOS SESENTA Y SIETE PESOS 89/100 M.N. )";
    QTest::newRow("lo mas alto de tres bloques") << "999999999.99"
        << "( NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL"
           " NOVECIENTOS NOVENTA Y NUEVE PESOS 99/100 M.N. )";
    QTest::newRow("un centavo") << "0.01" << "( PESO 01/100 M.N. )";
    QTest::newRow("apenas sobre uno") << "1.01" << "( UN PESOS 01/100 M.N. )";
    // Rounding comes before the words are chosen: 0.999 becomes 1.00 and reads UN PESO, and 99.995
    // carries over into CIEN.
    QTest::newRow("casi uno se redondea a uno") << "0.999" << "( UN PESO 00/100 M.N. )";
    QTest::newRow("redondeo lleva al peso siguiente") << "99.995" << "( CIEN PESOS 00/100 M.N. )";
    QTest::newRow("media abajo al par") << "10.125" << "( DIEZ PESOS 12/100 M.N. )";
    QTest::newRow("sobre la media sube") << "10.1251" << "( DIEZ PESOS 13/100 M.N. )";
    QTest::newRow("total de ticket") << "87.5" << "( OCHENTA Y SIETE PESOS 50/100 M.N. )";

    // Beyond the third block: thousands of millions, then billones.
    QTest::newRow("mil millones") << "1000000000" << "( UN MIL MILLONES PESOS 00/100 M.N. )";
    QTest::newRow("mil millones y uno") << "1000000001" << "( UN MIL MILLONES UN PESOS 00/100 M.N. )";
    QTest::newRow("mil quinientos millones") << "1500000000"
        << "( UN MIL QUINIENTOS MILLONES PESOS 00/100 M.N. )";
    QTest::newRow("un billon") << "1000000000000" << "( UN BILLON PESOS 00/100 M.N. )";
    QTest::newRow("billon y millon") << "1000001000000" << "( UN BILLON UN MILLON PESOS 00/100 M.N. )";
}

void TstCantidadEnLetra::cantidades()
{
    QFETCH(QString, importe);
    QFETCH(QString, letra);
    // Parsing must succeed; a null result fails the row and prints the amount that was refused.
    auto d = Dinero::estricto(importe);
    QVERIFY2(d, qPrintable(importe));
    QCOMPARE(CantidadEnLetra(*d), letra);
}

void TstCantidadEnLetra::loMasAltoDelDinero()
{
    // The largest Dinero built from raw units: 9223372036854775807 units read as
    // 922337203685477.5807 pesos, so the units are ten-thousandths and the cents round down to 58.
    const Dinero maximo = Dinero::deUnidades(std::numeric_limits<int64_t>::max());
    QCOMPARE(CantidadEnLetra(maximo),
             QStringLiteral("( NOVECIENTOS VEINTIDOS BILLONES TRESCIENTOS TREINTA Y SIETE MIL DOSCIENTOS TRES"
                            " MILLONES SEISCIENTOS OCHENTA Y CINCO MIL CUATROCIENTOS SETENTA Y SIETE PESOS"
                            " 58/100 M.N. )"));
}

void TstCantidadEnLetra::negativos_data()
{
    QTest::addColumn<QString>("importe");
    QTest::newRow("menos uno") << "-1";
    // -0.0001 is a single unit; every negative amount, even one that would round to zero cents,
    // must give an empty string.
    QTest::newRow("un diezmilesimo") << "-0.0001";
    QTest::newRow("medio centavo que redondearia a cero") << "-0.004";
    QTest::newRow("grande") << "-1234567.89";
}

void TstCantidadEnLetra::negativos()
{
    QFETCH(QString, importe);
    // The parse result is dereferenced unchecked, so every row here must hold text that parses.
    QCOMPARE(CantidadEnLetra(*Dinero::estricto(importe)), QString());
}

// No QApplication is created, since the conversion needs none.
QTEST_APPLESS_MAIN(TstCantidadEnLetra)
#include "tst_cantidadenletra.moc"
