// quelvo-bench apagon: a till process killed (SIGKILL, as a power cut) at a
// random moment inside the save of its sale or inside its payment, again and
// again; after every kill the database is checked whole, and the next till
// that starts finds the killed sale pending, never saved, or paid: never half.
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
#include <chrono>
#include <memory>
#include <thread>

using namespace Simulacro;

namespace {
// Default database name when --base is not given; the drill passes the name it uses to every till
// it launches, so all of them work on the same database.
const QString BaseOmision = QStringLiteral("quelvo_bench_apagon");
// The concept a cancelled pending ticket's charge carries.
const QString Cancelado = QStringLiteral("CANCELADO");

// Each round's cashier, padded to at least three digits: round 7 gives "apagon007" and round 1234
// gives "apagon1234". The next till finds the killed sale by this name alone.
QString cajero(long long vuelta) { return QStringLiteral("apagon%1").arg(vuelta, 3, 10, QChar(u'0')); }

// What a till starting after the cut finds of the killed till's sale, by its
// cashier: "revisa USUARIO ESTADO TICKET LINEAS TOTAL".
QString revisa(const QString &usuario)
{
    Conexion &c = DatosBench::bd();
    // Every ticket of this cashier, in order. Each till opens at most one sale, so more than one
    // ticket is reported as "varios" with the count.
    Recordset rs = c.Execute(QStringLiteral("select id_ticket, pagada from ticket where id_usuario = '") + Q(usuario)
                             + QStringLiteral("' order by id_ticket"));
    // No ticket means the sale never reached the database. Ticket, lines and total are still
    // written as zeros so the line keeps the six fields that confirma reads by position.
    if (rs.RecordCount() == 0) return QStringLiteral("revisa %1 nunca 0 0 0").arg(usuario);
    if (rs.RecordCount() > 1) return QStringLiteral("revisa %1 varios %2 0 0").arg(usuario).arg(rs.RecordCount());
    const QString ticket = rs.Fields(0).texto();
    const bool pagada = rs.Fields(1).Value().toInt() == 1;
    // In the ticket's detail, ARTICULOS rows are charges, and any row with a nonzero abono is
    // counted as a payment, whatever its account.
    rs = c.Execute(QStringLiteral("select cuenta, concepto, abono from ticket_detalle where id_ticket = ") + ticket);
    int cargos = 0, pagos = 0;
    bool cancelado = false;
    for (; !rs.Eof(); rs.MoveNext()) {
        if (rs.Fields(0).texto() == QLatin1String("ARTICULOS")) {
            ++cargos;
            // The cancelled flag comes from the concept of the ARTICULOS row. When there is more
            // than one such row the last one read decides it, but the state then becomes
            // "a-medias" anyway.
            cancelado = rs.Fields(1).texto() == Cancelado;
        }
        if (!Dinero::deValor(rs.Fields(2).Value()).esCero()) ++pagos;
    }
    // Only live lines (status 1) count. The coalesce gives a total of 0 when the ticket has no
    // lines.
    rs = c.Execute(QStringLiteral("select count(*), coalesce(sum(precio * cantidad), 0) from venta where status = 1 and id_ticket = ") + ticket);
    const int lineas = rs.Fields(0).Value().toInt();
    const Dinero total = Dinero::deValor(rs.Fields(1).Value());
    // A ticket is whole only with exactly one charge and at least one line. Beyond that, "pagado"
    // needs the paid flag and exactly one payment row, and "pendiente" or "cancelado" needs
    // neither. Any other mix, such as pagada = 1 with no payment row, is "a-medias".
    const QString estado = cargos != 1 || lineas == 0  ? QStringLiteral("a-medias")
                           : pagada && pagos == 1      ? QStringLiteral("pagado")
                           : !pagada && pagos == 0     ? (cancelado ? QStringLiteral("cancelado") : QStringLiteral("pendiente"))
                                                       : QStringLiteral("a-medias");
    return QStringLiteral("revisa %1 %2 %3 %4 %5").arg(usuario, estado, ticket).arg(lineas).arg(total.plano());
}

// One till: finds what the previous one left, then makes one sale saying
// where it is, and waits there to be killed.
int correCaja(long long vuelta, unsigned semilla, const QString &revisar, const QString &base)
{
    try {
        conecta(base);
        // The previous till's sale is reported before anything else, so the drill gets the review
        // even though this till will itself be killed later.
        if (!revisar.isEmpty()) anuncia(revisa(revisar));
        // Round 0 is the extra last till: it only reviews and exits, with no sale of its own and
        // no wait.
        if (vuelta == 0) return 0;
        Sesion sesion(DatosBench::bd());
        sesion.ponUsuario(cajero(vuelta), QStringLiteral("CAJA"));
        sesion.ponTurno(Turno(sesion).AccesoAlTurno());
        // The sale's contents and its form of payment come only from the seed the drill passed.
        // The same --semilla therefore replays the same sales.
        std::mt19937 g(semilla);
        Venta v(sesion);
        v.AbreTicket();
        llenaVenta(v, surtido(1, 1), g);
        const Forma forma = std::uniform_int_distribution<int>(0, 1)(g) ? Forma::Tarjeta : Forma::Efectivo;
        // Lines and total are announced before the save starts, so the drill knows what the sale
        // held even if the kill lands inside the save.
        anuncia(QStringLiteral("lineas %1 %2").arg(v.lineas().size()).arg(v.total().plano()));
        int reintentos = 0;
        // "guarda" and "pago" are the markers the drill waits for before it sleeps its random
        // delay and kills. Each is written just before its step begins.
        anuncia(QStringLiteral("guarda"));
        Venta::Resultado r = guarda(v, reintentos);
        if (r != Venta::Resultado::Hecho) {
            // Failures start with "X". toma files every line it does not recognise as an error,
            // and the drill kills a till at once on the first error.
            anuncia(QStringLiteral("X guardar %1 %2").arg(nombreResultado(r), v.motivo()));
        } else {
            anuncia(QStringLiteral("guardado %1").arg(v.numero()));
            anuncia(QStringLiteral("pago"));
            r = paga(v, forma, reintentos);
            anuncia(r == Venta::Resultado::Hecho ? QStringLiteral("pagado")
                                                 : QStringLiteral("X pagar %1 %2").arg(nombreResultado(r), v.motivo()));
        }
    } catch (const std::exception &e) {
        anuncia(QStringLiteral("X error ") + QString::fromUtf8(e.what()));
    }
    // The drill ends it.
    esperaLinea();
    return 0;
}

// What a killed till had said.
struct Dicho {
    // How many lines and what total the till announced, taken from its "lineas" line.
    int lineas = 0;
    Dinero total;
    // Each flag is set when its announcement is read: guarda and pago for the markers before each
    // step, pagado for the payment's success.
    bool guarda = false, pago = false, pagado = false;
    // The ticket number from "guardado"; 0 while the till has not reported a saved ticket.
    long long guardado = 0;
    QStringList errores;
};

// The first word decides where a line goes. A "revisa" line is kept whole for confirma, and empty
// lines are ignored, such as the one a trailing newline leaves after split.
void toma(const QString &linea, Dicho &d, QString &revision)
{
    const QStringList p = linea.split(u' ');
    const QString &que = p.value(0);
    // The "lineas" case sets both fields through the comma operator.
    if (que == QLatin1String("revisa")) revision = linea;
    else if (que == QLatin1String("lineas")) d.lineas = p.value(1).toInt(), d.total = Dinero::inicial(p.value(2));
    else if (que == QLatin1String("guarda")) d.guarda = true;
    else if (que == QLatin1String("guardado")) d.guardado = p.value(1).toLongLong();
    else if (que == QLatin1String("pago")) d.pago = true;
    else if (que == QLatin1String("pagado")) d.pagado = true;
    else if (!linea.isEmpty()) d.errores << linea;
}

// Where the kill landed, from what the till had said by then.
QString donde(const Dicho &d)
{
    // The kill is placed by the last stage the till reported: payment done, payment marker seen,
    // and otherwise inside the save.
    return d.pagado ? QStringLiteral("ya pagada la venta") : d.pago ? QStringLiteral("dentro del pago")
                                                                  : QStringLiteral("dentro del guardado");
}

// Totals for the final report, keyed by the three strings donde returns.
struct Cuentas {
    QMap<QString, int> cortes;                      // where each kill landed
    QMap<QString, QMap<QString, int>> hallado;      // and what the restart found of it
};

// Checks what the till started after the kill found of the killed sale, against what the killed till had said.
void confirma(Revision &r, const QString &revision, const QString &usuario, const Dicho &d, Cuentas &c)
{
    // Fields of the review line: 0 "revisa", 1 cashier, 2 state, 3 ticket, 4 lines, 5 total.
    const QStringList p = revision.split(u' ');
    const QString estado = p.value(2);
    // The tally is made before any check, so every kill is counted even when its check fails. An
    // empty state means the restarted till sent no review.
    ++c.hallado[donde(d)][estado.isEmpty() ? QStringLiteral("(sin respuesta)") : estado];
    const long long ticket = p.value(3).toLongLong();
    const int lineas = p.value(4).toInt();
    const Dinero total = Dinero::inicial(p.value(5));
    QString falla;
    // A review about another cashier, or no review at all, cannot confirm this kill.
    if (p.value(1) != usuario) falla = QStringLiteral("no hubo revisión tras el corte");
    else if (estado == QLatin1String("nunca")) {
        // "nunca" passes only if the killed till had not yet reported its ticket number; a ticket
        // that was reported saved must survive.
        if (d.guardado) falla = QStringLiteral("el ticket %1 se había guardado y no está").arg(d.guardado);
    } else if (estado == QLatin1String("pendiente") || estado == QLatin1String("pagado")) {
        // If the number was reported it must match. Before that report, any ticket of this cashier
        // passes as long as its lines and total match. A pending ticket after a reported payment
        // fails, and so does a paid ticket where no payment was attempted.
        if (d.guardado && ticket != d.guardado) falla = QStringLiteral("se guardó como %1 y se halló %2").arg(d.guardado).arg(ticket);
        else if (lineas != d.lineas || total != d.total)
            falla = QStringLiteral("tiene %1 líneas por %2; la venta era de %3 por %4").arg(lineas).arg(total.plano()).arg(d.lineas).arg(d.total.plano());
        else if (estado == QLatin1String("pendiente") && d.pagado) falla = QStringLiteral("se había pagado y está pendiente");
        else if (estado == QLatin1String("pagado") && !d.pago) falla = QStringLiteral("está pagado sin que se intentara pagar");
    } else {
        // "varios", "a-medias", "cancelado" and any unknown state always fail.
        falla = QStringLiteral("quedó %1 (ticket %2, %3 líneas)").arg(estado).arg(ticket).arg(lineas);
    }
    r.exige(QStringLiteral("la caja que arranca halla la venta cortada pendiente, sin guardar o pagada entera"), falla.isEmpty(),
            revision, falla.isEmpty() ? QStringList() : QStringList{falla});
}

int simulacroApagon(const QStringList &opciones)
{
    QTextStream out(stdout);
    // --hijo and --revisa are only for the till processes the drill launches of itself, so the
    // usage line leaves them out.
    const Opciones o(opciones, {QStringLiteral("--veces"), QStringLiteral("--semilla"), QStringLiteral("--retraso"),
                                QStringLiteral("--base"), QStringLiteral("--hijo"), QStringLiteral("--revisa")});
    if (!o.valida()) {
        out << o.error() << "\nOpciones: [--veces N] [--semilla N] [--retraso MICROSEGUNDOS] [--base NOMBRE]\n";
        return 2;
    }
    // At least one round (default 200), a seed defaulting to 20261213, and a delay that is never
    // negative (default up to 2000 µs).
    const int veces = int(qMax(1LL, o.numero(QStringLiteral("--veces"), 200)));
    const unsigned semilla = unsigned(o.numero(QStringLiteral("--semilla"), 20261213));
    const int retrasoMaximo = int(qMax(0LL, o.numero(QStringLiteral("--retraso"), 2000)));
    const QString base = o.texto(QStringLiteral("--base"), BaseOmision);
    // Till mode: lanzaCaja runs this same benchmark with --hijo set to the round number, or 0 for
    // the last till.
    if (o.hay(QStringLiteral("--hijo")))
        return correCaja(o.numero(QStringLiteral("--hijo"), 0), semilla, o.texto(QStringLiteral("--revisa")), base);

    QElapsedTimer todo;
    todo.start();
    // The store is prepared with 40 passed to it. The map it yields is the starting point that
    // revisaLibro checks against after every cut.
    const auto tienda = tiendaNueva(base, 40, out);
    if (!tienda) return 2;
    const QMap<long long, Dinero> &inicio = *tienda;
    out << veces << " cortes de luz, cada uno de 0 a " << retrasoMaximo << " µs después de que la caja dice que entra a guardar o a pagar...\n"
        << Qt::flush;

    // The whole schedule comes from the seed: which step each cut aims at, how late it falls, the sale.
    std::mt19937 g(semilla);
    Revision r(out, true);
    Cuentas cuentas;
    Dicho anterior;
    QString usuarioAnterior;
    // There are veces + 1 rounds: the extra one launches a till with --hijo 0 that only reviews
    // the last killed sale.
    for (int vuelta = 1; vuelta <= veces + 1; ++vuelta) {
        const bool ultima = vuelta > veces;
        // Every round, the last one included, draws the same three values from g, so the whole
        // schedule is fixed by the seed.
        const bool alPago = std::uniform_int_distribution<int>(0, 1)(g) == 1;
        const int retraso = std::uniform_int_distribution<int>(0, retrasoMaximo)(g);
        const unsigned semillaVenta = unsigned(g());
        QStringList args{QStringLiteral("apagon"), QStringLiteral("--hijo"), QString::number(ultima ? 0 : vuelta),
                         QStringLiteral("--semilla"), QString::number(semillaVenta), QStringLiteral("--base"), base};
        // From the second round on, each till is told whose sale to review: the previous round's
        // cashier.
        if (!usuarioAnterior.isEmpty()) args << QStringLiteral("--revisa") << usuarioAnterior;
        std::unique_ptr<QProcess> p(lanzaCaja(args));
        // The last round only reviews, so its checks are filed under the previous cut.
        r.ponContexto(QStringLiteral("corte %1").arg(ultima ? vuelta - 1 : vuelta));

        Dicho dicho;
        QString revision;
        const char *marca = alPago ? "pago" : "guarda";
        bool matada = false;
        QElapsedTimer espera;
        espera.start();
        // Each till gets at most 60 s. waitForReadyRead(50) polls, so the loop notices a till that
        // exits without printing.
        while (p->state() != QProcess::NotRunning && espera.elapsed() < 60000) {
            if (!p->canReadLine() && !p->waitForReadyRead(50)) continue;
            while (p->canReadLine()) {
                const QString linea = QString::fromUtf8(p->readLine()).trimmed();
                toma(linea, dicho, revision);
                // The kill happens only once, after the marker of the chosen step. The sleep runs
                // here while the till goes on working, so the kill falls 0 to retraso µs into that
                // step.
                if (!ultima && !matada && linea == QLatin1String(marca)) {
                    std::this_thread::sleep_for(std::chrono::microseconds(retraso));
                    p->kill();
                    matada = true;
                }
                // On any error line the till is killed at once; otherwise it would sit in
                // esperaLinea until the 60 s limit.
                if (!dicho.errores.isEmpty() && !matada) {
                    p->kill();
                    matada = true;
                }
            }
            if (matada) break;
        }
        // A till that outlived the 60 s without being killed is killed here.
        if (!matada && p->state() != QProcess::NotRunning) p->kill();
        p->waitForFinished(10000);
        // Output still buffered after the kill or exit is read, so lines written just before it
        // are not lost.
        for (const QByteArray &l : p->readAllStandardOutput().split('\n')) toma(QString::fromUtf8(l).trimmed(), dicho, revision);

        // This till's review is about the previous round's sale, so it is checked against that
        // round's saved Dicho.
        if (!usuarioAnterior.isEmpty()) confirma(r, revision, usuarioAnterior, anterior, cuentas);
        if (ultima) break;
        // Errors are required to be absent only for real rounds; the last, review-only till is not
        // checked for them.
        r.exige(QStringLiteral("la caja vendió hasta el corte sin un error"), dicho.errores.isEmpty(), QString(), dicho.errores);
        ++cuentas.cortes[donde(dicho)];
        try {
            // After every kill the whole database is checked against the starting state. A read
            // failure becomes a failed check, and the drill goes on.
            revisaLibro(r, inicio);
        } catch (const ErrorBD &e) {
            r.exige(QStringLiteral("la base se pudo leer"), false, e.motivo());
        }
        anterior = dicho;
        // Only now is the cashier recorded for the next round, after this round's checks.
        usuarioAnterior = cajero(vuelta);
        if (vuelta % 50 == 0) out << "  " << vuelta << " cortes...\n" << Qt::flush;
    }

    out << "\nRevisiones (la base entera tras cada corte, y lo que halló la caja que arrancó después):\n";
    r.resumen();
    out << "\nCifras (dónde cayó el corte: lo que halló la caja que arrancó después):\n";
    // The three places are listed in a fixed order, and a place with no kills still prints 0.
    for (const QString &d : {QStringLiteral("dentro del guardado"), QStringLiteral("dentro del pago"), QStringLiteral("ya pagada la venta")}) {
        out << "  " << d << ": " << cuentas.cortes.value(d) << " cortes;";
        const QMap<QString, int> h = cuentas.hallado.value(d);
        for (auto i = h.cbegin(); i != h.cend(); ++i) out << " " << i.key() << " " << i.value() << ";";
        out << "\n";
    }
    // These counts are figures only; a database error here is ignored.
    try {
        out << "  en la base: " << cuenta(QStringLiteral("select count(*) from ticket")) << " tickets, "
            << cuenta(QStringLiteral("select count(*) from ticket where pagada = 1")) << " pagados\n";
    } catch (const ErrorBD &) {
    }
    out << "  el simulacro completo: " << QString::number(todo.elapsed() / 1000.0, 'f', 1) << " s\n";
    out << (r.codigo() ? "\nNO CUMPLE: " : "\nCUMPLE: ") << r.fallas() << " revisiones fallidas.\n";
    return r.codigo();
}
}

// Registered under "apagon" during static initialisation. The 200 in the description is the
// default --veces.
const Bench::Registro registro("apagon", "una caja matada (SIGKILL) dentro del guardado o del pago, 200 veces; la base revisada", simulacroApagon);
