/*
 * Checks the printout builder DocumentoImpresion. It covers how texts placed at columns or points
 * become text lines, the .pdf and .txt pair fin() writes and where it lands, and the fallbacks
 * when no printer, folder or CUPS queue can be used. init copies the configuration and the current
 * printer and points the print and backup folders into a fresh temporary directory; cleanup
 * restores all of them. Three sample documents come with their expected lines. The PDF side is
 * read back through the external pdftotext tool. A local-socket server thread plays a CUPS that
 * answers IPP requests.
 */
#include "soporte.h"

#include "foundation/datos/config.h"
#include "foundation/salida/impresion.h"
#include "foundation/vista/fungen.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <cups/cups.h>

#include <atomic>
#include <memory>

using Unidad = DocumentoImpresion::Unidad;

class TstImpresion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void alineaDerecha_data();
    void alineaDerecha();
    void colocacion_data();
    void colocacion();
    void posicionActual();
    void muestras_data();
    void muestras();
    void fuentesGrandes();
    void mismoSegundo();
    void sinImpresora();
    void impresoraFalla_data();
    void impresoraFalla();
    void carpetaInservible();
    void enlacePlantado();
    void ultimoRecursoPropio();
    void paginas();

private:
    // Whole configuration copied in init and assigned back in cleanup, so folder changes made by a
    // test do not carry over.
    Config m_config;
    QString m_impresora;
    // A new directory per test; deleting it in cleanup removes every printout and link a test
    // made.
    QTemporaryDir *m_dir = nullptr;
};

namespace {

QString leeTexto(const QString &ruta)
{
    QFile f(ruta);
    // An unreadable file gives an empty string, so the test fails on the comparison instead of
    // aborting.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// pdftotext output split in lines, the form feed of page ends dropped.
QStringList pdfATexto(const QString &pdf, double celda, const QStringList &extra = {})
{
    QProcess p;
    // -fixed with the document's cell width in points makes pdftotext turn horizontal positions
    // into character columns matching the text file.
    p.start(QStringLiteral("pdftotext"),
            QStringList{QStringLiteral("-fixed"), QString::number(celda, 'f', 6)} + extra
                << pdf << QStringLiteral("-"));
    // A timeout or failure gives one marker line, which makes the comparison fail visibly.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {QStringLiteral("<pdftotext falló>")};
    QString t = QString::fromUtf8(p.readAllStandardOutput());
    t.remove(u'\f');
    QStringList l = t.split(u'\n');
    while (!l.isEmpty() && l.last().trimmed().isEmpty()) l.removeLast();
    return l;
}

QString sinBlancosFinales(QString s)
{
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s;
}

// The margin of the page shows as the same blanks before every PDF line.
QStringList quitaSangria(QStringList l)
{
    // The smallest run of leading blanks over the non-blank lines is cut from every line: with 3
    // and 5, "   ab" becomes "ab" and the other keeps 2 blanks.
    int sangria = INT_MAX;
    for (const QString &s : l) {
        if (s.trimmed().isEmpty()) continue;
        int n = 0;
        while (n < s.size() && s.at(n) == u' ') ++n;
        sangria = std::min(sangria, n);
    }
    // If every line is blank, INT_MAX would cut everything, so nothing is cut.
    for (QString &s : l) s = sinBlancosFinales(s.mid(sangria == INT_MAX ? 0 : sangria));
    return l;
}

// A receipt the way the sales screen prints one.
DocumentoImpresion recibo()
{
    // The type name becomes the file name prefix, "ticket-" here.
    DocumentoImpresion d(QStringLiteral("ticket"));
    d.ponUnidad(Unidad::Caracteres);
    d.ponArriba();
    d.ponFuente(QStringLiteral("FontA11"), 8, false);
    d.imprime(QStringLiteral("  Tepozcalo! - Centro"));
    d.imprime(QStringLiteral("  Tu tienda de conveniencia"));
    d.imprime(QStringLiteral("       que te conviene"));
    d.lineaVacia();
    d.imprime(QStringLiteral("31/01/2024 = 14:25"));
    d.lineaVacia();
    d.imprime(QStringLiteral("Ticket # 1 "));
    const QString igual(50, u'=');
    d.imprime(igual);
    // imprimeSigue leaves the line open and ponX sets the column for the next piece; imprime()
    // with no text ends the line.
    d.imprimeSigue(QStringLiteral("Cant"));
    d.ponX(3);
    d.imprimeSigue(QStringLiteral("Articulo"));
    d.ponX(22);
    d.imprimeSigue(QStringLiteral("Precio"));
    d.ponX(27);
    d.imprimeSigue(QStringLiteral("Importe"));
    d.imprime();
    d.imprime(igual);
    const char *renglones[][4] = {
        {"2", "Coca Cola 600ml", "15.00", "30.00"},
        {"1", "Sabritas adobadas 45g gigante", "1,500.00", "1,500.00"},
        {"1000", "Chicle", "0.50", "500.00"},
    };
    // Quantity right-aligned in 3, name cut to 21 characters at column 3, price in 8 at 22, amount
    // in 9 at 27.
    for (const auto &r : renglones) {
        d.imprimeSigue(AlineaDerecha(3, QString::fromUtf8(r[0])));
        d.ponX(3);
        // "Sabritas adobadas 45g gigante" is cut to "Sabritas adobadas 45g", which runs to column
        // 23, so the price at 22 is pushed one blank past it.
        d.imprimeSigue(QString::fromUtf8(r[1]).left(21));
        d.ponX(22);
        d.imprimeSigue(AlineaDerecha(8, QString::fromUtf8(r[2])));
        d.ponX(27);
        d.imprimeSigue(AlineaDerecha(9, QString::fromUtf8(r[3])));
        d.imprime();
    }
    d.imprime(igual);
    // A larger bold font for the total; fuentesGrandes checks how far it really grows.
    d.ponFuente(QStringLiteral("FontA12"), 17, true);
    d.imprime(AlineaDerecha(32, QStringLiteral("Total $ 2,030.00")));
    d.ponFuente(QStringLiteral("FontA11"), 8, false);
    d.lineaVacia();
    d.imprime(QStringLiteral("           Pago en EFECTIVO $2030"));
    d.lineaVacia();
    d.imprime(QStringLiteral("            Recibimos: $2100"));
    d.ponFuente(QStringLiteral("FontA12"), 12, false);
    d.imprime(QStringLiteral("       Su CAMBIO $70"));
    d.ponFuente(QStringLiteral("FontA11"), 8, false);
    d.lineaVacia();
    d.imprime(QStringLiteral(" Le atendió Águeda Muñoz"));
    d.imprime(QStringLiteral(" Agradecemos su preferencia. "));
    return d;
}

// Expected text file lines: trailing blanks are kept, as in "Ticket # 1 ". "1000" overruns its 3
// cells, so "Chicle" moves from 3 to 5, after one blank.
const QStringList kRecibo = {
    QStringLiteral("  Tepozcalo! - Centro"),
    QStringLiteral("  Tu tienda de conveniencia"),
    QStringLiteral("       que te conviene"),
    QString(),
    QStringLiteral("31/01/2024 = 14:25"),
    QString(),
    QStringLiteral("Ticket # 1 "),
    QString(50, u'='),
    QStringLiteral("Cant Articulo         Precio Importe"),
    QString(50, u'='),
    QStringLiteral("  2Coca Cola 600ml       15.00 30.00"),
    QStringLiteral("  1Sabritas adobadas 45g 1,500.00 1,500.00"),
    // The price ends at 29 and the amount may start at 30: texts may touch.
    QStringLiteral("1000 Chicle               0.50500.00"),
    QString(50, u'='),
    QStringLiteral("                Total $ 2,030.00"),
    QString(),
    QStringLiteral("           Pago en EFECTIVO $2030"),
    QString(),
    QStringLiteral("            Recibimos: $2100"),
    QStringLiteral("       Su CAMBIO $70"),
    QString(),
    QStringLiteral(" Le atendió Águeda Muñoz"),
    QStringLiteral(" Agradecemos su preferencia. "),
};

// A cash cut listing, in character cells.
DocumentoImpresion corte()
{
    DocumentoImpresion d(QStringLiteral("corte"));
    d.ponUnidad(Unidad::Caracteres);
    d.ponArriba();
    d.ponFuente(QStringLiteral("FontA11"), 8.5, false);
    const QString igual(39, u'=');
    d.imprime(QStringLiteral("       Tepozcalo!"));
    d.lineaVacia();
    d.imprime(QStringLiteral("TURNO # 12"));
    d.imprime(igual);
    d.imprimeSigue(QStringLiteral("TICKET"));
    d.ponX(12);
    d.imprimeSigue(QStringLiteral("ABONO"));
    d.imprime();
    d.imprime(igual);
    // "12345678901" overruns its 10 cells to column 10 and still leaves column 11 blank before the
    // amount at 12. The 12-digit ticket ends at 11, but the amount's leading blanks do not
    // collide.
    const char *filas[][2] = {{"57", "120.00"}, {"12345678901", "1,234,567.00"}, {"123456789012", "5.00"}};
    for (const auto &f : filas) {
        d.imprimeSigue(AlineaDerecha(10, QString::fromUtf8(f[0])));
        d.ponX(12);
        d.imprimeSigue(AlineaDerecha(12, QString::fromUtf8(f[1])));
        d.imprime();
    }
    // An empty first piece makes a line whose only text starts at column 12.
    d.imprimeSigue(QString());
    d.ponX(12);
    d.imprimeSigue(QStringLiteral("----------"));
    d.imprime();
    d.imprimeSigue(QStringLiteral("TOT$"));
    d.ponX(12);
    d.imprimeSigue(QStringLiteral("1,234,692.00"));
    d.imprime();
    d.lineaVacia();
    d.lineaVacia();
    d.imprime(QStringLiteral("Responsable: ____________________"));
    return d;
}

const QStringList kCorte = {
    QStringLiteral("       Tepozcalo!"),
    QString(),
    QStringLiteral("TURNO # 12"),
    QString(39, u'='),
    QStringLiteral("TICKET      ABONO"),
    QString(39, u'='),
    QStringLiteral("        57        120.00"),
    QStringLiteral("12345678901 1,234,567.00"),
    QStringLiteral("123456789012        5.00"),
    QStringLiteral("            ----------"),
    QStringLiteral("TOT$        1,234,692.00"),
    QString(),
    QString(),
    QStringLiteral("Responsable: ____________________"),
};

// A stock listing, measured in points.
DocumentoImpresion existencias()
{
    DocumentoImpresion d(QStringLiteral("existencias"));
    // Here ponX takes points; 145 lands on column 28, so "Articulo" is followed by 20 blanks.
    d.ponUnidad(Unidad::Puntos);
    d.ponArriba();
    d.ponFuente(QStringLiteral("FontA11"), 8.5, true);
    d.imprime(QStringLiteral("Abarrotes Tepozcalo"));
    d.imprime(QStringLiteral("Existencias de Articulos TIENDA"));
    d.imprime(QStringLiteral("ALMACEN GENERAL"));
    d.lineaVacia();
    d.ponFuente(QStringLiteral("FontA11"), 8.5, false);
    const QString igual(32, u'=');
    d.imprime(igual);
    d.imprimeSigue(QStringLiteral("Articulo"));
    d.ponX(145);
    d.imprimeSigue(QStringLiteral("Existencias"));
    d.imprime();
    d.imprime(igual);
    const char *filas[][2] = {{"Jamon de pavo", "12"}, {"Galletas Marias Gamesa 170g", "3.5"}, {"Sal", "-4"}};
    for (const auto &f : filas) {
        d.ponX(0);
        d.imprimeSigue(QString::fromUtf8(f[0]));
        // The quantity field starts at column 18, and its visible digits start at 26. The
        // 27-character biscuit name reaches column 26, so "3.5" is pushed to 28.
        d.ponX(90);
        d.imprimeSigue(AlineaDerecha(10, QString::fromUtf8(f[1])));
        d.imprime();
    }
    d.lineaVacia();
    d.ponFuente(QStringLiteral("FontA11"), 8.5, true);
    d.imprime(igual);
    d.lineaVacia();
    d.imprime(QStringLiteral("Quelvo"));
    return d;
}

// Body font 8.5 of DejaVu Sans Mono: a column is 5.12 points, so 90 points is
// column 18 and 145 points column 28.
const QStringList kExistencias = {
    QStringLiteral("Abarrotes Tepozcalo"),
    QStringLiteral("Existencias de Articulos TIENDA"),
    QStringLiteral("ALMACEN GENERAL"),
    QString(),
    QString(32, u'='),
    QStringLiteral("Articulo                    Existencias"),
    QString(32, u'='),
    QStringLiteral("Jamon de pavo             12"),
    QStringLiteral("Galletas Marias Gamesa 170g 3.5"),
    QStringLiteral("Sal                       -4"),
    QString(),
    QString(32, u'='),
    QString(),
    QStringLiteral("Quelvo"),
};

} // namespace

void TstImpresion::initTestCase()
{
    const QString error = Prueba::preparaBase();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QProcess p;
    // pdftotext -v only has to start and finish; waitForFinished fails when the program cannot be
    // run.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    QVERIFY2(p.waitForFinished(30000), "pdftotext (poppler-utils) no está instalado");
}

void TstImpresion::init()
{
    m_config = config();
    // The current printer is saved because some tests set their own.
    m_impresora = Impresoras::actual();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The subfolder does not exist yet; muestras shows that fin() creates it.
    config().carpetaImpresion = m_dir->filePath(QStringLiteral("impresiones"));
    config().carpetaRespaldo = m_dir->filePath(QStringLiteral("respaldo"));
}

void TstImpresion::cleanup()
{
    config() = m_config;
    // Clears the test printer list a test may have set.
    Impresoras::ponListaPrueba(std::nullopt);
    Impresoras::ponActual(m_impresora);
    delete m_dir;
    m_dir = nullptr;
}

void TstImpresion::alineaDerecha_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("relleno") << 10 << "123" << "       123";
    QTest::newRow("justo") << 3 << "987" << "987";
    // The rows agree with padding by n minus the untrimmed length, then appending the trimmed
    // text. For " 12 " and 6 that is 2 blanks and "12". When the text is longer than n, nothing is
    // cut.
    QTest::newRow("blancos alrededor") << 6 << " 12 " << "  12";
    QTest::newRow("importe") << 9 << "30.00" << "    30.00";
    QTest::newRow("mas largo que n") << 3 << "1000" << "1000";
    QTest::newRow("largo con blancos") << 4 << "  12345  " << "12345";
    QTest::newRow("vacio") << 4 << "" << "    ";
    QTest::newRow("ancho cero") << 0 << "5" << "5";
    QTest::newRow("acentos") << 8 << "Señoría" << " Señoría";
}

void TstImpresion::alineaDerecha()
{
    QFETCH(int, n);
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(AlineaDerecha(n, texto), esperado);
}

void TstImpresion::colocacion_data()
{
    QTest::addColumn<bool>("puntos");
    // "columna|texto" places the text there; "+|texto" continues after the previous one.
    QTest::addColumn<QStringList>("elementos");
    QTest::addColumn<QString>("esperado");
    const QString b8(8, u' ');
    QTest::newRow("encabezado del recibo") << false
        << QStringList{"0|Cant", "3|Articulo", "22|Precio", "27|Importe"}
        << "Cant Articulo         Precio Importe";
    QTest::newRow("renglon sin choques") << false
        << QStringList{"0|  2", "3|Coca Cola 600ml", "22|   15.00", "27|    30.00"}
        << "  2Coca Cola 600ml       15.00 30.00";
    QTest::newRow("importe no se come los centavos") << false
        << QStringList{"22|1,500.00", "27| 1,500.00"}
        << QString(22, u' ') + "1,500.00 1,500.00";
    QTest::newRow("precio de nueve caracteres") << false
        << QStringList{"22|10,000.00", "27|   150.00"}
        << QString(22, u' ') + "10,000.00 150.00";
    QTest::newRow("cantidad larga") << false << QStringList{"0|1000", "3|Pan"} << "1000 Pan";
    QTest::newRow("los blancos no borran") << false << QStringList{"0|ABC", "0|      Z"} << "ABC   Z";
    QTest::newRow("textos que se tocan") << false << QStringList{"0|ABC", "3|DEF"} << "ABCDEF";
    QTest::newRow("sigue en la linea") << false << QStringList{"0|Total ", "+|42.50"} << "Total 42.50";
    QTest::newRow("sigue tras un texto movido") << false << QStringList{"0|Cant", "3|Art", "+|iculo"} << "Cant Articulo";
    QTest::newRow("choques en cadena") << false
        << QStringList{"0|AAAA", "6|BBBB", "2|CCCCC"} << "AAAA  BBBB CCCCC";
    // Column 4 is the blank inside "Coca Cola", but it still counts as covered, so X goes after
    // the whole text.
    QTest::newRow("no entra entre palabras") << false << QStringList{"0|Coca Cola", "4|X"} << "Coca Cola X";
    QTest::newRow("fuera de orden sin choque") << false << QStringList{"10|DERECHA", "0|IZQ"} << "IZQ       DERECHA";
    QTest::newRow("fuera de orden con choque") << false
        << QStringList{"10|DERECHA", "8|IZQUIERDA"} << QString(10, u' ') + "DERECHA IZQUIERDA";
    QTest::newRow("todo demasiado ancho") << false
        << QStringList{"0|1.25", "3|Refresco de manzana 2", "22|12,345.00", "27|123,456.00"}
        << "1.25 Refresco de manzana 2 12,345.00 123,456.00";
    QTest::newRow("nombre largo empuja la existencia") << false
        << QStringList{"0|Galletas Marias Gamesa 170g", "17|" + b8 + "12"} << "Galletas Marias Gamesa 170g 12";
    QTest::newRow("nombre corto no la mueve") << false
        << QStringList{"0|Jamon", "17|" + b8 + "12"} << "Jamon" + QString(20, u' ') + "12";
    // In points, 90 becomes column 18, one more than 17 in cells, hence 21 blanks instead of 20.
    QTest::newRow("puntos: 90 es la columna 18") << true
        << QStringList{"0|Jamon", "90|" + b8 + "12"} << "Jamon" + QString(21, u' ') + "12";
    QTest::newRow("puntos: nombre largo empuja") << true
        << QStringList{"0|Galletas Marias Gamesa 170g", "90|" + b8 + "12"} << "Galletas Marias Gamesa 170g 12";
    // A position with no text yields an empty line.
    QTest::newRow("solo posicion") << false << QStringList{"12|"} << "";
}

void TstImpresion::colocacion()
{
    QFETCH(bool, puntos);
    QFETCH(QStringList, elementos);
    QFETCH(QString, esperado);
    DocumentoImpresion d;
    d.ponUnidad(puntos ? Unidad::Puntos : Unidad::Caracteres);
    d.ponFuente(QStringLiteral("FontA11"), 8.5, false);
    for (const QString &e : elementos) {
        const int barra = e.indexOf(u'|');
        const QString pos = e.left(barra);
        // "+" keeps the current position, which after a placed text is just past its end.
        if (pos != QLatin1String("+")) d.ponX(pos.toDouble());
        d.imprimeSigue(e.mid(barra + 1));
    }
    d.imprime();
    // A second line proves that imprime() closed the first one and returned x to 0.
    d.imprime(QStringLiteral("siguiente"));
    QCOMPARE(d.lineasTexto(), (QStringList{esperado, QStringLiteral("siguiente")}));
}

void TstImpresion::posicionActual()
{
    DocumentoImpresion d;
    d.ponUnidad(Unidad::Caracteres);
    QCOMPARE(d.posX(), 0.0);
    d.imprimeSigue(QStringLiteral("Cant"));
    QCOMPARE(d.posX(), 4.0);
    d.ponX(3);
    QCOMPARE(d.posX(), 3.0);
    d.imprimeSigue(QStringLiteral("Articulo"));
    QCOMPARE(d.posX(), 13.0); // moved to 5 so as not to cover "Cant"
    d.imprime();
    QCOMPARE(d.posX(), 0.0);
    // After a unit change, ponX and posX work in the new unit.
    d.ponUnidad(Unidad::Puntos);
    d.ponX(90);
    QCOMPARE(d.posX(), 90.0);
    // The printable width of the roll, 205 points.
    QCOMPARE(d.anchoImprimible(), 205.0);
    d.ponUnidad(Unidad::Caracteres);
    QVERIFY(d.anchoImprimible() > 34 && d.anchoImprimible() < 35); // 72 mm in cells of 1/12 inch
}

void TstImpresion::muestras_data()
{
    QTest::addColumn<QString>("muestra");
    QTest::addColumn<QStringList>("esperado");
    QTest::newRow("recibo") << "recibo" << kRecibo;
    QTest::newRow("corte de caja") << "corte" << kCorte;
    QTest::newRow("existencias en puntos") << "existencias" << kExistencias;
}

void TstImpresion::muestras()
{
    QFETCH(QString, muestra);
    QFETCH(QStringList, esperado);
    // Anything other than "recibo" or "corte" builds the stock listing.
    DocumentoImpresion d = muestra == QLatin1String("recibo") ? recibo()
                           : muestra == QLatin1String("corte") ? corte()
                                                                : existencias();
    Prueba::Mensajero mensajes;
    // fin() returns the PDF path first and the text path second.
    const QStringList archivos = d.fin();
    QCOMPARE(mensajes.vistos.size(), 0);
    QCOMPARE(archivos.size(), 2);
    const QString pdf = archivos.at(0), txt = archivos.at(1);
    QVERIFY(pdf.endsWith(QLatin1String(".pdf")));
    QVERIFY(txt.endsWith(QLatin1String(".txt")));
    QCOMPARE(QFileInfo(pdf).absolutePath(), QFileInfo(config().carpetaImpresion).absoluteFilePath());
    QCOMPARE(QFileInfo(pdf).completeBaseName(), QFileInfo(txt).completeBaseName());
    // The receipt's files start with its type name "ticket-"; the other samples share the sample's
    // own name.
    QVERIFY(QFileInfo(pdf).completeBaseName().startsWith(muestra == QLatin1String("recibo") ? "ticket-" : muestra + "-"));

    QStringList texto = leeTexto(txt).split(u'\n');
    // Splitting after the final line feed leaves one empty element, which must be the last.
    QCOMPARE(texto.takeLast(), QString()); // every line ends with a line feed
    QCOMPARE(texto, esperado);

    // The PDF shows the same columns. Lines in a larger font have wider
    // columns, so only their words are compared; pdftotext does not keep
    // blank lines under a taller line, so blank lines are left out.
    QStringList leido = quitaSangria(pdfATexto(pdf, d.celdaPdf()));
    leido.removeAll(QString());
    // Layout pieces per text line, indexed like the lines of the text file; each carries its font.
    const auto disp = d.disposicion();
    QStringList propio;
    QList<bool> grande;
    for (int i = 0; i < texto.size(); ++i) {
        if (texto.at(i).trimmed().isEmpty()) continue;
        propio << sinBlancosFinales(texto.at(i));
        bool g = false;
        // A line counts as large if any of its pieces is bigger than the body font.
        for (const auto &c : disp.at(i)) g = g || c.fuente.tamano > d.fuenteCuerpo().tamano;
        grande << g;
    }
    QCOMPARE(leido.size(), propio.size());
    for (int i = 0; i < propio.size(); ++i) {
        // Large lines are compared with runs of blanks collapsed, since their columns are wider.
        if (grande.at(i)) QCOMPARE(leido.at(i).simplified(), propio.at(i).simplified());
        else QCOMPARE(leido.at(i), propio.at(i));
    }
}

namespace {
struct Palabra { double x0, y0, x1, y1; };
// Word boxes of a PDF, by word.
QMultiHash<QString, Palabra> cajas(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QMultiHash<QString, Palabra> r;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        r.insert(m.captured(5), {m.captured(1).toDouble(), m.captured(2).toDouble(),
                                 m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return r;
}
}

void TstImpresion::fuentesGrandes()
{
    DocumentoImpresion d = recibo();
    const QStringList archivos = d.fin();
    QCOMPARE(archivos.size(), 2);
    const auto c = cajas(archivos.first());
    QVERIFY(c.contains(QStringLiteral("EFECTIVO")));
    QVERIFY(c.contains(QStringLiteral("CAMBIO")));
    QVERIFY(c.contains(QStringLiteral("2,030.00")));
    // The body line's height is the unit for the size ratios below.
    const Palabra cuerpo = c.value(QStringLiteral("EFECTIVO"));
    const Palabra cambio = c.value(QStringLiteral("CAMBIO"));
    const Palabra total = c.value(QStringLiteral("2,030.00"));
    const Palabra separador = c.value(QString(50, u'='));
    const double altoCuerpo = cuerpo.y1 - cuerpo.y0;
    // The body shrank so that 50 columns fill the roll's printable width.
    QVERIFY2(qAbs((separador.x1 - separador.x0) - 205.0) < 0.5, qPrintable(QString::number(separador.x1 - separador.x0)));
    // The change line fits: it keeps 12 to 8.
    QVERIFY2(qAbs((cambio.y1 - cambio.y0) / altoCuerpo - 1.5) < 0.02, qPrintable(QString::number((cambio.y1 - cambio.y0) / altoCuerpo)));
    // 32 columns at 17 to 8 would not fit: the total shrinks to end at the right edge, still the largest text.
    const double proporcionTotal = (total.y1 - total.y0) / altoCuerpo;
    // The total is above the 1.5 of the change line but below 17/8, about 2.125, so it was shrunk.
    QVERIFY2(proporcionTotal > 1.5 && proporcionTotal < 17.0 / 8.0, qPrintable(QString::number(proporcionTotal)));
    QVERIFY2(total.x1 <= separador.x1 + 0.5, qPrintable(QStringLiteral("%1 > %2").arg(total.x1).arg(separador.x1)));
    // Besides not passing the separator's right edge, the total ends within 2 points of it.
    QVERIFY(total.x1 > separador.x1 - 2);
}

void TstImpresion::mismoSegundo()
{
    // Printouts made one after the other, several within the same second,
    // each keep their own files.
    QStringList todos;
    for (int i = 0; i < 4; ++i) {
        DocumentoImpresion d(QStringLiteral("ticket"));
        d.imprime(QStringLiteral("copia %1").arg(i));
        const QStringList a = d.fin();
        QCOMPARE(a.size(), 2);
        todos << a;
    }
    // Four printouts give eight distinct paths.
    QCOMPARE(QSet<QString>(todos.begin(), todos.end()).size(), 8);
    for (int i = 0; i < 4; ++i) {
        // Odd positions hold the text files, even positions the PDFs.
        QCOMPARE(leeTexto(todos.at(2 * i + 1)), QStringLiteral("copia %1\n").arg(i));
        QVERIFY(QFileInfo(todos.at(2 * i)).size() > 0);
    }

    // A name taken by someone else in this very second is skipped, not overwritten.
    static const QRegularExpression numero(QStringLiteral("^(.*-)(\\d+)\\.txt$"));
    // The last text file name ends in a dash and a number; the next number is rebuilt with the
    // same zero padding, so "-0004" would become "-0005".
    const auto m = numero.match(todos.last());
    QVERIFY(m.hasMatch());
    const int n = m.captured(2).toInt();
    const QString ajeno = m.captured(1) + QStringLiteral("%1.txt").arg(n + 1, m.captured(2).size(), 10, QLatin1Char('0'));
    {
        QFile f(ajeno);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ajeno\n");
    }
    DocumentoImpresion d(QStringLiteral("ticket"));
    d.imprime(QStringLiteral("otra"));
    const QStringList a = d.fin();
    QCOMPARE(a.size(), 2);
    // The taken name is skipped, and the foreign file keeps its content.
    QVERIFY(!a.contains(ajeno));
    QCOMPARE(leeTexto(ajeno), QStringLiteral("ajeno\n"));
    QCOMPARE(leeTexto(a.at(1)), QStringLiteral("otra\n"));
}

void TstImpresion::sinImpresora()
{
    // No print folder and an empty printer list send the printout to the backup folder.
    config().carpetaImpresion.clear();
    Impresoras::ponListaPrueba(QStringList{});
    Prueba::Mensajero mensajes;
    DocumentoImpresion d(QStringLiteral("corte"));
    d.imprime(QStringLiteral("Corte de caja del dia"));
    const QStringList archivos = d.fin();
    QCOMPARE(archivos.size(), 2);
    for (const QString &a : archivos) {
        QVERIFY(QFileInfo::exists(a));
        QCOMPARE(QFileInfo(a).absolutePath(), QFileInfo(config().carpetaRespaldo).absoluteFilePath());
    }
    QCOMPARE(leeTexto(archivos.at(1)), QStringLiteral("Corte de caja del dia\n"));
    QCOMPARE(mensajes.vistos.size(), 1);
    const Mensaje m = mensajes.vistos.first();
    QCOMPARE(m.icono, QMessageBox::Information);
    // Message title and text are checked exactly; the text ends with the PDF's path in native
    // separators.
    QCOMPARE(m.titulo, QStringLiteral("Punto de Quelvo"));
    QCOMPARE(m.texto, QStringLiteral("No hay ninguna impresora instalada.\nLa impresión se guardó en:\n")
                          + QDir::toNativeSeparators(archivos.first()));
}

namespace {
// A CUPS server with one queue, "Otra", that takes no job: any other printer is
// "not found", as a running CUPS answers for a queue that was removed.
class CupsSinColas : public QThread {
public:
    // m_ruta is the local socket path the CUPS client is later pointed at.
    explicit CupsSinColas(const QString &ruta) : m_ruta(ruta) {}
    // Starts the thread and waits up to 5 seconds for run() to report. The semaphore is released
    // even when listening fails, so a failure returns at once.
    bool escucha()
    {
        start();
        return m_listo.tryAcquire(1, 5000) && m_escucha;
    }
    // The loops in run() poll every 50 ms, so they see the interruption and let wait() return.
    ~CupsSinColas() override
    {
        requestInterruption();
        wait();
    }

protected:
    // Serves one connection at a time, reading requests until the client disconnects or the thread
    // is interrupted.
    void run() override
    {
        QLocalServer servidor;
        m_escucha = servidor.listen(m_ruta);
        m_listo.release();
        while (m_escucha && !isInterruptionRequested()) {
            if (!servidor.waitForNewConnection(50)) continue;
            std::unique_ptr<QLocalSocket> c(servidor.nextPendingConnection());
            QByteArray b;
            while (!isInterruptionRequested() && c->state() == QLocalSocket::ConnectedState) {
                // A timeout with nothing buffered just keeps polling.
                if (!c->waitForReadyRead(50) && c->bytesAvailable() == 0) continue;
                b += c->readAll();
                const qsizetype finCabecera = b.indexOf("\r\n\r\n");
                if (finCabecera < 0) continue;
                const QRegularExpressionMatch largo =
                    QRegularExpression(QStringLiteral("Content-Length: *(\\d+)"), QRegularExpression::CaseInsensitiveOption)
                        .match(QString::fromLatin1(b.left(finCabecera)));
                // Without a Content-Length the body is taken as empty.
                const qsizetype cuerpo = largo.hasMatch() ? largo.captured(1).toLongLong() : 0;
                // Waits for the whole body before answering.
                if (b.size() < finCabecera + 4 + cuerpo) continue;
                const QByteArray ipp = b.mid(finCabecera + 4, cuerpo);
                // The answered request is removed from the buffer, so a following request on the
                // same connection is read from the start.
                b.remove(0, finCabecera + 4 + cuerpo);
                // The list of printers, or the one asked for by its address, knows only "Otra".
                const quint16 operacion = ipp.size() >= 4 ? quint16(quint8(ipp[2]) << 8 | quint8(ipp[3])) : 0;
                const bool otra = operacion == 0x4002 || operacion == 0x4001 || ipp.contains("/printers/Otra");
                // Each attribute is the tag byte, a 2-byte big-endian name length, the name, a
                // 2-byte value length and the value: "attributes-charset" is 18 bytes, so its
                // length is 0x00 0x12.
                auto atributo = [](char etiqueta, const QByteArray &nombre, const QByteArray &valor) {
                    auto largo = [](qsizetype n) { return QByteArray(1, char(n >> 8)) + char(n & 0xff); };
                    return QByteArray(1, etiqueta) + largo(nombre.size()) + nombre + largo(valor.size()) + valor;
                };
                // IPP 2.0, its status, the request's id, the two attributes every answer carries.
                QByteArray r = QByteArray::fromHex(otra ? "02000000" : "02000406") + ipp.mid(4, 4) + '\x01'
                               + atributo('\x47', "attributes-charset", "utf-8")
                               + atributo('\x48', "attributes-natural-language", "en");
                if (otra)
                    r += '\x04' + atributo('\x42', "printer-name", "Otra")
                         + atributo('\x45', "printer-uri-supported", "ipp://localhost/printers/Otra")
                         + atributo('\x23', "printer-state", QByteArray::fromHex("00000003"))
                         + atributo('\x23', "printer-type", QByteArray::fromHex("00000004"))
                         + atributo('\x22', "printer-is-accepting-jobs", QByteArray(1, '\x00'));
                r += '\x03';
                // The HTTP length covers the IPP answer, which is built completely before it is
                // written.
                c->write("HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + QByteArray::number(r.size())
                         + "\r\n\r\n" + r);
                c->flush();
            }
        }
    }

private:
    QString m_ruta;
    // Released once by run() after listen(), whatever the result.
    QSemaphore m_listo;
    // Atomic because run() writes it on its thread while escucha() reads it on the test's.
    std::atomic<bool> m_escucha{false};
};
}

void TstImpresion::impresoraFalla_data()
{
    QTest::addColumn<bool>("conCups");   // a CUPS answers (and knows no such printer), else none does
    QTest::newRow("sin CUPS") << false;
    QTest::newRow("CUPS que no la conoce") << true;
}

// The stored printer is not one the system has (removed, or CUPS not running):
// the receipt is not lost, it goes to the backup folder and the cashier is told.
void TstImpresion::impresoraFalla()
{
    QFETCH(bool, conCups);
    // The socket lives in the test's temporary directory. In the "sin CUPS" row nothing listens
    // there.
    const QString ruta = m_dir->filePath(QStringLiteral("cups.sock"));
    CupsSinColas cups(ruta);
    if (conCups) QVERIFY(cups.escucha());
    // Whatever CUPS this machine runs, and whatever queues it has, is left aside.
    cupsSetServer(ruta.toUtf8().constData());
    // Restores the default server even when a failed check returns early.
    auto vuelve = qScopeGuard([] { cupsSetServer(nullptr); });
    config().carpetaImpresion.clear();
    // The stored printer is in the test list, so the fallback comes from printing, not from the
    // printer being absent from the list.
    Impresoras::ponListaPrueba(QStringList{QStringLiteral("Impresora Fantasma")});
    Impresoras::ponActual(QStringLiteral("Impresora Fantasma"));
    Prueba::Mensajero mensajes;
    DocumentoImpresion d = recibo();
    const QStringList archivos = d.fin();
    QCOMPARE(archivos.size(), 2);
    QCOMPARE(QFileInfo(archivos.first()).absolutePath(), QFileInfo(config().carpetaRespaldo).absoluteFilePath());
    // Only the first lines are compared, which leaves out the empty element after the last line
    // feed.
    QCOMPARE(leeTexto(archivos.at(1)).split(u'\n').mid(0, kRecibo.size()), kRecibo);
    QCOMPARE(mensajes.vistos.size(), 1);
    QCOMPARE(mensajes.vistos.first().icono, QMessageBox::Information);
    QCOMPARE(mensajes.vistos.first().texto,
             QStringLiteral("No se pudo imprimir en la impresora Impresora Fantasma.\nLa impresión se guardó en:\n")
                 + QDir::toNativeSeparators(archivos.first()));
}

void TstImpresion::carpetaInservible()
{
    // A file where the folder should be: the printout still lands in the backup folder.
    const QString estorbo = m_dir->filePath(QStringLiteral("estorbo"));
    {
        QFile f(estorbo);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A folder cannot be created under a regular file, so the print folder fails and the backup
    // folder is used.
    config().carpetaImpresion = estorbo + QStringLiteral("/impresiones");
    Prueba::Mensajero mensajes;
    DocumentoImpresion d;
    d.imprime(QStringLiteral("no se pierde"));
    const QStringList archivos = d.fin();
    QCOMPARE(archivos.size(), 2);
    QCOMPARE(QFileInfo(archivos.first()).absolutePath(), QFileInfo(config().carpetaRespaldo).absoluteFilePath());
    QCOMPARE(leeTexto(archivos.at(1)), QStringLiteral("no se pierde\n"));
    QCOMPARE(mensajes.vistos.size(), 1);
    QCOMPARE(mensajes.vistos.first().icono, QMessageBox::Information);
    QVERIFY(mensajes.vistos.first().texto.contains(QDir::toNativeSeparators(archivos.first())));
    // The message names both the unusable print folder and the backup path.
    QVERIFY(mensajes.vistos.first().texto.contains(QDir::toNativeSeparators(config().carpetaImpresion)));
}

void TstImpresion::enlacePlantado()
{
    // Links planted at every name the next printouts could take, pointing elsewhere.
    const QDir carpeta(config().carpetaImpresion);
    QVERIFY(QDir().mkpath(carpeta.path()));
    const QString objetivo = m_dir->filePath(QStringLiteral("objetivo"));
    const QDateTime ahora = QDateTime::currentDateTime();
    // 3 seconds times 300 numbers times 2 extensions gives 1800 links named like the printouts of
    // this second and the next two.
    for (int s = 0; s < 3; ++s)
        for (int n = 1; n <= 300; ++n)
            for (const char *ext : {".txt", ".pdf"}) {
                const QString nombre = QStringLiteral("corte-%1-%2%3")
                                           .arg(ahora.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss")))
                                           .arg(n, 4, 10, QLatin1Char('0'))
                                           .arg(QLatin1String(ext));
                // The targets do not exist; writing through a link would create them, which the
                // end of the test checks.
                QVERIFY(QFile::link(objetivo + QLatin1String(ext), carpeta.filePath(nombre)));
            }
    Prueba::Mensajero mensajes;
    DocumentoImpresion d(QStringLiteral("corte"));
    d.imprime(QStringLiteral("no sigue enlaces"));
    const QStringList archivos = d.fin();
    QCOMPARE(archivos.size(), 2);
    for (const QString &a : archivos) {
        // The files fin() wrote are not links, and they are still in the print folder.
        QVERIFY2(!QFileInfo(a).isSymLink(), qPrintable(a));
        QCOMPARE(QFileInfo(a).absolutePath(), QFileInfo(carpeta.path()).absoluteFilePath());
    }
    QCOMPARE(leeTexto(archivos.at(1)), QStringLiteral("no sigue enlaces\n"));
    // Nothing was written where the links point.
    QVERIFY(!QFileInfo::exists(objetivo + ".txt"));
    QVERIFY(!QFileInfo::exists(objetivo + ".pdf"));
    // Staying in the print folder needs no message.
    QVERIFY(mensajes.vistos.isEmpty());
}

void TstImpresion::ultimoRecursoPropio()
{
    // No printer, and neither the backup folder nor the documents folder can be made.
    const QByteArray home = qgetenv("HOME"), datos = qgetenv("XDG_DATA_HOME");
    auto regresa = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", datos);
    });
    const QString casa = m_dir->filePath(QStringLiteral("casa"));
    QVERIFY(QDir().mkpath(casa));
    // Regular files placed where the documents folder and the backup folder would go keep both
    // from being created.
    for (const QString &estorbo : {casa + QStringLiteral("/Documents"), m_dir->filePath(QStringLiteral("respaldo"))}) {
        QFile f(estorbo);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    qputenv("HOME", casa.toUtf8());
    // The data directory is redirected, so the last resort folder lands inside the temporary
    // directory.
    qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("datos")).toUtf8());
    config().carpetaImpresion.clear();
    Impresoras::ponListaPrueba(QStringList{});
    Prueba::Mensajero mensajes;
    DocumentoImpresion d(QStringLiteral("ticket"));
    d.imprime(QStringLiteral("en mi carpeta"));
    const QStringList archivos = d.fin();
    QCOMPARE(archivos.size(), 2);
    const QString propia = m_dir->filePath(QStringLiteral("datos/quelvo/impresiones-respaldo"));
    QCOMPARE(QFileInfo(archivos.first()).absolutePath(), QFileInfo(propia).absoluteFilePath());
    const QFile::Permissions permisos = QFile::permissions(propia);
    // The owner has read, write and execute rights, and the group and others have none.
    QVERIFY(permisos.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QFile::Permissions ajenos = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(permisos & ajenos, QFile::Permissions());
    QCOMPARE(leeTexto(archivos.at(1)), QStringLiteral("en mi carpeta\n"));
    QCOMPARE(mensajes.vistos.size(), 1);
    QVERIFY(mensajes.vistos.first().texto.contains(QDir::toNativeSeparators(archivos.first())));
}

void TstImpresion::paginas()
{
    // A printer's pages are shorter than a long printout: it goes on on the next page.
    DocumentoImpresion d;
    d.ponFuente(QStringLiteral("FontA11"), 8.5, false);
    // Forty lines, each with "Renglon i" and then i times 10 right-aligned in 8 at column 20.
    for (int i = 1; i <= 40; ++i) {
        d.imprimeSigue(QStringLiteral("Renglon %1").arg(i));
        d.ponX(20);
        d.imprime(AlineaDerecha(8, QString::number(i * 10)));
    }
    const QString pdf = m_dir->filePath(QStringLiteral("paginas.pdf"));
    {
        QPdfWriter w(pdf);
        // At 1200 dpi, w.width() and w.height() are in device pixels of a 227 by 150 point page
        // with 11 point margins.
        w.setResolution(1200);
        w.setPageSize(QPageSize(QSize(227, 150), QPageSize::Point, QString(), QPageSize::ExactMatch));
        w.setPageMargins(QMarginsF(11, 11, 11, 11), QPageLayout::Point);
        QPainter p;
        QVERIFY(p.begin(&w));
        int paginas = 1;
        // The callback counts each new page and passes on newPage()'s result.
        d.pinta(p, w.width(), w.height(), [&] { ++paginas; return w.newPage(); });
        QVERIFY(p.end());
        QVERIFY2(paginas >= 3, qPrintable(QString::number(paginas)));
    }
    QStringList leido = quitaSangria(pdfATexto(pdf, d.celdaPdf()));
    leido.removeAll(QString());
    QCOMPARE(leido.size(), 40);
    // The 8-wide field at 20 puts "10" at column 26, after 9 characters and 17 blanks.
    QCOMPARE(leido.first(), QStringLiteral("Renglon 1") + QString(17, u' ') + QStringLiteral("10"));
    // The PDF read back over all pages matches the document's own text lines, in order.
    QCOMPARE(leido, d.lineasTexto());
}

QTEST_MAIN(TstImpresion)
#include "tst_impresion.moc"
