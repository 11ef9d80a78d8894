/*
 * Builds, or reuses, a large generated catalogue of articles and sections in a database of its
 * own, and gives the benchmarks their shared connection and a reference read time.
 * opcionesYCatalogo parses the common options and then calls prepara. prepara opens the connection
 * from the settings, creates and selects the database, and applies the schema. It only regenerates
 * the rows when asked to, or when the article or section counts differ from the request.
 * leeComoTexto and referencia time a statement read fully into memory as text, the baseline the
 * list benchmarks compare against.
 */
#include "datos_articulos.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/instalacion.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <random>
#include <vector>

namespace {
// Counter-like names: kind, brand, flavour and size, so the sort by name has work to do.
const char *const Tipos[] = {"Papas", "Refresco", "Galletas", "Agua", "Jugo", "Leche", "Pan", "Chicles",
                             "Dulce", "Cerveza", "Café", "Atún", "Frijoles", "Arroz", "Aceite", "Jabón",
                             "Detergente", "Cereal", "Yogur", "Queso", "Jamón", "Salsa", "Chiles", "Sopa",
                             "Tortillas", "Harina", "Azúcar", "Sal", "Recarga", "Pilas"};
// Names are built from random picks of type, brand, variant and size plus a lot number from 1 to
// 999. With 30×21×12×10 word combinations, many names share leading words and some repeat.
const char *const Marcas[] = {"La Costeña", "Sabritas", "Bimbo", "Lala", "Jumex", "Herdez", "Del Valle",
                              "Gamesa", "Marinela", "Nestlé", "Barcel", "Tía Rosa", "Santa Clara", "Alpura",
                              "Maseca", "Nutrioli", "Zote", "Ariel", "Kellogg's", "Telcel", "Movistar"};
const char *const Variantes[] = {"Natural", "Limón", "Chile", "Fresa", "Vainilla", "Light", "Clásico",
                                 "Picante", "Chocolate", "Mango", "Original", "Integral"};
const char *const Medidas[] = {"45 g", "100 g", "250 ml", "355 ml", "600 ml", "1 L", "2 L", "500 g", "1 kg", "20 pzas"};
// These 16 names cover the default section count; sections beyond them are named "SECCION n".
const char *const Secciones[] = {"ABARROTES", "BOTANAS", "BEBIDAS", "LACTEOS", "LIMPIEZA", "DULCERIA",
                                 "PANADERIA", "TELCEL", "MOVISTAR", "CERVEZA", "SALCHICHONERIA", "ENLATADOS",
                                 "CEREALES", "HIGIENE", "MASCOTAS", "PAPELERIA"};

// N is deduced from the array, and the distribution is inclusive, so any index from 0 to N−1 can
// come out.
template <typename T, size_t N>
const char *uno(const T (&lista)[N], std::mt19937 &g)
{
    return lista[std::uniform_int_distribution<size_t>(0, N - 1)(g)];
}

// Returns the row count of the named table through the shared connection.
int cuenta(const QString &tabla)
{
    return DatosBench::bd().Execute(QStringLiteral("select count(*) from ") + tabla).Fields(0).Value().toInt();
}
}

namespace DatosBench {

Conexion &bd()
{
    // Built on first call and never destroyed here, so every caller shares this one connection.
    static Conexion *c = new Conexion;
    return *c;
}

void prepara(const Catalogo &cat, QTextStream &out)
{
    const Config &c = config();
    // The connection opens with no database selected, because the database may not exist yet.
    // Backquotes are stripped so the name can sit inside a quoted identifier.
    DatosBench::bd().OpenConnection(c.servidores(), c.usuario, c.password, QString(), c.puerto, c.socket);
    const QString base = QString(cat.base).remove(u'`');
    DatosBench::bd().Execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(base));
    DatosBench::bd().Execute(QStringLiteral("USE `%1`").arg(base));
    // The schema is applied before the counts are checked, so the tables exist for count(*).
    Instalacion::aplicaEsquema(DatosBench::bd());

    // Rows are reused only when both counts match the request. For example, 100000 existing
    // articles with --articulos 5000 are regenerated.
    if (!cat.regenera && cuenta(QStringLiteral("articulos")) == cat.articulos
        && cuenta(QStringLiteral("seccionarticulos")) == cat.secciones) {
        out << "Catálogo de " << cat.articulos << " artículos ya presente en " << base << ".\n";
        return;
    }
    out << "Generando " << cat.articulos << " artículos en " << cat.secciones << " secciones (" << base << ")..." << Qt::flush;
    QElapsedTimer t;
    t.start();
    DatosBench::bd().Execute(QStringLiteral("TRUNCATE TABLE articulos"));
    DatosBench::bd().Execute(QStringLiteral("TRUNCATE TABLE seccionarticulos"));
    // The fixed seed gives the same articles, in the same order, on every regeneration of the same
    // size.
    std::mt19937 g(20261213);
    Transaccion tx(DatosBench::bd());
    for (int s = 0; s < cat.secciones; ++s) {
        const QString nombre = s < int(std::size(Secciones)) ? QString::fromUtf8(Secciones[s])
                                                             : QStringLiteral("SECCION %1").arg(s + 1);
        DatosBench::bd().Execute(QStringLiteral("insert into seccionarticulos (seccionarticulos) values ('") + Q(nombre) + QStringLiteral("')"));
    }
    // centavos gives prices from 0.50 to 999.99. For example, 12345 is written as 123.45, and 507
    // as 5.07 thanks to the zero-padded cents.
    std::uniform_int_distribution<int> centavos(50, 99999), seccion(1, cat.secciones), cien(1, 100), lote(1, 999);
    std::uniform_int_distribution<long long> ean(7500000000000LL, 7509999999999LL);
    // Articles go in batches of at most 1000 rows per insert; 2500 articles take three statements
    // of 1000, 1000 and 500.
    const int porSentencia = 1000;
    for (int hechos = 0; hechos < cat.articulos;) {
        // Stamped an hour back, as a catalogue loaded long before: the tills'
        // copies in memory then read only what changes while they measure.
        QString sql = QStringLiteral("insert into articulos (codigo, articulo, preciopublico, seccion, existencia, almacengeneral, modificado) values ");
        const int n = qMin(porSentencia, cat.articulos - hechos);
        for (int i = 0; i < n; ++i, ++hechos) {
            const QString nombre = QStringLiteral("%1 %2 %3 %4 L%5")
                                       .arg(QString::fromUtf8(uno(Tipos, g)), QString::fromUtf8(uno(Marcas, g)),
                                            QString::fromUtf8(uno(Variantes, g)), QString::fromUtf8(uno(Medidas, g)))
                                       .arg(lote(g));
            // A few articles without a section, and a few whose section is gone.
            const int r = cien(g);
            // r of 1 or 2 (about 2 %) leaves the section NULL. r of 3 (about 1 %) points to
            // section 999, which has no row while fewer than 999 sections exist.
            const QString sec = r <= 2 ? QStringLiteral("NULL") : r == 3 ? QStringLiteral("999") : QString::number(seccion(g));
            const int precio = centavos(g);
            if (i) sql += u',';
            sql += QStringLiteral("('%1', '%2', '%3.%4', %5, '%6', '%7', now(6) - interval 1 hour)")
                       .arg(ean(g))
                       .arg(Q(nombre))
                       .arg(precio / 100)
                       .arg(precio % 100, 2, 10, QChar(u'0'))
                       .arg(sec)
                       .arg(cien(g))
                       .arg(cien(g) * 3);
        }
        DatosBench::bd().Execute(sql);
    }
    tx.commit();
    // Statistics are refreshed after the commit, so they reflect the new rows.
    DatosBench::bd().Execute(QStringLiteral("ANALYZE TABLE articulos, seccionarticulos"));
    out << " listo en " << QString::number(t.elapsed() / 1000.0, 'f', 1) << " s.\n" << Qt::flush;
}

// Value options need a following argument; otherwise, and for any unknown word, usage is printed
// and 2 returned. Numbers below 1, or text that does not parse (toInt gives 0), become 1. The
// section count cannot be changed here.
int opcionesYCatalogo(const QStringList &opciones, Catalogo &cat, int &veces, QTextStream &out)
{
    for (int i = 0; i < opciones.size(); ++i) {
        const QString &o = opciones[i];
        if (o == QLatin1String("--veces") && i + 1 < opciones.size()) veces = qMax(1, opciones[++i].toInt());
        else if (o == QLatin1String("--articulos") && i + 1 < opciones.size()) cat.articulos = qMax(1, opciones[++i].toInt());
        else if (o == QLatin1String("--base") && i + 1 < opciones.size()) cat.base = opciones[++i];
        else if (o == QLatin1String("--regenera")) cat.regenera = true;
        else {
            out << "Opciones: [--veces N] [--articulos N] [--base NOMBRE] [--regenera]\n";
            return 2;
        }
    }
    try {
        prepara(cat, out);
    } catch (const ErrorBD &e) {
        out << "No se pudo preparar el catálogo: " << e.numero << " " << e.descripcion << "\n";
        return 2;
    }
    return 0;
}

double leeComoTexto(const QString &sql, QSql::NumericalPrecisionPolicy precision, qint64 &filas)
{
    QElapsedTimer t;
    t.start();
    {
        QSqlQuery q(bd().db());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(precision);
        if (!q.exec(sql)) throw ErrorBD(-1, q.lastError().text());
        const int n = q.record().count();
        std::vector<QStringList> datos;
        // q.size() is only used when positive, since a driver may not report the row count.
        if (q.size() > 0) datos.reserve(size_t(q.size()));
        while (q.next()) {
            QStringList fila;
            fila.reserve(n);
            for (int i = 0; i < n; ++i) fila.append(q.value(i).toString());
            datos.push_back(std::move(fila));
        }
        // filas is the number of rows actually read.
        filas = qint64(datos.size());
    }
    return t.nsecsElapsed() / 1e6;
}

double referencia(const QString &sql, qint64 &filas)
{
    // The statement runs once under each precision policy and the smaller time is kept; for
    // example, 41.2 ms and 38.7 ms give 38.7.
    return qMin(leeComoTexto(sql, QSql::LowPrecisionDouble, filas), leeComoTexto(sql, QSql::HighPrecision, filas));
}
}
