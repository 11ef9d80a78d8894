/*
 * Supports a drill in which till processes sell against a freshly built store database and the
 * result is audited afterwards. tiendaNueva rebuilds the database, opens a shift as a manager, and
 * returns each article's starting stock. surtido and llenaVenta make random tickets from a shared
 * set plus a slice per till; guarda and paga retry steps that come back refused. lanzaCaja,
 * estaLista, lineasNuevas, anuncia and esperaLinea carry the line exchange between the drill and
 * its tills over standard output and input. revisaLibro reads tickets, their lines and stock in
 * one transaction and reports each mismatch through Revision.
 */
#include "datos_articulos.h"
#include "simulacro.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/datos/turno.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace Simulacro {

namespace {
// Every article's shop stock now.
QMap<long long, Dinero> existencias()
{
    // Keyed by id_articulo, with stock read through Dinero::deValor.
    QMap<long long, Dinero> r;
    Recordset rs = DatosBench::bd().Execute(QStringLiteral("select id_articulo, existencia from articulos"));
    for (; !rs.Eof(); rs.MoveNext()) r[rs.Fields(0).Value().toLongLong()] = Dinero::deValor(rs.Fields(1).Value());
    return r;
}

void baseNueva(const QString &base, int articulos, QTextStream &out)
{
    const Config &c = config();
    const QString nombre = QString(base).remove(u'`');
    DatosBench::bd().OpenConnection(c.servidores(), c.usuario, c.password, QString(), c.puerto, c.socket);
    // The drop comes first, and regenera forces prepara to rebuild even when the counts would
    // match.
    DatosBench::bd().Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(nombre));
    DatosBench::Catalogo cat;
    cat.base = nombre;
    cat.articulos = articulos;
    cat.regenera = true;
    DatosBench::prepara(cat, out);
}
}

// Only names listed in nombres are accepted, and each must be followed by a value. A repeated
// option keeps its last value. An unknown option, or one without a value, sets m_error; parsing
// continues, and the last such error is kept.
Opciones::Opciones(const QStringList &opciones, const QStringList &nombres)
{
    for (int i = 0; i < opciones.size(); ++i) {
        const QString &o = opciones[i];
        if (nombres.contains(o) && i + 1 < opciones.size()) m_valores[o] = opciones[++i];
        else m_error = QStringLiteral("Opción desconocida o sin valor: ") + o;
    }
}

long long Opciones::numero(const QString &nombre, long long omision) const
{
    bool ok = false;
    // Falls back to omision when the option is missing or is not an integer.
    const long long n = texto(nombre).toLongLong(&ok);
    return ok ? n : omision;
}

std::optional<QMap<long long, Dinero>> tiendaNueva(const QString &base, int articulos, QTextStream &out)
{
    try {
        // The order matters: rebuild the database, open a shift under a manager session, then take
        // the stock snapshot that revisaLibro later treats as the starting point. An ErrorBD is
        // printed and gives nullopt.
        baseNueva(base, articulos, out);
        Sesion gerente(DatosBench::bd());
        gerente.ponUsuario(QStringLiteral("gerente"), QStringLiteral("ADMI"));
        Turno(gerente).CrearTurno();
        return existencias();
    } catch (const ErrorBD &e) {
        out << "No se pudo preparar la base: " << e.motivo() << "\n";
        return std::nullopt;
    }
}

void conecta(const QString &base)
{
    const Config &c = config();
    // Opens the shared connection directly on an existing database.
    DatosBench::bd().OpenConnection(c.servidores(), c.usuario, c.password, base, c.puerto, c.socket);
}

long long cuenta(const QString &sql)
{
    Recordset rs = DatosBench::bd().Execute(sql);
    // Takes the first column of the first row, or 0 when the statement returns no rows.
    return rs.RecordCount() > 0 ? rs.Fields(0).Value().toLongLong() : 0;
}

bool Revision::exige(const QString &que, bool cumple, const QString &cifras, const QStringList &detalle)
{
    // m_orden keeps the order in which each check name first appears, so resumen lists them the
    // same way.
    if (!m_veces.contains(que)) m_orden << que;
    Veces &v = m_veces[que];
    ++v.revisada;
    if (!cumple) {
        ++v.fallada;
        ++m_fallas;
    }
    // In repeated mode, passing checks print nothing. Failures print with m_contexto in front.
    if (m_repetida && cumple) return true;
    m_out << (cumple ? "  [cumple] " : "  [FALLA]  ");
    if (m_repetida && !m_contexto.isEmpty()) m_out << m_contexto << ": ";
    m_out << que;
    if (!cifras.isEmpty()) m_out << ": " << cifras;
    m_out << "\n";
    // At most 12 detail lines are shown; 15 lines show 12 followed by "... y 3 más".
    for (qsizetype i = 0; !cumple && i < detalle.size() && i < 12; ++i) m_out << "      " << detalle[i] << "\n";
    if (!cumple && detalle.size() > 12) m_out << "      ... y " << detalle.size() - 12 << " más\n";
    m_out.flush();
    return cumple;
}

void Revision::resumen()
{
    for (const QString &que : std::as_const(m_orden)) {
        const Veces &v = m_veces[que];
        // One line per check, giving its failures out of the times it was checked.
        m_out << (v.fallada ? "  [FALLA]  " : "  [cumple] ") << que << ": "
              << (v.fallada ? QStringLiteral("falló %1 de %2 veces").arg(v.fallada).arg(v.revisada)
                            : QStringLiteral("las %1 veces").arg(v.revisada))
              << "\n";
    }
    m_out.flush();
}

namespace {
// Gathered per ticket id from ticket, ticket_detalle and venta.
struct Ticket {
    bool pagada = false;
    int cargos = 0;
    Dinero cargo;
    int lineas = 0;
    Dinero suma;
    QList<QPair<QString, Dinero>> pagos;   // account and amount of every line with a payment
};

// The commission of a card payment: 3 % of the charge, up to the next whole peso.
Dinero comision(Dinero cargo)
{
    // For example, a charge of 100 pesos gives exactly 3, while 101.50 gives 3.045, which is
    // raised to 4.
    const long long millonesimas = cargo.unidades() * 3;   // millionths of a peso
    return Dinero::deEntero((millonesimas + 999999) / 1000000);
}
}

void revisaLibro(Revision &r, const QMap<long long, Dinero> &inicio)
{
    Conexion &c = DatosBench::bd();
    QMap<long long, Ticket> tickets;
    QMap<long long, Dinero> vendido;
    QMap<long long, Dinero> ahora;
    long long lineasSueltas = 0, cuentasSueltas = 0;
    {
        // One snapshot: a till dying meanwhile cannot make the figures disagree.
        Transaccion lectura(c);
        Recordset rs = c.Execute(QStringLiteral("select id_ticket, pagada from ticket"));
        for (; !rs.Eof(); rs.MoveNext()) tickets[rs.Fields(0).Value().toLongLong()].pagada = rs.Fields(1).Value().toInt() == 1;
        rs = c.Execute(QStringLiteral("select id_ticket, cuenta, cargo, abono from ticket_detalle"));
        for (; !rs.Eof(); rs.MoveNext()) {
            const long long id = rs.Fields(0).Value().toLongLong();
            // Detail lines whose ticket id is not in the ticket table are only counted as loose.
            if (!tickets.contains(id)) {
                ++cuentasSueltas;
                continue;
            }
            Ticket &t = tickets[id];
            const QString cuenta = rs.Fields(1).texto();
            const Dinero cargo = Dinero::deValor(rs.Fields(2).Value()), abono = Dinero::deValor(rs.Fields(3).Value());
            // Only ARTICULOS lines count as charges. Any line with a non-zero abono, whatever its
            // account, counts as a payment.
            if (cuenta == QLatin1String("ARTICULOS")) {
                ++t.cargos;
                t.cargo += cargo;
            }
            if (!abono.esCero()) t.pagos.append({cuenta, abono});
        }
        // Only sold lines with status 1 are totalled per ticket.
        rs = c.Execute(QStringLiteral("select id_ticket, count(*), sum(precio * cantidad) from venta where status = 1 group by id_ticket"));
        for (; !rs.Eof(); rs.MoveNext()) {
            const long long id = rs.Fields(0).Value().toLongLong();
            if (!tickets.contains(id)) {
                lineasSueltas += rs.Fields(1).Value().toLongLong();
                continue;
            }
            tickets[id].lineas = rs.Fields(1).Value().toInt();
            tickets[id].suma = Dinero::deValor(rs.Fields(2).Value());
        }
        // The join leaves out sold lines whose ticket is missing, so they are not subtracted from
        // stock.
        rs = c.Execute(QStringLiteral("select v.id_articulo, sum(v.cantidad) from venta v join ticket t on t.id_ticket = v.id_ticket"
                                      " where v.status = 1 group by v.id_articulo"));
        for (; !rs.Eof(); rs.MoveNext()) vendido[rs.Fields(0).Value().toLongLong()] = Dinero::deValor(rs.Fields(1).Value());
        ahora = existencias();
    }

    QStringList sinCargo, cargoDistinto, pagoMal, montoMal;
    long long pagadas = 0, lineas = 0;
    for (auto i = tickets.cbegin(); i != tickets.cend(); ++i) {
        const Ticket &t = i.value();
        const QString n = QStringLiteral("ticket %1").arg(i.key());
        lineas += t.lineas;
        // A ticket without exactly one charge line is not also compared by amount. A ticket with
        // no sold lines is flagged even when its charge matches.
        if (t.cargos != 1) sinCargo << n + QStringLiteral(": %1 líneas ARTICULOS").arg(t.cargos);
        else if (t.lineas == 0 || t.cargo != t.suma)
            cargoDistinto << n + QStringLiteral(": cargo %1, %2 líneas vendidas que suman %3").arg(t.cargo.plano()).arg(t.lineas).arg(t.suma.plano());
        if (t.pagada) ++pagadas;
        // A paid ticket needs exactly one payment and an unpaid one none; a mismatch skips the
        // amount check.
        if (t.pagos.size() != (t.pagada ? 1 : 0)) {
            pagoMal << n + QStringLiteral(": pagada = %1 con %2 líneas de pago").arg(t.pagada ? 1 : 0).arg(t.pagos.size());
            continue;
        }
        if (t.pagos.isEmpty()) continue;
        const auto &[cuenta, abono] = t.pagos.first();
        // Card payments owe the charge plus comision, so a 101.50 charge expects 105.50. Cash owes
        // exactly the charge.
        const Dinero debe = cuenta == QLatin1String("TARJETA") ? t.cargo + comision(t.cargo) : t.cargo;
        if ((cuenta != QLatin1String("EFECTIVO") && cuenta != QLatin1String("TARJETA")) || abono != debe)
            montoMal << n + QStringLiteral(": %1 %2 sobre un cargo de %3").arg(cuenta, abono.plano(), t.cargo.plano());
    }
    QStringList existenciaMal;
    for (auto i = ahora.cbegin(); i != ahora.cend(); ++i) {
        // Expected stock is the starting stock minus the quantity sold on tickets that exist.
        const Dinero debe = inicio.value(i.key()) - vendido.value(i.key());
        if (i.value() != debe)
            existenciaMal << QStringLiteral("artículo %1: existencia %2, debía ser %3 (al inicio %4, vendido %5)")
                                 .arg(i.key())
                                 .arg(i.value().plano(), debe.plano(), inicio.value(i.key()).plano(), vendido.value(i.key()).plano());
    }
    const QString total = QStringLiteral("%1 tickets").arg(tickets.size());
    // The six checks are reported in this order, each with its counts and details.
    r.exige(QStringLiteral("cada ticket tiene una y solo una línea de cargo ARTICULOS"), sinCargo.isEmpty(),
            QStringLiteral("%1, %2 sin ella o con más").arg(total).arg(sinCargo.size()), sinCargo);
    r.exige(QStringLiteral("el cargo de cada ticket es la suma de sus líneas vendidas"), cargoDistinto.isEmpty(),
            QStringLiteral("%1 líneas, %2 tickets distintos").arg(lineas).arg(cargoDistinto.size()), cargoDistinto);
    r.exige(QStringLiteral("ninguna línea sin su ticket"), lineasSueltas == 0 && cuentasSueltas == 0,
            QStringLiteral("%1 líneas vendidas y %2 de cuenta sueltas").arg(lineasSueltas).arg(cuentasSueltas));
    r.exige(QStringLiteral("un solo pago en cada ticket pagada = 1, ninguno en los demás"), pagoMal.isEmpty(),
            QStringLiteral("%1 pagados, %2 sin pagar, %3 mal").arg(pagadas).arg(tickets.size() - pagadas).arg(pagoMal.size()), pagoMal);
    r.exige(QStringLiteral("cada pago cubre el cargo (tarjeta: y su comisión)"), montoMal.isEmpty(),
            QStringLiteral("%1 distintos").arg(montoMal.size()), montoMal);
    r.exige(QStringLiteral("existencia de cada artículo = inicial − vendido"), existenciaMal.isEmpty(),
            QStringLiteral("%1 artículos, %2 distintos").arg(ahora.size()).arg(existenciaMal.size()), existenciaMal);
}

Surtido surtido(int caja, int cajas)
{
    // The first 12 articles by id are shared by every till. The rest are split evenly by the
    // 1-based caja number; for example, 100012 articles and 4 tills give slices of 25000, and till
    // 2 takes positions 25012 to 50011.
    constexpr int Comunes = 12;
    QList<ArticuloCaja> todos;
    Recordset rs = DatosBench::bd().Execute(
        QStringLiteral("select id_articulo, articulo, preciopublico, existencia from articulos order by id_articulo"));
    for (; !rs.Eof(); rs.MoveNext())
        todos.append({rs.Fields(0).Value().toLongLong(), rs.Fields(1).texto(), Dinero::deValor(rs.Fields(2).Value()),
                      Dinero::deValor(rs.Fields(3).Value())});
    Surtido s;
    s.comunes = todos.mid(0, Comunes);
    const qsizetype porCaja = qMax<qsizetype>(1, (todos.size() - Comunes) / qMax(1, cajas));
    s.propios = todos.mid(Comunes + (caja - 1) * porCaja, porCaja);
    // A till whose slice is empty sells from the shared set.
    if (s.propios.isEmpty()) s.propios = s.comunes;
    return s;
}

void llenaVenta(Venta &v, const Surtido &s, std::mt19937 &g)
{
    // Each ticket gets 1 to 6 lines, each drawn with even odds from the shared set or the till's
    // own slice.
    const int lineas = std::uniform_int_distribution<int>(1, 6)(g);
    for (int i = 0; i < lineas; ++i) {
        const QList<ArticuloCaja> &de = std::uniform_int_distribution<int>(0, 1)(g) ? s.comunes : s.propios;
        const ArticuloCaja &a = de[std::uniform_int_distribution<qsizetype>(0, de.size() - 1)(g)];
        v.AgregaArticuloTicket(a.nombre, a.id, a.precio, a.existencia);
        // One line in five has its quantity changed to 2 or 3, always on the last line of the
        // ticket.
        if (std::uniform_int_distribution<int>(1, 5)(g) == 1)
            v.CambiaCantidad(int(v.lineas().size()) - 1, Dinero::deEntero(std::uniform_int_distribution<int>(2, 3)(g)));
    }
}

namespace {
Venta::Resultado insiste(const std::function<Venta::Resultado()> &paso, int &reintentos)
{
    Venta::Resultado r = paso();
    // Only Rehusado is retried, up to 50 more calls, each counted in reintentos. Any other result
    // returns at once, and the last result can still be Rehusado.
    for (int i = 0; r == Venta::Resultado::Rehusado && i < 50; ++i) {
        ++reintentos;
        r = paso();
    }
    return r;
}
}

Venta::Resultado guarda(Venta &v, int &reintentos)
{
    return insiste([&v] { return v.GuardaTicket(); }, reintentos);
}

Venta::Resultado paga(Venta &v, Forma f, int &reintentos)
{
    if (f == Forma::Efectivo) {
        // What the customer hands over: the balance up to the next ten pesos.
        v.ponRecibido(Dinero::deEntero((v.saldo().techo().unidades() / Dinero::Escala + 9) / 10 * 10));
        return insiste([&v] { return v.RegistraPagoEfectivo(); }, reintentos);
    }
    // Card payments are prepared first and then registered under the TARJETA account, the one
    // revisaLibro accepts along with EFECTIVO.
    v.PreparaPagoTarjeta();
    return insiste([&v] { return v.RegistraPagoTarjeta(QStringLiteral("TARJETA")); }, reintentos);
}

QString nombreResultado(Venta::Resultado r)
{
    switch (r) {
    case Venta::Resultado::Hecho: return QStringLiteral("hecho");
    case Venta::Resultado::SinPago: return QStringLiteral("sin pago");
    case Venta::Resultado::Rehusado: return QStringLiteral("rehusado");
    case Venta::Resultado::Rechazado: return QStringLiteral("rechazado");
    case Venta::Resultado::SinTurno: return QStringLiteral("sin turno");
    case Venta::Resultado::YaPagada: return QStringLiteral("ya pagada");
    case Venta::Resultado::Cancelada: return QStringLiteral("cancelada");
    case Venta::Resultado::Restaurando: return QStringLiteral("restaurando");
    }
    // Returns an empty string for any value not listed.
    return {};
}

QString shell(const QString &guion, bool &ok)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // set -e stops the script at its first failing command, after sourcing the shared shell file
    // under QUELVO_RAIZ.
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("set -e; source '" QUELVO_RAIZ "/scripts/comun.sh'; ") + guion});
    // Waits up to 300000 ms. ok only holds for a normal exit with code 0, and the merged output is
    // returned either way.
    ok = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAll()).trimmed();
}

bool estaLista(QProcess &caja, QString &dicho)
{
    QElapsedTimer espera;
    espera.start();
    while (!caja.canReadLine() && espera.elapsed() < 60000 && caja.state() != QProcess::NotRunning) caja.waitForReadyRead(100);
    // Ready only when the first line is exactly "listo"; otherwise whatever remains on standard
    // output goes into dicho.
    if (caja.readLine().trimmed() == "listo") return true;
    dicho = QString::fromUtf8(caja.readAllStandardOutput());
    return false;
}

QStringList lineasNuevas(QProcess &caja, QByteArray &resto)
{
    resto += caja.readAllStandardOutput();
    QStringList r;
    qsizetype fin;
    // A partial line stays in resto for the next call; "ab\ncd" gives ["ab"] and leaves "cd".
    while ((fin = resto.indexOf('\n')) >= 0) {
        r << QString::fromUtf8(resto.left(fin));
        resto.remove(0, fin + 1);
    }
    return r;
}

QProcess *lanzaCaja(const QStringList &argumentos)
{
    // The process has no parent, so the caller owns it. It runs this same executable with the
    // given arguments.
    auto *p = new QProcess;
    p->setProgram(QCoreApplication::applicationFilePath());
    p->setArguments(argumentos);
    p->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // Its errors reach the terminal; its lines are the drill's to read.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start();
    return p;
}

void anuncia(const QString &linea)
{
    // Straight to the pipe: a till killed right after it must have said it.
    const QByteArray b = linea.toUtf8() + '\n';
    // write is called directly on the descriptor, bypassing buffered streams. The loop finishes
    // partial writes and stops silently if write returns 0 or fails.
    for (qsizetype hecho = 0; hecho < b.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, b.constData() + hecho, size_t(b.size() - hecho));
        if (n <= 0) return;
        hecho += n;
    }
}

bool esperaLinea()
{
    std::string l;
    // false on end of input or error, so a closed pipe ends the wait.
    return bool(std::getline(std::cin, l));
}
}
