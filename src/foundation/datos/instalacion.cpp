/*
 * Brings a database up to the bundled schema and first data. The .sql resources under :/db run in
 * file-name order, each only once, and each is recorded by its file name in schema_migraciones.
 * Two further named steps use the same table as markers: one flags users whose password is their
 * own name, the other seeds the first users. sentencias splits a script into the statements given
 * to Execute.
 */
#include "foundation/datos/instalacion.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/contrasenas.h"
#include "foundation/datos/sesion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Instalacion {

const QString PasoPrimerosDatos = QStringLiteral("primeros_datos");
const QString PasoPasswordsIniciales = QStringLiteral("passwords_iniciales");

QStringList archivosEsquema()
{
    // Name order is the order of application, so a later file may rely on what an earlier one
    // created.
    QStringList r = QDir(QStringLiteral(":/db")).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (QString &f : r) f.prepend(QStringLiteral(":/db/"));
    return r;
}

QStringList sentencias(const QString &texto)
{
    QStringList r;
    QString actual;
    for (const QString &linea : texto.split(u'\n')) {
        const QString t = linea.trimmed();
        // Lines starting with '--' are dropped, and blank lines before a statement are skipped. A
        // statement ends only at a line whose trimmed text ends in ';', so a ';' inside a line
        // does not split it: "CREATE a;\n-- x\nINSERT b;" gives "CREATE a" and "INSERT b".
        if (t.startsWith(QLatin1String("--")) || (t.isEmpty() && actual.trimmed().isEmpty())) continue;
        actual += linea + u'\n';
        if (t.endsWith(u';')) {
            r << actual.trimmed().chopped(1);
            actual.clear();
        }
    }
    // A final statement without ';' is still kept.
    if (!actual.trimmed().isEmpty()) r << actual.trimmed();
    return r;
}

// A password that is the user's own name is the one anybody would try first.
static void exigeCambioDePasswordsIniciales(Conexion &c)
{
    Recordset rs = c.Execute(QStringLiteral("SELECT numero, username, userpassword FROM huser WHERE borrado <> 1"));
    QStringList numeros;
    // Any result other than a clear mismatch counts, so a password that cannot be checked is also
    // flagged for change.
    for (; !rs.Eof(); rs.MoveNext())
        if (Contrasenas::verifica(rs.Fields("userpassword").texto(), rs.Fields("username").texto())
            != Contrasenas::Resultado::NoCoincide)
            numeros << rs.Fields("numero").texto();
    rs.CloseRecordset();
    if (!numeros.isEmpty())
        c.Execute(QStringLiteral("UPDATE huser SET cambiarPassword = 1 WHERE numero IN (") + numeros.join(u',') + u')');
}

static QString leeRecurso(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw ErrorBD(-1, QStringLiteral("No se pudo leer ") + ruta);
    return QString::fromUtf8(f.readAll());
}

QStringList aplicaEsquema(Conexion &c)
{
    c.Execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS schema_migraciones ("
        " version VARCHAR(100) NOT NULL PRIMARY KEY,"
        " aplicada DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP"
        ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
    QStringList hechas;
    Recordset rs = c.Execute(QStringLiteral("SELECT version FROM schema_migraciones"));
    for (; !rs.Eof(); rs.MoveNext()) hechas << rs.Fields(0).texto();
    rs.CloseRecordset();

    QStringList aplicadas;
    for (const QString &ruta : archivosEsquema()) {
        const QString version = QFileInfo(ruta).fileName();
        // The version is recorded only after all of its statements ran; if one throws, the file
        // stays unmarked and runs again from its first statement next time.
        if (hechas.contains(version)) continue;
        for (const QString &s : sentencias(leeRecurso(ruta))) c.Execute(s);
        c.Execute(QStringLiteral("INSERT INTO schema_migraciones (version) VALUES ('") + Q(version) + QStringLiteral("')"));
        aplicadas << version;
    }
    if (!hechas.contains(PasoPasswordsIniciales)) {
        // The flagging and its marker run in one transaction committed after both.
        Transaccion t(c);
        exigeCambioDePasswordsIniciales(c);
        c.Execute(QStringLiteral("INSERT INTO schema_migraciones (version) VALUES ('") + Q(PasoPasswordsIniciales)
                  + QStringLiteral("')"));
        t.commit();
    }
    return aplicadas;
}

void cargaPrimerosDatos(Conexion &c, const QString &passwordAdmin, const QString &passwordCaja)
{
    // The seed statements, both users and the marker run in one transaction, with the marker last
    // before the commit.
    Transaccion t(c);
    for (const QString &s : sentencias(leeRecurso(QStringLiteral(":/db/semilla/primeros_datos.sql"))))
        c.Execute(s);
    const struct { const char *usuario, *nombre; QString nivel, password; } usuarios[] = {
        {"admin", "Administrador", NivelAdministrador, passwordAdmin},
        {"cajero", "Cajero de mostrador", NivelCajero, passwordCaja},
    };
    for (const auto &u : usuarios) {
        // Nobody keeps a password printed in the README: each one is replaced at its first login.
        c.Execute(QStringLiteral("INSERT INTO huser (username, userpassword, nombre, nivel, totalaccesos, enSistema, borrado,"
                                 " cambiarPassword) VALUES ('%1', '%2', '%3', '%4', '0', '0', '0', 1)")
                      .arg(Q(QString::fromUtf8(u.usuario)), Q(Contrasenas::hash(u.password)),
                           Q(QString::fromUtf8(u.nombre)), Q(u.nivel)));
    }
    c.Execute(QStringLiteral("INSERT INTO schema_migraciones (version) VALUES ('") + Q(PasoPrimerosDatos) + QStringLiteral("')"));
    t.commit();
}

bool completaPrimerosDatos(Conexion &c, const QString &passwordAdmin, const QString &passwordCaja)
{
    const bool hecho = c.Execute(QStringLiteral("SELECT version FROM schema_migraciones WHERE version = '")
                                 + Q(PasoPrimerosDatos) + u'\'')
                           .RecordCount() > 0;
    if (hecho) return false;
    // Existing users mean the data came another way, so the step is only marked done and nothing
    // is seeded.
    if (c.Execute(QStringLiteral("SELECT numero FROM huser LIMIT 1")).RecordCount() > 0) {
        c.Execute(QStringLiteral("INSERT INTO schema_migraciones (version) VALUES ('") + Q(PasoPrimerosDatos)
                  + QStringLiteral("')"));
        return false;
    }
    cargaPrimerosDatos(c, passwordAdmin, passwordCaja);
    return true;
}
}
