/*
 * Reads and writes the installation settings in one INI file through QSettings. The text keys live
 * in one table of key names and pointers to Config's QString members, so loading and saving walk
 * the same list. carga starts from a default Config, reads each key over it, forces the numeric
 * keys into range and fills folders left empty. guarda writes every key, while
 * guardaImpresoraTermica writes only the ESC/POS keys. config() loads the settings once, on its
 * first call, and archivosPrivados sets the file mode mask and makes the files and folders
 * private.
 */
#include "foundation/datos/config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Pairs a "section/name" key with a pointer to the QString member it fills, so c.*campo reads or
// writes that field of any Config.
struct Clave { const char *nombre; QString Config::*campo; };

// Drives both carga and guarda: a text key added here is read and written with no other change.
// The numeric and boolean keys are handled by hand.
const Clave kTextos[] = {
    {"conexion/host", &Config::host},
    {"conexion/usuario", &Config::usuario},
    {"conexion/password", &Config::password},
    {"conexion/basedatos", &Config::baseDatos},
    {"conexion/socket", &Config::socket},
    {"conexion/ca", &Config::certificadoCa},
    {"conexion/hosts", &Config::nodos},
    {"soporte/correo", &Config::correoSoporte},
    {"soporte/texto", &Config::textoSoporte},
    {"tienda/leyenda", &Config::leyendaTienda},
    {"tienda/nombre", &Config::nombreTienda},
    {"tienda/lema1", &Config::lema1},
    {"tienda/lema2", &Config::lema2},
    {"ticket/propietario", &Config::propietario},
    {"ticket/rfc", &Config::rfc},
    {"ticket/poblacion", &Config::poblacion},
    {"ticket/estado", &Config::estadoPaisCp},
    {"ticket/telefono", &Config::telefono},
    {"ticket/redsocial", &Config::redSocial},
    {"carpetas/impresion", &Config::carpetaImpresion},
    {"carpetas/respaldo", &Config::carpetaRespaldo},
    {"carpetas/documentos", &Config::carpetaDocumentos},
    {"escpos/destino", &Config::destinoEscpos},
    {"respaldo/carpeta", &Config::carpetaRespaldos},
};
// The value of a key exactly as written in the file (unquoted: trimmed).
// QSettings turns an unquoted value with commas into a list; a text setting
// must read back as written, commas included.
QString valorComoEscrito(const QString &archivo, const QString &clave)
{
    // Every key in kTextos has one slash: "ticket/rfc" gives section "ticket" and name "rfc".
    const int barra = clave.indexOf(u'/');
    const QString seccion = clave.left(barra), nombre = clave.mid(barra + 1);
    QFile f(archivo);
    // An unreadable file gives an empty text, the same as a missing key.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QString actual;
    while (!f.atEnd()) {
        const QString linea = QString::fromUtf8(f.readLine()).trimmed();
        // A "[section]" header sets the current section. Lines before any header have an empty
        // section, which matches no key.
        if (linea.startsWith(u'[') && linea.endsWith(u']')) {
            actual = linea.mid(1, linea.size() - 2).trimmed();
            continue;
        }
        const int igual = linea.indexOf(u'=');
        // igual > 0 skips lines without '=' or starting with it. The first matching line wins.
        if (igual > 0 && actual == seccion && linea.left(igual).trimmed() == nombre) return linea.mid(igual + 1).trimmed();
    }
    return {};
}

QString leeTexto(QSettings &s, const QString &clave, const QString &inicial)
{
    const QVariant v = s.value(clave, inicial);
    // Only a value QSettings split into a list is reread raw. For example, "ticket/estado" written
    // as A, B reads as the list {"A", "B"}, and this returns "A, B" instead.
    if (v.typeId() == QMetaType::QStringList) return valorComoEscrito(s.fileName(), clave);
    return v.toString();
}
} // namespace

QString Config::datosQuelvo()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/quelvo");
}

QString Config::rutaArchivo()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/quelvo/quelvo.ini");
}

Config Config::carga()
{
    Config c;
    QSettings s(rutaArchivo(), QSettings::IniFormat);
    for (const Clave &k : kTextos)
        c.*k.campo = leeTexto(s, QLatin1String(k.nombre), c.*k.campo);
    c.puerto = s.value(QStringLiteral("conexion/puerto"), c.puerto).toInt();
    c.escpos = s.value(QStringLiteral("escpos/activo"), c.escpos).toBool();
    // Any value up to 58 becomes 58 and anything else becomes 80: 57 gives 58, and 76 or a missing
    // key gives 80.
    c.papelMm = s.value(QStringLiteral("escpos/papel"), c.papelMm).toInt() <= 58 ? 58 : 80;
    c.cajon = s.value(QStringLiteral("escpos/cajon"), c.cajon).toBool();
    // A zero, a negative number or text (toInt gives 0) keeps one backup.
    c.respaldosConservados = std::max(1, s.value(QStringLiteral("respaldo/conservar"), c.respaldosConservados).toInt());
    // When the key is missing, the default is whether servidor.env exists in the data folder.
    c.respaldoAlCerrarTurno = s.value(QStringLiteral("respaldo/alcerrarturno"), QFile::exists(datosQuelvo() + QStringLiteral("/servidor.env"))).toBool();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A folder missing or written empty falls back here. carpetaImpresion has no fallback, so it
    // stays empty.
    if (c.carpetaRespaldo.isEmpty()) c.carpetaRespaldo = docs + QStringLiteral("/Quelvo/Impresiones");
    if (c.carpetaDocumentos.isEmpty()) c.carpetaDocumentos = docs + QStringLiteral("/Quelvo");
    if (c.carpetaRespaldos.isEmpty()) c.carpetaRespaldos = datosQuelvo() + QStringLiteral("/respaldos");
    return c;
}

namespace {
// The settings file written through `escribe`, kept private (it holds the
// database password); false when it could not be written.
bool escribeArchivo(const std::function<void(QSettings &)> &escribe)
{
    // sync() flushes the file before its permissions are narrowed and its status is read. Without
    // it, the file might not exist yet.
    QDir().mkpath(QFileInfo(Config::rutaArchivo()).absolutePath());
    QSettings s(Config::rutaArchivo(), QSettings::IniFormat);
    escribe(s);
    s.sync();
    QFile::setPermissions(Config::rutaArchivo(), QFile::ReadOwner | QFile::WriteOwner);
    return s.status() == QSettings::NoError;
}

void escribeTermica(QSettings &s, const Config &c)
{
    s.setValue(QStringLiteral("escpos/activo"), c.escpos);
    s.setValue(QStringLiteral("escpos/destino"), c.destinoEscpos);
    s.setValue(QStringLiteral("escpos/papel"), c.papelMm);
    s.setValue(QStringLiteral("escpos/cajon"), c.cajon);
}
}

void Config::guarda() const
{
    // The result of escribeArchivo is dropped here, unlike in guardaImpresoraTermica.
    escribeArchivo([this](QSettings &s) {
        for (const Clave &k : kTextos) s.setValue(QLatin1String(k.nombre), this->*k.campo);
        s.setValue(QStringLiteral("conexion/puerto"), puerto);
        escribeTermica(s, *this);
        s.setValue(QStringLiteral("respaldo/conservar"), respaldosConservados);
        s.setValue(QStringLiteral("respaldo/alcerrarturno"), respaldoAlCerrarTurno);
    });
}

bool Config::guardaImpresoraTermica() const
{
    return escribeArchivo([this](QSettings &s) { escribeTermica(s, *this); });
}

Config &config()
{
    // A function-local static: carga runs on the first call only. Later changes to the file are
    // not seen, but changes through the returned reference are.
    static Config c = Config::carga();
    return c;
}

void archivosPrivados(const Config &c)
{
    ::umask(077);
    // After the umask, files this process creates get no group or other bits. An existing settings
    // file is narrowed to 0600 explicitly.
    if (QFileInfo::exists(Config::rutaArchivo())) QFile::setPermissions(Config::rutaArchivo(), QFile::ReadOwner | QFile::WriteOwner);
    // Only folders of this user: a folder someone else shares is not changed.
    for (const QString &carpeta : {c.carpetaImpresion, c.carpetaRespaldo, c.carpetaDocumentos, c.carpetaRespaldos}) {
        const QFileInfo i(carpeta);
        // Empty paths, missing folders and symbolic links are skipped, so a link's target is never
        // changed.
        if (!carpeta.isEmpty() && i.isDir() && !i.isSymLink() && i.ownerId() == ::geteuid())
            QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}
