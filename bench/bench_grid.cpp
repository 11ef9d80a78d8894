// quelvo-bench grid: the whole article catalogue into a list grid, against
// reading the same rows as text with Qt SQL alone.
#include "bench.h"
#include "datos_articulos.h"

#include "foundation/basedatos.h"
#include "foundation/basedatos.h"
#include "foundation/listgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <vector>

namespace {
// The catalogue screen's whole-catalogue statement, piece by piece.
const QString SentenciaCatalogo = QStringLiteral("select ")
    + QStringLiteral(" articulos.id_articulo, articulos.articulo AS Articulo, articulos.preciopublico AS Precio,")
    + QStringLiteral(" seccionarticulos.seccionarticulos as Seccion")
    + QStringLiteral(" from articulos")
    + QStringLiteral(" Left Join seccionarticulos On articulos.seccion = seccionarticulos.id_seccionarticulos")
    + QStringLiteral(" order by articulos.articulo");

constexpr double Meta = 1.5;

double ms(qint64 ns) { return ns / 1e6; }

// Every value as text in memory, nothing else: the least any loader has to do.
double base(QSqlDatabase &db, QSql::NumericalPrecisionPolicy precision, qint64 &filas)
{
    QElapsedTimer t;
    t.start();
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(precision);
        if (!q.exec(SentenciaCatalogo)) throw ErrorBD(-1, q.lastError().text());
        const int n = q.record().count();
        std::vector<QStringList> datos;
        if (q.size() > 0) datos.reserve(size_t(q.size()));
        while (q.next()) {
            QStringList fila;
            fila.reserve(n);
            for (int i = 0; i < n; ++i) fila.append(q.value(i).toString());
            datos.push_back(std::move(fila));
        }
        filas = qint64(datos.size());
    }
    return ms(t.nsecsElapsed());
}

struct TiemposGrid {
    double ejecuta, carga, pinta, total;
};

// Statement, loader and the first paint of a grid that already showed the catalogue.
TiemposGrid grid(ListGrid &g)
{
    QElapsedTimer t;
    t.start();
    TiemposGrid r{};
    {
        Recordset rs = DatosBench::bd().Execute(SentenciaCatalogo);
        r.ejecuta = ms(t.nsecsElapsed());
        CargaListView(&g, rs);
        rs.CloseRecordset();
    }
    r.carga = ms(t.nsecsElapsed());
    QCoreApplication::processEvents();
    r.total = ms(t.nsecsElapsed());
    r.pinta = r.total - r.carga;
    r.carga -= r.ejecuta;
    return r;
}

QString f(double v) { return QString::number(v, 'f', 1); }

int benchGrid(const QStringList &opciones)
{
    QTextStream out(stdout);
    DatosBench::Catalogo cat;
    int veces = 7;
    if (int codigo = DatosBench::opcionesYCatalogo(opciones, cat, veces, out)) return codigo;

    ListGrid g;
    g.resize(900, 600);
    g.show();
    QCoreApplication::processEvents();

    // Both readers once before measuring: the server's pages and the client's code warm.
    qint64 filasBase = 0;
    base(DatosBench::bd().db(), QSql::LowPrecisionDouble, filasBase);
    base(DatosBench::bd().db(), QSql::HighPrecision, filasBase);
    grid(g);
    if (g.filas() != filasBase) {
        out << "El grid tiene " << g.filas() << " filas y la sentencia dio " << filasBase << ".\n";
        return 2;
    }

    QList<double> baseDoble, baseTexto, total, ejecuta, carga, pinta;
    for (int i = 0; i < veces; ++i) {
        baseDoble << base(DatosBench::bd().db(), QSql::LowPrecisionDouble, filasBase);
        baseTexto << base(DatosBench::bd().db(), QSql::HighPrecision, filasBase);
        const TiemposGrid t = grid(g);
        total << t.total;
        ejecuta << t.ejecuta;
        carga << t.carga;
        pinta << t.pinta;
    }
    using Bench::mediana;
    // The faster of the two ways of reading decimals is the reference.
    const double referencia = qMin(mediana(baseDoble), mediana(baseTexto));
    const double razon = mediana(total) / referencia;
    out << "Filas: " << g.filas() << "; medianas de " << veces << " corridas (ms)\n"
        << "  base QSqlQuery, decimales como double:  " << f(mediana(baseDoble)) << "\n"
        << "  base QSqlQuery, decimales como texto:   " << f(mediana(baseTexto)) << "\n"
        << "  grid (Execute + CargaListView + pintado): " << f(mediana(total)) << "\n"
        << "    Execute " << f(mediana(ejecuta)) << ", CargaListView " << f(mediana(carga))
        << ", pintado " << f(mediana(pinta)) << "\n"
        << "Grid / base más rápida: " << QString::number(razon, 'f', 2) << " (meta <= " << QString::number(Meta, 'f', 1)
        << "): " << (razon <= Meta ? "CUMPLE" : "NO CUMPLE") << "\n";
    return razon <= Meta ? 0 : 1;
}

const Bench::Registro registro("grid", "carga del catálogo completo en un ListGrid contra QSqlQuery", benchGrid);
}
