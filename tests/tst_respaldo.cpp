#include "soporte.h"
#include "ventas_prueba.h"

#include "foundation/config.h"
#include "foundation/fin.h"
#include "foundation/respaldo.h"
#include "shift/frmfrontventa.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace PruebaVentas;

// Backups of the database: made and proven while a till sells, restored equal,
// the newest kept, refused over an open shift, and a failed one in sight.
class TstRespaldo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void respaldoMientrasSeVende();
    void restauradaIgual();
    void conservaLosUltimos();
    void restauraRehusadaConTurnoAbierto();
    void respaldoFallidoEnElFrente();

private:
    // scripts/respaldo.sh with the settings of this test (its own backup folder).
    Prueba::Salida corre(const QStringList &argumentos, const QByteArray &entrada = {});
    void ponAjustes(const QString &carpeta, int conservar);
    QStringList respaldos() const;
    // Per table: rows and CHECKSUM TABLE of a database.
    QStringList huella(const QString &base);
    void vende(int tickets);

    QTemporaryDir m_dir;
    QString m_base;
    QString m_ini;
    QString m_carpeta;
    QString m_estado;
    QByteArray m_iniOriginal;
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
};

void TstRespaldo::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    m_base = config().baseDatos;
    QFile f(Config::rutaArchivo());
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_iniOriginal = f.readAll();
    // The settings, status and backups of this test: the detached backup and the
    // script read the environment, and other tests share the suite's own.
    m_ini = m_dir.filePath("config/quelvo/quelvo.ini");
    m_carpeta = m_dir.filePath("respaldos");
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", m_dir.filePath("datos").toUtf8());
    m_estado = Respaldo::rutaEstado();
    QVERIFY(m_estado.startsWith(m_dir.path()));
}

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

void TstRespaldo::ponAjustes(const QString &carpeta, int conservar)
{
    QDir().mkpath(QFileInfo(m_ini).absolutePath());
    QFile f(m_ini);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(m_iniOriginal + "\n[respaldo]\ncarpeta=" + carpeta.toUtf8() + "\nconservar=" + QByteArray::number(conservar) + "\n");
}

Prueba::Salida TstRespaldo::corre(const QStringList &argumentos, const QByteArray &entrada)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUELVO_DB", QUELVO_DB);
    return Prueba::corre("bash", QStringList{QUELVO_RAIZ "/scripts/respaldo.sh"} + argumentos, env, entrada);
}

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

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstRespaldo t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_respaldo.moc"
