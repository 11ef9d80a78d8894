/*
 * Runs a TLS tunnel to a MariaDB server on a worker thread, so a local client can log in through
 * it. The thread reads the server's greeting, checks that it offers TLS, and opens a Unix socket
 * in a private temporary folder. It then reports through a promise that the constructor waits on.
 * It accepts one client, sends the TLS request in the client's place, checks the server's
 * certificate and name, and relays bytes both ways. Packet sequence numbers are shifted during the
 * login. A failed handshake is kept for falla() under a mutex; the destructor interrupts the
 * thread and waits for it to end.
 */
#include "foundation/datos/tuneltls.h"

#include "foundation/datos/errorbd.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>

#include <future>
#include <mutex>

namespace {
// The capability bit a client sets to ask for TLS (in the second byte of its flags).
constexpr char PideTls = 0x08;
// The same bit as PideTls seen in the 16-bit little-endian flags, where the second byte is the
// high one: 0x08 << 8 gives 0x0800.
constexpr quint16 AceptaTls = 0x0800;

// One packet of the server's protocol: its sequence number and its body.
struct Paquete {
    quint8 secuencia = 0;
    QByteArray cuerpo;
};

// Takes one whole packet from the front of `b`; false while it has not all come.
bool tomaPaquete(QByteArray &b, Paquete &p)
{
    // A header is 3 bytes of little-endian length plus 1 sequence byte; for example 05 00 00 01
    // means a 5-byte body with sequence 1, so the packet needs 9 bytes in `b`.
    if (b.size() < 4) return false;
    const qsizetype largo = qsizetype(quint8(b[0])) | qsizetype(quint8(b[1])) << 8 | qsizetype(quint8(b[2])) << 16;
    if (b.size() < 4 + largo) return false;
    p.secuencia = quint8(b[3]);
    p.cuerpo = b.mid(4, largo);
    // Only the packet taken is removed; bytes of the next packet stay in `b` for the next call.
    b.remove(0, 4 + largo);
    return true;
}

// Builds the same 4-byte header that tomaPaquete reads, keeping the low 24 bits of the body's
// length.
QByteArray paquete(quint8 secuencia, const QByteArray &cuerpo)
{
    QByteArray r(4, 0);
    r[0] = char(cuerpo.size() & 0xff);
    r[1] = char((cuerpo.size() >> 8) & 0xff);
    r[2] = char((cuerpo.size() >> 16) & 0xff);
    r[3] = char(secuencia);
    return r + cuerpo;
}

template <typename Socket>
bool leePaquete(Socket &s, QByteArray &b, Paquete &p, const QDeadlineTimer &hasta)
{
    while (!tomaPaquete(b, p)) {
        // The wait is at least 1 ms, because a timeout of -1 would make Qt wait with no limit once
        // the deadline is nearly over.
        if (hasta.hasExpired() || !s.waitForReadyRead(int(qMax<qint64>(1, hasta.remainingTime())))) return false;
        b += s.readAll();
    }
    return true;
}

// What run() reports to the waiting constructor: a nonzero number is either the server's own error
// code or ErrorSinConexion, with its text.
struct Arranque {
    int numero = 0;       // 0: ready
    QString texto;
};
}

class TunelTls::Hilo : public QThread {
public:
    // `espera` is in seconds; for example 10 gives m_ms = 10000, the limit used for each wait
    // below.
    Hilo(const QString &host, int puerto, const QString &ca, int espera)
        : m_host(host), m_puerto(puerto), m_ca(ca), m_ms(espera * 1000)
    {
    }

    QString socket() const { return m_dir.filePath(QStringLiteral("s")); }
    // A std::promise hands out its future only once, so this is called once, before start().
    std::future<Arranque> listo() { return m_listo.get_future(); }
    QString falla() const
    {
        // The lock is needed because run() writes m_falla on the worker thread while the owner's
        // thread reads it.
        std::lock_guard<std::mutex> l(m_mutex);
        return m_falla;
    }

protected:
    void run() override
    {
        QSslSocket servidor;
        QByteArray deServidor, deCliente;
        const QString donde = QStringLiteral("%1:%2").arg(m_host).arg(m_puerto);
        servidor.connectToHost(m_host, quint16(m_puerto));
        if (!servidor.waitForConnected(m_ms))
            return avisa(ErrorSinConexion, QStringLiteral("No se pudo conectar al servidor %1: %2").arg(donde, servidor.errorString()));
        Paquete saludo;
        if (!leePaquete(servidor, deServidor, saludo, QDeadlineTimer(m_ms)))
            return avisa(ErrorSinConexion, QStringLiteral("El servidor %1 no respondió.").arg(donde));
        const QByteArray &c = saludo.cuerpo;
        // The server refused the connection itself (too many, a blocked host).
        if (c.startsWith('\xff') && c.size() >= 3)
            return avisa(quint8(c[1]) | quint8(c[2]) << 8, QString::fromUtf8(c.mid(c.size() > 9 && c[3] == '#' ? 9 : 3)));
        // Version 10: version text, thread id, 8 bytes of scramble, a filler, then the flags.
        const qsizetype fin = c.indexOf('\0', 1);
        // After the version text's terminator at `fin` come 4 bytes of thread id, 8 of scramble
        // and 1 filler, then the flags at fin+14 and fin+15, so the body needs fin+16 bytes.
        if (c.isEmpty() || c[0] != 10 || fin < 0 || c.size() < fin + 16)
            return avisa(ErrorSinConexion, QStringLiteral("El servidor %1 no habla como un servidor MariaDB.").arg(donde));
        const quint16 capacidades = quint16(quint8(c[fin + 14]) | quint8(c[fin + 15]) << 8);
        if (!(capacidades & AceptaTls))
            return avisa(ErrorSinConexion,
                         QStringLiteral("El servidor %1 no aceptó una conexión cifrada (TLS); no se usa sin ella.").arg(donde));
        QLocalServer local;
        // Only this system user can open it, in a folder only this user can read.
        local.setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_dir.isValid() || !local.listen(socket()))
            return avisa(ErrorSinConexion, QStringLiteral("No se pudo preparar la conexión cifrada: %1").arg(local.errorString()));
        // Releases the constructor's get(). From here on, failures reach it no more: only a
        // handshake failure is recorded, in m_falla.
        avisa(0, {});

        QDeadlineTimer hasta(m_ms);
        // It waits in 100 ms steps so the destructor's requestInterruption() is seen without
        // waiting the whole time limit.
        while (!local.hasPendingConnections() && !isInterruptionRequested() && !hasta.hasExpired())
            local.waitForNewConnection(100);
        QLocalSocket *cliente = local.nextPendingConnection();
        if (!cliente) return;
        // Only one client is taken; the listener closes so no second connection is accepted.
        local.close();
        cliente->write(paquete(saludo.secuencia, saludo.cuerpo));
        Paquete respuesta;
        hasta.setRemainingTime(m_ms);
        // The deadline restarts and then covers both the client's answer and the TLS handshake; 32
        // bytes is the fixed start of the answer that the TLS request is cut from.
        if (!leePaquete(*cliente, deCliente, respuesta, hasta) || respuesta.cuerpo.size() < 32) return;
        // The request for TLS carries the client's own flags, so the server reads the
        // same ones before and after it.
        QByteArray cuerpo = respuesta.cuerpo;
        // Sets the TLS bit in the client's flags even though the client itself asked for none, so
        // the request and the login that follows carry the same flags.
        cuerpo[1] = char(cuerpo[1] | PideTls);
        servidor.write(paquete(respuesta.secuencia, cuerpo.left(32)));
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        // With no CA file, the default configuration's CA certificates stay in place.
        if (!m_ca.isEmpty()) conf.setCaCertificates(QSslCertificate::fromPath(m_ca, QSsl::Pem));
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        conf.setProtocol(QSsl::TlsV1_2OrLater);
        servidor.setSslConfiguration(conf);
        // The certificate must name the server dialled (its address or its name).
        servidor.setPeerVerifyName(m_host);
        servidor.startClientEncryption();
        if (!servidor.waitForEncrypted(int(qMax<qint64>(1, hasta.remainingTime())))) {
            QStringList errores;
            for (const QSslError &e : servidor.sslHandshakeErrors()) errores << e.errorString();
            if (errores.isEmpty()) errores << servidor.errorString();
            {
                std::lock_guard<std::mutex> l(m_mutex);
                m_falla = errores.join(QStringLiteral("; "));
            }
            // Dropping the client makes its login fail; the owner then reads the reason with
            // falla().
            cliente->abort();
            return;
        }
        // After the request for TLS the client's packets count one more.
        servidor.write(paquete(quint8(respuesta.secuencia + 1), cuerpo));
        relevo(servidor, *cliente, deServidor, deCliente);
    }

private:
    // Each path in run() calls this at most once, since a promise can be given only one value.
    void avisa(int numero, const QString &texto) { m_listo.set_value({numero, texto}); }

    // Byte for byte both ways; until the login's answer, with the sequence numbers
    // each side expects.
    void relevo(QSslSocket &servidor, QLocalSocket &cliente, QByteArray &deServidor, QByteArray &deCliente)
    {
        // True until the server's OK or ERR for the login; after that, packets are passed on raw
        // with no renumbering.
        bool entrando = true;
        auto delCliente = [&] {
            deCliente += cliente.readAll();
            Paquete p;
            while (entrando && tomaPaquete(deCliente, p)) servidor.write(paquete(quint8(p.secuencia + 1), p.cuerpo));
            if (!entrando && !deCliente.isEmpty()) {
                servidor.write(deCliente);
                deCliente.clear();
            }
        };
        auto delServidor = [&] {
            deServidor += servidor.readAll();
            Paquete p;
            while (entrando && tomaPaquete(deServidor, p)) {
                // The reverse shift, so the client sees the numbers it expects, for example 3
                // becomes 2.
                cliente.write(paquete(quint8(p.secuencia - 1), p.cuerpo));
                // OK or ERR ends the login; what follows is the session itself.
                if (!p.cuerpo.isEmpty() && (p.cuerpo[0] == '\0' || p.cuerpo[0] == '\xff')) entrando = false;
            }
            if (!entrando && !deServidor.isEmpty()) {
                cliente.write(deServidor);
                deServidor.clear();
            }
        };
        auto termina = [&] {
            servidor.abort();
            cliente.abort();
            quit();
        };
        // Each socket is its own context object, so the lambdas run on this thread's event loop
        // started by exec().
        QObject::connect(&cliente, &QLocalSocket::readyRead, &cliente, delCliente);
        QObject::connect(&servidor, &QSslSocket::readyRead, &servidor, delServidor);
        QObject::connect(&cliente, &QLocalSocket::disconnected, &cliente, termina);
        QObject::connect(&servidor, &QSslSocket::disconnected, &servidor, termina);
        QObject::connect(&cliente, &QLocalSocket::errorOccurred, &cliente, termina);
        QObject::connect(&servidor, &QSslSocket::errorOccurred, &servidor, termina);
        // Bytes already read into the buffers, or waiting on the sockets, are forwarded before any
        // readyRead can arrive.
        delCliente();
        delServidor();
        // exec() runs until termina() or the destructor calls quit(); if either side has already
        // dropped, it is skipped.
        if (cliente.state() == QLocalSocket::ConnectedState && servidor.state() == QAbstractSocket::ConnectedState) exec();
        servidor.abort();
        cliente.abort();
    }

    const QString m_host;
    const int m_puerto;
    const QString m_ca;
    const int m_ms;
    QTemporaryDir m_dir;
    std::promise<Arranque> m_listo;
    mutable std::mutex m_mutex;
    QString m_falla;
};

TunelTls::TunelTls(const QString &host, int puerto, const QString &ca, int esperaSegundos)
    : m_hilo(std::make_unique<Hilo>(host, puerto, ca, esperaSegundos))
{
    std::future<Arranque> listo = m_hilo->listo();
    m_hilo->start();
    const Arranque a = listo.get();
    if (a.numero != 0) throw ErrorBD(a.numero, a.texto);
}

TunelTls::~TunelTls()
{
    m_hilo->requestInterruption();
    m_hilo->quit();
    m_hilo->wait();
}

QString TunelTls::socket() const { return m_hilo->socket(); }

QString TunelTls::falla() const { return m_hilo->falla(); }
