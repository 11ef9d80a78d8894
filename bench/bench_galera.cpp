// quelvo-bench galera: three Galera nodes on loopback, a till process on each
// selling through the Venta the screens use; one node is killed with SIGKILL in
// the middle and brought back. Then tills on two nodes sell while a till on the
// third closes the shift again and again. Afterwards every node holds the same
// rows, every sale a till reported as stored is there once, with its stock, and
// every paid ticket is counted by exactly one cut.
#include "bench.h"
#include "datos_articulos.h"
#include "simulacro.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/datos/turno.h"
#include "sales/venta.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <memory>
#include <thread>
#include <vector>

using namespace Simulacro;

namespace {
const QString Base = QStringLiteral("quelvo_bench_galera");
const QString Usuario = QStringLiteral("caja_galera");
const QString Clave = QStringLiteral("clave del nodo");

void cuenta(Config &c, const QString &nodos)
{
    c.host = QStringLiteral("127.0.0.1");
    c.nodos = nodos;
    c.socket.clear();
    c.usuario = Usuario;
    c.password = Clave;
    c.certificadoCa.clear();
}

// The till's last statements, with when each started (ms into the sale), for what a stopped till says.
QStringList ultimasSentencias;
QElapsedTimer relojVenta;

// One till: says "listo", waits for the word, then sells and says each sale ("T numero ms").
int correCaja(int numero, const QString &nodos, int ventas, unsigned semilla)
{
    try {
        cuenta(config(), nodos);
        conecta(Base);
        Sesion sesion(DatosBench::bd());
        sesion.ponUsuario(QStringLiteral("caja%1").arg(numero), QStringLiteral("CAJA"));
        sesion.ponTurno(Turno(sesion).AccesoAlTurno());
        // The catalogue as the cluster holds it: a node that joined a moment ago applies it first.
        DatosBench::bd().Execute(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        const Surtido s = surtido(numero, 3);
        DatosBench::bd().Execute(QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
        if (s.comunes.isEmpty()) throw std::runtime_error("la caja no vio ningún artículo");
        std::mt19937 g(semilla);
        // What a till that stops says: the statement it was at.
        DatosBench::bd().antesDeEjecutar = [](const QString &sql) {
            ultimasSentencias << QStringLiteral("%1 ms %2").arg(relojVenta.elapsed()).arg(sql.left(60));
            if (ultimasSentencias.size() > 12) ultimasSentencias.removeFirst();
        };
        anuncia(QStringLiteral("listo"));
        if (!esperaLinea()) return 2;
        for (int i = 0; i < ventas; ++i) {
            relojVenta.start();
            Venta v(sesion);
            v.AbreTicket();
            llenaVenta(v, s, g);
            int reintentos = 0;
            QElapsedTimer t;
            t.start();
            Venta::Resultado r = guarda(v, reintentos);
            if (r == Venta::Resultado::Hecho) r = paga(v, Forma::Efectivo, reintentos);
            if (r != Venta::Resultado::Hecho) {
                anuncia(QStringLiteral("X %1 %2").arg(nombreResultado(r), v.motivo()));
                continue;
            }
            anuncia(QStringLiteral("T %1 %2 %3 %4").arg(v.numero()).arg(t.nsecsElapsed() / 1e6, 0, 'f', 2).arg(reintentos).arg(
                DatosBench::bd().nodo()));
        }
        anuncia(QStringLiteral("F"));
    } catch (const std::exception &e) {
        anuncia(QStringLiteral("X error ") + QString::fromUtf8(e.what()) + QStringLiteral(" a los %1 ms; antes: ").arg(relojVenta.elapsed())
                + ultimasSentencias.join(QStringLiteral(" | ")));
        return 2;
    }
    return 0;
}

// The closing till: says "listo", waits for the word, then closes the open shift
// `cierres` times a second apart and opens the next one, saying each cut ("C
// turno cash card tickets,paid,in,it"); one more close when the drill says so.
int correCierres(const QString &nodos, int cierres)
{
    try {
        cuenta(config(), nodos);
        conecta(Base);
        Sesion sesion(DatosBench::bd());
        sesion.ponUsuario(QStringLiteral("gerente"), QStringLiteral("ADMI"));
        anuncia(QStringLiteral("listo"));
        if (!esperaLinea()) return 2;
        int intentos = 0;
        auto cierra = [&sesion, &intentos] {
            sesion.ponTurno(Turno(sesion).AccesoAlTurno());
            if (!sesion.turno()) return;
            // Told "Turno no cerrado" while the tills keep the shift busy, the manager presses again.
            Turno::Cierre c;
            for (int i = 0;; ++i) {
                try {
                    ++intentos;
                    c = Turno(sesion).CerrarTurno();
                    break;
                } catch (const ErrorBD &e) {
                    if (!servidorRespondio(e) || i >= 200) throw;
                }
            }
            if (!c.hecho) return;
            QStringList pagados;
            for (const FilaCorte &f : c.corte.tickets)
                if (!f.concepto.isEmpty()) pagados << f.ticket;
            anuncia(QStringLiteral("C %1 %2 %3 %4").arg(sesion.turno()).arg(c.corte.efectivo.plano(), c.corte.tarjeta.plano(),
                                                                            pagados.join(u',')));
        };
        for (int i = 0; i < cierres; ++i) {
            QThread::msleep(1000);
            cierra();
            Turno(sesion).CrearTurno();
        }
        anuncia(QStringLiteral("F"));
        // The last shift once every till is done: then every paid ticket has its cut.
        if (!esperaLinea()) return 2;
        cierra();
        anuncia(QStringLiteral("I %1").arg(intentos));
        anuncia(QStringLiteral("F"));
    } catch (const std::exception &e) {
        anuncia(QStringLiteral("X error ") + QString::fromUtf8(e.what()));
        return 2;
    }
    return 0;
}

struct Caja {
    std::unique_ptr<QProcess> proceso;
    QByteArray salida;
    QList<long long> tickets;
    double pausaMax = 0;
    int reintentos = 0;
    QStringList errores, nodos;
    bool termino = false;
    // A closing till's cuts: shift, cash plus card, the paid tickets counted.
    struct Corte {
        long long turno = 0;
        Dinero total;
        QStringList tickets;
    };
    QList<Corte> cortes;
    bool cierra = false;     // the closing till
    int intentosDeCierre = 0; // the times it pressed to close
    int finales = 0;         // its "F" lines: after its closes, after the last one
    bool avisada = false;    // told to close the last shift
};

void lee(Caja &c)
{
    for (const QString &linea : lineasNuevas(*c.proceso, c.salida)) {
        const QStringList p = linea.split(u' ');
        if (p.value(0) == QLatin1String("T") && p.size() == 5) {
            c.tickets << p[1].toLongLong();
            c.pausaMax = qMax(c.pausaMax, p[2].toDouble());
            c.reintentos += p[3].toInt();
            if (!c.nodos.contains(p[4])) c.nodos << p[4];
        } else if (p.value(0) == QLatin1String("C") && p.size() >= 4) {
            c.cortes.append({p[1].toLongLong(), Dinero::inicial(p[2]) + Dinero::inicial(p[3]),
                             p.value(4).split(u',', Qt::SkipEmptyParts)});
        } else if (p.value(0) == QLatin1String("I") && p.size() == 2) {
            c.intentosDeCierre = p[1].toInt();
        } else if (p.value(0) == QLatin1String("F")) {
            c.termino = true;
            ++c.finales;
        } else if (p.value(0) != QLatin1String("listo")) {
            c.errores << linea;
        }
    }
}

// Till processes run at once (each with its arguments); `mitad` runs beside them
// once 40 % of `esperadas` sales are said (or never, when empty).
struct Corrida {
    bool bien = false;
    double segundos = 0;
    std::vector<Caja> cajas;
};
Corrida corre(const QList<QStringList> &argumentos, qsizetype esperadas, const std::function<void()> &mitad, QTextStream &out)
{
    Corrida r;
    r.cajas.resize(size_t(argumentos.size()));
    for (qsizetype k = 0; k < argumentos.size(); ++k) {
        r.cajas[size_t(k)].proceso.reset(lanzaCaja(argumentos[k]));
        r.cajas[size_t(k)].cierra = argumentos[k].contains(QStringLiteral("--cierres"));
    }
    for (Caja &c : r.cajas) {
        if (QString dicho; !estaLista(*c.proceso, dicho)) {
            out << "Una caja no quedó lista: " << dicho << "\n";
            for (Caja &x : r.cajas) x.proceso->kill(), x.proceso->waitForFinished();
            return r;
        }
    }
    QElapsedTimer reloj;
    reloj.start();
    for (Caja &c : r.cajas) c.proceso->write("ya\n");
    bool hecho = !mitad;
    std::thread lado;
    for (bool quedan = true; quedan;) {
        quedan = false;
        qsizetype vendidas = 0, vendiendo = 0;
        for (Caja &c : r.cajas) {
            if (c.proceso->state() != QProcess::NotRunning) {
                quedan = true;
                c.proceso->waitForFinished(20);
            }
            lee(c);
            vendidas += c.tickets.size();
            if (!c.cierra && c.proceso->state() != QProcess::NotRunning) ++vendiendo;
        }
        // The closing till closes the last shift once every till that sells is done.
        for (Caja &c : r.cajas)
            if (c.cierra && c.finales == 1 && vendiendo == 0 && !c.avisada) {
                c.proceso->write("ya\n");
                c.avisada = true;
            }
        if (!hecho && vendidas >= esperadas * 4 / 10) {
            hecho = true;
            // Beside the tills, which go on selling while a node is down and coming back.
            lado = std::thread(mitad);
        }
    }
    r.segundos = reloj.nsecsElapsed() / 1e9;
    if (lado.joinable()) lado.join();
    r.bien = true;
    for (Caja &c : r.cajas) lee(c);
    return r;
}

// A selling till's arguments: till `caja`, the nodes in this order.
QStringList vendedora(int caja, const QStringList &nodos, int ventas, unsigned semilla)
{
    return {QStringLiteral("galera"), QStringLiteral("--caja"), QString::number(caja), QStringLiteral("--nodos"), nodos.join(u','),
            QStringLiteral("--ventas"), QString::number(ventas), QStringLiteral("--semilla"), QString::number(semilla)};
}

// The nodes starting from the k-th.
QStringList desde(const QStringList &nodos, int k)
{
    QStringList orden;
    for (int j = 0; j < nodos.size(); ++j) orden << nodos[(k + j) % nodos.size()];
    return orden;
}

// Three tills selling at once, till k against `nodos[k]` first.
Corrida vende(const QStringList &nodos, int ventas, unsigned semilla, const std::function<void()> &mitad, QTextStream &out)
{
    QList<QStringList> argumentos;
    for (int k = 0; k < 3; ++k) argumentos << vendedora(k + 1, desde(nodos, k), ventas, semilla + unsigned(k));
    return corre(argumentos, qsizetype(3) * ventas, mitad, out);
}

// What the tills of a run left undone, and the tickets they reported (none twice).
struct Reporte {
    QStringList incompletas, repetidos;
    QSet<long long> vistos;
};
Reporte reporta(const Corrida &cr, int ventas, QSet<long long> vistos)
{
    Reporte rep;
    for (size_t k = 0; k < cr.cajas.size(); ++k) {
        const Caja &c = cr.cajas[k];
        if (c.cierra) {
            if (c.finales != 2 || !c.errores.isEmpty())
                rep.incompletas << QStringLiteral("caja que cierra: %1").arg(c.errores.join(u';'));
            continue;
        }
        if (!c.termino || c.tickets.size() != ventas || !c.errores.isEmpty())
            rep.incompletas << QStringLiteral("caja %1: %2 de %3 %4").arg(k + 1).arg(c.tickets.size()).arg(ventas).arg(c.errores.join(u';'));
        for (long long t : c.tickets) {
            if (vistos.contains(t)) rep.repetidos << QString::number(t);
            vistos.insert(t);
        }
    }
    rep.vistos = vistos;
    return rep;
}

// Every table of the database on one node: "table rows checksum", one line each.
QStringList huella(const QString &nodo)
{
    QStringList r;
    Conexion c;
    c.OpenConnection(nodo, Usuario, Clave, Base, 3306);
    c.Execute(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    for (Recordset t = c.Execute(QStringLiteral("SHOW TABLES")); !t.Eof(); t.MoveNext()) {
        const QString tabla = t.Fields(0).texto();
        r << tabla + u' ' + c.Execute(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(tabla)).Fields(0).texto() + u' '
                 + c.Execute(QStringLiteral("CHECKSUM TABLE `%1`").arg(tabla)).Fields(1).texto();
    }
    return r;
}

int simulacroGalera(const QStringList &opciones)
{
    QTextStream out(stdout);
    const Opciones o(opciones, {QStringLiteral("--ventas"), QStringLiteral("--semilla"), QStringLiteral("--caja"),
                                QStringLiteral("--nodos"), QStringLiteral("--cierres")});
    if (!o.valida()) {
        out << o.error() << "\nOpciones: [--ventas N] [--semilla N] [--cierres N]\n";
        return 2;
    }
    const int ventas = int(qMax(10LL, o.numero(QStringLiteral("--ventas"), 300)));
    const unsigned semilla = unsigned(o.numero(QStringLiteral("--semilla"), 20261213));
    const int cierres = int(qMax(1LL, o.numero(QStringLiteral("--cierres"), 5)));
    if (o.hay(QStringLiteral("--caja")))
        return correCaja(int(o.numero(QStringLiteral("--caja"), 1)), o.texto(QStringLiteral("--nodos")), ventas, semilla);
    if (o.hay(QStringLiteral("--cierres")) && o.hay(QStringLiteral("--nodos")))
        return correCierres(o.texto(QStringLiteral("--nodos")), cierres);

    QTemporaryDir dir;
    const QString d = dir.path();
    bool ok = false;
    // Ports: SQL 4301-4303 and one plain server, 4701-4709 for the nodes' traffic (three each), or the next free ones.
    const QString arranque = shell(QStringLiteral(
        "S=$(puerto_libre 4301); while puerto_ocupado $((S+1)) || puerto_ocupado $((S+2)) || puerto_ocupado $((S+3)); do S=$((S+4)); done; "
        "G=4701; libres() { for i in $(seq 0 8); do ! puerto_ocupado $(($1 + i)) || return 1; done; }; "
        "until libres $G; do G=$((G+9)); done; "
        "C=gcomm://127.0.0.1:$G,127.0.0.1:$((G+3)),127.0.0.1:$((G+6)); "
        "inicia_nodo_galera '%1/n1' '%1/n1.sock' $S $G gcomm:// --wsrep-new-cluster >'%1/n1.log' 2>&1; "
        "crea_cuenta '%1/n1.sock' %2 '%3' '*.*' >/dev/null; "
        "inicia_nodo_galera '%1/n2' '%1/n2.sock' $((S+1)) $((G+3)) $C >'%1/n2.log' 2>&1; "
        "inicia_nodo_galera '%1/n3' '%1/n3.sock' $((S+2)) $((G+6)) $C >'%1/n3.log' 2>&1; "
        "inicia_mariadb '%1/solo' '%1/solo.sock' $((S+3)) >/dev/null; crea_cuenta '%1/solo.sock' %2 '%3' '*.*' >/dev/null; "
        "echo $S $G $C")
                                           .arg(d, Usuario, Clave),
                                       ok);
    auto detiene = [&] {
        bool x;
        shell(QStringLiteral("for n in n1 n2 n3 solo; do detiene_mariadb '%1/'$n; done").arg(d), x);
    };
    const QStringList p = arranque.split(u' ');
    if (!ok || p.size() != 3) {
        out << "El cluster no arrancó (galera-4 y mariadb-backup instalados?): " << arranque << "\n";
        detiene();
        return 2;
    }
    const int s = p[0].toInt(), g = p[1].toInt();
    const QString cluster = p[2];
    QStringList nodos;
    for (int k = 0; k < 3; ++k) nodos << QStringLiteral("127.0.0.1:%1").arg(s + k);
    const QString solo = QStringLiteral("127.0.0.1:%1").arg(s + 3);
    out << "Tres nodos Galera en " << nodos.join(QStringLiteral(", ")) << "; un servidor solo en " << solo << ".\n" << Qt::flush;

    Revision r(out);
    // The same three tills on one server first, for the comparison.
    cuenta(config(), solo);
    auto tienda = tiendaNueva(Base, 60, out);
    if (!tienda) {
        detiene();
        return 2;
    }
    const Corrida base = vende({solo}, ventas, semilla, {}, out);
    revisaLibro(r, *tienda);
    DatosBench::bd().cierra();

    cuenta(config(), nodos.join(u','));
    tienda = tiendaNueva(Base, 60, out);
    if (!tienda) {
        detiene();
        return 2;
    }
    DatosBench::bd().cierra();
    out << "Tres cajas, una por nodo, " << ventas << " ventas cada una; a mitad, el nodo 2 muere (SIGKILL) y vuelve...\n" << Qt::flush;
    QElapsedTimer caida;
    double segundosFuera = 0;
    bool volvio = false;
    const Corrida cl = vende(nodos, ventas, semilla, [&] {
        bool x;
        shell(QStringLiteral("kill -KILL $(cat '%1/n2/mariadbd.pid')").arg(d), x);
        caida.start();
        QThread::msleep(3000);
        shell(QStringLiteral("MARIADB_ESPERA=180 inicia_nodo_galera '%1/n2' '%1/n2.sock' %2 %3 %4 >>'%1/n2.log' 2>&1")
                  .arg(d).arg(s + 1).arg(g + 3).arg(cluster), x);
        segundosFuera = caida.elapsed() / 1000.0;
        volvio = x;
    }, out);
    // The node back and in step before the rows are compared.
    for (int i = 0; i < 300; ++i) {
        bool x;
        if (shell(QStringLiteral("mariadb --no-defaults --socket='%1/n2.sock' -u$(id -un) -N -e \"SHOW STATUS LIKE 'wsrep_local_state_comment'\"").arg(d), x)
                .contains(QStringLiteral("Synced")))
            break;
        QThread::msleep(200);
    }

    r.exige(QStringLiteral("el nodo 2 volvió al cluster"), volvio);
    double pausa = 0;
    int reintentos = 0;
    for (size_t k = 0; k < cl.cajas.size(); ++k) {
        const Caja &c = cl.cajas[k];
        pausa = qMax(pausa, c.pausaMax);
        reintentos += c.reintentos;
        out << "  caja " << k + 1 << " vendió en los nodos: " << c.nodos.join(QStringLiteral(", ")) << "\n";
    }
    const Reporte rep = reporta(cl, ventas, {});
    r.exige(QStringLiteral("cada caja guardó y cobró todas sus ventas, también durante la caída"), cl.bien && rep.incompletas.isEmpty(),
            QStringLiteral("3 cajas × %1").arg(ventas), rep.incompletas);
    // Every ticket a till reported is in the database once, paid, and nothing else is.
    auto enLaBase = [&r](const QSet<long long> &vistos) {
        conecta(Base);
        DatosBench::bd().Execute(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        const long long tickets = Simulacro::cuenta(QStringLiteral("select count(*) from ticket"));
        QStringList faltan;
        for (long long t : vistos)
            if (Simulacro::cuenta(QStringLiteral("select count(*) from ticket where pagada = 1 and id_ticket = %1").arg(t)) != 1)
                faltan << QString::number(t);
        r.exige(QStringLiteral("cada venta que una caja dio por guardada está una vez, pagada"), faltan.isEmpty() && tickets == vistos.size(),
                QStringLiteral("%1 en la base, %2 dichas").arg(tickets).arg(vistos.size()), faltan);
    };
    try {
        r.exige(QStringLiteral("ningún número de ticket dado a dos ventas"), rep.repetidos.isEmpty(),
                QStringLiteral("%1 números").arg(rep.vistos.size()), rep.repetidos);
        cuenta(config(), nodos.join(u','));
        enLaBase(rep.vistos);
        revisaLibro(r, *tienda);
    } catch (const ErrorBD &e) {
        r.exige(QStringLiteral("la base se pudo leer"), false, e.motivo());
    }

    // Tills on nodes 1 and 2 sell while a till on node 3 closes the shift again and again.
    DatosBench::bd().cierra();
    out << "Dos cajas en los nodos 1 y 2, " << ventas << " ventas cada una, mientras una caja en el nodo 3 cierra el turno "
        << cierres << " veces...\n" << Qt::flush;
    const Corrida cc = corre({vendedora(4, desde(nodos, 0), ventas, semilla + 10), vendedora(5, desde(nodos, 1), ventas, semilla + 11),
                              {QStringLiteral("galera"), QStringLiteral("--cierres"), QString::number(cierres), QStringLiteral("--nodos"),
                               desde(nodos, 2).join(u',')}},
                             qsizetype(2) * ventas, {}, out);
    const Reporte rc = reporta(cc, ventas, rep.vistos);
    r.exige(QStringLiteral("las cajas vendieron y cobraron todo mientras el turno se cerraba"), cc.bien && rc.incompletas.isEmpty(),
            QStringLiteral("2 cajas × %1").arg(ventas), rc.incompletas);
    QList<Caja::Corte> cortes;
    for (const Caja &c : cc.cajas) cortes += c.cortes;
    try {
        enLaBase(rc.vistos);
        revisaLibro(r, *tienda);
        // Every shift closed here: each ticket paid in it is counted by its cut, the
        // cut's figure is what the shift holds now, and no ticket is in two cuts.
        QMap<QString, long long> contados;
        QStringList distintos;
        Dinero suma;
        for (const Caja::Corte &c : cortes) {
            for (const QString &t : c.tickets) contados[t] += 1;
            suma += c.total;
            const QString turno = QString::number(c.turno);
            QStringList pagados;
            for (Recordset rs = DatosBench::bd().Execute(QStringLiteral("select id_ticket from ticket where pagada = 1 and id_turno = %1 "
                                                                        "order by id_ticket").arg(turno));
                 !rs.Eof(); rs.MoveNext())
                pagados << rs.Fields(0).texto();
            const Dinero ahora = Dinero::deValor(
                DatosBench::bd()
                    .Execute(QStringLiteral("select coalesce(sum(d.abono), 0) from ticket t join ticket_detalle d on d.id_ticket = t.id_ticket "
                                            "where t.id_turno = %1 and d.cuenta in ('EFECTIVO', 'TARJETA')").arg(turno))
                    .Fields(0)
                    .Value());
            QStringList delCorte = c.tickets;
            std::sort(delCorte.begin(), delCorte.end(), [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
            if (pagados != delCorte || ahora != c.total)
                distintos << QStringLiteral("turno %1: su corte contó %2 tickets por %3, el turno tiene %4 por %5")
                                 .arg(turno).arg(delCorte.size()).arg(c.total.formato()).arg(pagados.size()).arg(ahora.formato());
        }
        QStringList dosVeces, sinCorte;
        for (auto i = contados.cbegin(); i != contados.cend(); ++i)
            if (i.value() > 1) dosVeces << i.key();
        for (Recordset rs = DatosBench::bd().Execute(QStringLiteral("select t.id_ticket from ticket t join turnos u on u.id_turno = t.id_turno "
                                                                    "where t.pagada = 1 and u.abierto = 0"));
             !rs.Eof(); rs.MoveNext())
            if (!contados.contains(rs.Fields(0).texto())) sinCorte << rs.Fields(0).texto();
        // The last shift was closed too: every payment of the shop is in some cut.
        const Dinero pagos = Dinero::deValor(
            DatosBench::bd()
                .Execute(QStringLiteral("select coalesce(sum(abono), 0) from ticket_detalle where cuenta in ('EFECTIVO', 'TARJETA')"))
                .Fields(0)
                .Value());
        r.exige(QStringLiteral("cada corte cuenta lo que su turno tiene, también después"), distintos.isEmpty() && cortes.size() == cierres + 1,
                QStringLiteral("%1 cortes").arg(cortes.size()), distintos);
        r.exige(QStringLiteral("cada ticket pagado de un turno cerrado está en un corte, y en uno solo"),
                dosVeces.isEmpty() && sinCorte.isEmpty(), QStringLiteral("%1 tickets en los cortes").arg(contados.size()),
                dosVeces + sinCorte);
        r.exige(QStringLiteral("los cortes suman todos los pagos de la tienda"), suma == pagos, QStringLiteral("%1 y %2").arg(suma.formato(), pagos.formato()));
        const QStringList h1 = huella(nodos[0]), h2 = huella(nodos[1]), h3 = huella(nodos[2]);
        QStringList distintas;
        for (int i = 0; i < h1.size(); ++i)
            if (h1[i] != h2.value(i) || h1[i] != h3.value(i)) distintas << h1[i] + QStringLiteral(" / ") + h2.value(i) + QStringLiteral(" / ") + h3.value(i);
        r.exige(QStringLiteral("los tres nodos tienen las mismas filas (cuentas y sumas de cada tabla)"),
                distintas.isEmpty() && h1.size() == h2.size() && h1.size() == h3.size(),
                QStringLiteral("%1 tablas").arg(h1.size()), distintas);
    } catch (const ErrorBD &e) {
        r.exige(QStringLiteral("la base se pudo leer"), false, e.motivo());
    }
    int intentosDeCierre = 0;
    for (const Caja &c : cc.cajas) {
        pausa = qMax(pausa, c.pausaMax);
        reintentos += c.reintentos;
        intentosDeCierre += c.intentosDeCierre;
    }
    detiene();
    // What the nodes said stays for a look when a check failed.
    if (r.codigo()) {
        dir.setAutoRemove(false);
        out << "Registros de los nodos (n1/mariadbd.err, n1.log, ...) en " << d << "\n";
    }
    const double total = 3.0 * ventas;
    out << "\nCifras:\n"
        << "  un servidor: " << QString::number(total / base.segundos, 'f', 1) << " ventas/s (3 cajas)\n"
        << "  tres nodos:  " << QString::number(total / cl.segundos, 'f', 1) << " ventas/s (3 cajas, con la caída del nodo 2)\n"
        << "  nodo 2 fuera: " << QString::number(segundosFuera, 'f', 1) << " s hasta que volvió a arrancar\n"
        << "  la pausa más larga de una caja (guardar y cobrar una venta): " << QString::number(pausa, 'f', 0) << " ms\n"
        << "  ventas rehusadas por el cluster e intentadas de nuevo: " << reintentos << "\n"
        << "  cierres de turno: " << cortes.size() << " con " << intentosDeCierre
        << " intentos (los demás los rehusó el cluster porque una venta del turno llegó antes)\n";
    out << (r.codigo() ? "\nNO CUMPLE: " : "\nCUMPLE: ") << r.fallas() << " revisiones fallidas.\n";
    return r.codigo();
}
}

const Bench::Registro registro("galera",
                               "tres nodos Galera, una caja en cada uno; un nodo muere a mitad y vuelve; luego se cierra el turno "
                               "mientras dos nodos venden",
                               simulacroGalera);
