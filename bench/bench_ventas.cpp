// quelvo-bench ventas: one scanned code and one keystroke of the name search
// on the sales screen, against the round trip of their own statements.
#include "bench.h"

#include "foundation/datos/indicearticulos.h"
#include "foundation/datos/sesion.h"
#include "datos_articulos.h"

#include "app/programa.h"
#include "foundation/datos/basedatos.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mdiprincipal.h"
#include "sales/frmventas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QMap>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace {
// The scan check passes when the screen's median time is at most this many times the median of the
// bare statement. For example, a statement median of 0.8 ms and a screen median of 1.5 ms give a
// ratio of 1.875, which passes.
constexpr double Meta = 2.0;
// A keystroke in the search, to its 20 rows laid out, at the 95th percentile.
constexpr double MetaBusquedaMs = 5.0;

// Converts QElapsedTimer nanoseconds to milliseconds, so 2,500,000 becomes 2.5.
double ms(qint64 ns) { return ns / 1e6; }

// The list is taken by value, so sorting leaves the caller's samples in run order. The index is
// ceil(0.95·n)−1: 1000 samples pick the 950th smallest (index 949), and 10 samples pick index 9,
// the largest. An empty list gives 0.
double p95(QList<double> m)
{
    if (m.isEmpty()) return 0;
    std::sort(m.begin(), m.end());
    return m[qsizetype(std::ceil(0.95 * m.size())) - 1];
}

// The statement alone: sent, every value of every row read, nothing else.
double idaYVuelta(const QString &sql, int *filas = nullptr)
{
    // The timer starts before the query object exists, so building it, executing, and fetching
    // every value all count. Values are fetched and thrown away. A failed exec throws ErrorBD with
    // number -1.
    QElapsedTimer t;
    t.start();
    QSqlQuery q(DatosBench::bd().db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(sql)) throw ErrorBD(-1, q.lastError().text());
    const int n = q.record().count();
    int k = 0;
    while (q.next()) {
        for (int i = 0; i < n; ++i) q.value(i);
        ++k;
    }
    // The row count is only written when the caller asked for it.
    if (filas) *filas = k;
    return ms(t.nsecsElapsed());
}

// The scan's statement: a LIKE on codigo with no % added around the QLike text, ordered by name.
QString sentenciaCodigo(const QString &codigo)
{
    return QStringLiteral("SELECT articulo, preciopublico, id_articulo, existencia from articulos")
           + QStringLiteral(" where codigo like '") + QLike(codigo) + u'\'' + QStringLiteral(" order by articulo ASC");
}

// The search's statement wraps the trimmed text in % on both sides and keeps the first 20 by name.
// For example, "lec " becomes like '%lec%'.
QString sentenciaBusqueda(const QString &texto)
{
    return QStringLiteral("SELECT articulo, preciopublico, id_articulo, existencia, codigo, seccion from articulos ")
           + QStringLiteral(" where articulo like ") + QStringLiteral("'%") + QLike(texto.trimmed()) + QStringLiteral("%'")
           + QStringLiteral(" order by articulo LIMIT 20");
}

// sendEvent runs the widget's handler inside the call, so a timer around tecla measures the
// handling alone. Repainting waits for the next processEvents.
void tecla(QWidget *w, int key, const QString &texto)
{
    QKeyEvent abajo(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &abajo);
    QKeyEvent arriba(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &arriba);
}

// Three parallel lists with one entry per run: the bare statement, the screen until the key event
// returns, and the same timer read again after processEvents.
struct Serie {
    QList<double> base, manejo, pintado;
};

QString f(double v) { return QString::number(v, 'f', 3); }

// With metaP95Ms above zero, the check is the absolute p95 of manejo and the ratio is only
// printed; otherwise the median ratio is checked against Meta. cumple is only ever lowered, so one
// failing check makes the exit code 1. For example, a p95 of 4.2 ms against 5.0 passes.
void informa(QTextStream &out, const QString &que, const Serie &s, bool &cumple, double metaP95Ms = 0)
{
    using Bench::mediana;
    const double razon = mediana(s.manejo) / mediana(s.base);
    const double razonPintado = mediana(s.pintado) / mediana(s.base);
    out << que << " (" << s.base.size() << " corridas, ms)\n"
        << "  sentencia sola (QSqlQuery):          mediana " << f(mediana(s.base)) << "  p95 " << f(p95(s.base)) << "\n"
        << "  en la pantalla, hasta la línea/lista: mediana " << f(mediana(s.manejo)) << "  p95 " << f(p95(s.manejo))
        << "  (razón " << QString::number(razon, 'f', 2) << ", p95 " << QString::number(p95(s.manejo) / p95(s.base), 'f', 2) << ")\n"
        << "  lo mismo y ya pintado:                mediana " << f(mediana(s.pintado)) << "  p95 " << f(p95(s.pintado))
        << "  (razón " << QString::number(razonPintado, 'f', 2) << ")\n";
    if (metaP95Ms > 0) {
        const bool bien = p95(s.manejo) <= metaP95Ms;
        out << "  meta: p95 <= " << QString::number(metaP95Ms, 'f', 1) << " ms: " << (bien ? "CUMPLE" : "NO CUMPLE") << "\n";
        cumple = cumple && bien;
        return;
    }
    out << "  meta <= " << QString::number(Meta, 'f', 1) << " x sentencia: " << (razon <= Meta ? "CUMPLE" : "NO CUMPLE") << "\n";
    cumple = cumple && razon <= Meta;
}

int benchVentas(const QStringList &opciones)
{
    QTextStream out(stdout);
    DatosBench::Catalogo cat;
    int veces = 1000;
    // A non-zero code means the options were wrong or the catalogue could not be prepared; that
    // code ends the bench.
    if (int codigo = DatosBench::opcionesYCatalogo(opciones, cat, veces, out)) return codigo;

    fijaLocalMexico();
    MDIPrincipal principal;
    principal.resize(1280, 800);
    principal.show();
    Programa programa(DatosBench::bd(), &principal);
    // The sales screen is opened under a logged-in user with shift 1 set.
    programa.sesion().ponUsuario(QStringLiteral("bench"), QStringLiteral("CAJA"));
    programa.sesion().ponTurno(1);
    QCoreApplication::processEvents();

    // Codes spread over the catalogue, each scanned once per run.
    QStringList codigos;
    {
        // Codes are picked at steps of size/veces, at least 1. For example, 100000 articles and
        // 1000 runs give a step of 100: indexes 0, 100, 200 and so on. With fewer articles than
        // runs the step is 1, and the modulo wraps the index so codes repeat.
        Recordset rs = DatosBench::bd().Execute(QStringLiteral("select codigo from articulos order by id_articulo"));
        QStringList todos;
        for (; !rs.Eof(); rs.MoveNext()) todos << rs.textoEn(0);
        const int paso = qMax(1, int(todos.size() / veces));
        for (int i = 0; codigos.size() < veces; i = (i + paso) % todos.size()) codigos << todos[i];
    }
    // What a cashier types: common words, brands, and now and then a rare piece.
    const QStringList palabras{QStringLiteral("papas sabritas"), QStringLiteral("refresco"), QStringLiteral("leche lala"),
                               QStringLiteral("jumex mango"), QStringLiteral("agua"), QStringLiteral("cerveza"),
                               QStringLiteral("pan bimbo"), QStringLiteral("recarga telcel"), QStringLiteral("atún"),
                               QStringLiteral("zxq")};

    // The two line edits are found by object name on the opened screen.
    frmVentas *v = programa.abreVentas();
    QCoreApplication::processEvents();
    auto *codigo = v->findChild<QLineEdit *>(QStringLiteral("txtCodigo"));
    auto *busca = v->findChild<QLineEdit *>(QStringLiteral("txtBuscaArticulo"));

    // Warm-up: the server's pages and the client's code.
    for (int i = 0; i < 20; ++i) {
        // The first 20 codes go through both paths once; these runs are not recorded.
        idaYVuelta(sentenciaCodigo(codigos[i]));
        codigo->setText(codigos[i]);
        tecla(codigo, Qt::Key_Return, QStringLiteral("\r"));
    }
    QCoreApplication::processEvents();

    Serie escaneo, busqueda;
    QElapsedTimer t;
    for (int i = 0; i < veces; ++i) {
        // A fresh ticket now and then, outside the clock: a ticket is not a thousand lines long.
        if (i % 50 == 0) {
            // Every 50 runs the ticket is closed and a new screen opened outside the timer. The
            // widget pointers must be fetched again from the new window.
            v->cierraSinPreguntar();
            QCoreApplication::processEvents();
            v = programa.abreVentas();
            codigo = v->findChild<QLineEdit *>(QStringLiteral("txtCodigo"));
            busca = v->findChild<QLineEdit *>(QStringLiteral("txtBuscaArticulo"));
            QCoreApplication::processEvents();
        }
        const QString &c = codigos[i];
        escaneo.base << idaYVuelta(sentenciaCodigo(c));
        codigo->setText(c);
        // Each Enter must add exactly one line to the grid. Any other count, including a rejected
        // scan, stops the bench with exit code 2.
        const int antes = v->lsGridDetalle()->filas();
        t.start();
        tecla(codigo, Qt::Key_Return, QStringLiteral("\r"));
        escaneo.manejo << ms(t.nsecsElapsed());
        QCoreApplication::processEvents();
        // The same timer keeps running through processEvents, so each pintado sample is at least
        // its manejo sample.
        escaneo.pintado << ms(t.nsecsElapsed());
        if (v->lsGridDetalle()->filas() != antes + 1) {
            out << "El código " << c << " no agregó su línea.\n";
            return 2;
        }
    }

    // The catalogue's names are read into memory by the first search; that once is told apart.
    t.start();
    // An empty search run once here loads the names outside the keystroke loop, so that load is
    // reported separately as carga.
    programa.sesion().indiceArticulos().Busca(QString(), 20);
    const double carga = ms(t.nsecsElapsed());
    QMap<QString, QList<double>> porPalabra;

    // Keystroke after keystroke through the words, each one a search.
    for (int i = 0, w = 0, k = 0; i < veces; ++i) {
        const QString &palabra = palabras[w];
        const QString hasta = palabra.left(k + 1);
        // The bare statement is timed for the same prefix the keystroke produces.
        busqueda.base << idaYVuelta(sentenciaBusqueda(hasta));
        const QChar letra = palabra[k];
        t.start();
        // The line edit types the event's text; the key code does not matter.
        tecla(busca, Qt::Key_A, QString(letra));
        busqueda.manejo << ms(t.nsecsElapsed());
        // Samples are also grouped by word, so the report can show which words are slow at p95.
        porPalabra[palabra] << busqueda.manejo.last();
        QCoreApplication::processEvents();
        busqueda.pintado << ms(t.nsecsElapsed());
        if (busca->text() != hasta) {
            out << "La búsqueda tiene \"" << busca->text() << "\" en vez de \"" << hasta << "\".\n";
            return 2;
        }
        if (++k == palabra.size()) {
            k = 0;
            w = (w + 1) % palabras.size();
            // The clear and its events are processed untimed, before the next word's first key.
            busca->clear();
            QCoreApplication::processEvents();
        }
    }

    out << "Catálogo de " << cat.articulos << " artículos.\n";
    bool cumple = true;
    informa(out, QStringLiteral("Código escaneado (Enter en txtCodigo)"), escaneo, cumple);
    informa(out, QStringLiteral("Una tecla en la búsqueda por nombre"), busqueda, cumple, MetaBusquedaMs);
    out << "  por palabra (p95 en la pantalla, ms):";
    // QMap iterates in key order, so the words are listed alphabetically.
    for (auto i = porPalabra.cbegin(); i != porPalabra.cend(); ++i) out << " " << i.key() << " " << f(p95(i.value())) << ";";
    out << "\n  los nombres del catálogo a memoria, la primera vez: " << QString::number(carga, 'f', 1) << " ms\n";
    v->cierraSinPreguntar();
    // 0 when both checks pass, 1 when either fails. Errors already returned 2.
    return cumple ? 0 : 1;
}

// This static object registers "ventas" while the program starts, so main can find it by name.
const Bench::Registro registro("ventas", "código escaneado y tecla de búsqueda en la pantalla de ventas", benchVentas);
}
