// quelvo-bench galera: three Galera nodes on loopback, a till process on each
// selling through the Venta the screens use; one node is killed with SIGKILL in
// the middle and brought back. Afterwards every node holds the same rows, and
// every sale a till reported as stored is there once, with its stock.
#include "bench.h"
#include "datos_articulos.h"
#include "simulacro.h"

#include "foundation/basedatos.h"
#include "foundation/config.h"
#include "foundation/sesion.h"
#include "sales/venta.h"
#include "shift/turno.h"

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

// One till: says "listo", waits for the word, then sells and says each sale ("T numero ms").
int correCaja(int numero, const QString &nodos, int ventas, unsigned semilla)
{
    try {
        cuenta(config(), nodos);
        conecta(Base);
        Sesion sesion(DatosBench::bd());
        sesion.ponUsuario(QStringLiteral("caja%1").arg(numero), QStringLiteral("CAJA"));
        sesion.ponTurno(Turno(sesion).AccesoAlTurno());
        const Surtido s = surtido(numero, 3);
        std::mt19937 g(semilla);
        anuncia(QStringLiteral("listo"));
        if (!esperaLinea()) return 2;
        for (int i = 0; i < ventas; ++i) {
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
        } else if (p.value(0) == QLatin1String("F")) {
            c.termino = true;
        } else if (p.value(0) != QLatin1String("listo")) {
            c.errores << linea;
        }
    }
}

// Three tills selling at once against `nodos[k]` first; `mitad` runs in the middle of it (or nothing).
struct Corrida {
    bool bien = false;
    double segundos = 0;
    std::vector<Caja> cajas;
};
Corrida vende(const QStringList &nodos, int ventas, unsigned semilla, const std::function<void()> &mitad, QTextStream &out)
{
    Corrida r;
    r.cajas.resize(3);
    for (int k = 0; k < 3; ++k) {
        QStringList orden;
        for (int j = 0; j < nodos.size(); ++j) orden << nodos[(k + j) % nodos.size()];
        r.cajas[size_t(k)].proceso.reset(lanzaCaja({QStringLiteral("galera"), QStringLiteral("--caja"), QString::number(k + 1),
                                                    QStringLiteral("--nodos"), orden.join(u','), QStringLiteral("--ventas"),
                                                    QString::number(ventas), QStringLiteral("--semilla"),
                                                    QString::number(semilla + unsigned(k))}));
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
        qsizetype vendidas = 0;
        for (Caja &c : r.cajas) {
            if (c.proceso->state() != QProcess::NotRunning) {
                quedan = true;
                c.proceso->waitForFinished(20);
            }
            lee(c);
            vendidas += c.tickets.size();
        }
        if (!hecho && vendidas >= qsizetype(3) * ventas * 4 / 10) {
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
                                QStringLiteral("--nodos")});
    if (!o.valida()) {
        out << o.error() << "\nOpciones: [--ventas N] [--semilla N]\n";
        return 2;
    }
    const int ventas = int(qMax(10LL, o.numero(QStringLiteral("--ventas"), 300)));
    const unsigned semilla = unsigned(o.numero(QStringLiteral("--semilla"), 20261213));
    if (o.hay(QStringLiteral("--caja")))
        return correCaja(int(o.numero(QStringLiteral("--caja"), 1)), o.texto(QStringLiteral("--nodos")), ventas, semilla);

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
        shell(QStringLiteral("inicia_nodo_galera '%1/n2' '%1/n2.sock' %2 %3 %4 >>'%1/n2.log' 2>&1").arg(d).arg(s + 1).arg(g + 3).arg(cluster), x);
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
    QStringList incompletas, repetidos;
    QSet<long long> vistos;
    double pausa = 0;
    int reintentos = 0;
    for (size_t k = 0; k < cl.cajas.size(); ++k) {
        const Caja &c = cl.cajas[k];
        if (!c.termino || c.tickets.size() != ventas || !c.errores.isEmpty())
            incompletas << QStringLiteral("caja %1: %2 de %3 %4").arg(k + 1).arg(c.tickets.size()).arg(ventas).arg(c.errores.join(u';'));
        for (long long t : c.tickets) {
            if (vistos.contains(t)) repetidos << QString::number(t);
            vistos.insert(t);
        }
        pausa = qMax(pausa, c.pausaMax);
        reintentos += c.reintentos;
        out << "  caja " << k + 1 << " vendió en los nodos: " << c.nodos.join(QStringLiteral(", ")) << "\n";
    }
    r.exige(QStringLiteral("cada caja guardó y cobró todas sus ventas, también durante la caída"), cl.bien && incompletas.isEmpty(),
            QStringLiteral("3 cajas × %1").arg(ventas), incompletas);
    r.exige(QStringLiteral("ningún número de ticket dado a dos ventas"), repetidos.isEmpty(),
            QStringLiteral("%1 números").arg(vistos.size()), repetidos);
    try {
        cuenta(config(), nodos.join(u','));
        conecta(Base);
        DatosBench::bd().Execute(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        const long long tickets = Simulacro::cuenta(QStringLiteral("select count(*) from ticket"));
        QStringList faltan;
        for (long long t : vistos)
            if (Simulacro::cuenta(QStringLiteral("select count(*) from ticket where pagada = 1 and id_ticket = %1").arg(t)) != 1)
                faltan << QString::number(t);
        r.exige(QStringLiteral("cada venta que una caja dio por guardada está una vez, pagada"), faltan.isEmpty() && tickets == vistos.size(),
                QStringLiteral("%1 en la base, %2 dichas").arg(tickets).arg(vistos.size()), faltan);
        revisaLibro(r, *tienda);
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
    detiene();
    const double total = 3.0 * ventas;
    out << "\nCifras:\n"
        << "  un servidor: " << QString::number(total / base.segundos, 'f', 1) << " ventas/s (3 cajas)\n"
        << "  tres nodos:  " << QString::number(total / cl.segundos, 'f', 1) << " ventas/s (3 cajas, con la caída del nodo 2)\n"
        << "  nodo 2 fuera: " << QString::number(segundosFuera, 'f', 1) << " s hasta que volvió a arrancar\n"
        << "  la pausa más larga de una caja (guardar y cobrar una venta): " << QString::number(pausa, 'f', 0) << " ms\n"
        << "  ventas rehusadas por el cluster e intentadas de nuevo: " << reintentos << "\n";
    out << (r.codigo() ? "\nNO CUMPLE: " : "\nCUMPLE: ") << r.fallas() << " revisiones fallidas.\n";
    return r.codigo();
}
}

const Bench::Registro registro("galera", "tres nodos Galera, una caja en cada uno; un nodo muere a mitad y vuelve", simulacroGalera);
