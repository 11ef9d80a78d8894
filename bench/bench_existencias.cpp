// quelvo-bench existencias: "Todos" on the shop and warehouse stock screens,
// against the same statement read as text with Qt SQL alone; and the
// spreadsheet of a goods receipt of 1,000 lines.
#include "bench.h"
#include "datos_articulos.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/salida/hojacalculo.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/mensajes.h"
#include "inventory/frmentradas.h"
#include "inventory/frmexistenciabodega.h"
#include "inventory/frmexistenciatienda.h"
#include "inventory/movimientos.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

namespace {
// Each screen's median time with painting may be at most this many times the median of the plain
// statement; a ratio exactly equal to it still passes.
constexpr double Meta = 1.5;
constexpr double MetaHojaMs = 1000;
constexpr int LineasEntrada = 1000;

double ms(qint64 ns) { return ns / 1e6; }
QString f(double v) { return QString::number(v, 'f', 1); }

// Builds the statement that is timed through Qt SQL alone. The stock column is spliced in as text,
// so "existencia" gives articulos.existencia AS Existencias.
QString todos(const char *stock)
{
    return QStringLiteral("select  articulos.id_articulo, articulos.articulo AS Articulo, articulos.") + QLatin1String(stock)
           + QStringLiteral(" AS Existencias from articulos")
           + QStringLiteral(" Left Join seccionarticulos On articulos.seccion = seccionarticulos.id_seccionarticulos")
           + QStringLiteral(" order by articulos.articulo");
}

struct Medida {
    QList<double> base, pantalla;
    qint64 filas = 0;
    // Median screen time over median statement time. For example, 30 ms against 20 ms gives 1.5,
    // which just meets Meta.
    double razon() const { return Bench::mediana(pantalla) / Bench::mediana(base); }
};

template <class Pantalla>
bool mideTodos(MDIPrincipal &principal, Sesion &sesion, const char *stock, int veces, Medida &m, QTextStream &out)
{
    // Runs veces + 1 passes. Pass 0 warms up and is dropped, so with 7 requested, 8 run and 7 are
    // kept.
    for (int i = 0; i <= veces; ++i) {
        // The plain statement is timed on every pass, before the screen opens. m.filas is handed
        // to it, and it is the count the grid must match below.
        const double b = DatosBench::referencia(todos(stock), m.filas);
        auto *p = new Pantalla(sesion);
        principal.abre(p);
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        // The clock stops only after the following processEvents, so painting the rows is part of
        // the measured time.
        p->Todos();
        QCoreApplication::processEvents();
        const double v = ms(t.nsecsElapsed());
        // A row-count mismatch ends this measure with false, and benchExistencias then returns 2.
        if (p->lsGridArticulos()->filas() != m.filas) {
            out << "La lista tiene " << p->lsGridArticulos()->filas() << " filas y la sentencia dio " << m.filas << ".\n";
            return false;
        }
        // Closing the window between passes means each pass builds a fresh screen rather than
        // refilling an old one.
        qobject_cast<QMdiSubWindow *>(p->parentWidget())->close();
        QCoreApplication::processEvents();
        if (i == 0) continue; // warm-up
        m.base << b;
        m.pantalla << v;
    }
    return true;
}

// The sheet of a receipt of 1,000 lines, written from the receipt screen's own grid and progress bar.
bool mideHoja(MDIPrincipal &principal, Sesion &sesion, int veces, QList<double> &tiempos, QTextStream &out)
{
    QTemporaryDir carpeta;
    // Sheets go into a temporary folder, which is deleted when carpeta leaves scope at the end of
    // this function.
    config().carpetaDocumentos = carpeta.path();
    // The sheet opener is replaced by one that only returns true.
    Hojas::ponAbridor([](const QUrl &) { return true; });
    auto *e = new frmEntradas(sesion);
    principal.abre(e);
    QCoreApplication::processEvents();
    // Fills 1,000 lines with varied values. For i = 905 the price is "6.50", the quantity 18 and
    // the stock 5.
    for (int i = 0; i < LineasEntrada; ++i) {
        LineaEntrada l;
        l.idArticulo = 100 + i;
        l.articulo = QStringLiteral("ARTICULO DE PRUEBA NUMERO %1 CON NOMBRE LARGO").arg(i + 1);
        l.precio = Dinero::inicial(QStringLiteral("%1.50").arg(i % 900 + 1));
        l.cantidad = Dinero::inicial(QString::number(i % 24 + 1));
        l.existencia = Dinero::inicial(QString::number(i % 300));
        e->lsGridEntrada()->agregaFila(l.celdas());
    }
    auto *barra = e->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    // Same warm-up scheme as the screens: the first export is timed but not kept.
    for (int i = 0; i <= veces; ++i) {
        QElapsedTimer t;
        t.start();
        const ResultadoHoja r = Exportar_Excel(*e->lsGridEntrada(), barra, QStringLiteral("ENTRADA DE MERCANCIA AL ALMACEN GENERAL"),
                                               QStringLiteral("DEL 13/12/2026 10:00"));
        const double v = ms(t.nsecsElapsed());
        if (!r.hecha) {
            out << "La hoja no se escribió.\n";
            return false;
        }
        // Each written sheet is deleted straight away, so passes do not pile up files in the
        // folder.
        QFile::remove(r.archivo);
        if (i > 0) tiempos << v;
    }
    qobject_cast<QMdiSubWindow *>(e->parentWidget())->close();
    QCoreApplication::processEvents();
    return true;
}

int benchExistencias(const QStringList &opciones)
{
    QTextStream out(stdout);
    DatosBench::Catalogo cat;
    int veces = 7;
    // veces goes in with its default of 7. Any nonzero code from option parsing or catalogue setup
    // is returned as is.
    if (int codigo = DatosBench::opcionesYCatalogo(opciones, cat, veces, out)) return codigo;

    fijaLocalMexico();
    // "Consultar todo el catálogo?" is answered at once.
    Mensajes::ponGancho([](const Mensaje &) { return QMessageBox::Ok; });
    MDIPrincipal principal;
    principal.resize(1280, 800);
    principal.show();
    Sesion sesion(DatosBench::bd());
    sesion.ponUsuario(QStringLiteral("bench"), QStringLiteral("ADMI"));
    QCoreApplication::processEvents();

    Medida tienda, bodega;
    QList<double> hoja;
    // Shop, then warehouse, then sheet. The first that fails stops the rest and the bench returns
    // 2.
    if (!mideTodos<frmExistenciaTienda>(principal, sesion, "existencia", veces, tienda, out)
        || !mideTodos<frmExistenciaBodega>(principal, sesion, "almacengeneral", veces, bodega, out)
        || !mideHoja(principal, sesion, veces, hoja, out))
        return 2;

    using Bench::mediana;
    const double h = mediana(hoja);
    // All three goals must hold. The ratios may equal Meta, but the sheet median must be strictly
    // below MetaHojaMs.
    const bool cumple = tienda.razon() <= Meta && bodega.razon() <= Meta && h < MetaHojaMs;
    out << "Catálogo de " << tienda.filas << " artículos; medianas de " << veces << " corridas (ms)\n"
        << "  \"Todos\" en existencia de tienda (con pintado): " << f(mediana(tienda.pantalla))
        << "  sentencia sola: " << f(mediana(tienda.base)) << "  razón " << QString::number(tienda.razon(), 'f', 2) << "\n"
        << "  \"Todos\" en existencia de bodega (con pintado): " << f(mediana(bodega.pantalla))
        << "  sentencia sola: " << f(mediana(bodega.base)) << "  razón " << QString::number(bodega.razon(), 'f', 2) << "\n"
        << "  hoja de una entrada de " << LineasEntrada << " líneas: " << f(h) << "\n"
        << "meta: <= " << QString::number(Meta, 'f', 1) << " x sentencia y hoja < " << f(MetaHojaMs) << " ms: "
        << (cumple ? "CUMPLE" : "NO CUMPLE") << "\n";
    // 0 when every goal is met, 1 when measured but not met. 2 is returned earlier for a failed
    // run.
    return cumple ? 0 : 1;
}

// Registers this bench under the name "existencias" with its description and entry point.
const Bench::Registro registro("existencias", "\"Todos\" en las existencias y la hoja de una entrada grande", benchExistencias);
}
