/*
 * Tests how a DocumentoImpresion becomes ESC/POS bytes and how those bytes reach a printer. The
 * byte-level tests cover character encoding, formatting, column wrapping, font choice by paper
 * width, and a full receipt compared against files checked in beside the tests. The delivery tests
 * send to a fake network printer, a pseudo-terminal device and a folder, with the failure paths
 * included. init clears the tables, builds a fresh Sesion and resets the shared global Config, so
 * each test starts from the same destination, paper, drawer and folder settings. Prueba::Mensajero
 * collects what the cashier is shown, so tests can check whether a failure was reported.
 */
#include "impresora_prueba.h"
#include "soporte.h"
#include "ventas_prueba.h"

#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/salida/escpos.h"
#include "foundation/salida/impresion.h"
#include "foundation/vista/protegido.h"
#include "sales/recibo.h"
#include "sales/venta.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace PruebaVentas;

namespace {
// Three status bytes the fake printers send back in the runs where printing should succeed; the
// pseudo-terminal printer writes them after reading the queries.
const QByteArray Listo("\x12\x12\x12", 3);
}

// Thermal printers: the printer's bytes for a printout, and sending them.
class TstEscPos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void codigos_data();
    void codigos();
    void formato();
    void fuenteSegunElRollo_data();
    void fuenteSegunElRollo();
    void reciboComoElArchivo_data();
    void reciboComoElArchivo();
    void impresoraDeRed();
    void impresoraQueFalla_data();
    void impresoraQueFalla();
    void dispositivo();
    void carpetaGuardaLosBytes();
    void impresoraConCopiaEnCarpeta();
    void ventaEnLaImpresora_data();
    void ventaEnLaImpresora();

private:
    // Built anew in init over the prepared database and registered with sesion(); released in
    // cleanup.
    std::unique_ptr<Sesion> m_sesion;
    // Holds the backup and printout folders for every test; cleanup empties it.
    QTemporaryDir m_dir;
};

void TstEscPos::initTestCase()
{
    // An empty string means the database is ready; any text aborts the whole run with that
    // message.
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstEscPos::init()
{
    // Tables are cleared before the session is built, so no sale from an earlier test is visible.
    Prueba::limpiaTablas();
    m_sesion = std::make_unique<Sesion>(Prueba::bd());
    sesion(*m_sesion);
    // Config is shared global state, and tests change destination, paper, drawer and folder, so
    // each of those is set back here.
    Config &c = config();
    c.escpos = true;
    c.papelMm = 80;
    c.cajon = true;
    c.destinoEscpos.clear();
    c.carpetaImpresion.clear();
    // Backups land inside the temporary directory, where cleanup removes them.
    c.carpetaRespaldo = m_dir.filePath("respaldo");
}

void TstEscPos::cleanup()
{
    m_sesion.reset();
    Config &c = config();
    c.escpos = false;
    c.destinoEscpos.clear();
    // Removes the directory together with every printout and backup written in it.
    QDir(m_dir.path()).removeRecursively();
}

void TstEscPos::codigos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("bytes");
    // Each row gives a text and the exact bytes EscPos::codifica must return, one byte per
    // character.
    QTest::newRow("espanol") << QStringLiteral("áéíóúüñÑ¿¡") << QByteArray("\xA0\x82\xA1\xA2\xA3\x81\xA4\xA5\xA8\xAD");
    QTest::newRow("mayusculas") << QStringLiteral("ÁÉÍÓÚÜ") << QByteArray("\xB5\x90\xD6\xE0\xE9\x9A");
    // The euro sign takes a single byte; the ASCII digits, comma and point pass unchanged.
    QTest::newRow("euro y ascii") << QStringLiteral("€ $1,500.00") << QByteArray("\xD5 $1,500.00");
    // Never a printer command, never two bytes for one character.
    QTest::newRow("controles") << QString::fromUtf16(u"a\u0000b\u001Bc\u007F", 6) << QByteArray("a?b?c?");
    // Three characters, and three question marks: the emoji is one code point built with fromUcs4,
    // so it yields a single '?' and not one per UTF-16 half.
    QTest::newRow("fuera de la pagina") << QString::fromUtf16(u"漢\u200F") + QString::fromUcs4(U"😀") << QByteArray("???");
}

void TstEscPos::codigos()
{
    QFETCH(QString, texto);
    QFETCH(QByteArray, bytes);
    QCOMPARE(EscPos::codifica(texto), bytes);
}

void TstEscPos::formato()
{
    // One document is rendered at two widths and fonts, so the same text shows both wrapping
    // limits.
    DocumentoImpresion d;
    d.ponFuente("FontA11", 8, false);
    d.imprime("Hola");
    // imprimeSigue leaves the line open, so the "$5" printed next ends that same line, as the
    // expected "Total ... $5\n" bytes show.
    d.imprimeSigue("Total ");
    d.ponFuente("FontA11", 8, true);
    d.imprime("$5");
    d.ponFuente("FontA12", 17, true);
    // "GRANDE" is six characters; doubled in width it needs twelve columns, so it fits the
    // 12-column run but not the 11-column one.
    d.imprime("GRANDE");
    d.ponFuente("FontA11", 8, false);
    // Fourteen characters wrap as 12 + 2 at twelve columns and as 11 + 3 at eleven.
    d.imprime(QString(14, 'x'));
    auto b = [](const char *t, int n) { return QByteArray(t, n); };
    // Built through the lambda with explicit lengths because the sequences contain zero bytes,
    // where a plain C-string constructor would stop.
    const QByteArray texto = "Hola\n" + b("Total \x1B" "E\x01$5\n\x1B" "E\x00", 15);
    // Both outputs end with these same four bytes.
    const QByteArray corte = "\x1DVB\x03";
    // Twelve columns: twice as wide still fits; the long line goes on in the next one.
    QCOMPARE(EscPos::documentoEn(d, EscPos::Fuente::A, 12, true),
             b("\x1B@\x1Bp\x00\x19\xFA\x1Bt\x13\x1BM\x00", 13) + texto
                 + b("\x1D!\x11\x1B" "E\x01GRANDE\n\x1B" "E\x00\x1D!\x00", 19) + "xxxxxxxxxxxx\nxx\n" + corte);
    // Eleven columns in font B, no drawer: the larger line is only double high.
    QCOMPARE(EscPos::documentoEn(d, EscPos::Fuente::B, 11, false),
             b("\x1B@\x1Bt\x13\x1BM\x01", 8) + texto
                 + b("\x1D!\x01\x1B" "E\x01GRANDE\n\x1B" "E\x00\x1D!\x00", 19) + "xxxxxxxxxxx\nxxx\n" + corte);
}

void TstEscPos::fuenteSegunElRollo_data()
{
    QTest::addColumn<int>("papel");
    QTest::addColumn<int>("ancho");
    QTest::addColumn<char>("fuente");
    QTest::addColumn<int>("lineas");
    // Columns are paper, text width, expected font byte and line count: at 80 mm, 48 is the widest
    // in font A, 49 goes to B and 65 wraps.
    QTest::newRow("80 mm, cabe en A") << 80 << 48 << '\x00' << 1;
    QTest::newRow("80 mm, B") << 80 << 49 << '\x01' << 1;
    QTest::newRow("80 mm, ni en B") << 80 << 65 << '\x01' << 2;
    // At 58 mm, 42 is the widest that still fits in B, and 43 wraps onto a second line.
    QTest::newRow("58 mm, cabe en A") << 58 << 32 << '\x00' << 1;
    QTest::newRow("58 mm, B") << 58 << 42 << '\x01' << 1;
    QTest::newRow("58 mm, ni en B") << 58 << 43 << '\x01' << 2;
}

void TstEscPos::fuenteSegunElRollo()
{
    QFETCH(int, papel);
    QFETCH(int, ancho);
    QFETCH(char, fuente);
    QFETCH(int, lineas);
    DocumentoImpresion d;
    d.imprime(QString(ancho, 'w'));
    // documento chooses the font from the paper width. Without the drawer, the header seen in
    // formato has a two-byte and a three-byte command first, so the font choice starts at offset
    // 5.
    const QByteArray b = EscPos::documento(d, papel, false);
    QCOMPARE(b.mid(5, 3), QByteArray("\x1BM", 2) + fuente);
    // Each printed line ends in '\n', so a wrap shows as a second newline; counting 'w' proves no
    // character is lost at the break.
    QCOMPARE(int(b.count('\n')), lineas);
    QCOMPARE(int(b.count('w')), ancho);
}

void TstEscPos::reciboComoElArchivo_data()
{
    QTest::addColumn<int>("columnas");
    QTest::addColumn<int>("fuente");
    // The expected file is named by column count only, so each row reads its own file.
    QTest::newRow("42 columnas (58 mm, fuente B)") << 42 << int(EscPos::Fuente::B);
    QTest::newRow("32 columnas (58 mm, fuente A)") << 32 << int(EscPos::Fuente::A);
}

// A top-up receipt with accents, paid in cash, against the bytes checked in beside the tests.
// QUELVO_REGENERA=1 writes the files anew (to be read over before checking them in).
void TstEscPos::reciboComoElArchivo()
{
    QFETCH(int, columnas);
    QFETCH(int, fuente);
    // Accented branch data puts the encoding to work in the receipt header.
    m_sesion->ponSucursal("Peñón", "Av. Juárez 1");
    Venta v(*m_sesion);
    v.AbreTicket();
    v.AgregaArticuloTicket("JALAPEÑOS LA COSTEÑA", 1, *Dinero::estricto("18.5"), Dinero::deEntero(10));
    // 2 × 18.50 + 13 + 1450 = 1500, the total checked next.
    v.CambiaCantidad(0, Dinero::deEntero(2));
    v.AgregaArticuloTicket("AGUA PEÑAFIEL ÁCIDA", 2, *Dinero::estricto("13"), Dinero::deEntero(10));
    v.AgregaArticuloTicket("RECARGA TELCEL ¡100!", 3, *Dinero::estricto("1450"), Dinero::deEntero(10));
    QCOMPARE(v.total().formato(), QStringLiteral("1,500.00"));
    QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);
    // Exactly the total is received, so the change is zero.
    v.ponRecibido(Dinero::deEntero(1500));
    QCOMPARE(v.RegistraPagoEfectivo(), Venta::Resultado::Hecho);
    const DocumentoImpresion doc = DocumentoRecibo(v, "7771234567");
    QByteArray b = EscPos::documentoEn(doc, EscPos::Fuente(fuente), columnas, true);
    // The moment of printing is the one line that changes from run to run.
    const QString momento = doc.lineasTexto()[4];
    // Checking for " = " fails loudly if the layout shifts and index 4 no longer holds the time.
    QVERIFY(momento.contains(" = "));
    // codifica yields the same bytes the printout used, so the varying time is replaced by
    // constant text and the comparison is stable.
    b.replace(EscPos::codifica(momento), QByteArray("01/01/26 = 12:00:00"));
    const QString archivo = QStringLiteral(QUELVO_DATOS_PRUEBA "/recibo-%1.escpos").arg(columnas);
    if (qEnvironmentVariableIsSet("QUELVO_REGENERA")) {
        QFile f(archivo);
        // After writing, the file is still read back below, so a regenerating run passes against
        // what it just wrote.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
    QFile f(archivo);
    // A missing file fails with its path in the message.
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(archivo));
    QCOMPARE(b, f.readAll());
}

void TstEscPos::impresoraDeRed()
{
    // Fake network printer that answers its status queries with Listo.
    ImpresoraDeRed impresora(Listo);
    config().destinoEscpos = impresora.destino();
    DocumentoImpresion d("listado");
    d.imprime("Existencias de Articulos");
    d.ponCajon(true);
    Prueba::Mensajero msj;
    // Printed with no folder configured, fin returns no files.
    QCOMPARE(d.fin(), QStringList());
    QCOMPARE(impresora.recibido(), EscPos::documento(d, 80, true));
    // Before the document, the printer is asked three three-byte questions, recorded apart from
    // what it received.
    QCOMPARE(impresora.pregunta(), QByteArray("\x10\x04\x01\x10\x04\x02\x10\x04\x04", 9));
    QVERIFY(msj.vistos.isEmpty());
}

void TstEscPos::impresoraQueFalla_data()
{
    QTest::addColumn<QByteArray>("estado");
    QTest::addColumn<QString>("motivo");
    QTest::addColumn<bool>("cajon");   // a cash sale's printout: the drawer opens all the same
    // As a printer out of paper answers: offline, paper end as the cause, the roll sensor empty.
    const QByteArray sinPapel("\x1A\x32\x72", 3);
    QTest::newRow("no contesta") << QByteArray() << "no contestó" << false;
    QTest::newRow("no contesta, cajón") << QByteArray() << "no contestó" << true;
    QTest::newRow("sin papel") << sinPapel << "la impresora está sin papel" << false;
    QTest::newRow("sin papel, cajón") << sinPapel << "la impresora está sin papel" << true;
    QTest::newRow("sin papel, aún en línea") << QByteArray("\x12\x12\x72", 3) << "la impresora está sin papel" << false;
    QTest::newRow("tapa abierta") << QByteArray("\x1A\x16\x12", 3) << "la impresora tiene la tapa abierta" << false;
    // With the drawer the message is checked only for the shorter phrase, since the test looks for
    // containment.
    QTest::newRow("tapa abierta, cajón") << QByteArray("\x1A\x16\x12", 3) << "tapa abierta" << true;
    QTest::newRow("fuera de linea") << QByteArray("\x1A\x12\x12", 3) << "la impresora está fuera de línea" << false;
    QTest::newRow("fuera de linea, cajón") << QByteArray("\x1A\x12\x12", 3) << "fuera de línea" << true;
    QTest::newRow("conexion rechazada") << QByteArray("rechaza") << "no se pudo conectar" << false;
}

// The printout goes to the backup folder, within the limit, and the cashier is told.
void TstEscPos::impresoraQueFalla()
{
    QFETCH(QByteArray, estado);
    QFETCH(QString, motivo);
    QFETCH(bool, cajon);
    std::unique_ptr<ImpresoraDeRed> impresora;
    if (estado == "rechaza") {
        // A port nobody listens on: bind one, then let it go.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n);
        ::close(fd);
        config().destinoEscpos = QStringLiteral("127.0.0.1:%1").arg(ntohs(a.sin_port));
    } else {
        impresora = std::make_unique<ImpresoraDeRed>(estado);
        config().destinoEscpos = impresora->destino();
    }
    DocumentoImpresion d("ticket");
    d.imprime("Ticket # 5");
    d.ponCajon(cajon);
    Prueba::Mensajero msj;
    QElapsedTimer t;
    t.start();
    // Whatever the failure, fin writes three files, the first in the backup folder and the third
    // with the printer bytes.
    const QStringList archivos = d.fin();
    // Generous against a busy machine; a printer that never answers must not hold the till.
    QVERIFY2(t.elapsed() < 6500, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(archivos.size(), 3);
    QVERIFY(archivos[0].startsWith(config().carpetaRespaldo));
    QCOMPARE(msj.vistos.size(), 1);
    QVERIFY2(msj.vistos[0].texto.contains(motivo), qPrintable(msj.vistos[0].texto));
    QFile bytes(archivos[2]);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    // The saved bytes are the whole document, drawer pulse included when asked.
    QCOMPARE(bytes.readAll(), EscPos::documento(d, 80, cajon));
    // Only a printer that answered is sent anything: the drawer's real-time pulse when asked.
    const bool contesto = impresora && !estado.isEmpty();
    if (impresora) QCOMPARE(impresora->recibido(), contesto && cajon ? QByteArray("\x10\x14\x01\x00\x01", 5) : QByteArray());
}

// A device file (here a terminal pair standing in for /dev/usb/lp0): asked, then sent.
void TstEscPos::dispositivo()
{
    // The pseudo-terminal master plays the printer; the slave's path is the destination the code
    // opens like a device.
    const int maestro = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(maestro >= 0);
    QVERIFY(::grantpt(maestro) == 0 && ::unlockpt(maestro) == 0);
    const QString esclavo = QString::fromLocal8Bit(::ptsname(maestro));
    // Raw, and kept so while the test holds a descriptor: bytes pass as they are.
    const int abierto = ::open(::ptsname(maestro), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(abierto, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(abierto, TCSANOW, &t);
    QByteArray recibido;
    std::thread impresora([&] {
        QByteArray todo;
        char b[4096];
        bool contestado = false;
        for (;;) {
            pollfd p{maestro, POLLIN, 0};
            // Half a second of silence ends the loop, so the thread finishes shortly after the
            // last byte.
            if (::poll(&p, 1, 500) <= 0) break;
            const ssize_t n = ::read(maestro, b, sizeof b);
            if (n <= 0) break;
            todo.append(b, n);
            // The first nine bytes are the status queries, as in impresoraDeRed; the fake printer
            // answers once, then only reads.
            if (!contestado && todo.size() >= 9) {
                ::write(maestro, Listo.constData(), 3);
                contestado = true;
            }
        }
        // The queries are dropped, leaving only the document bytes.
        recibido = todo.mid(9);
    });
    config().destinoEscpos = esclavo;
    DocumentoImpresion d;
    d.imprime("Corte de caja");
    Prueba::Mensajero msj;
    QCOMPARE(d.fin(), QStringList());
    // The thread writes recibido, so it is joined before the result is read.
    impresora.join();
    ::close(abierto);
    ::close(maestro);
    QCOMPARE(recibido, EscPos::documento(d, 80, false));
    QVERIFY(msj.vistos.isEmpty());
}

void TstEscPos::carpetaGuardaLosBytes()
{
    config().carpetaImpresion = m_dir.filePath("impresiones");
    config().papelMm = 58;
    DocumentoImpresion d("ticket");
    // No printer destination (init clears it) and a folder set: the printout goes only to the
    // folder, in 58 mm paper.
    d.imprime("Añadido ¡gracias!");
    d.ponCajon(true);
    const QStringList archivos = d.fin();
    QCOMPARE(archivos.size(), 3);
    QVERIFY(archivos[2].endsWith(".escpos"));
    QFile f(archivos[2]);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), EscPos::documento(d, 58, true));
    // With the drawer setting off, no pulse.
    config().cajon = false;
    // A second fin on the same document writes another set of files.
    const QStringList otros = d.fin();
    QFile g(otros[2]);
    QVERIFY(g.open(QIODevice::ReadOnly));
    QCOMPARE(g.readAll(), EscPos::documento(d, 58, false));
    config().carpetaImpresion.clear();
}

// A printout folder left from the first start does not keep the printout from
// the thermal printer: the printer prints it and the folder keeps a copy.
void TstEscPos::impresoraConCopiaEnCarpeta()
{
    // With both a printer and a folder set, the printer prints without a drawer pulse, since
    // ponCajon is not called, and the folder still gets its three files.
    ImpresoraDeRed impresora(Listo);
    config().destinoEscpos = impresora.destino();
    config().carpetaImpresion = m_dir.filePath("impresiones");
    DocumentoImpresion d("ticket");
    d.imprime("Ticket # 7");
    Prueba::Mensajero msj;
    const QStringList archivos = d.fin();
    QCOMPARE(impresora.recibido(), EscPos::documento(d, 80, false));
    QCOMPARE(archivos.size(), 3);
    QVERIFY(archivos[0].startsWith(config().carpetaImpresion));
    QVERIFY(msj.vistos.isEmpty());
    config().carpetaImpresion.clear();
}

void TstEscPos::ventaEnLaImpresora_data()
{
    QTest::addColumn<bool>("efectivo");
    // "muda" builds a fake printer with an empty answer, so it accepts the connection but never
    // replies.
    QTest::addColumn<QString>("impresora");   // "lista", "rechaza" (nobody listens), "muda" (never answers)
    QTest::newRow("efectivo: abre el cajón") << true << "lista";
    QTest::newRow("tarjeta: el cajón no se abre") << false << "lista";
    QTest::newRow("impresora apagada") << true << "rechaza";
    QTest::newRow("impresora que no contesta") << true << "muda";
}

// A paid sale's receipt on a network printer: the bytes of its document, the drawer's
// pulse only for cash; a dead printer leaves the sale stored and the receipt in the folder.
void TstEscPos::ventaEnLaImpresora()
{
    QFETCH(bool, efectivo);
    QFETCH(QString, impresora);
    std::unique_ptr<ImpresoraDeRed> red;
    if (impresora == "rechaza") {
        // Port 1 on loopback has no listener in the test environment, so the connection is
        // refused.
        config().destinoEscpos = QStringLiteral("127.0.0.1:1");
    } else {
        red = std::make_unique<ImpresoraDeRed>(impresora == "lista" ? Listo : QByteArray());
        config().destinoEscpos = red->destino();
    }
    Venta v(*m_sesion);
    v.AbreTicket();
    v.AgregaArticuloTicket("CAFÉ DE OLLA", 1, *Dinero::estricto("22.5"), Dinero::deEntero(10));
    QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);
    if (efectivo) {
        // 50 received against a 22.50 sale.
        v.ponRecibido(Dinero::deEntero(50));
        QCOMPARE(v.RegistraPagoEfectivo(), Venta::Resultado::Hecho);
    } else {
        // The card path is prepared before it is registered.
        v.PreparaPagoTarjeta();
        QCOMPARE(v.RegistraPagoTarjeta("TARJETA"), Venta::Resultado::Hecho);
    }
    Prueba::Mensajero msj;
    QElapsedTimer t;
    t.start();
    // The time limit holds even when the printer never answers.
    Imprimir_ListView(v, QString());
    QVERIFY2(t.elapsed() < 6500, qPrintable(QString::number(t.elapsed())));
    // The sale stays paid in the database whatever happened at the printer.
    QCOMPARE(Prueba::valor(QStringLiteral("select pagada from ticket where id_ticket = %1").arg(v.numero())), QStringLiteral("1"));
    // Three bytes that, per the checks below, come right after the two-byte start only for cash.
    const QByteArray pulso("\x1B\x70\x00", 3);
    if (impresora == "lista") {
        QVERIFY(msj.vistos.isEmpty());
        const QByteArray b = red->recibido();
        // Printed a moment ago: the same document built now differs at most in its time line.
        const DocumentoImpresion doc = DocumentoRecibo(v, QString());
        QByteArray esperado = EscPos::documento(doc, 80, efectivo);
        // Line counts must match, and at most one line, the time, may differ.
        const QList<QByteArray> lineas = b.split('\n'), esperadas = esperado.split('\n');
        QCOMPARE(lineas.size(), esperadas.size());
        int distintas = 0;
        for (int i = 0; i < lineas.size(); ++i) distintas += lineas[i] != esperadas[i];
        QVERIFY(distintas <= 1);
        QCOMPARE(b.startsWith(QByteArray("\x1B\x40", 2) + pulso), efectivo);
        // For card payments the pulse must appear nowhere, not just not at the start.
        QCOMPARE(b.contains(pulso), efectivo);
        return;
    }
    QCOMPARE(msj.vistos.size(), 1);
    QVERIFY(msj.vistos[0].texto.contains(QStringLiteral("impresora de tickets")));
    // Exactly one receipt backup, found by the ticket name pattern.
    const QStringList guardados = QDir(config().carpetaRespaldo).entryList({"ticket*.escpos"}, QDir::Files);
    QCOMPARE(guardados.size(), 1);
    QFile f(config().carpetaRespaldo + "/" + guardados[0]);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains(EscPos::codifica(QStringLiteral("CAFÉ DE OLLA"))));
    // A silent printer is asked its status but sent no receipt bytes.
    if (red) QCOMPARE(red->recibido(), QByteArray());
}

int main(int argc, char **argv)
{
    // All slots run under an Aplicacion built from the command-line arguments.
    Aplicacion app(argc, argv);
    TstEscPos t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_escpos.moc"
