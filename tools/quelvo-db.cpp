// Prepares the shop's database for ./run and ./test:
//   quelvo-db crea                    create the database if missing, apply the schema,
//                                     and load the first data unless that step is done
//                                     (so a first start that failed can be finished); the
//                                     first users' passwords come on standard input, one a
//                                     line (administrator, cashier), never as arguments
//                                     that the process list shows
//   quelvo-db actualiza               apply pending schema files to an existing database
//   quelvo-db libera USUARIO          clear the user's logged-in mark, whichever till holds
//                                     it (for the day the only administrator is the one
//                                     kept out by a till that is gone)
//   quelvo-db cliente ARCHIVO         write the account as a MariaDB client option file
//                                     (0600) for the backup script, and print the shell
//                                     lines BASE=, CARPETA=, CONSERVAR= and SOCKET= it reads
// Connection values come from the settings file.
#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/instalacion.h"
#include "foundation/datos/sesion.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <pwd.h>
#include <unistd.h>

static int falla(const QString &texto)
{
    QTextStream(stderr) << texto << Qt::endl;
    return 1;
}

// Who cleared a mark, as the audit log records it: this tool and the system account that ran it.
static QString quien()
{
    const passwd *p = ::getpwuid(::geteuid());
    return QStringLiteral("quelvo-db (%1)").arg(p ? QString::fromLocal8Bit(p->pw_name) : QString::number(::geteuid()));
}

// A value as the shell reads it back: single-quoted.
static QString paraShell(const QString &v)
{
    return u'\'' + QString(v).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// A value of an option file: quoted, with the file's own escapes for what a quote cannot hold.
static QString paraOpciones(const QString &v)
{
    QString r = v;
    r.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\t', QStringLiteral("\\t"));
    return r.contains(u'"') ? u'\'' + r + u'\'' : u'"' + r + u'"';
}

static int escribeCliente(const Config &c, const QString &ruta)
{
    if (c.password.contains(u'"') && c.password.contains(u'\'')) {
        return falla(QStringLiteral("La contraseña de la base de datos tiene comillas simples y dobles;"
                                    " el respaldo no puede pasarla a mariadb-dump. Cámbiela en el servidor y en %1.")
                         .arg(Config::rutaArchivo()));
    }
    QFile f(ruta);
    // Created private: the password never sits readable by others, not even for a moment.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::NewOnly,
                QFile::ReadOwner | QFile::WriteOwner))
        return falla(QStringLiteral("No se pudo crear %1: %2").arg(ruta, f.errorString()));
    QTextStream o(&f);
    o << "[client]\n"
      << "user=" << paraOpciones(c.usuario) << "\n"
      << "password=" << paraOpciones(c.password) << "\n";
    if (!c.socket.isEmpty()) {
        o << "socket=" << paraOpciones(c.socket) << "\n";
    } else {
        o << "host=" << paraOpciones(c.host) << "\n"
          << "port=" << c.puerto << "\n"
          << "protocol=tcp\n";
    }
    // Over TLS as the program connects: the shop's CA, its certificate checked.
    if (!c.certificadoCa.isEmpty())
        o << "ssl-ca=" << paraOpciones(c.certificadoCa) << "\n"
          << "ssl-verify-server-cert\n";
    o.flush();
    if (f.error() != QFile::NoError) return falla(QStringLiteral("No se pudo escribir %1: %2").arg(ruta, f.errorString()));
    QTextStream(stdout) << "BASE=" << paraShell(c.baseDatos) << "\n"
                        << "CARPETA=" << paraShell(c.carpetaRespaldos) << "\n"
                        << "CONSERVAR=" << c.respaldosConservados << "\n"
                        << "SOCKET=" << paraShell(c.socket) << Qt::endl;
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const Config &c = config();
    const QString donde = c.socket.isEmpty() ? QStringLiteral("%1:%2").arg(c.host).arg(c.puerto) : c.socket;
    if (args.value(0) == QLatin1String("cliente") && args.size() == 2) return escribeCliente(c, args[1]);
    Conexion cx;
    try {
        if (args.value(0) == QLatin1String("crea") && args.size() == 1) {
            QTextStream entrada(stdin);
            const QString admin = entrada.readLine(), caja = entrada.readLine();
            if (admin.isEmpty() || caja.isEmpty())
                return falla(QStringLiteral("quelvo-db crea lee de la entrada las contraseñas de admin y cajero, una por línea."));
            cx.OpenConnection(c.servidores(), c.usuario, c.password, QString(), c.puerto, c.socket);
            Recordset rs = cx.Execute(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '")
                                      + Q(c.baseDatos) + u'\'');
            if (rs.RecordCount() == 0)
                cx.Execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                               .arg(QString(c.baseDatos).remove(u'`')));
            cx.Execute(QStringLiteral("USE `%1`").arg(QString(c.baseDatos).remove(u'`')));
            const QStringList aplicadas = Instalacion::aplicaEsquema(cx);
            if (Instalacion::completaPrimerosDatos(cx, admin, caja)) {
                QTextStream(stdout) << "Base de datos " << c.baseDatos << " lista con los primeros datos." << Qt::endl;
            } else if (!aplicadas.isEmpty()) {
                QTextStream(stdout) << "Esquema actualizado: " << aplicadas.join(u' ') << Qt::endl;
            }
            return 0;
        }
        if (args.value(0) == QLatin1String("actualiza") && args.size() == 1) {
            cx.OpenConnection(c.servidores(), c.usuario, c.password, c.baseDatos, c.puerto, c.socket);
            const QStringList aplicadas = Instalacion::aplicaEsquema(cx);
            if (!aplicadas.isEmpty())
                QTextStream(stdout) << "Esquema actualizado: " << aplicadas.join(u' ') << Qt::endl;
            return 0;
        }
        if (args.value(0) == QLatin1String("libera") && args.size() == 2) {
            cx.OpenConnection(c.servidores(), c.usuario, c.password, c.baseDatos, c.puerto, c.socket);
            const Sesion::Liberacion r = Sesion::liberaMarca(cx, args[1], quien());
            if (!r.existe) return falla(r.aviso());
            QTextStream(stdout) << r.aviso() << Qt::endl;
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
    return falla(QStringLiteral("uso: quelvo-db crea (contraseñas en la entrada) | quelvo-db actualiza"
                                " | quelvo-db libera USUARIO | quelvo-db cliente ARCHIVO"));
}
