// Prepares the shop's database for ./run and ./test:
//   quelvo-db crea ADMIN_PW CAJA_PW   create the database if missing, apply the schema,
//                                     and load the first data unless that step is done
//                                     (so a first start that failed can be finished)
//   quelvo-db actualiza               apply pending schema files to an existing database
// Connection values come from the settings file.
#include "foundation/basedatos.h"
#include "foundation/config.h"
#include "foundation/instalacion.h"

#include <QCoreApplication>
#include <QTextStream>

static int falla(const QString &texto)
{
    QTextStream(stderr) << texto << Qt::endl;
    return 1;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const Config &c = config();
    const QString donde = c.socket.isEmpty() ? QStringLiteral("%1:%2").arg(c.host).arg(c.puerto) : c.socket;
    Conexion cx;
    try {
        if (args.value(0) == QLatin1String("crea") && args.size() == 3) {
            cx.OpenConnection(c.host, c.usuario, c.password, QString(), c.puerto, c.socket);
            Recordset rs = cx.Execute(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '")
                                      + Q(c.baseDatos) + u'\'');
            if (rs.RecordCount() == 0)
                cx.Execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                               .arg(QString(c.baseDatos).remove(u'`')));
            cx.Execute(QStringLiteral("USE `%1`").arg(QString(c.baseDatos).remove(u'`')));
            const QStringList aplicadas = Instalacion::aplicaEsquema(cx);
            if (Instalacion::completaPrimerosDatos(cx, args[1], args[2])) {
                QTextStream(stdout) << "Base de datos " << c.baseDatos << " lista con los primeros datos." << Qt::endl;
            } else if (!aplicadas.isEmpty()) {
                QTextStream(stdout) << "Esquema actualizado: " << aplicadas.join(u' ') << Qt::endl;
            }
            return 0;
        }
        if (args.value(0) == QLatin1String("actualiza") && args.size() == 1) {
            cx.OpenConnection(c.host, c.usuario, c.password, c.baseDatos, c.puerto, c.socket);
            const QStringList aplicadas = Instalacion::aplicaEsquema(cx);
            if (!aplicadas.isEmpty())
                QTextStream(stdout) << "Esquema actualizado: " << aplicadas.join(u' ') << Qt::endl;
            return 0;
        }
    } catch (const ErrorBD &e) {
        if (e.numero == ErrorSinConexion)
            return falla(QStringLiteral("No se pudo conectar al servidor MariaDB en %1: %2").arg(donde, e.descripcion));
        if (e.numero == 1049)
            return falla(QStringLiteral("El servidor en %1 no tiene la base de datos \"%2\" (%3).")
                             .arg(donde, c.baseDatos, e.descripcion));
        if (e.numero == 1045 || e.numero == 1044)
            return falla(QStringLiteral("El servidor en %1 rechazó al usuario \"%2\": %3")
                             .arg(donde, c.usuario, e.descripcion));
        return falla(QStringLiteral("Error %1 en %2: %3").arg(e.numero).arg(donde, e.descripcion));
    }
    return falla(QStringLiteral("uso: quelvo-db crea PASSWORD_ADMIN PASSWORD_CAJA | quelvo-db actualiza"));
}
