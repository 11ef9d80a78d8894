/*
 * Builds each test program's own database on the test server and the helpers that work on it. bd()
 * is one shared connection. preparaBase() drops and recreates a database named after the test
 * binary, then points config() at it, so otraConexion() reaches the same database. corre(),
 * guion() and leeHoja() run child processes. aLaVez() races two connections against rows that a
 * third one holds locked. Mensajero and FinCapturado set process-wide hooks in their constructors
 * and clear them in their destructors, so they record only while they are alive.
 */
#include "soporte.h"

#include "app/programa.h"
#include "foundation/datos/config.h"
#include "foundation/datos/fin.h"
#include "foundation/datos/instalacion.h"
#include "foundation/vista/mdiprincipal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QThread>
#include <thread>

namespace {
// No test reaches this machine's printers, however it was started and whatever
// queues it has: libcups and Qt's printer list ask a server that is not there.
// A test that wants a CUPS points libcups at a stand-in of its own.
const bool sinCupsDelSistema = qputenv("CUPS_SERVER", "/nonexistent/quelvo-sin-cups.sock");
}

namespace Prueba {

Conexion &bd()
{
    // Lives until the process ends, as the program's does.
    static Conexion *c = new Conexion;
    return *c;
}

QString preparaBase()
{
    fijaLocalMexico();
    Config &c = config();
    // QUELVO_PRUEBA wins when it is set; otherwise the binary's base name is used. For example,
    // tst-articulos becomes qp_tst_articulos: lowercased, with hyphens turned into underscores.
    QString nombre = qEnvironmentVariable("QUELVO_PRUEBA");
    if (nombre.isEmpty()) nombre = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    nombre = QStringLiteral("qp_") + nombre.toLower().replace(u'-', u'_');
    try {
        // Connects without a default database because the wanted one may not exist yet. Dropping
        // it first makes every run start from an empty schema, whatever an earlier run left.
        bd().OpenConnection(c.host, c.usuario, c.password, QString(), c.puerto, c.socket);
        bd().Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(nombre));
        bd().Execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(nombre));
        bd().Execute(QStringLiteral("USE `%1`").arg(nombre));
        Instalacion::aplicaEsquema(bd());
    } catch (const ErrorBD &e) {
        return QStringLiteral("Sin servidor de pruebas (%1 en %2:%3 %4): %5")
            .arg(e.numero).arg(c.host).arg(c.puerto).arg(c.socket, e.descripcion);
    }
    // Set only after success. Calling otraConexion() before this opens whatever database baseDatos
    // held before.
    c.baseDatos = nombre;
    return QString();
}

std::unique_ptr<Conexion> otraConexion()
{
    const Config &c = config();
    auto x = std::make_unique<Conexion>();
    x->OpenConnection(c.host, c.usuario, c.password, c.baseDatos, c.puerto, c.socket);
    return x;
}

void limpiaTablas()
{
    // All table names are read into a list before any TRUNCATE runs on the same connection. Every
    // table except schema_migraciones is emptied.
    Recordset rs = bd().Execute(QStringLiteral("SHOW TABLES"));
    QStringList tablas;
    for (; !rs.Eof(); rs.MoveNext()) tablas << rs.Fields(0).texto();
    for (const QString &t : tablas)
        if (t != QLatin1String("schema_migraciones")) bd().Execute(QStringLiteral("TRUNCATE TABLE `%1`").arg(t));
}

void ejecuta(const QString &sql) { bd().Execute(sql); }

QString valor(const QString &sql)
{
    Recordset rs = bd().Execute(sql);
    // When there is no row, the result is an empty QString and no field is read.
    return rs.RecordCount() ? rs.Fields(0).texto() : QString();
}

QStringList filas(const QString &sql)
{
    QStringList r;
    Recordset rs = bd().Execute(sql);
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList celdas;
        for (int i = 0; i < rs.FieldCount(); ++i) celdas << rs.textoEn(i);
        r << celdas.join(u'|');
    }
    return r;
}

Salida corre(const QString &programa, const QStringList &argumentos, const QProcessEnvironment &entorno, const QByteArray &entrada)
{
    QProcess p;
    p.setProcessEnvironment(entorno);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    Salida s;
    // A program that cannot start gives codigo -1 and an empty texto.
    if (!p.waitForStarted()) return s;
    p.write(entrada);
    // Closing stdin after the input lets a child that reads until end of input finish instead of
    // waiting.
    p.closeWriteChannel();
    // After three minutes the child is killed and reaped. codigo stays -1, but whatever it printed
    // is still returned.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
    } else if (p.exitStatus() == QProcess::NormalExit) {
        s.codigo = p.exitCode();
    }
    s.texto = QString::fromUtf8(p.readAll());
    return s;
}

QString guion(const QString &texto)
{
    // set -e stops the script at the first failing command. QUELVO_RAIZ is a string literal pasted
    // into the command as the path prefix of comun.sh.
    return corre(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("set -e; source '" QUELVO_RAIZ "/scripts/comun.sh'; ") + texto})
        .texto.trimmed();
}

QJsonObject leeHoja(const QString &archivo)
{
    QProcess p;
    // The file path comes after the -c script, so Python sees it as sys.argv[1]. Only the first
    // worksheet is read, and every value is turned into text with str().
    p.start("/usr/bin/python3", {"-c", R"(
import json, sys, openpyxl
libro = openpyxl.load_workbook(sys.argv[1])
hoja = libro.worksheets[0]
celdas = {}
negritas = []
formatos = {}
for fila in hoja.iter_rows():
    for c in fila:
        if c.value is not None:
            celdas[c.coordinate] = str(c.value)
            if c.font is not None and c.font.b:
                negritas.append(c.coordinate)
            if c.number_format != "General":
                formatos[c.coordinate] = c.number_format
print(json.dumps({"hojas": libro.sheetnames, "uniones": sorted(str(r) for r in hoja.merged_cells.ranges),
                  "celdas": celdas, "negritas": negritas, "formatos": formatos}))
)", archivo});
    // A missing openpyxl, an unreadable file or more than 30 s all end here with an empty object.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QString aLaVez(const QString &retenidas, const std::function<void(Conexion &, int)> &trabajo)
{
    // The holder's open transaction keeps the rows that retenidas selects locked until the
    // rollback, so both workers block on them.
    std::unique_ptr<Conexion> retiene = otraConexion();
    retiene->Execute(QStringLiteral("start transaction"));
    retiene->Execute(retenidas);
    QString errores[2];
    // Each worker opens its own connection inside its thread and writes only its own slot of
    // errores. The slots are read only after both joins.
    auto caja = [&](int n) {
        try {
            std::unique_ptr<Conexion> c = otraConexion();
            trabajo(*c, n);
        } catch (const std::exception &e) {
            errores[n] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(caja, 0), b(caja, 1);
    // Both tills wait on the server (for the rows, or for each other) before it lets go.
    const QString esperando = QStringLiteral("select count(*) from information_schema.processlist where db = database() "
                                             "and command = 'Query' and time_ms > 200 and id <> connection_id()");
    // Polls every 20 ms, for at most 8 s, until the processlist shows two other queries on this
    // database running for over 200 ms.
    QDeadlineTimer limite(8000);
    while (retiene->Execute(esperando).Fields(0).Value().toInt() < 2 && !limite.hasExpired()) QThread::msleep(20);
    // The rollback runs even after a timeout, so the workers always get the rows and the joins
    // return.
    retiene->Execute(QStringLiteral("rollback"));
    a.join();
    b.join();
    // A worker's own error is reported ahead of the timeout, since a worker that failed early is a
    // reason both never waited.
    for (const QString &e : errores)
        if (!e.isEmpty()) return e;
    return limite.hasExpired() ? QStringLiteral("las cajas no llegaron a esperarse") : QString();
}

MDIPrincipal *abrePrincipal(int ancho, int alto)
{
    // Has no parent, so the caller deletes it.
    auto *w = new MDIPrincipal;
    w->resize(ancho, alto);
    w->show();
    return w;
}

QList<QWidget *> pila(const MDIPrincipal *principal)
{
    QList<QWidget *> r;
    // StackingOrder goes from bottom to top, and hidden subwindows are left out.
    for (QMdiSubWindow *sub : principal->area()->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible()) r << sub->widget();
    return r;
}

// Runs over bd(), the connection the Prueba helpers query, so a test reads the program's writes on
// the same connection.
Programa *abrePrograma(MDIPrincipal *principal) { return new Programa(bd(), principal, principal); }

Mensajero::Mensajero()
{
    // The answer comes from the first queued respuesta if there is one; otherwise Ok when offered,
    // then Yes, else Ok. For example, a Yes|No question with an empty queue gets Yes.
    Mensajes::ponGancho([this](const Mensaje &m) {
        vistos << m;
        // alVer runs before the answer is taken, so it can still queue the answer for this very
        // message.
        if (alVer) alVer(m);
        if (!respuestas.isEmpty()) return respuestas.takeFirst();
        if (m.botones & QMessageBox::Ok) return QMessageBox::Ok;
        if (m.botones & QMessageBox::Yes) return QMessageBox::Yes;
        return QMessageBox::Ok;
    });
    Mensajes::ponGanchoTexto([this](const QString &, QString &respuesta) {
        // Returning false means no answer was given, which the header treats as a cancelled
        // prompt.
        if (textosRespuesta.isEmpty()) return false;
        respuesta = textosRespuesta.takeFirst();
        return true;
    });
}

Mensajero::~Mensajero()
{
    // The hooks are global: the Mensajero built last receives every message, and destroying any
    // one of them clears the hooks for all.
    Mensajes::ponGancho({});
    Mensajes::ponGanchoTexto({});
}

QStringList Mensajero::textos() const
{
    QStringList r;
    for (const Mensaje &m : vistos) r << m.texto;
    return r;
}

FinCapturado::FinCapturado()
{
    // The end is recorded instead of carried out, so a test can check the exit code, such as 1,
    // and keep running.
    Fin::ponGancho([this](int c) { codigos << c; });
}

FinCapturado::~FinCapturado() { Fin::ponGancho({}); }
}
