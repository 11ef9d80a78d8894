// quelvo-bench catalogo: opening the article catalogue list and one keystroke
// of its name search, against the same statements read as text with Qt SQL alone.
#include "bench.h"
#include "datos_articulos.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mdiprincipal.h"
#include "inventory/frmarticulos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace {
// Opening the list may take at most 1.5 times the median time of the bare statement.
constexpr double Meta = 1.5;
// A keystroke filters the list in memory: to its rows painted, at the 95th percentile.
constexpr double MetaTeclaMs = 50;

double ms(qint64 ns) { return ns / 1e6; }

// The list's statement with neither filter nor order. Callers append the where and order by
// clauses to match what the screen shows.
const QString Lista = QStringLiteral("select ")
                      + QStringLiteral(" articulos.id_articulo, articulos.articulo AS Articulo, articulos.preciopublico AS Precio,")
                      + QStringLiteral(" seccionarticulos.seccionarticulos as Seccion") + QStringLiteral(" from articulos")
                      + QStringLiteral(" Left Join seccionarticulos On articulos.seccion = seccionarticulos.id_seccionarticulos");

// A press and a release carrying the letter as text. Key_A is the key code for every letter; the
// text carries the letter actually typed.
void tecla(QWidget *w, const QString &texto)
{
    QKeyEvent abajo(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &abajo);
    QKeyEvent arriba(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &arriba);
}

QString f(double v) { return QString::number(v, 'f', 1); }

int benchCatalogo(const QStringList &opciones)
{
    QTextStream out(stdout);
    DatosBench::Catalogo cat;
    int veces = 7;
    // Option or catalogue setup failures return their own nonzero code. veces defaults to 7.
    if (int codigo = DatosBench::opcionesYCatalogo(opciones, cat, veces, out)) return codigo;

    fijaLocalMexico();
    MDIPrincipal principal;
    principal.resize(1280, 800);
    principal.show();
    Sesion sesion(DatosBench::bd());
    QCoreApplication::processEvents();

    // What a user types: the first letter of a word; it matches a large part of the catalogue.
    const QStringList letras{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("l"), QStringLiteral("p")};
    QList<double> baseLista, abrir, baseTecla, teclaPantalla;
    qint64 filasLista = 0, filasTecla = 0;
    // There are veces + 1 runs, and run 0 is a warm-up whose times are dropped.
    for (int i = 0; i <= veces; ++i) {
        // The bare statement is timed first, and its row count is what the opened list must show.
        const double b = DatosBench::referencia(Lista + QStringLiteral(" order by articulos.articulo"), filasLista);
        QElapsedTimer t;
        t.start();
        // The time covers building the form, opening it in the MDI window and handling the pending
        // events, painting included.
        auto *l = new frmArticulos(sesion);
        principal.abre(l);
        QCoreApplication::processEvents();
        const double a = ms(t.nsecsElapsed());
        if (l->lsGridArticulos()->filas() != filasLista) {
            out << "La lista tiene " << l->lsGridArticulos()->filas() << " filas y la sentencia dio " << filasLista << ".\n";
            return 2;
        }
        // The letters cycle a, c, l, p, so runs 1 to 7 use c, l, p, a, c, l, p.
        const QString letra = letras[i % letras.size()];
        // The bare statement with the filter the search applies: names containing the letter.
        const double bt = DatosBench::referencia(Lista + QStringLiteral(" where articulos.articulo like '%") + letra
                                   + QStringLiteral("%' order by articulos.articulo"),
                               filasTecla);
        auto *busca = l->findChild<QLineEdit *>(QStringLiteral("txtBusca"));
        busca->setFocus();
        t.start();
        tecla(busca, letra);
        QCoreApplication::processEvents();
        const double k = ms(t.nsecsElapsed());
        if (l->lsGridArticulos()->filas() != filasTecla) {
            out << "La búsqueda dio " << l->lsGridArticulos()->filas() << " filas y la sentencia " << filasTecla << ".\n";
            return 2;
        }
        // The subwindow is closed, so every run opens a fresh list.
        qobject_cast<QMdiSubWindow *>(l->parentWidget())->close();
        QCoreApplication::processEvents();
        if (i == 0) continue; // warm-up: the server's pages and the client's code
        baseLista << b;
        abrir << a;
        baseTecla << bt;
        teclaPantalla << k;
    }
    using Bench::mediana;
    const double razonLista = mediana(abrir) / mediana(baseLista);
    std::sort(teclaPantalla.begin(), teclaPantalla.end());
    // Nearest-rank p95 of the sorted key times. With 7 samples, ceil(6.65) = 7 gives index 6, the
    // slowest.
    const double p95Tecla = teclaPantalla[qsizetype(std::ceil(0.95 * teclaPantalla.size())) - 1];
    const bool bien = razonLista <= Meta && p95Tecla <= MetaTeclaMs;
    out << "Catálogo de " << filasLista << " artículos; " << veces << " corridas (ms)\n"
        << "  abrir la lista (con pintado), mediana: " << f(mediana(abrir)) << "  sentencia sola: " << f(mediana(baseLista))
        << "  razón " << QString::number(razonLista, 'f', 2) << "  (meta <= " << QString::number(Meta, 'f', 1) << ")\n"
        << "  una tecla en la búsqueda (" << filasTecla << " filas la última): mediana " << f(mediana(teclaPantalla))
        << "  p95 " << f(p95Tecla) << "  (meta p95 <= " << f(MetaTeclaMs) << "; la sentencia sola tardaba "
        << f(mediana(baseTecla)) << ")\n"
        << (bien ? "CUMPLE" : "NO CUMPLE") << "\n";
    // 0 when both goals are met, 1 when not; setup and row-count mismatches returned 2 earlier.
    return bien ? 0 : 1;
}

const Bench::Registro registro("catalogo", "abrir la lista del catálogo y una tecla de su búsqueda", benchCatalogo);
}
