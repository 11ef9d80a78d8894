// quelvo-bench tls: a till against a shop server on loopback that requires TLS
// (its own CA, as ./run --servidor makes it): its sales are stored and encrypted,
// a client without the shop's CA or with another one is refused, and a sale's
// cost over TLS is set against the same sale on a plain loopback server.
#include "bench.h"
#include "datos_articulos.h"
#include "simulacro.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/datos/turno.h"
#include "sales/venta.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Simulacro;

namespace {
const QString Base = QStringLiteral("quelvo_bench_tls");

struct Medida {
    QList<double> ms;   // save and payment of each sale
    QString cifrado;    // the session's cipher, empty when plain
};

// `ventas` sales of 1 to 6 lines paid in cash on the server at `puerto`, with `ca` (empty: plain).
std::optional<Medida> vende(Revision &r, const QString &nombre, int puerto, const QString &ca, int ventas, QTextStream &out)
{
    Config &c = config();
    c.host = QStringLiteral("127.0.0.1");
    c.nodos.clear();
    c.puerto = puerto;
    c.socket.clear();
    c.usuario = QStringLiteral("caja_1");
    c.password = QStringLiteral("clave de la caja");
    c.certificadoCa = ca;
    const auto tienda = tiendaNueva(Base, 60, out);
    if (!tienda) return std::nullopt;
    Medida m;
    try {
        conecta(Base);
        m.cifrado = DatosBench::bd().Execute(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'")).Fields(1).texto();
        Sesion s(DatosBench::bd());
        s.ponUsuario(QStringLiteral("caja1"), QStringLiteral("CAJA"));
        s.ponTurno(Turno(s).AccesoAlTurno());
        const Surtido surt = surtido(1, 1);
        std::mt19937 g(20261213);
        QStringList fallas;
        for (int i = 0; i < ventas; ++i) {
            Venta v(s);
            v.AbreTicket();
            llenaVenta(v, surt, g);
            int reintentos = 0;
            QElapsedTimer t;
            t.start();
            const Venta::Resultado a = guarda(v, reintentos);
            const Venta::Resultado b = a == Venta::Resultado::Hecho ? paga(v, Forma::Efectivo, reintentos) : a;
            m.ms << t.nsecsElapsed() / 1e6;
            if (b != Venta::Resultado::Hecho) fallas << nombreResultado(b) + QStringLiteral(": ") + v.motivo();
        }
        r.exige(nombre + QStringLiteral(": cada venta guardada y pagada"), fallas.isEmpty(),
                QStringLiteral("%1 ventas").arg(ventas), fallas);
        revisaLibro(r, *tienda);
    } catch (const ErrorBD &e) {
        r.exige(nombre + QStringLiteral(": la caja vendió"), false, e.motivo());
        return std::nullopt;
    }
    DatosBench::bd().cierra();
    return m;
}

// A connection with `ca` (empty: none) to the TLS server: the error it met, empty when it connected.
QString intenta(int puerto, const QString &ca)
{
    config().certificadoCa = ca;
    Conexion c;
    try {
        c.OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("caja_1"), QStringLiteral("clave de la caja"), Base, puerto);
    } catch (const ErrorBD &e) {
        return e.motivo();
    }
    return {};
}

int simulacroTls(const QStringList &opciones)
{
    QTextStream out(stdout);
    const Opciones o(opciones, {QStringLiteral("--ventas")});
    if (!o.valida()) {
        out << o.error() << "\nOpciones: [--ventas N]\n";
        return 2;
    }
    const int ventas = int(qMax(1LL, o.numero(QStringLiteral("--ventas"), 500)));
    QTemporaryDir dir;
    const QString d = dir.path();
    bool ok = false;
    // The shop's server as ./run --servidor leaves it, another shop's CA, and a plain server to compare with.
    const QString puertos = shell(QStringLiteral(
        "crea_certificados '%1/tienda' 127.0.0.1 localhost; crea_certificados '%1/otra' 127.0.0.1; "
        "P=$(puerto_libre 4100); MARIADB_OPCIONES=\"--ssl-ca=%1/tienda/ca.pem --ssl-cert=%1/tienda/servidor.pem "
        "--ssl-key=%1/tienda/servidor-key.pem --require-secure-transport=ON\" inicia_mariadb '%1/tls' '%1/tls.sock' $P >/dev/null; "
        "crea_cuenta '%1/tls.sock' caja_1 'clave de la caja' '*.*' >/dev/null; "
        "Q=$(puerto_libre $((P + 1))); inicia_mariadb '%1/plano' '%1/plano.sock' $Q >/dev/null; "
        "crea_cuenta '%1/plano.sock' caja_1 'clave de la caja' '*.*' >/dev/null; echo $P $Q").arg(d), ok);
    const QStringList p = puertos.split(u' ');
    auto detiene = [&] { shell(QStringLiteral("detiene_mariadb '%1/tls'; detiene_mariadb '%1/plano'").arg(d), ok); };
    if (!ok || p.size() != 2) {
        out << "No arrancaron los servidores: " << puertos << "\n";
        detiene();
        return 2;
    }
    out << "Servidor con TLS obligatorio en 127.0.0.1:" << p[0] << ", sin cifrar en 127.0.0.1:" << p[1] << "; " << ventas
        << " ventas en cada uno...\n" << Qt::flush;
    Revision r(out);
    const auto tls = vende(r, QStringLiteral("con TLS"), p[0].toInt(), d + QStringLiteral("/tienda/ca.pem"), ventas, out);
    if (tls) r.exige(QStringLiteral("con TLS: la sesión va cifrada"), !tls->cifrado.isEmpty(), tls->cifrado);
    const QString sinCa = intenta(p[0].toInt(), QString());
    r.exige(QStringLiteral("sin la CA de la tienda: rehusada"), !sinCa.isEmpty(), sinCa);
    const QString otraCa = intenta(p[0].toInt(), d + QStringLiteral("/otra/ca.pem"));
    r.exige(QStringLiteral("con la CA de otra tienda: rehusada, diciendo por qué"),
            otraCa.contains(QStringLiteral("no es el de la tienda")), otraCa);
    const auto plano = vende(r, QStringLiteral("sin cifrar"), p[1].toInt(), QString(), ventas, out);
    if (plano) r.exige(QStringLiteral("sin cifrar: la sesión va en claro"), plano->cifrado.isEmpty(), plano->cifrado);
    detiene();
    if (tls && plano) {
        const double a = Bench::mediana(tls->ms), b = Bench::mediana(plano->ms);
        out << "\nCifras (guardar y pagar una venta, mediana de " << ventas << "):\n"
            << "  con TLS:    " << QString::number(a, 'f', 2) << " ms\n"
            << "  sin cifrar: " << QString::number(b, 'f', 2) << " ms\n"
            << "  costo de TLS por venta: " << QString::number(a - b, 'f', 2) << " ms (" << QString::number(a / b, 'f', 2)
            << " ×)\n";
    }
    out << (r.codigo() ? "\nNO CUMPLE: " : "\nCUMPLE: ") << r.fallas() << " revisiones fallidas.\n";
    return r.codigo();
}
}

const Bench::Registro registro("tls", "una caja contra el servidor de la tienda con TLS obligatorio; el costo de TLS por venta",
                               simulacroTls);
