#include "soporte.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/vista/protegido.h"

#include <QTemporaryDir>
#include <QTest>

// A shop server that requires TLS: reached with the shop's CA, refused with another
// one or without encryption, with a message that says which server it was.
class TstTls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void conexion_data();
    void conexion();
    void servidorYCaja();

private:
    QTemporaryDir m_dir;
    int m_puerto = 0;
    int m_otroNombre = 0;   // a server whose certificate (of the shop's CA) names otro.example
};

void TstTls::initTestCase()
{
    const QString d = m_dir.path();
    // Two shops' CAs: the server's certificate is signed by the first one's.
    // A second server has a certificate of the same CA made for another name.
    const QStringList puertos = Prueba::guion(QStringLiteral(
        "crea_certificados '%1/a' 127.0.0.1 localhost; crea_certificados '%1/b' 127.0.0.1; "
        "mkdir -p '%1/o' && cp '%1/a/ca.pem' '%1/a/ca-key.pem' '%1/o/' && crea_certificados '%1/o' otro.example; "
        "P=$(puerto_libre 3990); "
        "MARIADB_OPCIONES=\"--ssl-ca=%1/a/ca.pem --ssl-cert=%1/a/servidor.pem --ssl-key=%1/a/servidor-key.pem "
        "--require-secure-transport=ON\" inicia_mariadb '%1/datos' '%1/s.sock' $P >/dev/null; "
        "crea_cuenta '%1/s.sock' caja1 'clave de caja' '*.*' >/dev/null; "
        "O=$(puerto_libre $((P + 1))); "
        "MARIADB_OPCIONES=\"--ssl-ca=%1/a/ca.pem --ssl-cert=%1/o/servidor.pem --ssl-key=%1/o/servidor-key.pem "
        "--require-secure-transport=ON\" inicia_mariadb '%1/otro' '%1/o.sock' $O >/dev/null; "
        "crea_cuenta '%1/o.sock' caja1 'clave de caja' '*.*' >/dev/null; echo $P $O").arg(d)).split(' ');
    QCOMPARE(puertos.size(), 2);
    m_puerto = puertos[0].toInt();
    m_otroNombre = puertos[1].toInt();
    QVERIFY2(m_puerto > 0 && m_otroNombre > 0, qPrintable(puertos.join(' ')));
}

void TstTls::cleanupTestCase()
{
    Prueba::guion(QStringLiteral("detiene_mariadb '%1/datos'; detiene_mariadb '%1/otro'; detiene_mariadb '%1/tienda/datos/quelvo/mariadb'")
                      .arg(m_dir.path()));
}

void TstTls::cleanup() { config().certificadoCa.clear(); }

void TstTls::conexion_data()
{
    QTest::addColumn<QString>("ca");         // "a", "b", "" (none)
    QTest::addColumn<QString>("host");       // as dialled
    QTest::addColumn<bool>("otroNombre");    // the server whose certificate names otro.example
    QTest::addColumn<QString>("rechazo");     // "" = connected over TLS
    QTest::newRow("la CA de la tienda") << "a" << "127.0.0.1" << false << "";
    QTest::newRow("la CA de la tienda, por nombre") << "a" << "localhost" << false << "";
    QTest::newRow("la CA de otra tienda") << "b" << "127.0.0.1" << false << "El servidor 127.0.0.1:%1 no es el de la tienda";
    // Signed by the shop's CA, but for another machine: not the server dialled.
    QTest::newRow("certificado de otro nombre") << "a" << "127.0.0.1" << true
                                                << "El servidor 127.0.0.1:%1 no es el de la tienda";
    QTest::newRow("certificado de otro nombre, por nombre") << "a" << "localhost" << true
                                                            << "El servidor localhost:%1 no es el de la tienda";
    QTest::newRow("sin cifrar") << "" << "127.0.0.1" << false << "";
}

void TstTls::conexion()
{
    QFETCH(QString, ca);
    QFETCH(QString, host);
    QFETCH(bool, otroNombre);
    QFETCH(QString, rechazo);
    if (!ca.isEmpty()) config().certificadoCa = m_dir.filePath(ca + "/ca.pem");
    const int puerto = otroNombre ? m_otroNombre : m_puerto;
    Conexion c;
    try {
        c.OpenConnection(host, "caja1", "clave de caja", QString(), puerto);
    } catch (const ErrorBD &e) {
        QVERIFY2(!rechazo.isEmpty() || ca.isEmpty(), qPrintable(e.motivo()));
        if (ca.isEmpty()) {
            // The server itself refuses a connection without TLS (MariaDB says it as a refused login).
            QVERIFY2(e.numero == 1045 || e.numero == 3159, qPrintable(e.motivo()));
            return;
        }
        QVERIFY2(e.motivo().contains(rechazo.arg(puerto)), qPrintable(e.motivo()));
        QVERIFY(e.motivo().contains(config().certificadoCa));
        return;
    }
    QVERIFY2(rechazo.isEmpty() && !ca.isEmpty(), "conectado");
    QVERIFY(!c.Execute("SHOW SESSION STATUS LIKE 'Ssl_cipher'").Fields(1).texto().isEmpty());
}

// `./run --servidor` on the shop's machine, then `./run --caja` with the line it printed,
// on a till of its own folders: the till reaches the shop database over TLS only.
void TstTls::servidorYCaja()
{
    const QString d = m_dir.filePath("tienda");
    // The shop machine's private server as ./run leaves it: plain, loopback, its servidor.env.
    const QString puerto = Prueba::guion(QStringLiteral(
        "mkdir -p '%1/datos/quelvo' '%1/config/quelvo'; P=$(puerto_libre 4010); "
        "inicia_mariadb '%1/datos/quelvo/mariadb' '%1/run/s.sock' $P >/dev/null; "
        "DATADIR='%1/datos/quelvo/mariadb' SOCKET='%1/run/s.sock' PORT=$P guarda_servidor_env '%1/datos/quelvo/servidor.env'; "
        "mariadb_admin_sql '%1/run/s.sock' 'CREATE DATABASE ventatepozcalo; CREATE DATABASE otra'; "
        "escribe_config '%1/config/quelvo/quelvo.ini' '%1/run/s.sock' $P quelvo x; echo $P").arg(d));
    QVERIFY2(puerto.toInt() > 0, qPrintable(puerto));
    // The script as ./run runs it, on the folders of one machine.
    auto corre = [](const QString &carpeta, const QStringList &args, QString &salida) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", carpeta + "/config");
        env.insert("XDG_DATA_HOME", carpeta + "/datos");
        const Prueba::Salida r = Prueba::corre("bash", QStringList{QUELVO_RAIZ "/scripts/tienda.sh"} + args, env);
        salida = r.texto;
        return r.codigo;
    };
    QString salida;
    const int rc = corre(d, {"servidor", "127.0.0.1"}, salida);
    QVERIFY2(rc == 0, qPrintable(salida));
    // "./run --caja HOST:PUERTO", then the key on a line of its own.
    const QStringList lineas = salida.trimmed().split('\n');
    const QStringList linea = (lineas.value(lineas.size() - 3).trimmed() + ' ' + lineas.last()).split(' ');
    QCOMPARE(linea.value(0), QStringLiteral("./run"));
    QCOMPARE(linea.value(1), QStringLiteral("--caja"));
    QCOMPARE(linea.value(2), "127.0.0.1:" + puerto);
    QVERIFY(QFile::exists(d + "/datos/quelvo/tls/ca-key.pem"));
    QCOMPARE(QFile(d + "/datos/quelvo/tls/servidor-key.pem").permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // A line with another CA's print is refused, and nothing is written.
    const QString caja = m_dir.filePath("caja");
    QString clave = linea.value(3);
    QString otra = clave.left(clave.size() - 1) + (clave.endsWith('0') ? "1" : "0");
    QCOMPARE(corre(caja, {"caja", linea.value(2), otra}, salida), 1);
    QVERIFY2(salida.contains("no es el de la tienda"), qPrintable(salida));
    QVERIFY(!QFile::exists(caja + "/config/quelvo/quelvo.ini"));

    QVERIFY2(corre(caja, {"caja", linea.value(2), clave}, salida) == 0, qPrintable(salida));
    qputenv("XDG_CONFIG_HOME", (caja + "/config").toUtf8());
    const Config c = Config::carga();
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(c.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(c.puerto, puerto.toInt());
    QCOMPARE(c.usuario, clave.section(':', 0, 0));
    QCOMPARE(c.password, clave.section(':', 1, 1));
    QCOMPARE(c.certificadoCa, caja + "/datos/quelvo/tls/ca.pem");
    QVERIFY(c.socket.isEmpty());

    config().certificadoCa = c.certificadoCa;
    Conexion cx;
    cx.OpenConnection(c.host, c.usuario, c.password, c.baseDatos, c.puerto);
    QVERIFY(!cx.Execute("SHOW SESSION STATUS LIKE 'Ssl_cipher'").Fields(1).texto().isEmpty());
    // The till's account sees the shop database alone.
    QStringList bases;
    for (Recordset rs = cx.Execute("SHOW DATABASES"); !rs.Eof(); rs.MoveNext()) bases << rs.Fields(0).texto();
    QCOMPARE(bases, QStringList({"information_schema", "ventatepozcalo"}));
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstTls t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_tls.moc"
