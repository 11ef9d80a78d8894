// quelvo-bench grid: the whole article catalogue into a list grid, against
// reading the same rows as text with Qt SQL alone.
#include "bench.h"
#include "datos_articulos.h"

#include "foundation/datos/basedatos.h"
#include "foundation/vista/listgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {
// The catalogue screen's whole-catalogue statement, piece by piece.
const QString SentenciaCatalogo = QStringLiteral("select ")
    + QStringLiteral(" articulos.id_articulo, articulos.articulo AS Articulo, articulos.preciopublico AS Precio,")
    + QStringLiteral(" seccionarticulos.seccionarticulos as Seccion")
    + QStringLiteral(" from articulos")
    + QStringLiteral(" Left Join seccionarticulos On articulos.seccion = seccionarticulos.id_seccionarticulos")
    + QStringLiteral(" order by articulos.articulo");

// The goal: the grid's median total may be at most 1.5 times the faster baseline median, so a 40
// ms reference allows up to 60 ms.
constexpr double Meta = 1.5;

// Nanoseconds to milliseconds, so 2500000 ns becomes 2.5.
double ms(qint64 ns) { return ns / 1e6; }

// Milliseconds of one grid run; after grid() returns, ejecuta, carga and pinta add up to total.
struct TiemposGrid {
    double ejecuta, carga, pinta, total;
};

// Statement, loader and the first paint of a grid that already showed the catalogue.
TiemposGrid grid(ListGrid &g)
{
    // One timer runs through all three steps, and each reading is cumulative from its start.
    QElapsedTimer t;
    t.start();
    TiemposGrid r{};
    {
        // The recordset is closed inside this block, so the load mark does not include painting.
        Recordset rs = DatosBench::bd().Execute(SentenciaCatalogo);
        r.ejecuta = ms(t.nsecsElapsed());
        CargaListView(&g, rs);
        rs.CloseRecordset();
    }
    // At this point carga still includes the statement's time; it is subtracted below.
    r.carga = ms(t.nsecsElapsed());
    // Processing events lets the grid paint the rows it was just loaded with.
    QCoreApplication::processEvents();
    r.total = ms(t.nsecsElapsed());
    // With marks at 10, 35 and 50 ms: ejecuta 10, carga 35−10 = 25, pinta 50−35 = 15, total 50.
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
    // A nonzero code from reading the options or the catalogue becomes the exit code unchanged.
    if (int codigo = DatosBench::opcionesYCatalogo(opciones, cat, veces, out)) return codigo;

    ListGrid g;
    g.resize(900, 600);
    g.show();
    // The grid's first show is painted here, outside every measurement.
    QCoreApplication::processEvents();

    // Both readers once before measuring: the server's pages and the client's code warm.
    qint64 filasBase = 0;
    // Both calls write the row count into filasBase, so the check compares against the last one.
    DatosBench::leeComoTexto(SentenciaCatalogo, QSql::LowPrecisionDouble, filasBase);
    DatosBench::leeComoTexto(SentenciaCatalogo, QSql::HighPrecision, filasBase);
    grid(g);
    // A row count mismatch exits with 2, which is kept apart from 1 for a missed goal.
    if (g.filas() != filasBase) {
        out << "El grid tiene " << g.filas() << " filas y la sentencia dio " << filasBase << ".\n";
        return 2;
    }

    QList<double> baseDoble, baseTexto, total, ejecuta, carga, pinta;
    // Each of the veces runs times both baselines and then the grid, one after the other.
    for (int i = 0; i < veces; ++i) {
        baseDoble << DatosBench::leeComoTexto(SentenciaCatalogo, QSql::LowPrecisionDouble, filasBase);
        baseTexto << DatosBench::leeComoTexto(SentenciaCatalogo, QSql::HighPrecision, filasBase);
        const TiemposGrid t = grid(g);
        total << t.total;
        ejecuta << t.ejecuta;
        carga << t.carga;
        pinta << t.pinta;
    }
    using Bench::mediana;
    // The faster of the two ways of reading decimals is the reference.
    const double referencia = qMin(mediana(baseDoble), mediana(baseTexto));
    // Above Meta fails: 60 / 40 = 1.50 passes, 61 / 40 = 1.53 does not.
    const double razon = mediana(total) / referencia;
    out << "Filas: " << g.filas() << "; medianas de " << veces << " corridas (ms)\n"
        << "  base QSqlQuery, decimales como double:  " << f(mediana(baseDoble)) << "\n"
        << "  base QSqlQuery, decimales como texto:   " << f(mediana(baseTexto)) << "\n"
        << "  grid (Execute + CargaListView + pintado): " << f(mediana(total)) << "\n"
        << "    Execute " << f(mediana(ejecuta)) << ", CargaListView " << f(mediana(carga))
        << ", pintado " << f(mediana(pinta)) << "\n"
        << "Grid / base más rápida: " << QString::number(razon, 'f', 2) << " (meta <= " << QString::number(Meta, 'f', 1)
        << "): " << (razon <= Meta ? "CUMPLE" : "NO CUMPLE") << "\n";
    // Exit 0 when the goal is met, 1 when it is not.
    return razon <= Meta ? 0 : 1;
}

const Bench::Registro registro("grid", "carga del catálogo completo en un ListGrid contra QSqlQuery", benchGrid);
}
