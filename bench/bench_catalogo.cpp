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

namespace {
constexpr double Meta = 1.5;

double ms(qint64 ns) { return ns / 1e6; }

const QString Lista = QStringLiteral("select ")
                      + QStringLiteral(" articulos.id_articulo, articulos.articulo AS Articulo, articulos.preciopublico AS Precio,")
                      + QStringLiteral(" seccionarticulos.seccionarticulos as Seccion") + QStringLiteral(" from articulos")
                      + QStringLiteral(" Left Join seccionarticulos On articulos.seccion = seccionarticulos.id_seccionarticulos");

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
    for (int i = 0; i <= veces; ++i) {
        const double b = DatosBench::referencia(Lista + QStringLiteral(" order by articulos.articulo"), filasLista);
        QElapsedTimer t;
        t.start();
        auto *l = new frmArticulos(sesion);
        principal.abre(l);
        QCoreApplication::processEvents();
        const double a = ms(t.nsecsElapsed());
        if (l->lsGridArticulos()->filas() != filasLista) {
            out << "La lista tiene " << l->lsGridArticulos()->filas() << " filas y la sentencia dio " << filasLista << ".\n";
            return 2;
        }
        const QString letra = letras[i % letras.size()];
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
    const double razonTecla = mediana(teclaPantalla) / mediana(baseTecla);
    out << "Catálogo de " << filasLista << " artículos; medianas de " << veces << " corridas (ms)\n"
        << "  abrir la lista (con pintado):      " << f(mediana(abrir)) << "  sentencia sola: " << f(mediana(baseLista))
        << "  razón " << QString::number(razonLista, 'f', 2) << "\n"
        << "  una tecla en la búsqueda (" << filasTecla << " filas la última): " << f(mediana(teclaPantalla))
        << "  sentencia sola: " << f(mediana(baseTecla)) << "  razón " << QString::number(razonTecla, 'f', 2) << "\n"
        << "meta <= " << QString::number(Meta, 'f', 1) << " x sentencia: "
        << (razonLista <= Meta && razonTecla <= Meta ? "CUMPLE" : "NO CUMPLE") << "\n";
    return razonLista <= Meta && razonTecla <= Meta ? 0 : 1;
}

const Bench::Registro registro("catalogo", "abrir la lista del catálogo y una tecla de su búsqueda", benchCatalogo);
}
