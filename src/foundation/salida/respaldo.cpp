/*
 * Records and reads the outcome of a backup in a key=value status file, and starts the backup
 * script as a detached process. lanza hands the script the database and the status path. The
 * script writes the result, or escribe does when the start itself fails, and lee parses it for the
 * front screen.
 */
#include "foundation/salida/respaldo.h"

#include "foundation/datos/config.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTextStream>

namespace Respaldo {

QString rutaEstado() { return Config::datosQuelvo() + QStringLiteral("/respaldo.estado"); }

Estado lee(const QString &ruta)
{
    Estado e;
    QFile f(ruta);
    // No file yet (no backup has reported) or an unreadable one gives the default Estado: hay and
    // bien false, all texts empty.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return e;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString linea = in.readLine();
        const qsizetype igual = linea.indexOf(u'=');
        // Lines without '=' are skipped; only the first '=' splits, so "mensaje=a=b" keeps "a=b"
        // whole.
        if (igual < 0) continue;
        const QString clave = linea.left(igual), valor = linea.mid(igual + 1);
        if (clave == QLatin1String("resultado")) {
            // Only the resultado key marks that a backup reported; any value but exactly "bien"
            // counts as a failure. Unknown keys are ignored and a repeated key keeps its last
            // value.
            e.hay = true;
            e.bien = valor == QLatin1String("bien");
        } else if (clave == QLatin1String("fecha")) {
            e.fecha = valor;
        } else if (clave == QLatin1String("archivo")) {
            e.archivo = valor;
        } else if (clave == QLatin1String("mensaje")) {
            e.mensaje = valor;
        }
    }
    return e;
}

void escribe(const QString &ruta, bool bien, const QString &mensaje)
{
    // The data folder may not exist yet; the save below cannot create it.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    // QSaveFile writes to a temporary file and replaces the status only on commit, so lee never
    // reads half a file.
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    QTextStream out(&f);
    // archivo stays empty because a backup that never started made no file; newlines in the
    // message become spaces because lee reads one key per line.
    out << "resultado=" << (bien ? "bien" : "mal") << "\nfecha="
        << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << "\narchivo=\nmensaje="
        << QString(mensaje).replace(u'\n', u' ') << "\n";
    out.flush();
    f.commit();
}

bool lanza(const QString &base, const QString &ruta)
{
    const QString carpeta = QFileInfo(ruta).absolutePath();
    QDir().mkpath(carpeta);
    QProcess p;
    // setsid: a session of its own, so closing the program or its terminal does not stop it.
    p.setProgram(QStringLiteral("setsid"));
    p.setArguments({QStringLiteral("bash"), QStringLiteral(QUELVO_RAIZ "/scripts/respaldo.sh"), QStringLiteral("respalda"),
                    QStringLiteral("--base"), base, QStringLiteral("--estado"), ruta});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELVO_DB"), QStringLiteral(QUELVO_DB_PROGRAMA));
    p.setProcessEnvironment(env);
    // No input, so the detached script can never wait on a terminal.
    p.setStandardInputFile(QProcess::nullDevice());
    // Both streams append to the same log beside the status, keeping earlier runs.
    p.setStandardOutputFile(carpeta + QStringLiteral("/respaldo.log"), QIODevice::Append);
    p.setStandardErrorFile(carpeta + QStringLiteral("/respaldo.log"), QIODevice::Append);
    // startDetached does not wait: true only means the process started, and the backup's own
    // result arrives later through the status file.
    if (p.startDetached()) return true;
    escribe(ruta, false, QStringLiteral("no se pudo iniciar el respaldo: ") + p.errorString());
    return false;
}

}
