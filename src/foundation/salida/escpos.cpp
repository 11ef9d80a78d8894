/*
 * Turns a DocumentoImpresion into ESC/POS bytes and delivers them to a thermal printer. lineas
 * flattens the layout into fixed-width rows with a bold flag per character. documentoEn emits
 * font, size and bold commands, wrapping at the roll's width and ending with a cut, while
 * documento only picks the font that fits. envia chooses CUPS, a device file or TCP by the
 * destination's form. The device and network paths read the status first and can fire the drawer's
 * real-time pulse.
 */
#include "foundation/salida/escpos.h"

#include "foundation/salida/impresion.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTcpSocket>

#include <cups/cups.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
// Code page 858 from 0x80 on (850 with the euro sign at 0xD5).
const char16_t Pagina858[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x20AC, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char ESC = 0x1B, GS = 0x1D, DLE = 0x10, EOT = 0x04, LF = 0x0A;
constexpr char PaginaEuro = 19;   // ESC t: PC858

char byteDe(char32_t c)
{
    // Printable ASCII passes unchanged; anything else is searched in Pagina858, index i giving
    // byte 0x80 + i, and a miss gives '?'.
    if (c >= 0x20 && c < 0x7F) return char(c);
    for (int i = 0; i < 128; ++i)
        if (Pagina858[i] == c) return char(0x80 + i);
    return '?';
}

QByteArray inicio(bool cajon)
{
    QByteArray b;
    // ESC @ resets first, since a reset would also undo the code page ESC t selects after it; the
    // drawer pulse, when asked, sits between them.
    b += ESC;
    b += '@';
    if (cajon) b += QByteArray::fromRawData("\x1B\x70\x00\x19\xFA", 5);
    b += ESC;
    b += 't';
    b += PaginaEuro;
    return b;
}

// One printed line: its characters and, for each, whether it is bold.
struct LineaTicket {
    // letras and negritas always share one length, the line's width; grande marks a non-blank cell
    // in a font larger than the body's.
    QList<char32_t> letras;
    QList<bool> negritas;
    bool grande = false;
};

// The printout's lines as its text rendering places them (blanks never erase),
// with the style of each character.
QList<LineaTicket> lineas(const DocumentoImpresion &d)
{
    const double cuerpo = d.fuenteCuerpo().tamano;
    QList<LineaTicket> r;
    for (const auto &l : d.disposicion()) {
        LineaTicket t;
        int largo = 0;
        // The width is the furthest column any non-empty cell reaches: a cell at column 10 with 5
        // characters makes it 15, and a cell of only spaces still counts.
        for (const auto &c : l)
            if (!c.texto.isEmpty()) largo = std::max(largo, c.columna + int(c.texto.size()));
        t.letras.fill(U' ', largo);
        t.negritas.fill(false, largo);
        for (const auto &c : l) {
            // Blank cells and spaces inside a cell are never copied, so a later cell cannot erase
            // an earlier one; blank cells never make a line grande.
            if (c.texto.trimmed().isEmpty()) continue;
            if (c.fuente.tamano > cuerpo) t.grande = true;
            for (int i = 0; i < c.texto.size(); ++i) {
                if (c.texto.at(i).isSpace()) continue;
                // unicode() yields UTF-16 units, so a character outside the basic plane arrives as
                // two surrogate values, handled below.
                t.letras[c.columna + i] = c.texto.at(i).unicode();
                t.negritas[c.columna + i] = c.fuente.negrita;
            }
        }
        // A character beyond the basic plane fills two text columns and prints as one "?".
        for (int i = 0; i < t.letras.size(); ++i)
            if (QChar::isHighSurrogate(char16_t(t.letras[i])) && i + 1 < t.letras.size()
                && QChar::isLowSurrogate(char16_t(t.letras[i + 1]))) {
                t.letras[i] = U'?';
                t.letras[i + 1] = U' ';
            }
        r << t;
    }
    return r;
}
}

namespace EscPos {

int columnas(int papelMm, Fuente f)
{
    if (papelMm <= 58) return f == Fuente::A ? 32 : 42;
    return f == Fuente::A ? 48 : 64;
}

QByteArray codifica(const QString &texto)
{
    QByteArray r;
    for (char32_t c : texto.toUcs4()) r += byteDe(c);
    return r;
}

QByteArray soloCajon() { return inicio(true); }

QByteArray documentoEn(const DocumentoImpresion &d, Fuente f, int ancho, bool cajon)
{
    QByteArray b = inicio(cajon);
    b += ESC;
    b += 'M';
    b += char(f == Fuente::A ? 0 : 1);
    for (const LineaTicket &l : lineas(d)) {
        const int largo = int(l.letras.size());
        // Double width only if the doubled line fits: at ancho 48, a 20-column line (40) goes
        // double; a 30-column one (60) is only double high.
        const bool doble = l.grande && 2 * largo <= ancho;
        if (l.grande) {
            b += GS;
            b += '!';
            b += char(doble ? 0x11 : 0x01);
        }
        bool negrita = false;
        // A line wider than the roll goes on in the next line, never cut.
        for (int desde = 0; desde < largo || desde == 0; desde += ancho) {
            for (int i = desde; i < std::min(largo, desde + ancho); ++i) {
                // Bold switches only on a non-space character whose flag differs, so spaces never
                // cost a command; the state carries across chunks.
                if (l.negritas[i] != negrita && l.letras[i] != U' ') {
                    negrita = l.negritas[i];
                    b += ESC;
                    b += 'E';
                    b += char(negrita ? 1 : 0);
                }
                b += byteDe(l.letras[i]);
            }
            b += LF;
            if (largo == 0) break;
        }
        if (negrita) {
            b += ESC;
            b += 'E';
            b += char(0);
        }
        if (l.grande) {
            b += GS;
            b += '!';
            b += char(0);
        }
    }
    // Feed to the cutter, then a partial cut.
    b += GS;
    b += 'V';
    b += char(66);
    b += char(3);
    return b;
}

QByteArray documento(const DocumentoImpresion &d, int papelMm, bool cajon)
{
    int ancho = 0;
    // On 80 mm a widest line of 50 exceeds Font A's 48 and gets Font B at 64; on 58 mm a line of
    // 45 gets Font B at 42 and wraps.
    for (const LineaTicket &l : lineas(d)) ancho = std::max(ancho, int(l.letras.size()));
    const Fuente f = ancho <= columnas(papelMm, Fuente::A) ? Fuente::A : Fuente::B;
    return documentoEn(d, f, columnas(papelMm, f), cajon);
}

namespace {
// The status bytes of DLE EOT 1 (printer), 2 (offline cause) and 4 (roll
// sensor); empty when the printer is ready. An offline printer says why in the
// second byte, and the roll sensor says the paper ended even when the printer
// has not stopped yet.
QString leeEstado(const QByteArray &r)
{
    // r must hold at least three bytes; each is first tested against a fixed mask and pattern, and
    // any mismatch means no status.
    for (char c : r)
        if ((uchar(c) & 0x93) != 0x12) return QStringLiteral("la impresora respondió algo que no es su estado");
    const bool fueraDeLinea = uchar(r[0]) & 0x08;
    // Cover, paper and error are tested before offline, so an offline printer reports its cause
    // when the second or third byte gives one.
    if (uchar(r[1]) & 0x04) return QStringLiteral("la impresora tiene la tapa abierta");
    if (uchar(r[1]) & 0x20 || uchar(r[2]) & 0x60) return QStringLiteral("la impresora está sin papel");
    if (uchar(r[1]) & 0x40) return QStringLiteral("la impresora tiene un error");
    if (fueraDeLinea) return QStringLiteral("la impresora está fuera de línea");
    return {};
}

// Opens the drawer at once (DLE DC4 1: pin 2, 100 ms), even while the printer
// is offline, out of paper or open: it acts on it as it arrives.
const QByteArray PulsoInmediato("\x10\x14\x01\x00\x01", 5);

// Three DLE EOT queries, for statuses 1, 2 and 4, each answered by one byte, so readers wait for
// exactly three bytes in that order.
const QByteArray PreguntaEstado("\x10\x04\x01\x10\x04\x02\x10\x04\x04", 9);

bool enviaRed(const QByteArray &bytes, const QString &host, quint16 puerto, Envio &envio, int limiteMs)
{
    // One deadline covers connecting, the status exchange and sending, so the whole call keeps to
    // limiteMs.
    QDeadlineTimer plazo(limiteMs);
    QTcpSocket s;
    s.connectToHost(host, puerto);
    if (!s.waitForConnected(int(plazo.remainingTime()))) {
        envio.error = QStringLiteral("no se pudo conectar con la impresora %1:%2 (%3)").arg(host).arg(puerto).arg(s.errorString());
        return false;
    }
    s.write(PreguntaEstado);
    QByteArray estado;
    while (estado.size() < 3 && !plazo.hasExpired()) {
        if (!s.bytesAvailable() && !s.waitForReadyRead(int(std::max<qint64>(1, plazo.remainingTime())))) break;
        estado += s.read(3 - estado.size());
    }
    if (estado.size() < 3) {
        envio.error = QStringLiteral("la impresora %1:%2 no contestó").arg(host).arg(puerto);
        return false;
    }
    if (const QString e = leeEstado(estado); !e.isEmpty()) {
        envio.error = e;
        // With the drawer asked, only the real-time pulse goes out, and cajonAbierto is true only
        // if it was fully written in time; the print is not sent.
        if (envio.cajon) {
            s.write(PulsoInmediato);
            envio.cajonAbierto = s.waitForBytesWritten(int(std::max<qint64>(1, plazo.remainingTime()))) && s.bytesToWrite() == 0;
            s.disconnectFromHost();
            if (s.state() != QAbstractSocket::UnconnectedState) s.waitForDisconnected(int(std::max<qint64>(1, plazo.remainingTime())));
        }
        return false;
    }
    s.write(bytes);
    while (s.bytesToWrite() > 0 && !plazo.hasExpired())
        if (!s.waitForBytesWritten(int(std::max<qint64>(1, plazo.remainingTime())))) break;
    if (s.bytesToWrite() > 0) {
        envio.error = QStringLiteral("la impresora %1:%2 no recibió la impresión completa").arg(host).arg(puerto);
        return false;
    }
    s.disconnectFromHost();
    if (s.state() != QAbstractSocket::UnconnectedState) s.waitForDisconnected(int(std::max<qint64>(1, plazo.remainingTime())));
    envio.cajonAbierto = envio.cajon;
    return true;
}

bool enviaDispositivo(const QByteArray &bytes, const QString &ruta, Envio &envio, int limiteMs)
{
    QDeadlineTimer plazo(limiteMs);
    const QByteArray nombre = QFile::encodeName(ruta);
    // O_NONBLOCK lets poll enforce the deadline on every read and write; O_NOCTTY keeps a serial
    // device from becoming the controlling terminal.
    const int fd = ::open(nombre.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        envio.error = QStringLiteral("no se pudo abrir %1 (%2)").arg(ruta, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    auto espera = [&](short evento) {
        pollfd p{fd, evento, 0};
        // True only when poll reports the awaited event before the deadline; the timeout never
        // goes below 0, so an expired one returns at once.
        return ::poll(&p, 1, int(std::max<qint64>(0, plazo.remainingTime()))) == 1 && (p.revents & evento);
    };
    auto escribe = [&](const QByteArray &datos) {
        qsizetype hecho = 0;
        while (hecho < datos.size()) {
            if (!espera(POLLOUT)) return false;
            const ssize_t n = ::write(fd, datos.constData() + hecho, size_t(datos.size() - hecho));
            // A partial write advances hecho; EAGAIN and EINTR retry after the next poll, any
            // other error stops.
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            if (n > 0) hecho += n;
        }
        return true;
    };
    bool bien = escribe(PreguntaEstado);
    QByteArray estado;
    while (bien && estado.size() < 3 && espera(POLLIN)) {
        char c[3];
        const ssize_t n = ::read(fd, c, size_t(3 - estado.size()));
        if (n <= 0) break;
        estado.append(c, n);
    }
    if (!bien || estado.size() < 3) {
        envio.error = QStringLiteral("la impresora %1 no contestó").arg(ruta);
        bien = false;
    } else if (const QString e = leeEstado(estado); !e.isEmpty()) {
        envio.error = e;
        if (envio.cajon) envio.cajonAbierto = escribe(PulsoInmediato);
        bien = false;
    } else if (!escribe(bytes)) {
        envio.error = QStringLiteral("la impresora %1 no recibió la impresión completa").arg(ruta);
        bien = false;
    } else {
        envio.cajonAbierto = envio.cajon;
    }
    ::close(fd);
    return bien;
}

bool enviaCups(const QByteArray &bytes, const QString &cola, QString &error, int limiteMs)
{
    const QByteArray nombre = cola.toUtf8();
    // The connection waits up to limiteMs; httpSetTimeout then takes seconds, at least 1, for the
    // requests that follow.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, limiteMs, nullptr);
    if (!http) {
        error = QStringLiteral("no se pudo conectar con CUPS");
        return false;
    }
    httpSetTimeout(http, std::max(1.0, limiteMs / 1000.0), nullptr, nullptr);
    bool bien = false;
    if (cups_dest_t *dest = cupsGetNamedDest(http, nombre.constData(), nullptr)) {
        cupsFreeDests(1, dest);
        const int trabajo = cupsCreateJob(http, nombre.constData(), "Quelvo", 0, nullptr);
        // Each step of the raw job must succeed in turn; the first failure ends the chain and the
        // message carries CUPS's last error.
        if (trabajo > 0 && cupsStartDocument(http, nombre.constData(), trabajo, "ticket", CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE
            && cupsWriteRequestData(http, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE
            && cupsFinishDocument(http, nombre.constData()) == IPP_STATUS_OK)
            bien = true;
        else
            error = QStringLiteral("CUPS no aceptó la impresión en la cola %1 (%2)").arg(cola, QString::fromUtf8(cupsLastErrorString()));
    } else {
        error = QStringLiteral("no hay una cola de CUPS llamada %1").arg(cola);
    }
    httpClose(http);
    return bien;
}
}

QString revisaDestino(const QString &destino)
{
    // cups: needs a queue name after it, a leading / is a device, else the text after the last
    // colon must be a port 1 to 65535 with a host before it: caja:9100 passes, :9100 and caja do
    // not.
    const QString d = destino.trimmed();
    if (d.startsWith(QLatin1String("cups:"))) {
        return d.size() > 5 ? QString() : QStringLiteral("falta el nombre de la cola de CUPS después de \"cups:\"");
    }
    if (d.startsWith(u'/')) return {};
    const int dos = int(d.lastIndexOf(u':'));
    bool ok = false;
    const uint puerto = dos > 0 ? d.mid(dos + 1).toUInt(&ok) : 0;
    if (!ok || puerto == 0 || puerto > 65535)
        return QStringLiteral("el destino \"%1\" no es cups:COLA, /dev/... ni servidor:puerto").arg(destino);
    return {};
}

DocumentoImpresion hojaDePrueba(int papelMm)
{
    const int n = columnas(papelMm, Fuente::A);
    QString regla;
    // The digit at column i is i mod 10, so every tenth column shows 0 and a 32-column roll ends
    // in 2.
    for (int i = 1; i <= n; ++i) regla += QChar(u'0' + i % 10);
    DocumentoImpresion d(QStringLiteral("prueba"));
    d.imprime(QStringLiteral("PRUEBA DE IMPRESORA"));
    d.imprime(QStringLiteral("Rollo de %1 mm, %2 columnas").arg(papelMm).arg(n));
    d.imprime(regla);
    d.imprime(QStringLiteral("ñ Ñ á é í ó ú ü ¿ ¡ $ 1,234.50"));
    d.imprime(QStringLiteral("Si lee bien esta hoja, la impresora"));
    d.imprime(QStringLiteral("de tickets está lista."));
    return d;
}

bool envia(const QByteArray &bytes, const QString &destino, Envio &envio, int limiteMs)
{
    envio.error.clear();
    envio.cajonAbierto = false;
    // CUPS gets the bytes with no status query; the drawer counts as opened whenever the job was
    // accepted and the drawer asked.
    if (destino.startsWith(QLatin1String("cups:"))) {
        const bool bien = enviaCups(bytes, destino.mid(5), envio.error, limiteMs);
        envio.cajonAbierto = bien && envio.cajon;
        return bien;
    }
    if (destino.startsWith(u'/')) return enviaDispositivo(bytes, destino, envio, limiteMs);
    if (envio.error = revisaDestino(destino); !envio.error.isEmpty()) return false;
    // Host is everything before the last colon, port everything after it, both already checked by
    // revisaDestino.
    const int dos = int(destino.lastIndexOf(u':'));
    return enviaRed(bytes, destino.left(dos), quint16(destino.mid(dos + 1).toUInt()), envio, limiteMs);
}
}
