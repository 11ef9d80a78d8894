#include "soporte.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/contrasenas.h"
#include "foundation/vista/protegido.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// Every command line of the machine, read from /proc every few milliseconds until stopped.
class ListaDeProcesos {
public:
    ListaDeProcesos()
        : m_hilo([this] {
              while (m_sigue) {
                  QDirIterator it("/proc", {}, QDir::Dirs | QDir::NoDotAndDotDot);
                  while (it.hasNext()) {
                      QFile f(it.next() + "/cmdline");
                      if (!f.open(QIODevice::ReadOnly)) continue;
                      QByteArray linea = f.readAll();
                      if (!linea.isEmpty()) m_vistas.insert(linea.replace('\0', ' ').trimmed());
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {
    }
    ~ListaDeProcesos() { detente(); }
    // What was seen, once stopped.
    QSet<QByteArray> detente()
    {
        m_sigue = false;
        if (m_hilo.joinable()) m_hilo.join();
        return m_vistas;
    }

private:
    std::atomic<bool> m_sigue{true};
    QSet<QByteArray> m_vistas;
    std::thread m_hilo;
};

}

// The shop server's scripts (scripts/tienda.sh and the first start of ./run): accounts
// and first users made without a password ever showing in the process list; a till
// joined with its key on standard input, refused when the server's certificate, though
// of the shop's CA, does not name the host the till dialled.
class TstTienda : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void clavesFueraDeLaListaDeProcesos();
    void caja_data();
    void caja();

private:
    // scripts/tienda.sh on the folders of one machine (tienda or a till), input on stdin.
    Prueba::Salida tienda(const QString &maquina, const QStringList &argumentos, const QByteArray &entrada = {});
    QProcessEnvironment entorno(const QString &maquina) const;
    // One more till's key (USUARIO:CLAVE:HUELLA), as ./run --servidor prints it.
    QString nuevaCaja();

    QTemporaryDir m_dir;
    QString m_tienda;
    QString m_puerto;
    QString m_puertoOtro;
    QString m_huellaOtro;
};

void TstTienda::initTestCase()
{
    m_tienda = m_dir.filePath("tienda");
    // The shop machine's private server as the first ./run leaves it: plain, loopback.
    m_puerto = Prueba::guion(QStringLiteral(
        "mkdir -p '%1/datos/quelvo'; P=$(puerto_libre 4090); "
        "inicia_mariadb '%1/datos/quelvo/mariadb' '%1/run/s.sock' $P >/dev/null; "
        "DATADIR='%1/datos/quelvo/mariadb' SOCKET='%1/run/s.sock' PORT=$P guarda_servidor_env '%1/datos/quelvo/servidor.env'; "
        "echo $P").arg(m_tienda));
    QVERIFY2(m_puerto.toInt() > 0, qPrintable(m_puerto));
    // Another machine whose certificate, signed by a CA of its own, names otro.example.
    const QStringList otro = Prueba::guion(QStringLiteral(
        "crea_certificados '%1/otro' otro.example; P=$(puerto_libre $((%2 + 1))); "
        "inicia_mariadb '%1/otro/datos' '%1/otro/s.sock' $P --ssl-ca='%1/otro/ca.pem' --ssl-cert='%1/otro/servidor.pem' "
        "--ssl-key='%1/otro/servidor-key.pem' --require-secure-transport=ON >/dev/null; "
        // An account from loopback, or the server answers the greeting with a refusal.
        "crea_cuenta '%1/otro/s.sock' caja_1 '' 'otra.*' >/dev/null; "
        "echo $P $(openssl x509 -in '%1/otro/ca.pem' -noout -fingerprint -sha256 | cut -d= -f2 | tr -d : | tr A-F a-f)")
        .arg(m_dir.path(), m_puerto)).split(' ');
    QVERIFY2(otro.size() == 2, qPrintable(otro.join(' ')));
    m_puertoOtro = otro[0];
    m_huellaOtro = otro[1];
    QCOMPARE(m_huellaOtro.size(), 64);
}

void TstTienda::cleanupTestCase()
{
    Prueba::guion(QStringLiteral("detiene_mariadb '%1/tienda/datos/quelvo/mariadb'; detiene_mariadb '%1/otro/datos'").arg(m_dir.path()));
}

QProcessEnvironment TstTienda::entorno(const QString &maquina) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", maquina + "/config");
    env.insert("XDG_DATA_HOME", maquina + "/datos");
    return env;
}

Prueba::Salida TstTienda::tienda(const QString &maquina, const QStringList &argumentos, const QByteArray &entrada)
{
    return Prueba::corre("bash", QStringList{QUELVO_RAIZ "/scripts/tienda.sh"} + argumentos, entorno(maquina), entrada);
}

QString TstTienda::nuevaCaja()
{
    const Prueba::Salida s = tienda(m_tienda, {"servidor", "127.0.0.1"});
    if (s.codigo != 0) qWarning("%s", qPrintable(s.texto));
    return s.texto.trimmed().split('\n').last();
}

// The first start of ./run (the shop's account, the database with its first users) and
// ./run --servidor (one more till's account) as a watcher reads every process's command
// line: none of the passwords ever shows there.
void TstTienda::clavesFueraDeLaListaDeProcesos()
{
    const QByteArray cuenta = "cuenta-Xq81-secreta", admin = "admin-Kd55-secreta", cajero = "cajero-Pw27-secreta";
    ListaDeProcesos lista;
    // The account's password as ./run has it: in a variable, never an argument.
    const Prueba::Salida primera = Prueba::corre(
        "bash", {"-c", "set -e; source \"$1/scripts/comun.sh\"; read -r clave; "
                       "crea_cuenta \"$2/run/s.sock\" quelvo \"$clave\" 'ventatepozcalo.*'; "
                       "escribe_config \"$2/config/quelvo/quelvo.ini\" \"$2/run/s.sock\" \"$3\" quelvo \"$clave\"",
                 "_", QUELVO_RAIZ, m_tienda, m_puerto},
        entorno(m_tienda), cuenta + "\n");
    QVERIFY2(primera.codigo == 0, qPrintable(primera.texto));
    const Prueba::Salida crea = Prueba::corre(QUELVO_DB, {"crea"}, entorno(m_tienda), admin + "\n" + cajero + "\n");
    QVERIFY2(crea.codigo == 0, qPrintable(crea.texto));
    const Prueba::Salida servidor = tienda(m_tienda, {"servidor", "127.0.0.1"});
    QVERIFY2(servidor.codigo == 0, qPrintable(servidor.texto));
    const QSet<QByteArray> vistas = lista.detente();

    const QByteArray caja = QRegularExpression("caja_[0-9]+:([A-Za-z0-9]{24}):").match(servidor.texto).captured(1).toUtf8();
    QVERIFY2(!caja.isEmpty(), qPrintable(servidor.texto));
    // The watcher did see the commands that carried them.
    bool mariadb = false, quelvoDb = false;
    for (const QByteArray &v : vistas) {
        for (const QByteArray &secreto : {cuenta, admin, cajero, caja})
            QVERIFY2(!v.contains(secreto), v.constData());
        mariadb = mariadb || (v.startsWith("mariadb ") && v.contains("--socket="));
        quelvoDb = quelvoDb || v.contains("quelvo-db crea");
    }
    QVERIFY(mariadb && quelvoDb);
    // The till is told to type the key, not to put it on its command line.
    const QStringList lineas = servidor.texto.trimmed().split('\n');
    QCOMPARE(lineas.value(lineas.size() - 3).trimmed(), "./run --caja 127.0.0.1:" + m_puerto);
    QVERIFY(lineas.last().startsWith("caja_") && lineas.last().contains(":" + caja + ":"));

    // What they were given is what the server and the first users hold.
    Conexion c;
    c.OpenConnection("localhost", "quelvo", QString::fromUtf8(cuenta), "ventatepozcalo", 0, m_tienda + "/run/s.sock");
    QVERIFY(Contrasenas::verificaUsuario(c, "admin", QString::fromUtf8(admin)).has_value());
    QVERIFY(Contrasenas::verificaUsuario(c, "cajero", QString::fromUtf8(cajero)).has_value());
}

// ./run --caja HOST:PUERTO with the key on standard input (or, as before, as an argument):
// a server that shows the CA the key names and a certificate of it naming the host
// dialled is taken; one whose certificate names another host is refused, nothing written.
void TstTienda::caja_data()
{
    QTest::addColumn<QString>("servidor");    // "tienda" or "otro"
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("comoArgumento");
    QTest::addColumn<bool>("aceptada");
    QTest::newRow("la tienda por su dirección") << "tienda" << "127.0.0.1" << false << true;
    QTest::newRow("la tienda por su nombre") << "tienda" << "localhost" << false << true;
    QTest::newRow("la clave como argumento") << "tienda" << "127.0.0.1" << true << true;
    QTest::newRow("un certificado que nombra otro equipo") << "otro" << "127.0.0.1" << false << false;
    QTest::newRow("un certificado que nombra otro equipo, por nombre") << "otro" << "localhost" << false << false;
}

void TstTienda::caja()
{
    QFETCH(QString, servidor);
    QFETCH(QString, host);
    QFETCH(bool, comoArgumento);
    QFETCH(bool, aceptada);
    QString clave;
    QString destino;
    if (servidor == "tienda") {
        clave = nuevaCaja();
        destino = host + ":" + m_puerto;
    } else {
        clave = "caja_1:clave:" + m_huellaOtro;
        destino = host + ":" + m_puertoOtro;
    }
    QCOMPARE(clave.count(':'), 2);
    const QString maquina = m_dir.filePath("caja-" + QString::number(qHash(QString::fromUtf8(QTest::currentDataTag()))));
    const Prueba::Salida s = comoArgumento ? tienda(maquina, {"caja", destino, clave})
                                           : tienda(maquina, {"caja", destino}, clave.toUtf8() + "\n");
    const QString ini = maquina + "/config/quelvo/quelvo.ini";
    if (!aceptada) {
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.texto.contains("El servidor " + destino) && s.texto.contains("no lleva el nombre " + host)
                     && s.texto.contains("No se cambió nada."),
                 qPrintable(s.texto));
        QVERIFY(!QFile::exists(ini));
        QVERIFY(!QFile::exists(maquina + "/datos/quelvo/tls/ca.pem"));
        return;
    }
    QVERIFY2(s.codigo == 0, qPrintable(s.texto));
    qputenv("XDG_CONFIG_HOME", (maquina + "/config").toUtf8());
    const Config c = Config::carga();
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(c.host, host);
    QCOMPARE(c.usuario + ":" + c.password, clave.section(':', 0, 1));
    QCOMPARE(c.certificadoCa, maquina + "/datos/quelvo/tls/ca.pem");
    // To the client library "localhost" means this machine's socket, not the TLS port.
    if (host == "localhost") return;
    config().certificadoCa = c.certificadoCa;
    Conexion cx;
    cx.OpenConnection(c.host, c.usuario, c.password, c.baseDatos, c.puerto);
    config().certificadoCa.clear();
    QVERIFY(!cx.Execute("SHOW SESSION STATUS LIKE 'Ssl_cipher'").Fields(1).texto().isEmpty());
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstTienda t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_tienda.moc"
