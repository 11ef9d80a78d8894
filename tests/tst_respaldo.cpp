#include "soporte.h"
#include "ventas_prueba.h"

#include "foundation/datos/config.h"
#include "foundation/salida/respaldo.h"
#include "foundation/vista/protegido.h"
#include "shift/frmfrontventa.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <pwd.h>
#include <thread>
#include <unistd.h>

using namespace PruebaVentas;

namespace {

// A restore under way: its input held open, its output read as it comes.
class Restauracion {
public:
    Restauracion(const QProcessEnvironment &env, const QStringList &argumentos)
    {
        m_p.setProcessEnvironment(env);
        m_p.setProcessChannelMode(QProcess::MergedChannels);
        m_p.start("bash", QStringList{QUELVO_RAIZ "/scripts/respaldo.sh", "restaura"} + argumentos);
    }
    ~Restauracion()
    {
        if (m_p.state() == QProcess::NotRunning) return;
        m_p.kill();
        m_p.waitForFinished();
    }
    QString salida()
    {
        m_bytes += m_p.readAll();
        return QString::fromUtf8(m_bytes);
    }
    // Whether the output came to hold `texto` before the script ended.
    bool espera(const QString &texto)
    {
        QDeadlineTimer limite(120000);
        while (!salida().contains(texto)) {
            if (m_p.state() == QProcess::NotRunning || limite.hasExpired()) return salida().contains(texto);
            m_p.waitForReadyRead(100);
        }
        return true;
    }
    void responde(const QByteArray &linea)
    {
        m_p.write(linea);
        m_p.closeWriteChannel();
    }
    void senal(int s) { ::kill(pid_t(m_p.processId()), s); }
    // Its exit code; -1 when a signal ended it.
    int termina()
    {
        if (!m_p.waitForFinished(180000)) m_p.kill();
        m_p.waitForFinished();
        salida();
        return m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
    }

private:
    QProcess m_p;
    QByteArray m_bytes;
};

// A till writing a row of bitacora every few milliseconds on a connection of its own,
// until stopped: what it stored, and how many writes the server refused as read-only.
class Escritor {
public:
    explicit Escritor(std::function<std::unique_ptr<Conexion>()> abre, int desde = 1)
        : m_hilo([this, abre, desde] {
              try {
                  std::unique_ptr<Conexion> c = abre();
                  for (int i = desde; m_sigue; ++i) {
                      const QString fila = QStringLiteral("escritura %1").arg(i);
                      try {
                          c->Execute(QStringLiteral("insert into bitacora (id_bitacora, UserId, movimiento) values (%1, 'caja', '%2')")
                                         .arg(i)
                                         .arg(fila));
                          guardadas << fila;
                      } catch (const ErrorBD &e) {
                          if (e.numero == 1290) ++rechazadas;
                      }
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  }
              } catch (const std::exception &e) {
                  error = QString::fromUtf8(e.what());
              }
          })
    {
    }
    ~Escritor() { detente(); }
    void detente()
    {
        m_sigue = false;
        if (m_hilo.joinable()) m_hilo.join();
    }
    std::atomic<int> rechazadas{0};
    QStringList guardadas; // read after detente()
    QString error;

private:
    std::atomic<bool> m_sigue{true};
    std::thread m_hilo;
};

QString usuarioDelSistema()
{
    const passwd *p = ::getpwuid(::geteuid());
    return p ? QString::fromLocal8Bit(p->pw_name) : QString();
}

}

// Backups of the database: made and proven while a till sells, restored equal,
// the newest kept, refused over an open shift, and a failed one in sight. A restore
// proves its file first and holds every till's writes off while it runs. The test has
// a server of its own: a restore makes the whole server read-only for a while.
class TstRespaldo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void respaldoMientrasSeVende();
    void restauradaIgual();
    void conservaLosUltimos();
    void rotaSoloLoSuyo_data();
    void rotaSoloLoSuyo();
    void restauraRehusadaConTurnoAbierto();
    void respaldoFallidoEnElFrente();
    void restauraSinEscriturasDeCajas();
    void restauraTerminaComoSea_data();
    void restauraTerminaComoSea();
    void restauraSinAdministrador_data();
    void restauraSinAdministrador();
    void respaldoIncompletoRehusado_data();
    void respaldoIncompletoRehusado();
    void cargaDistintaEsFallo();
    void restauraDesdeLaCarpetaDeQuienLoPide();

private:
    // scripts/respaldo.sh with the settings of this test (its own backup folder).
    Prueba::Salida corre(const QStringList &argumentos, const QByteArray &entrada = {});
    QProcessEnvironment entorno() const;
    void ponAjustes(const QString &carpeta, int conservar, const QByteArray &conexion = {});
    QStringList respaldos() const;
    // Per table: rows and CHECKSUM TABLE of a database.
    QStringList huella(const QString &base);
    void vende(int tickets);
    // A proven backup of the test database, made now; its path.
    QString respalda();
    // A proven backup made the first time it is asked for by this name, with its sums,
    // kept out of the folder each test empties (for the rows of one test); its path.
    QString guardado(const QString &nombre);
    // 0 when the shop's account could write a row, else the server's error number.
    int escribe();
    // The shift of the till closed, so a restore is let through.
    void cierraTurno();

    QTemporaryDir m_dir;
    QString m_base;
    QString m_ini;
    QString m_carpeta;
    QString m_estado;
    QString m_socket;
    QByteArray m_conexion;
    QHash<QString, QString> m_guardados;
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
};

void TstRespaldo::initTestCase()
{
    // The shop's server as ./run makes it: the system user is its administrator on the
    // socket; the shop's account has rights on its databases only. Commits are not
    // flushed one by one: the test makes many and outlives no crash.
    const QString d = m_dir.path();
    m_socket = d + "/s.sock";
    const QString puerto = Prueba::guion(QStringLiteral(
        "P=$(puerto_libre 4060); inicia_mariadb '%1/servidor' '%1/s.sock' $P --innodb-flush-log-at-trx-commit=2 >/dev/null; "
        "crea_cuenta '%1/s.sock' tienda 'clave de la tienda' '`qp\\_%`.*' >/dev/null; echo $P").arg(d));
    QVERIFY2(puerto.toInt() > 0, qPrintable(puerto));
    Config &c = config();
    c.host = "localhost";
    c.puerto = puerto.toInt();
    c.socket = m_socket;
    c.usuario = "tienda";
    c.password = "clave de la tienda";
    c.nodos.clear();
    c.certificadoCa.clear();
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    m_base = config().baseDatos;
    m_conexion = QStringLiteral("[conexion]\nhost=localhost\npuerto=%1\nsocket=%2\nusuario=tienda\npassword=clave de la tienda\n"
                                "basedatos=%3\n").arg(puerto, m_socket, m_base).toUtf8();
    // The settings, status and backups of this test: the detached backup and the
    // script read the environment.
    m_ini = m_dir.filePath("config/quelvo/quelvo.ini");
    m_carpeta = m_dir.filePath("respaldos");
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", m_dir.filePath("datos").toUtf8());
    m_estado = Respaldo::rutaEstado();
    QVERIFY(m_estado.startsWith(m_dir.path()));
}

void TstRespaldo::cleanupTestCase() { Prueba::guion(QStringLiteral("detiene_mariadb '%1/servidor'").arg(m_dir.path())); }

void TstRespaldo::init()
{
    config().carpetaImpresion = m_dir.filePath("impresiones");
    QVERIFY(abreCaja(m_w, m_p, m_dir.filePath("impresiones")));
    articulo(1, "750100", "COCA 600", "15", "100000");
    articulo(2, "750200", "GANSITO 'EL BUENO'", "12.5", "100000");
    QDir(m_carpeta).removeRecursively();
    QFile::remove(m_estado);
    ponAjustes(m_carpeta, 14);
}

void TstRespaldo::cleanup()
{
    delete m_w;
    m_w = nullptr;
    for (const QString &b : {m_base + "_copia", m_base + "_otra"})
        Prueba::ejecuta(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(b));
}

void TstRespaldo::ponAjustes(const QString &carpeta, int conservar, const QByteArray &conexion)
{
    QDir().mkpath(QFileInfo(m_ini).absolutePath());
    QFile f(m_ini);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conexion.isEmpty() ? m_conexion : conexion);
    f.close();
    // Written as the settings' own format quotes it: a folder name may hold any character.
    QSettings s(m_ini, QSettings::IniFormat);
    s.setValue("respaldo/carpeta", carpeta);
    s.setValue("respaldo/conservar", conservar);
}

QProcessEnvironment TstRespaldo::entorno() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUELVO_DB", QUELVO_DB);
    return env;
}

Prueba::Salida TstRespaldo::corre(const QStringList &argumentos, const QByteArray &entrada)
{
    return Prueba::corre("bash", QStringList{QUELVO_RAIZ "/scripts/respaldo.sh"} + argumentos, entorno(), entrada);
}

QString TstRespaldo::respalda()
{
    const Prueba::Salida c = corre({"respalda", "--base", m_base});
    if (c.codigo != 0) qWarning("%s", qPrintable(c.texto));
    return c.texto.section("Respaldo comprobado: ", 1).section(" (", 0, 0);
}

QString TstRespaldo::guardado(const QString &nombre)
{
    QString &ruta = m_guardados[nombre];
    if (!ruta.isEmpty()) return ruta;
    const QString hecho = respalda();
    if (hecho.isEmpty()) return QString();
    const QString destino = m_dir.filePath(nombre + ".sql.gz");
    if (!QFile::rename(hecho, destino) || !QFile::rename(hecho + ".sumas", destino + ".sumas")) return QString();
    return ruta = destino;
}

int TstRespaldo::escribe()
{
    try {
        Prueba::ejecuta("insert into bitacora (UserId, movimiento) values ('caja', 'una escritura')");
        return 0;
    } catch (const ErrorBD &e) {
        return e.numero;
    }
}

void TstRespaldo::cierraTurno() { Prueba::ejecuta("update turnos set abierto = '0', fechacierre = '2026-12-13 21:30:00'"); }

QStringList TstRespaldo::respaldos() const
{
    return QDir(m_carpeta).entryList({"respaldo-*.sql.gz"}, QDir::Files, QDir::Time | QDir::Reversed);
}

QStringList TstRespaldo::huella(const QString &base)
{
    QStringList r;
    for (const QString &t : Prueba::filas(QStringLiteral("select table_name from information_schema.tables where table_schema = '%1' "
                                                         "and table_type = 'BASE TABLE' order by table_name")
                                              .arg(base))) {
        const QString tabla = QStringLiteral("`%1`.`%2`").arg(base, t);
        r << t + "|" + Prueba::valor("select count(*) from " + tabla) + "|"
                 + Prueba::filas("checksum table " + tabla).value(0).section(u'|', 1);
    }
    return r;
}

void TstRespaldo::vende(int tickets)
{
    for (int i = 0; i < tickets; ++i) {
        Venta v(m_p->sesion());
        v.AbreTicket();
        v.AgregaArticuloTicket("COCA 600", 1, Dinero::deEntero(15), Dinero::deEntero(100000));
        v.AgregaArticuloTicket("GANSITO 'EL BUENO'", 2, *Dinero::estricto("12.5"), Dinero::deEntero(100000));
        QCOMPARE(v.GuardaTicket(), Venta::Resultado::Hecho);
        v.ponRecibido(Dinero::deEntero(50));
        QCOMPARE(v.RegistraPagoEfectivo(), Venta::Resultado::Hecho);
    }
}

// A till keeps selling on its own connection while the backup runs: the dump is
// one snapshot, so its copy holds whole sales only, and it is proven and recorded.
void TstRespaldo::respaldoMientrasSeVende()
{
    vende(5);
    CajaQueVende caja([](Venta &v) {
        v.AgregaArticuloTicket("COCA 600", 1, Dinero::deEntero(15), Dinero::deEntero(100000));
        v.AgregaArticuloTicket("GANSITO 'EL BUENO'", 2, *Dinero::estricto("12.5"), Dinero::deEntero(100000));
    });
    const Prueba::Salida c = corre({"respalda", "--base", m_base, "--estado", m_estado});
    const int durante = caja.vendidas;
    caja.detente();
    QVERIFY2(caja.error.isEmpty(), qPrintable(caja.error));
    QVERIFY2(c.codigo == 0, qPrintable(c.texto));
    QVERIFY(durante > 0);
    QVERIFY(c.texto.contains("Respaldo comprobado: "));
    const QStringList hechos = respaldos();
    QCOMPARE(hechos.size(), 1);
    const QString dump = m_carpeta + "/" + hechos[0];
    QVERIFY(hechos[0].startsWith("respaldo-" + m_base + "-"));
    QCOMPARE(QFile(dump).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const Respaldo::Estado e = Respaldo::lee(m_estado);
    QVERIFY(e.hay && e.bien);
    QCOMPARE(e.archivo, dump);
    // Beside it, the restored copy's rows and checksum of every table.
    QFile sumas(dump + ".sumas");
    QVERIFY(sumas.open(QIODevice::ReadOnly));
    const QStringList lineas = QString::fromUtf8(sumas.readAll()).trimmed().split('\n');
    QVERIFY(lineas.contains(QRegularExpression("^ticket\t[0-9]+\t[0-9]+$")));

    // Restored elsewhere, the snapshot's sales are whole: every ticket's charge is its lines.
    QCOMPARE(corre({"restaura", dump, "--base", m_base + "_copia"}, "RESTAURAR\n").codigo, 0);
    const QString copia = "`" + m_base + "_copia`";
    const int tickets = Prueba::valor("select count(*) from " + copia + ".ticket").toInt();
    const int pagados = Prueba::valor("select count(*) from " + copia + ".ticket where pagada = 1").toInt();
    QVERIFY(tickets >= 5);
    // The last sale may have been caught between its save and its payment, never inside either.
    QVERIFY(pagados == tickets || pagados == tickets - 1);
    QCOMPARE(Prueba::valor("select count(*) from " + copia + ".venta").toInt(), 2 * tickets);
    QCOMPARE(Prueba::valor("select count(*) from " + copia + ".ticket_detalle where cuenta = 'ARTICULOS' and cargo = 27.5").toInt(), tickets);
    QCOMPARE(Prueba::valor("select count(*) from " + copia + ".ticket_detalle where cuenta = 'EFECTIVO'").toInt(), pagados);
    QCOMPARE(Prueba::valor("select sum(existencia) from " + copia + ".articulos").toDouble(), 200000.0 - 2 * tickets);
}

// At a quiet moment, a backup restored into a new database is the original, table by table.
void TstRespaldo::restauradaIgual()
{
    vende(3);
    Prueba::ejecuta("insert into bitacora (UserId, movimiento) values ('ana', 'Acción con ñ, \\\\ y ''comillas'' 😀')");
    const Prueba::Salida r = corre({"respalda", "--base", m_base});
    QVERIFY2(r.codigo == 0, qPrintable(r.texto));
    const QString dump = m_carpeta + "/" + respaldos().value(0);
    const Prueba::Salida c = corre({"restaura", dump, "--base", m_base + "_copia"}, "RESTAURAR\n");
    QVERIFY2(c.codigo == 0, qPrintable(c.texto));
    QVERIFY(c.texto.contains("restaurada desde"));
    const QStringList original = huella(m_base), copia = huella(m_base + "_copia");
    QVERIFY(original.size() > 5);
    QCOMPARE(copia, original);
    // The checksums recorded beside the dump are the restored copy's.
    QFile sumas(dump + ".sumas");
    QVERIFY(sumas.open(QIODevice::ReadOnly));
    QStringList anotadas = QString::fromUtf8(sumas.readAll()).trimmed().split('\n');
    anotadas.replaceInStrings("\t", "|");
    QCOMPARE(anotadas, original);
    // Without the typed word nothing is replaced, not even made.
    const Prueba::Salida no = corre({"restaura", dump, "--base", m_base + "_otra"}, "si\n");
    QCOMPARE(no.codigo, 1);
    QVERIFY(no.texto.contains("No se restauró nada."));
    QCOMPARE(Prueba::valor(QStringLiteral("select count(*) from information_schema.tables where table_schema = '%1_otra'").arg(m_base)),
             "0");
}

void TstRespaldo::conservaLosUltimos()
{
    ponAjustes(m_carpeta, 2);
    QStringList hechos;
    for (int i = 0; i < 3; ++i) {
        const Prueba::Salida c = corre({"respalda", "--base", m_base});
        QVERIFY2(c.codigo == 0, qPrintable(c.texto));
        hechos << c.texto.section("Respaldo comprobado: ", 1).section(" (", 0, 0);
    }
    QCOMPARE(respaldos().size(), 2);
    QVERIFY(!QFile::exists(hechos[0]));
    QVERIFY(!QFile::exists(hechos[0] + ".sumas"));
    QVERIFY(QFile::exists(hechos[1]) && QFile::exists(hechos[2]));
    QVERIFY(QFile::exists(hechos[2] + ".sumas"));
}

void TstRespaldo::restauraRehusadaConTurnoAbierto()
{
    vende(1);
    const Prueba::Salida r = corre({"respalda", "--base", m_base});
    QVERIFY2(r.codigo == 0, qPrintable(r.texto));
    const QString dump = m_carpeta + "/" + respaldos().value(0);
    vende(1);
    const QStringList antes = huella(m_base);
    // Shift 7 of the till is open.
    const Prueba::Salida c = corre({"restaura", dump, "--base", m_base}, "RESTAURAR\n");
    QCOMPARE(c.codigo, 1);
    QVERIFY2(c.texto.contains("Hay un turno abierto"), qPrintable(c.texto));
    QCOMPARE(huella(m_base), antes);
    QCOMPARE(QDir(m_carpeta).entryList({"antes-de-restaurar-*"}, QDir::Files), QStringList());
    // Closed, it goes: what it replaced is kept first.
    Prueba::ejecuta("update turnos set abierto = '0'");
    const Prueba::Salida d = corre({"restaura", dump, "--base", m_base}, "RESTAURAR\n");
    QVERIFY2(d.codigo == 0, qPrintable(d.texto));
    QCOMPARE(Prueba::valor("select count(*) from ticket"), "1");
    QCOMPARE(QDir(m_carpeta).entryList({"antes-de-restaurar-*.sql.gz"}, QDir::Files).size(), 1);
}

// Closing a shift starts the backup and goes on; one that fails stays on the front
// screen until a later one goes well.
void TstRespaldo::respaldoFallidoEnElFrente()
{
    // A folder that cannot be made: the backup fails on its own, after the till has moved on.
    ponAjustes("/proc/no-se-puede/respaldos", 14);
    config().respaldoAlCerrarTurno = true;
    Prueba::Mensajero msj;
    frmFrontVenta *f = m_p->abreFrente();
    QLabel *aviso = etiqueta(f, "lblRespaldo");
    QVERIFY(aviso);
    QVERIFY(!aviso->isVisible());
    f->findChild<QPushButton *>("Command4")->click();
    config().respaldoAlCerrarTurno = false;
    QCOMPARE(Prueba::valor("select abierto from turnos where id_turno = 7"), "0");
    QTRY_VERIFY_WITH_TIMEOUT(Respaldo::lee(m_estado).hay, 60000);
    const Respaldo::Estado e = Respaldo::lee(m_estado);
    QVERIFY(!e.bien);
    QVERIFY2(e.mensaje.contains("/proc/no-se-puede"), qPrintable(e.mensaje));

    frmFrontVenta *otro = m_p->abreFrente();
    aviso = etiqueta(otro, "lblRespaldo");
    QVERIFY(aviso->isVisible());
    QVERIFY(aviso->text().startsWith("El último respaldo de la base de datos falló (" + e.fecha + "): "));
    QVERIFY(aviso->text().contains(e.mensaje));

    ponAjustes(m_carpeta, 14);
    const Prueba::Salida c = corre({"respalda", "--base", m_base, "--estado", m_estado});
    QVERIFY2(c.codigo == 0, qPrintable(c.texto));
    QTRY_VERIFY_WITH_TIMEOUT(!aviso->isVisible(), 7000);
}

// Rotation removes only the backups it made: in a folder whose name has blanks, quotes,
// a leading dash or accented letters, the files beside it and the files in it that are
// not its own dumps all stay.
void TstRespaldo::rotaSoloLoSuyo_data()
{
    QTest::addColumn<QString>("carpeta");
    QTest::newRow("espacios") << "Mis Respaldos";
    QTest::newRow("comillas") << "con 'comilla' y \"doble\"";
    QTest::newRow("guion al principio") << "-respaldos";
    QTest::newRow("eñes y acentos") << "Años Más";
}

void TstRespaldo::rotaSoloLoSuyo()
{
    QFETCH(QString, carpeta);
    const QString padre = m_dir.filePath("rotacion/" + QString::number(qHash(QString::fromUtf8(QTest::currentDataTag()))));
    QDir(padre).removeRecursively();
    const QString dir = padre + "/" + carpeta;
    QVERIFY(QDir().mkpath(dir));
    auto crea = [](const QString &ruta, const QDateTime &cuando) {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write("x");
        return f.setFileTime(cuando, QFileDevice::FileModificationTime);
    };
    // Three older dumps of its own, with their sums; the newest of them written last.
    QStringList propios;
    for (int i = 1; i <= 3; ++i) {
        const QString f = QStringLiteral("%1/respaldo-%2-2020010%3-000000.sql.gz").arg(dir, m_base).arg(i);
        const QDateTime cuando(QDate(2020, 1, i), QTime(0, 0));
        QVERIFY(crea(f, cuando) && crea(f + ".sumas", cuando));
        propios << f;
    }
    // What is not its own, also older than all of them.
    QStringList ajenos{dir + "/respaldo-otra-cosa.txt", QStringLiteral("%1/respaldo-%2-copia-mía.sql.gz").arg(dir, m_base),
                       QStringLiteral("%1/antes-de-restaurar-%2-20190101-000000.sql.gz").arg(dir, m_base)};
    if (carpeta.contains(' ')) ajenos << padre + "/" + carpeta.section(' ', 0, 0);
    for (const QString &f : ajenos) QVERIFY2(crea(f, QDateTime(QDate(2019, 1, 1), QTime(0, 0))), qPrintable(f));

    ponAjustes(dir, 2);
    const Prueba::Salida c = corre({"respalda", "--base", m_base});
    QVERIFY2(c.codigo == 0, qPrintable(c.texto));
    const QString nuevo = c.texto.section("Respaldo comprobado: ", 1).section(" (", 0, 0);
    QVERIFY2(nuevo.startsWith(dir + "/respaldo-"), qPrintable(nuevo));
    QVERIFY(QFile::exists(nuevo) && QFile::exists(nuevo + ".sumas"));
    QVERIFY(QFile::exists(propios[2]) && QFile::exists(propios[2] + ".sumas"));
    for (const QString &f : {propios[0], propios[1]}) {
        QVERIFY2(!QFile::exists(f), qPrintable(f));
        QVERIFY2(!QFile::exists(f + ".sumas"), qPrintable(f));
    }
    for (const QString &f : ajenos) QVERIFY2(QFile::exists(f), qPrintable(f));
}

// From the check for an open shift until the load has ended no till can write: its
// writes are refused (1290, read-only) while the prompt waits and while the safety
// copy is made, so no sale is taken and then lost under the backup; after it they go.
void TstRespaldo::restauraSinEscriturasDeCajas()
{
    vende(2);
    const QString dump = respalda();
    QVERIFY(!dump.isEmpty());
    vende(1);
    cierraTurno();
    QCOMPARE(Prueba::valor("select @@global.read_only"), "0");

    Restauracion r(entorno(), {dump, "--base", m_base});
    QVERIFY2(r.espera("Escriba RESTAURAR"), qPrintable(r.salida()));
    QCOMPARE(escribe(), 1290);
    // A till that keeps trying while the safety copy is made and the backup loaded.
    Escritor caja([] { return Prueba::otraConexion(); }, 100000);
    QTest::qWait(100);
    r.responde("RESTAURAR\n");
    const int codigo = r.termina();
    caja.detente();
    QVERIFY2(codigo == 0, qPrintable(r.salida()));
    QVERIFY2(caja.error.isEmpty(), qPrintable(caja.error));
    QVERIFY(caja.rechazadas > 0);
    // Whatever it was told was stored is there after the restore.
    const QStringList quedaron = Prueba::filas("select movimiento from bitacora where UserId = 'caja'");
    for (const QString &g : caja.guardadas) QVERIFY2(quedaron.contains(g), qPrintable(g));
    QCOMPARE(Prueba::valor("select count(*) from ticket"), "2");
    QCOMPARE(Prueba::valor("select @@global.read_only"), "0");
    QCOMPARE(escribe(), 0);
    QVERIFY(!QFile::exists(m_dir.filePath("datos/quelvo/restaurando")));
}

// However the restore ends before loading (no RESTAURAR, a failed safety copy, Ctrl-C,
// a closed terminal, kill), the tills can write again and nothing was changed; after a
// kill -9 the next ./run gives the server back.
void TstRespaldo::restauraTerminaComoSea_data()
{
    QTest::addColumn<int>("senal");        // 0: the script ends by itself
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<bool>("sinCarpeta");  // the safety copy cannot be made
    QTest::newRow("no escribe RESTAURAR") << 0 << QByteArray("no\n") << false;
    QTest::newRow("falla la copia de seguridad") << 0 << QByteArray("RESTAURAR\n") << true;
    QTest::newRow("Ctrl-C") << int(SIGINT) << QByteArray() << false;
    QTest::newRow("terminal cerrada") << int(SIGHUP) << QByteArray() << false;
    QTest::newRow("kill") << int(SIGTERM) << QByteArray() << false;
    QTest::newRow("kill -9") << int(SIGKILL) << QByteArray() << false;
}

void TstRespaldo::restauraTerminaComoSea()
{
    QFETCH(int, senal);
    QFETCH(QByteArray, respuesta);
    QFETCH(bool, sinCarpeta);
    const QString dump = guardado("termina");
    QVERIFY(!dump.isEmpty());
    vende(1);
    cierraTurno();
    const QStringList antes = huella(m_base);
    if (sinCarpeta) ponAjustes("/proc/no-se-puede/respaldos", 14);
    const QString marca = m_dir.filePath("datos/quelvo/restaurando");

    Restauracion r(entorno(), {dump, "--base", m_base});
    QVERIFY2(r.espera("Escriba RESTAURAR"), qPrintable(r.salida()));
    QCOMPARE(escribe(), 1290);
    QVERIFY(QFile::exists(marca));
    if (senal) r.senal(senal);
    else r.responde(respuesta);
    const int codigo = r.termina();
    QVERIFY2(codigo != 0, qPrintable(r.salida()));
    if (senal == SIGKILL) {
        // Killed outright, it could not give the server back: the next ./run does.
        QCOMPARE(escribe(), 1290);
        QFile f(marca);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString temporal = QString::fromUtf8(f.readAll()).split('\n').value(4);
        QVERIFY2(QFileInfo(temporal).isDir(), qPrintable(temporal));
        const Prueba::Salida run = Prueba::corre("bash", {QUELVO_RAIZ "/run", "--stop"}, entorno());
        QVERIFY2(run.codigo == 0, qPrintable(run.texto));
        QVERIFY2(run.texto.contains("solo lectura"), qPrintable(run.texto));
        // Its temporary folder, with the account's option file, goes too.
        QVERIFY(!QFileInfo::exists(temporal));
    }
    QCOMPARE(escribe(), 0);
    QCOMPARE(Prueba::valor("select @@global.read_only"), "0");
    QVERIFY(!QFile::exists(marca));
    QCOMPARE(huella(m_base).filter(QRegularExpression("^(?!bitacora\\|)")), antes.filter(QRegularExpression("^(?!bitacora\\|)")));
    QCOMPARE(QDir(m_carpeta).entryList({"antes-de-restaurar-*"}, QDir::Files), QStringList());
}

// Without the server's administrator on this machine's socket the tills cannot be held
// off: the restore says so and changes nothing.
void TstRespaldo::restauraSinAdministrador_data()
{
    QTest::addColumn<bool>("conSocket");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("sin socket en la configuración") << false << "con su socket";
    QTest::newRow("el socket no acepta al administrador") << true << "no aceptó como administrador";
}

void TstRespaldo::restauraSinAdministrador()
{
    QFETCH(bool, conSocket);
    QFETCH(QString, aviso);
    const QString dump = guardado("sin-administrador");
    QVERIFY(!dump.isEmpty());
    vende(1);
    cierraTurno();
    const QStringList antes = huella(m_base);
    // The shop's account over TCP, or a socket where no server answers.
    QByteArray conexion = m_conexion;
    conexion.replace("host=localhost", "host=127.0.0.1");
    conexion.replace("socket=" + m_socket.toUtf8(), conSocket ? "socket=" + m_dir.filePath("nadie.sock").toUtf8() : "socket=");
    ponAjustes(m_carpeta, 14, conexion);
    const Prueba::Salida c = corre({"restaura", dump, "--base", m_base}, "RESTAURAR\n");
    QCOMPARE(c.codigo, 1);
    QVERIFY2(c.texto.contains(aviso) && c.texto.contains("No se cambió nada."), qPrintable(c.texto));
    QCOMPARE(huella(m_base), antes);
    QCOMPARE(Prueba::valor("select @@global.read_only"), "0");
    QCOMPARE(QDir(m_carpeta).entryList({"antes-de-restaurar-*"}, QDir::Files), QStringList());
}

// A backup that is not whole is refused before anything is touched: cut short (it
// still passes gzip -t), or unlike the rows and sums written when it was made.
void TstRespaldo::respaldoIncompletoRehusado_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<bool>("conSumas");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("cortado tras 10 artículos") << "cortado" << false << "está cortado";
    QTest::newRow("cortado con el final pegado, junto a sus sumas") << "cortado con final" << true << ".sumas";
    QTest::newRow("una fila de menos, junto a sus sumas") << "sin una fila" << true << ".sumas";
}

void TstRespaldo::respaldoIncompletoRehusado()
{
    QFETCH(QString, como);
    QFETCH(bool, conSumas);
    QFETCH(QString, aviso);
    // 31 articles, as the first data has.
    for (int i = 3; i <= 31; ++i) articulo(i, QStringLiteral("7502%1").arg(i), QStringLiteral("ARTÍCULO %1").arg(i), "10");
    vende(2);
    const QString dump = guardado("entero");
    QVERIFY(!dump.isEmpty());
    vende(1);
    cierraTurno();
    const QStringList antes = huella(m_base);
    const QString danado = m_dir.filePath("danado.sql.gz");
    QFile::remove(danado);
    QFile::remove(danado + ".sumas");
    const QString awk = como == "sin una fila" ? "/^INSERT INTO `ticket` / && !n++ { next } { print }"
                                               : "{ print } /^INSERT INTO `articulos` / && ++n == 10 { exit }";
    const QString cola = como == "cortado con final" ? "; echo '-- Dump completed on 2026-12-13 12:00:00'" : "";
    const Prueba::Salida hecho = Prueba::corre(
        "bash", {"-c", "set -o pipefail; { gunzip -c -- \"$1\" | awk \"$2\"" + cola + "; } | gzip >\"$3\" && gzip -t -- \"$3\"", "_",
                 dump, awk, danado});
    QVERIFY2(hecho.codigo == 0, qPrintable(hecho.texto));
    if (conSumas) QVERIFY(QFile::copy(dump + ".sumas", danado + ".sumas"));

    const Prueba::Salida c = corre({"restaura", danado, "--base", m_base}, "RESTAURAR\n");
    QCOMPARE(c.codigo, 1);
    QVERIFY2(c.texto.contains(aviso) && c.texto.contains("No se cambió nada."), qPrintable(c.texto));
    QVERIFY(!c.texto.contains("restaurada"));
    QCOMPARE(huella(m_base), antes);
    QCOMPARE(QDir(m_carpeta).entryList({"antes-de-restaurar-*"}, QDir::Files), QStringList());
    QCOMPARE(Prueba::valor("select @@global.read_only"), "0");
}

// After the load every table is compared with the backup: a writer the freeze cannot
// stop (an account with global rights) makes it differ, and that is a failed restore
// that names the safety copy, not a done one.
void TstRespaldo::cargaDistintaEsFallo()
{
    vende(1);
    const QString dump = respalda();
    QVERIFY(!dump.isEmpty());
    cierraTurno();
    Restauracion r(entorno(), {dump, "--base", m_base});
    QVERIFY2(r.espera("Escriba RESTAURAR"), qPrintable(r.salida()));
    const QString base = m_base, socket = m_socket;
    Escritor administrador([base, socket] {
        auto c = std::make_unique<Conexion>();
        c->OpenConnection("localhost", usuarioDelSistema(), QString(), base, 0, socket);
        return c;
    }, 900000);
    r.responde("RESTAURAR\n");
    const int codigo = r.termina();
    administrador.detente();
    QVERIFY2(administrador.error.isEmpty(), qPrintable(administrador.error));
    QCOMPARE(codigo, 1);
    QVERIFY2(!r.salida().contains("restaurada"), qPrintable(r.salida()));
    const QStringList copias = QDir(m_carpeta).entryList({"antes-de-restaurar-*.sql.gz"}, QDir::Files);
    QCOMPARE(copias.size(), 1);
    QVERIFY2(r.salida().contains("Restaure " + m_carpeta + "/" + copias[0]), qPrintable(r.salida()));
    QCOMPARE(Prueba::valor("select @@global.read_only"), "0");
}

// `./run --restaura ARCHIVO` finds a relative ARCHIVO in the folder it was typed in, and
// before asking for RESTAURAR says when the backup takes back a shift already closed
// and cut, whose tickets the next cut would count again.
void TstRespaldo::restauraDesdeLaCarpetaDeQuienLoPide()
{
    vende(1);
    const QString dump = respalda();
    QVERIFY(!dump.isEmpty());
    cierraTurno();
    const Prueba::Salida c = Prueba::corre(
        "bash", {"-c", "cd -- \"$1\" && exec bash \"$2\" --restaura \"$3\"", "_", m_carpeta, QUELVO_RAIZ "/run", QFileInfo(dump).fileName()},
        entorno(), "no\n");
    QCOMPARE(c.codigo, 1);
    QVERIFY2(c.texto.contains("Esto reemplaza la base de datos " + m_base + " con " + dump + "."), qPrintable(c.texto));
    const qsizetype aviso = c.texto.indexOf("el respaldo tiene abierto el turno 7, que en la base actual se cerró y se hizo su corte el "
                                            "13/12/2026 21:30");
    QVERIFY2(aviso >= 0, qPrintable(c.texto));
    QVERIFY(aviso < c.texto.indexOf("Escriba RESTAURAR"));
    QVERIFY(c.texto.contains("No se restauró nada."));
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstRespaldo t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_respaldo.moc"
