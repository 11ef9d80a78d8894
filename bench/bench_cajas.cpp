// quelvo-bench cajas: several till processes selling at once against one
// server, each through the Venta the sales screen uses, and then every sale
// checked in the database: its number, its lines, its charge, its payment and
// the stock it took.
#include "bench.h"
#include "datos_articulos.h"
#include "simulacro.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/datos/turno.h"
#include "sales/venta.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Simulacro;

namespace {
// Default database name when --base is not given; every till receives it through --base.
const QString BaseOmision = QStringLiteral("quelvo_bench_cajas");

// Till 3's cashier is "caja3". Tickets in the database are matched back to their till by this
// name.
QString cajero(int caja) { return QStringLiteral("caja%1").arg(caja); }

// What a till says of each sale: "T numero lineas total forma pago msGuardar msPagar reintentos".
struct Vendida {
    // Ticket number as the till's Venta reported it after saving.
    long long numero = 0;
    int lineas = 0;
    Dinero total, pago;
    QChar forma;        // E cash, T card, - unpaid
    double msGuardar = 0, msPagar = 0;
    // Busy-database retries for the sale, save and payment together.
    int reintentos = 0;
};

struct Caja {
    int numero = 0;
    // The till's process, owned here.
    std::unique_ptr<QProcess> proceso;
    // Byte buffer handed to lineasNuevas together with the process on every read.
    QByteArray salida;
    QList<Vendida> ventas;
    QStringList errores;   // what it could not do
    // Set when the till's "F" line is read, meaning it went through all its sales.
    bool termino = false;
    double segundos = 0;   // from the drill's word to its last sale
};

// Nearest-rank percentile of a sorted copy, at index ceil(p·n)−1 clamped at 0. For 500 samples, p
// = 0.95 gives index 474 and p = 1 gives the maximum. An empty list gives 0.
double percentil(QList<double> m, double p)
{
    if (m.isEmpty()) return 0;
    std::sort(m.begin(), m.end());
    return m[qMax<qsizetype>(0, qsizetype(std::ceil(p * double(m.size()))) - 1)];
}

QString ms(double v) { return QString::number(v, 'f', 2); }

// One till: waits for the drill's word, then sells and says what it sold.
int correCaja(int numero, int cajas, int ventas, unsigned semilla, const QString &base)
{
    try {
        conecta(base);
        Sesion sesion(DatosBench::bd());
        sesion.ponUsuario(cajero(numero), QStringLiteral("CAJA"));
        sesion.ponTurno(Turno(sesion).AccesoAlTurno());
        const Surtido s = surtido(numero, cajas);
        std::mt19937 g(semilla);
        // The till says "listo" and then blocks until the drill writes its word. No line at all
        // ends the till with code 2.
        anuncia(QStringLiteral("listo"));
        if (!esperaLinea()) return 2;
        // The clock starts after the release, so segundos covers only the selling.
        QElapsedTimer reloj;
        reloj.start();
        for (int i = 0; i < ventas; ++i) {
            Venta v(sesion);
            v.AbreTicket();
            llenaVenta(v, s, g);
            // One draw from 1 to 100 picks the payment: 1–60 cash, 61–97 card, 98–100 saved but
            // unpaid.
            const int forma = std::uniform_int_distribution<int>(1, 100)(g);
            int reintentos = 0;
            QElapsedTimer t;
            t.start();
            // guarda and paga add to the same reintentos, so the reported count is the whole
            // sale's.
            const Venta::Resultado rg = guarda(v, reintentos);
            const double msGuardar = t.nsecsElapsed() / 1e6;
            // A sale that fails to save is reported and skipped. It never becomes a "T" line, so
            // the drill's count of sales for that till comes up short.
            if (rg != Venta::Resultado::Hecho) {
                anuncia(QStringLiteral("X guardar %1 %2").arg(nombreResultado(rg), v.motivo()));
                continue;
            }
            // Most pay cash, many by card, and a few walk away with the ticket saved.
            QChar letra = u'-';
            double msPagar = 0;
            if (forma <= 97) {
                letra = forma <= 60 ? u'E' : u'T';
                t.start();
                const Venta::Resultado rp = paga(v, letra == u'E' ? Forma::Efectivo : Forma::Tarjeta, reintentos);
                msPagar = t.nsecsElapsed() / 1e6;
                if (rp != Venta::Resultado::Hecho) {
                    anuncia(QStringLiteral("X pagar %1 %2 %3").arg(v.numero()).arg(nombreResultado(rp), v.motivo()));
                    continue;
                }
            }
            // An unpaid sale reports a zero Dinero as its payment.
            const Dinero pago = letra == u'E' ? v.pagoEfectivo() : letra == u'T' ? v.pagoTarjeta() : Dinero();
            // Nine space-separated fields; lee accepts a "T" line only with exactly nine.
            anuncia(QStringLiteral("T %1 %2 %3 %4 %5 %6 %7 %8")
                        .arg(v.numero())
                        .arg(v.lineas().size())
                        .arg(v.total().plano())
                        .arg(letra)
                        .arg(pago.plano(), ms(msGuardar), ms(msPagar))
                        .arg(reintentos));
        }
        // "F" carries the till's selling time in seconds with two decimals.
        anuncia(QStringLiteral("F %1").arg(reloj.nsecsElapsed() / 1e9, 0, 'f', 2));
    } catch (const std::exception &e) {
        anuncia(QStringLiteral("X error ") + QString::fromUtf8(e.what()));
        return 2;
    }
    return 0;
}

// Each complete new line is parsed: nine-field "T" lines become sales, and "F" marks the end.
// "listo" is ignored, and anything else, including a malformed "T" line, is kept as an error.
void lee(Caja &c)
{
    for (const QString &linea : lineasNuevas(*c.proceso, c.salida)) {
        const QStringList p = linea.split(u' ');
        if (p.value(0) == QLatin1String("T") && p.size() == 9) {
            Vendida v;
            v.numero = p[1].toLongLong();
            v.lineas = p[2].toInt();
            v.total = Dinero::inicial(p[3]);
            v.forma = p[4].at(0);
            v.pago = Dinero::inicial(p[5]);
            v.msGuardar = p[6].toDouble();
            v.msPagar = p[7].toDouble();
            v.reintentos = p[8].toInt();
            c.ventas << v;
        } else if (p.value(0) == QLatin1String("F")) {
            c.termino = true;
            c.segundos = p.value(1).toDouble();
        } else if (p.value(0) != QLatin1String("listo")) {
            c.errores << linea;
        }
    }
}

int simulacroCajas(const QStringList &opciones)
{
    QTextStream out(stdout);
    const Opciones o(opciones, {QStringLiteral("--cajas"), QStringLiteral("--ventas"), QStringLiteral("--semilla"),
                                QStringLiteral("--base"), QStringLiteral("--caja")});
    if (!o.valida()) {
        out << o.error() << "\nOpciones: [--cajas N] [--ventas N] [--semilla N] [--base NOMBRE]\n";
        return 2;
    }
    // The number of tills is clamped to 1–16 (default 4), and sales per till is at least 1
    // (default 500).
    const int cajas = int(qBound(1LL, o.numero(QStringLiteral("--cajas"), 4), 16LL));
    const int ventas = int(qMax(1LL, o.numero(QStringLiteral("--ventas"), 500)));
    const unsigned semilla = unsigned(o.numero(QStringLiteral("--semilla"), 20261213));
    const QString base = o.texto(QStringLiteral("--base"), BaseOmision);
    // Till mode: the seed it receives is already the drill's seed plus its number.
    if (o.hay(QStringLiteral("--caja"))) return correCaja(int(o.numero(QStringLiteral("--caja"), 1)), cajas, ventas, semilla, base);

    QElapsedTimer todo;
    todo.start();
    const auto tienda = tiendaNueva(base, 60, out);
    if (!tienda) return 2;
    const QMap<long long, Dinero> &inicio = *tienda;

    // Every till started, and only let go once all of them are ready, so they sell at the same time.
    std::vector<Caja> lista(static_cast<size_t>(cajas));
    // Till k gets seed semilla + k, so the tills sell different sales, yet the run repeats with
    // the same --semilla.
    for (int k = 0; k < cajas; ++k) {
        Caja &c = lista[size_t(k)];
        c.numero = k + 1;
        c.proceso.reset(lanzaCaja({QStringLiteral("cajas"), QStringLiteral("--caja"), QString::number(c.numero),
                                   QStringLiteral("--cajas"), QString::number(cajas), QStringLiteral("--ventas"),
                                   QString::number(ventas), QStringLiteral("--semilla"), QString::number(semilla + unsigned(c.numero)),
                                   QStringLiteral("--base"), base}));
    }
    for (Caja &c : lista) {
        // On failure estaLista leaves what the till said in dicho. Every till is then killed and
        // waited for before returning 2.
        if (QString dicho; !estaLista(*c.proceso, dicho)) {
            out << "La caja " << c.numero << " no quedó lista: " << dicho << "\n";
            for (Caja &x : lista) x.proceso->kill(), x.proceso->waitForFinished();
            return 2;
        }
    }
    out << cajas << " cajas listas; venden " << ventas << " tickets cada una a la vez...\n" << Qt::flush;
    QElapsedTimer reloj;
    reloj.start();
    // The release word, written to every till one after another.
    for (Caja &c : lista) c.proceso->write("ya\n");
    // Polling loop: it waits at most 20 ms on each running till and then reads its output, so no
    // till's pipe is left unread for long. It ends once none is running.
    for (bool quedan = true; quedan;) {
        quedan = false;
        for (Caja &c : lista) {
            if (c.proceso->state() == QProcess::NotRunning) continue;
            quedan = true;
            c.proceso->waitForFinished(20);
            lee(c);
        }
    }
    // Wall time from the release until the last till exited.
    const double segundos = reloj.nsecsElapsed() / 1e9;
    for (Caja &c : lista) {
        // A last read catches lines written just before exit.
        lee(c);
        // A crash or a nonzero exit code counts as an error of that till.
        if (c.proceso->exitStatus() != QProcess::NormalExit || c.proceso->exitCode() != 0)
            c.errores << QStringLiteral("terminó con código %1").arg(c.proceso->exitCode());
    }

    Revision r(out);
    out << "\nLo que dijeron las cajas:\n";
    QStringList incompletas;
    QMap<long long, int> deQuien;   // ticket -> till that sold it
    QStringList repetidos;
    QList<double> guardar, pagar;
    int reintentos = 0, efectivo = 0, tarjeta = 0, sinPagar = 0;
    for (const Caja &c : lista) {
        // A till is incomplete without its "F", with any count other than the one asked for, or
        // with any error.
        if (!c.termino || c.ventas.size() != ventas || !c.errores.isEmpty())
            incompletas << QStringLiteral("caja %1: %2 ventas de %3%4 %5")
                               .arg(c.numero)
                               .arg(c.ventas.size())
                               .arg(ventas)
                               .arg(c.termino ? QString() : QStringLiteral(", sin terminar"), c.errores.join(QStringLiteral("; ")));
        // The tallies below use only the sales the tills reported in "T" lines.
        for (const Vendida &v : c.ventas) {
            // A number given twice, by two tills or by one, is a duplicate. deQuien keeps the last
            // till that claimed it.
            if (deQuien.contains(v.numero))
                repetidos << QStringLiteral("ticket %1 de las cajas %2 y %3").arg(v.numero).arg(deQuien[v.numero]).arg(c.numero);
            deQuien[v.numero] = c.numero;
            guardar << v.msGuardar;
            if (v.forma != u'-') pagar << v.msPagar;
            // The conditional expression then picks which counter to increment from the sale's
            // form letter.
            reintentos += v.reintentos;
            (v.forma == u'E' ? efectivo : v.forma == u'T' ? tarjeta : sinPagar)++;
        }
    }
    r.exige(QStringLiteral("cada caja hizo sus ventas sin un error"), incompletas.isEmpty(),
            QStringLiteral("%1 cajas × %2 ventas").arg(cajas).arg(ventas), incompletas);
    r.exige(QStringLiteral("ningún número de ticket dado a dos ventas"), repetidos.isEmpty(),
            QStringLiteral("%1 números distintos").arg(deQuien.size()), repetidos);

    out << "\nLo que quedó en la base:\n";
    try {
        // The ticket count must equal tills × sales exactly. qint64 keeps the product from
        // overflowing int.
        const long long tickets = cuenta(QStringLiteral("select count(*) from ticket"));
        r.exige(QStringLiteral("todos los tickets, ni uno más"), tickets == qint64(cajas) * ventas,
                QStringLiteral("%1 en la base, %2 vendidos").arg(tickets).arg(qint64(cajas) * ventas));

        // Each ticket as stored: its cashier, its lines and theirs, against what its till sold.
        QMap<long long, QString> usuarioDe;
        QStringList ajenos, distintos, faltan;
        Recordset rs = DatosBench::bd().Execute(QStringLiteral("select id_ticket, id_usuario from ticket"));
        for (; !rs.Eof(); rs.MoveNext()) usuarioDe[rs.Fields(0).Value().toLongLong()] = rs.Fields(1).texto();
        QMap<long long, QPair<int, Dinero>> lineas;
        // Live lines are grouped by ticket, by the line's own user and by the ticket's cashier.
        // The left join keeps lines whose ticket row is missing. A ticket with lines from two
        // users yields two rows, and both are summed into lineas below.
        rs = DatosBench::bd().Execute(QStringLiteral("select v.id_ticket, v.usuario, t.id_usuario, count(*), sum(v.precio * v.cantidad)"
                                                     " from venta v left join ticket t on t.id_ticket = v.id_ticket"
                                                     " where v.status = 1 group by v.id_ticket, v.usuario, t.id_usuario"));
        for (; !rs.Eof(); rs.MoveNext()) {
            const long long id = rs.Fields(0).Value().toLongLong();
            // A line whose user differs from its ticket's cashier is foreign to that ticket.
            if (rs.Fields(1).texto() != rs.Fields(2).texto())
                ajenos << QStringLiteral("ticket %1 de %2 con %3 líneas de %4")
                              .arg(id)
                              .arg(rs.Fields(2).texto())
                              .arg(rs.Fields(3).texto(), rs.Fields(1).texto());
            lineas[id].first += rs.Fields(3).Value().toInt();
            lineas[id].second += Dinero::deValor(rs.Fields(4).Value());
        }
        for (const Caja &c : lista)
            for (const Vendida &v : c.ventas) {
                // A ticket a till reported saving but that has no row in ticket.
                if (!usuarioDe.contains(v.numero)) {
                    faltan << QStringLiteral("ticket %1 de la caja %2").arg(v.numero).arg(c.numero);
                    continue;
                }
                // lineas[v.numero] inserts an empty entry when absent, so a ticket with no live
                // lines compares as 0 lines and a zero total.
                if (usuarioDe[v.numero] != cajero(c.numero) || lineas[v.numero].first != v.lineas || lineas[v.numero].second != v.total)
                    distintos << QStringLiteral("ticket %1: de %2 con %3 líneas por %4; la caja %5 vendió %6 por %7")
                                     .arg(v.numero)
                                     .arg(usuarioDe[v.numero])
                                     .arg(lineas[v.numero].first)
                                     .arg(lineas[v.numero].second.plano())
                                     .arg(c.numero)
                                     .arg(v.lineas)
                                     .arg(v.total.plano());
            }
        r.exige(QStringLiteral("cada ticket vendido está en la base con su número"), faltan.isEmpty(),
                QStringLiteral("%1 no están").arg(faltan.size()), faltan);
        r.exige(QStringLiteral("ningún ticket con líneas de otra caja"), ajenos.isEmpty(),
                QStringLiteral("%1 tickets con líneas ajenas").arg(ajenos.size()), ajenos);
        r.exige(QStringLiteral("cada ticket tiene el cajero, las líneas y el total que vendió su caja"), distintos.isEmpty(),
                QStringLiteral("%1 distintos").arg(distintos.size()), distintos);
        // The books are checked against the store's starting state taken before any sale.
        revisaLibro(r, inicio);
    } catch (const ErrorBD &e) {
        r.exige(QStringLiteral("la base se pudo leer"), false, e.motivo());
    }

    // This counts one entry per reported sale, because every "T" line adds one save time.
    const qint64 vendidas = guardar.size();
    // Throughput is the reported sales divided by the wall time of all tills together.
    out << "\nCifras:\n"
        << "  " << cajas << " cajas, " << vendidas << " tickets (" << efectivo << " en efectivo, " << tarjeta << " con tarjeta, "
        << sinPagar << " guardados sin pagar)\n"
        << "  tiempo de venta de todas a la vez: " << QString::number(segundos, 'f', 2) << " s\n"
        << "  rendimiento: " << QString::number(double(vendidas) / segundos, 'f', 1) << " tickets/s\n"
        << "  cada caja vendió sus tickets en:";
    for (const Caja &c : lista) out << " " << QString::number(c.segundos, 'f', 2) << " s";
    // percentil with p = 1 is the maximum. Unpaid sales have no payment time and are left out of
    // the payment figures.
    out << " (todas a la vez)\n"
        << "  guardar (GuardaTicket): mediana " << ms(Bench::mediana(guardar)) << " ms, p95 " << ms(percentil(guardar, 0.95))
        << " ms, máx " << ms(percentil(guardar, 1)) << " ms\n"
        << "  pagar: mediana " << ms(Bench::mediana(pagar)) << " ms, p95 " << ms(percentil(pagar, 0.95)) << " ms, máx "
        << ms(percentil(pagar, 1)) << " ms\n"
        << "  base ocupada, intentado de nuevo: " << reintentos << " veces\n"
        << "  el simulacro completo: " << QString::number(todo.elapsed() / 1000.0, 'f', 1) << " s\n";
    out << (r.codigo() ? "\nNO CUMPLE: " : "\nCUMPLE: ") << r.fallas() << " revisiones fallidas.\n";
    return r.codigo();
}
}

const Bench::Registro registro("cajas", "varias cajas (procesos) vendiendo a la vez; cada venta revisada en la base", simulacroCajas);
