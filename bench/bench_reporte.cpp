// quelvo-bench reporte: "Crear lista" of the income report for one month of a
// year of sales, against the ledger's own statement alone (with its date()
// conditions), and the month's spreadsheet.
#include "bench.h"
#include "datos_articulos.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/salida/hojacalculo.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/mensajes.h"
#include "management/frmreporteingresos.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>
#include <algorithm>
#include <random>
#include <vector>

namespace {
// Meta caps the ratio of the list's median time to the bare statement's median time. MetaHojaMs
// caps the median spreadsheet export time in milliseconds. Both must hold for the run to pass.
constexpr double Meta = 2.0;
constexpr double MetaHojaMs = 2000;
const QDate Inicio(2026, 1, 1);
const QDate MesInicio(2026, 3, 1), MesFin(2026, 3, 31);

double ms(qint64 ns) { return ns / 1e6; }
QString f(double v) { return QString::number(v, 'f', 1); }

// Formats cents as whole units and two padded digits: 123456 gives "1234.56" and 705 gives "7.05".
// The padding is what keeps 5 cents from printing as ".5".
QString dinero(long long centavos) { return QStringLiteral("%1.%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QChar(u'0')); }

// The table name is pasted into the SQL as given, so callers pass only fixed names.
int cuenta(const QString &tabla)
{
    return DatosBench::bd().Execute(QStringLiteral("select count(*) from ") + tabla).Fields(0).Value().toInt();
}

// A year of tickets, spread over the opening hours of every day: most paid in
// cash, some by card, a few with both and a few never paid; one to five articles each.
void preparaVentas(int tickets, QTextStream &out)
{
    // When the ticket count already matches, the data is reused. Any other count empties all three
    // tables and rebuilds the year.
    if (cuenta(QStringLiteral("ticket")) == tickets) {
        out << "Un año de " << tickets << " tickets ya presente.\n";
        return;
    }
    out << "Generando un año de " << tickets << " tickets..." << Qt::flush;
    QElapsedTimer t;
    t.start();
    for (const char *tabla : {"ticket", "ticket_detalle", "venta"})
        DatosBench::bd().Execute(QStringLiteral("TRUNCATE TABLE ") + QLatin1String(tabla));
    const int articulos = cuenta(QStringLiteral("articulos"));
    // A fixed seed makes every rebuild produce the same sales, so timings from different runs
    // compare.
    std::mt19937 g(20261213);
    // segundo picks a second between 8:00:00 and 21:59:59. cien is a 1–100 draw that sets line
    // status and the payment form.
    std::uniform_int_distribution<int> segundo(8 * 3600, 22 * 3600 - 1), cien(1, 100), lineas(1, 5), cantidad(1, 4),
        precio(500, 25000), articulo(1, articulos), cajero(1, 5);
    // Counts the days from Inicio to the same day a year later, so the loop covers exactly one
    // year.
    const int dias = Inicio.daysTo(Inicio.addYears(1));
    QString sqlTicket, sqlDetalle, sqlVenta;
    // Sends each non-empty batch as one multi-row insert, then clears it. It runs every 1000
    // tickets and once at the end, which keeps each statement bounded.
    auto vacia = [&] {
        if (!sqlTicket.isEmpty()) DatosBench::bd().Execute(QStringLiteral("insert into ticket (id_ticket, fecha, id_turno, id_usuario, pagada) values ") + sqlTicket);
        if (!sqlDetalle.isEmpty()) DatosBench::bd().Execute(QStringLiteral("insert into ticket_detalle (id_ticket, cuenta, concepto, cargo, abono, fecha) values ") + sqlDetalle);
        if (!sqlVenta.isEmpty()) DatosBench::bd().Execute(QStringLiteral("insert into venta (id_articulo, precio, cantidad, id_ticket, status, usuario, fecha) values ") + sqlVenta);
        sqlTicket.clear();
        sqlDetalle.clear();
        sqlVenta.clear();
    };
    auto agrega = [](QString &sql, const QString &fila) {
        if (!sql.isEmpty()) sql += u',';
        sql += fila;
    };
    // Every insert goes into this one transaction, which is committed only after the last batch.
    Transaccion tx(DatosBench::bd());
    int id = 0;
    for (int d = 0; d < dias; ++d) {
        // Spreads the tickets evenly and gives the remainder to the earliest days. For example,
        // 110000 tickets over 365 days gives 301 a day, plus one more on each of the first 135
        // days.
        const int hoy = tickets / dias + (d < tickets % dias ? 1 : 0);
        std::vector<int> momentos(static_cast<size_t>(hoy));
        for (int &m : momentos) m = segundo(g);
        // Sorting the times makes ticket ids rise with the time of day.
        std::sort(momentos.begin(), momentos.end());
        const QDate dia = Inicio.addDays(d);
        for (int m : momentos) {
            ++id;
            const QString fecha = QDateTime(dia, QTime(0, 0).addSecs(m)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            // Payment rows are stamped 20 seconds after the sale. The latest sale second,
            // 21:59:59, plus 20 still falls on the same day.
            const QString despues = QDateTime(dia, QTime(0, 0).addSecs(m + 20)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            const QString usuario = QStringLiteral("cajero%1").arg(cajero(g));
            // Each day has two shifts with consecutive numbers. Day 0 gives shift 1 before 15:00
            // and shift 2 from 15:00; day 1 gives shifts 3 and 4.
            const int turno = d * 2 + (m >= 15 * 3600 ? 2 : 1);
            long long total = 0;
            for (int l = lineas(g); l > 0; --l) {
                const int p = precio(g), c = cantidad(g);
                // Totals are kept in cents. A ticket reaches at most 5 × 25000 × 4 = 500000.
                total += (long long)p * c;
                agrega(sqlVenta, QStringLiteral("(%1, %2, %3, %4, %5, '%6', '%7')")
                                     .arg(articulo(g))
                                     .arg(dinero(p))
                                     .arg(c)
                                     .arg(id)
                                     .arg(cien(g) <= 3 ? 0 : 1)
                                     .arg(usuario, fecha));
            }
            // One draw decides both whether the ticket is paid and how. Draws of 1–2 leave it
            // unpaid, 3–67 pay cash, 68–95 pay by card, and 96–100 split the payment.
            const int forma = cien(g);
            const bool pagada = forma > 2;
            agrega(sqlTicket, QStringLiteral("(%1, '%2', %3, '%4', %5)").arg(id).arg(fecha).arg(turno).arg(usuario).arg(pagada ? 1 : 0));
            // Every ticket, paid or not, gets a single charge row for its total. An unpaid ticket
            // stops after this row, with no payment row.
            agrega(sqlDetalle, QStringLiteral("(%1, 'ARTICULOS', 'VENTA', %2, 0, '%3')").arg(id).arg(dinero(total), fecha));
            if (!pagada) continue;
            if (forma <= 67) {
                agrega(sqlDetalle, QStringLiteral("(%1, 'EFECTIVO', 'PAGO', 0, %2, '%3')").arg(id).arg(dinero(total), despues));
            } else if (forma <= 95) {
                agrega(sqlDetalle, QStringLiteral("(%1, 'TARJETA', 'PAGO', 0, %2, '%3')").arg(id).arg(dinero(total), despues));
            } else {
                // Cash takes the floored half and card the rest, so both rows sum to the total.
                // For example, 1001 splits into 500 and 501.
                const long long efectivo = total / 2;
                agrega(sqlDetalle, QStringLiteral("(%1, 'EFECTIVO', 'PAGO', 0, %2, '%3')").arg(id).arg(dinero(efectivo), despues));
                agrega(sqlDetalle, QStringLiteral("(%1, 'TARJETA', 'PAGO', 0, %2, '%3')").arg(id).arg(dinero(total - efectivo), despues));
            }
            // This check sits after the continue, so unpaid tickets never trigger a flush. Their
            // rows stay queued until a later flush or the final one.
            if (id % 1000 == 0) vacia();
        }
    }
    vacia();
    tx.commit();
    // Refreshes the table statistics after the bulk load, before any timed query runs.
    DatosBench::bd().Execute(QStringLiteral("ANALYZE TABLE ticket, ticket_detalle, venta"));
    out << " listo en " << QString::number(t.elapsed() / 1000.0, 'f', 1) << " s.\n" << Qt::flush;
}

// The ledger's statement as the report's walk reads it, one month.
QString sentenciaOriginal()
{
    // The condition keeps dates strictly between the bounds or equal to either bound, so the month
    // is inclusive. Wrapping the column in date() is part of the statement being measured.
    const QString a = MesInicio.toString(QStringLiteral("yyyy-MM-dd")), b = MesFin.toString(QStringLiteral("yyyy-MM-dd"));
    return QStringLiteral("select ticket_detalle.fecha as FECHA, ticket_detalle.id_ticket as TICKET, ticket_detalle.cuenta as CUENTA,"
                          " ticket_detalle.cargo as CARGO, ticket_detalle.abono as ABONO from ticket_detalle where (('")
           + a + QStringLiteral("' < date(ticket_detalle.fecha) and '") + b + QStringLiteral("' > date(ticket_detalle.fecha)) or ('") + a
           + QStringLiteral("' = date(ticket_detalle.fecha)) or ('") + b
           + QStringLiteral("' = date(ticket_detalle.fecha))) order by TICKET, FECHA ASC;");
}

int benchReporte(const QStringList &opciones)
{
    QTextStream out(stdout);
    DatosBench::Catalogo cat;
    int veces = 7;
    int tickets = 110000;
    QStringList resto;
    for (int i = 0; i < opciones.size(); ++i) {
        // --tickets consumes the following option and is floored at 1000. All other options pass
        // on to the shared parser.
        if (opciones[i] == QLatin1String("--tickets") && i + 1 < opciones.size()) tickets = qMax(1000, opciones[++i].toInt());
        else resto << opciones[i];
    }
    // A nonzero code from the shared option and catalogue step ends the run with that code.
    if (int codigo = DatosBench::opcionesYCatalogo(resto, cat, veces, out)) return codigo;
    try {
        preparaVentas(tickets, out);
    } catch (const ErrorBD &e) {
        out << "No se pudieron generar las ventas: " << e.numero << " " << e.descripcion << "\n";
        return 2;
    }

    fijaLocalMexico();
    // Every message is answered Ok, so no dialog blocks the loop. The sheet opener reports success
    // without opening anything. Documents go to a temporary folder.
    Mensajes::ponGancho([](const Mensaje &) { return QMessageBox::Ok; });
    QTemporaryDir carpeta;
    config().carpetaDocumentos = carpeta.path();
    Hojas::ponAbridor([](const QUrl &) { return true; });
    MDIPrincipal principal;
    principal.resize(1400, 900);
    principal.show();
    Sesion sesion(DatosBench::bd());
    sesion.ponUsuario(QStringLiteral("bench"), QStringLiteral("ADMI"));
    // Lets the window finish showing before any timing starts.
    QCoreApplication::processEvents();

    QList<double> base, lista, hoja;
    qint64 lineas = 0;
    int filas = 0;
    // Makes veces + 1 passes and discards the first as warm-up, so each median covers exactly
    // veces runs.
    for (int i = 0; i <= veces; ++i) {
        const double b = DatosBench::referencia(sentenciaOriginal(), lineas);
        auto *r = new frmReporteIngresos(sesion);
        principal.abre(r);
        // The dates are set through the form's own date editors, found by object name.
        r->findChild<QDateEdit *>(QStringLiteral("dtFechaInicial"))->setDate(MesInicio);
        r->findChild<QDateEdit *>(QStringLiteral("dtFechaFinal"))->setDate(MesFin);
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        // The timer covers TraeIngresos and the following event pass, so painting the grid counts
        // toward the list time.
        r->TraeIngresos();
        QCoreApplication::processEvents();
        const double v = ms(t.nsecsElapsed());
        filas = r->lsGrid()->filas();
        t.start();
        const bool hecha = r->ExportaExcel();
        const double h = ms(t.nsecsElapsed());
        if (!hecha) {
            out << "La hoja no se escribió.\n";
            return 2;
        }
        // Deleting the written sheets leaves the folder empty before the next export.
        for (const QString &archivo : QDir(carpeta.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files))
            QFile::remove(QDir(carpeta.path()).filePath(archivo));
        // The form sits inside the subwindow that principal.abre created; closing that subwindow
        // removes the form before the next pass.
        qobject_cast<QMdiSubWindow *>(r->parentWidget())->close();
        QCoreApplication::processEvents();
        if (i == 0) continue; // warm-up
        base << b;
        lista << v;
        hoja << h;
    }
    using Bench::mediana;
    // For example, a 300 ms list against a 200 ms statement gives a ratio of 1.50, which is within
    // Meta.
    const double razon = mediana(lista) / mediana(base);
    const bool cumple = razon <= Meta && mediana(hoja) < MetaHojaMs;
    out << "Un mes (" << MesInicio.toString(Qt::ISODate) << " a " << MesFin.toString(Qt::ISODate) << "): " << lineas << " líneas, "
        << filas << " filas en la lista; medianas de " << veces << " corridas (ms)\n"
        << "  \"Crear lista\" (con pintado): " << f(mediana(lista)) << "  sentencia original sola: " << f(mediana(base))
        << "  razón " << QString::number(razon, 'f', 2) << "\n"
        << "  hoja del mes: " << f(mediana(hoja)) << "\n"
        << "meta: <= " << QString::number(Meta, 'f', 1) << " x sentencia y hoja < " << f(MetaHojaMs) << " ms: "
        << (cumple ? "CUMPLE" : "NO CUMPLE") << "\n";
    // Returns 0 when both limits are met and 1 otherwise. The earlier setup failures return 2.
    return cumple ? 0 : 1;
}

// Binds the name "reporte" and its description to benchReporte.
const Bench::Registro registro("reporte", "\"Crear lista\" del reporte de ingresos de un mes y su hoja", benchReporte);
}
