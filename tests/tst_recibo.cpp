#include "soporte.h"

#include "foundation/cantidadenletra.h"
#include "foundation/config.h"
#include "foundation/globales.h"
#include "foundation/impresion.h"
#include "foundation/listgrid.h"
#include "foundation/mdiprincipal.h"
#include "sales/recibo.h"

#include <QTest>

// The customer's receipt, line by line.
class TstRecibo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ventaEnEfectivo();
    void ventaConTarjeta();
    void importeEnLetraLargo();
    void sinLineas();
    void recargaConTelefono();
    void cifrasGrandesNoSeTapan_data();
    void cifrasGrandesNoSeTapan();

private:
    static void lista(ListGrid &g, const QList<QStringList> &filas);
};

void TstRecibo::initTestCase()
{
    fijaLocalMexico();
    gSucursal = "Centro";
    gDomicilio = "Av. Revolución 12";
    gUsuario = "ana";
    Config &c = config();
    c.propietario = "Juana Pérez";
    c.rfc = "PEJJ800101AB1";
    c.poblacion = "Tepoztlán";
    c.estadoPaisCp = "Morelos, México, 62520";
    c.telefono = "739 123 4567";
    c.redSocial = "@tepozcalo";
}

void TstRecibo::lista(ListGrid &g, const QList<QStringList> &filas)
{
    for (const char *h : {"Articulo", "id_articulo", "Precio", "Cant", "Importe", "id_orden", "existencia"})
        g.agregaColumna(QString::fromLatin1(h));
    for (const QStringList &f : filas) g.agregaFila(f);
}

static DatosRecibo datos(const QString &total, const QString &forma, const QString &efectivo, const QString &tarjeta,
                         const QString &recibido, const QString &cambio)
{
    DatosRecibo d;
    d.ticket = 57;
    const Dinero t = Dinero::inicial(QString(total).remove(',').remove('$'));
    d.total = t.formatoPesos();
    d.enLetra = CantidadEnLetra(t);
    d.formaPago = forma;
    d.pagoEfectivo = Dinero::inicial(efectivo);
    d.pagoTarjeta = Dinero::inicial(tarjeta);
    d.recibido = Dinero::inicial(recibido);
    d.cambio = Dinero::inicial(cambio);
    return d;
}

void TstRecibo::ventaEnEfectivo()
{
    ListGrid g;
    lista(g, {{"COCA COLA 600 ML", "1", "15", "2", "30", "0", "48"}, {"GANSITO MARINELA", "10", "12.5", "1", "12.5", "0", "24"}});
    const QStringList lineas = DocumentoRecibo(g, "", datos("42.5", "EFECTIVO", "42.5", "0", "50", "7.5")).lineasTexto();
    const QString igual(50, '=');
    QCOMPARE(lineas[0], QStringLiteral("  Tepozcalo! - Centro"));
    QCOMPARE(lineas[1], QStringLiteral("  Tu tienda de conveniencia"));
    QCOMPARE(lineas[2], QStringLiteral("       que te conviene"));
    QCOMPARE(lineas[3], QString());
    QVERIFY(lineas[4].contains(" = "));
    QCOMPARE(lineas.mid(5), QStringList({
        "",
        "Ticket # 57",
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
    ListGrid g;
    lista(g, {{"PAN BLANCO BIMBO GRANDE", "14", "101", "1", "101", "0", "12"}});
    const QStringList lineas = DocumentoRecibo(g, "", datos("101", "TARJETA", "0", "105", "105", "0")).lineasTexto();
    const int i = lineas.indexOf(QString(18, ' ') + "Total $ 101.00");
    QVERIFY(i > 0);
    QCOMPARE(lineas.mid(i + 1, 5), QStringList({"", "           Pago con TARJETA $105", "", "            Recibimos: $105",
                                                "       Su CAMBIO $0"}));
    // The name is cut to 21 characters.
    // The name is cut to 21 characters; figures that would touch it or each other move one blank away.
    QVERIFY2(lineas.contains("  1PAN BLANCO BIMBO GRAN 101.00 101.00"), qPrintable(lineas.join('\n')));
}

void TstRecibo::importeEnLetraLargo()
{
    const Dinero total = *Dinero::estricto("17777.77");
    const QString letra = CantidadEnLetra(total);
    QCOMPARE(letra.size(), 64);
    ListGrid g;
    lista(g, {});
    DatosRecibo d = datos("17777.77", "EFECTIVO", "17777.77", "0", "17800", "22.23");
    const QStringList lineas = DocumentoRecibo(g, "", d).lineasTexto();
    const int i = lineas.indexOf(letra.left(50));
    QVERIFY(i > 0);
    QCOMPARE(lineas[i + 1], letra.mid(50));
    QCOMPARE(lineas[i + 1].size(), 14);
}

void TstRecibo::sinLineas()
{
    ListGrid g;
    lista(g, {});
    const QStringList lineas = DocumentoRecibo(g, "", datos("0", "", "0", "0", "0", "0")).lineasTexto();
    const int i = lineas.indexOf("Cant Articulo         Precio Importe");
    QVERIFY(i > 0);
    QCOMPARE(lineas.mid(i + 1, 6), QStringList({QString(50, '='), QString(50, '='), "                    Total $ 0.00", "",
                                                "       Su CAMBIO $0", ""}));
}

void TstRecibo::recargaConTelefono()
{
    ListGrid g;
    lista(g, {{"TIEMPO AIRE TELCEL $50", "28", "50", "1", "50", "0", "9999"}});
    const QStringList lineas = DocumentoRecibo(g, "1234567890", datos("50", "EFECTIVO", "50", "0", "50", "0")).lineasTexto();
    const int i = lineas.indexOf(" Telefono:    1234567890");
    QVERIFY(i > 0);
    QCOMPARE(lineas[i - 1], QString(50, '='));
    QCOMPARE(lineas[i + 1], QString(50, '='));
    QVERIFY(lineas[i - 2].startsWith("  1TIEMPO AIRE TELCEL $5"));
}

void TstRecibo::cifrasGrandesNoSeTapan_data()
{
    QTest::addColumn<QStringList>("fila");
    QTest::addColumn<QStringList>("partes"); // must appear whole and in order
    QTest::newRow("cantidad de 1000") << QStringList{"CHICLE", "3", "1", "1000", "1000", "0", "5000"}
                                      << QStringList{"1000", "CHICLE", "1.00", "1,000.00"};
    QTest::newRow("cantidad 1.25") << QStringList{"JAMON", "4", "100", "1.25", "125", "0", "9"}
                                   << QStringList{"1.25", "JAMON", "100.00", "125.00"};
    QTest::newRow("precio de 10,000.00") << QStringList{"PANTALLA", "5", "10000", "1", "10000", "0", "1"}
                                         << QStringList{"1", "PANTALLA", "10,000.00", "10,000.00"};
    QTest::newRow("importe de 100,000.00") << QStringList{"CAJA", "6", "1000", "100", "100000", "0", "1"}
                                           << QStringList{"100", "CAJA", "1,000.00", "100,000.00"};
}

void TstRecibo::cifrasGrandesNoSeTapan()
{
    QFETCH(QStringList, fila);
    QFETCH(QStringList, partes);
    ListGrid g;
    lista(g, {fila});
    const QStringList lineas = DocumentoRecibo(g, "", datos("1", "EFECTIVO", "1", "0", "1", "0")).lineasTexto();
    const QString linea = lineas[lineas.indexOf("Cant Articulo         Precio Importe") + 2];
    int desde = 0;
    for (const QString &p : partes) {
        const int i = linea.indexOf(p, desde);
        QVERIFY2(i >= 0, qPrintable(linea + " / " + p));
        desde = i + p.size();
    }
    // Nothing was glued together: every figure stands between blanks (or the line's ends).
    const QStringList palabras = linea.split(' ', Qt::SkipEmptyParts);
    for (const QString &p : partes.mid(2)) QVERIFY2(palabras.contains(p), qPrintable(linea));
}

QTEST_MAIN(TstRecibo)
#include "tst_recibo.moc"
