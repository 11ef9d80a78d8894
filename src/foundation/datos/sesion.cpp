#include "foundation/datos/sesion.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/contrasenas.h"
#include "foundation/datos/fin.h"
#include "foundation/datos/indicearticulos.h"

#include <QFile>
#include <QTimer>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/types.h>
#include <unistd.h>

namespace {
// Who holds a mark: the machine (its name as people read it, and its own id),
// the process and when it started.
struct Titular {
    QString equipo;
    QString maquina;
    long long proceso = 0;
    QString arranque;
};

const Titular &estaCaja()
{
    static const Titular t{QSysInfo::machineHostName(), QString::fromLatin1(QSysInfo::machineUniqueId()).left(64), ::getpid(),
                           Sesion::arranqueDeProceso(::getpid())};
    return t;
}

QString bootActual()
{
    static const QString id = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
    }();
    return id;
}

bool esPid(long long pid) { return pid > 0 && pid <= std::numeric_limits<pid_t>::max(); }

// The state letter and the start time (clock ticks since boot) of a process, from /proc.
bool leeEstado(long long pid, QByteArray &estado, QByteArray &inicio)
{
    if (!esPid(pid)) return false;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray s = f.readAll();
    // The name in parentheses may hold blanks and parentheses itself.
    const qsizetype cierre = s.lastIndexOf(')');
    if (cierre < 0) return false;
    const QList<QByteArray> campos = s.mid(cierre + 2).split(' ');
    // After the name come the state (field 3) ... the start time (field 22).
    if (campos.size() < 20) return false;
    estado = campos.at(0);
    inicio = campos.at(19);
    return true;
}

QString textoONulo(const QString &t) { return t.isEmpty() ? QStringLiteral("NULL") : u'\'' + Q(t) + u'\''; }
QString campoONulo(const Campo &c) { return c.esNulo() ? QStringLiteral("NULL") : u'\'' + Q(c.texto()) + u'\''; }

// A mark's till as people read it.
QString cajaDe(const Campo &equipo, const Campo &proceso)
{
    if (equipo.texto().isEmpty()) return QStringLiteral("sin registrar");
    return equipo.texto().left(100) + QStringLiteral(", proceso ") + proceso.texto();
}

const QString SinMarca = QStringLiteral("enSistema = '0', marcaEquipo = NULL, marcaMaquina = NULL, marcaProceso = NULL, "
                                        "marcaArranque = NULL, marcaLatido = NULL");
}

Sesion::Sesion(Conexion &conexion, QObject *parent) : QObject(parent), m_conexion(conexion) {}

IndiceArticulos &Sesion::indiceArticulos()
{
    if (!m_indice) {
        m_indice = std::make_unique<IndiceArticulos>(m_conexion);
        m_indice->conReloj = true;
        m_relojIndice = new QTimer(this);
        m_relojIndice->setInterval(m_indice->intervaloMs / 2);
        connect(m_relojIndice, &QTimer::timeout, this, [this] {
            // A look that fails waits for the next tick; the till's own
            // statements meet a lost connection where they handle it.
            try {
                m_indice->Actualiza();
            } catch (const std::exception &) {
            }
        });
        m_relojIndice->start();
    }
    return *m_indice;
}

Sesion::~Sesion()
{
    if (m_alTerminar) Fin::quita(m_alTerminar);
}

void Sesion::ponUsuario(const QString &usuario, const QString &nivel)
{
    m_usuario = usuario;
    m_nivel = nivel;
    m_esAdmin = nivel == NivelAdministrador;
}

void Sesion::ponTurno(long long turno)
{
    if (turno == m_turno) return;
    m_turno = turno;
    emit turnoCambiado(turno);
}

void Sesion::ponSucursal(const QString &sucursal, const QString &domicilio)
{
    m_sucursal = sucursal;
    m_domicilio = domicilio;
    emit sucursalCambiada();
}

QString Sesion::arranqueDeProceso(long long pid)
{
    QByteArray estado, inicio;
    const QString boot = bootActual();
    if (boot.isEmpty() || !leeEstado(pid, estado, inicio)) return {};
    return boot + u'/' + QString::fromLatin1(inicio);
}

bool Sesion::procesoTerminado(long long pid, const QString &arranque)
{
    // Not a process number (a damaged row): nothing can be told, so it is not gone.
    if (!esPid(pid)) return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return true;
    // One that ended and whose parent did not collect it yet is gone too.
    QByteArray estado, inicio;
    if (leeEstado(pid, estado, inicio) && estado == "Z") return true;
    if (arranque.isEmpty()) return false;
    const QString ahora = arranqueDeProceso(pid);
    return !ahora.isEmpty() && ahora != arranque;
}

bool Sesion::tomaMarca(const UsuarioVerificado &u, const QString &condicion)
{
    const Titular &t = estaCaja();
    return m_conexion
               .Execute(QStringLiteral("UPDATE huser SET enSistema = '1', totalAccesos = COALESCE(totalaccesos, 0) + 1,"
                                       " marcaEquipo = '")
                        + Q(t.equipo) + QStringLiteral("', marcaMaquina = ") + textoONulo(t.maquina)
                        + QStringLiteral(", marcaProceso = ") + QString::number(t.proceso)
                        + QStringLiteral(", marcaArranque = ") + textoONulo(t.arranque)
                        + QStringLiteral(", marcaLatido = UTC_TIMESTAMP() WHERE numero = '") + QString::number(u.numero)
                        + QStringLiteral("' AND ") + condicion)
               .filasAfectadas() == 1;
}

void Sesion::marcada(const UsuarioVerificado &u)
{
    m_numero = u.numero;
    m_debeCambiar = u.cambiarPassword;
    if (!m_alTerminar) m_alTerminar = Fin::alTerminar([this] { marcaSalida(); });
    emit marcaCambiada(true);
}

bool Sesion::marcaEntrada(const UsuarioVerificado &u)
{
    // Read and written in one statement: two tills logging the same user in at
    // once cannot both see the mark unset.
    if (tomaMarca(u, QStringLiteral("(enSistema IS NULL OR enSistema <> 1)"))) {
        marcada(u);
        return true;
    }
    const QString silencio = QStringLiteral("marcaLatido < UTC_TIMESTAMP() - INTERVAL %1 MINUTE").arg(MinutosSinLatido);
    Recordset rs = m_conexion.Execute(
        QStringLiteral("SELECT enSistema, marcaEquipo, marcaMaquina, marcaProceso, marcaArranque, marcaLatido, ") + silencio
        + QStringLiteral(" AS callada FROM huser WHERE numero = '") + QString::number(u.numero) + u'\'');
    if (rs.RecordCount() == 0 || rs.Fields("enSistema").Value().toLongLong() != 1) return false;
    const Campo equipo = rs.Fields("marcaEquipo"), maquina = rs.Fields("marcaMaquina"), proceso = rs.Fields("marcaProceso");
    const Campo arranque = rs.Fields("marcaArranque"), latido = rs.Fields("marcaLatido");
    const bool callada = rs.Fields("callada").Value().toLongLong() == 1;
    rs.CloseRecordset();
    // A mark that names no till may belong to one at work: it stays, as it always did.
    if (equipo.texto().isEmpty()) return false;

    // Taken only as it was read: when another till took it first, or the
    // holder gave a sign of life meanwhile, the statement changes nothing.
    QString condicion = QStringLiteral("enSistema = 1 AND marcaEquipo = ") + campoONulo(equipo)
                        + QStringLiteral(" AND marcaMaquina <=> ") + campoONulo(maquina)
                        + QStringLiteral(" AND marcaProceso <=> ") + campoONulo(proceso)
                        + QStringLiteral(" AND marcaArranque <=> ") + campoONulo(arranque)
                        + QStringLiteral(" AND marcaLatido <=> ") + campoONulo(latido);
    const QString caja = cajaDe(equipo, proceso);
    QString motivo;
    // A process of this machine, told by the machine's own id: another one of the same name
    // (a cloned image) may run a till under the same number.
    const bool deAqui = !estaCaja().maquina.isEmpty() && maquina.texto() == estaCaja().maquina;
    if (deAqui && procesoTerminado(proceso.Value().toLongLong(), arranque.texto())) {
        motivo = QStringLiteral("Entrada tomada de la caja %1, que ya no estaba abierta").arg(caja);
    } else if (callada) {
        motivo = QStringLiteral("Entrada tomada de la caja %1, sin señal por más de %2 minutos").arg(caja).arg(MinutosSinLatido);
        condicion += QStringLiteral(" AND ") + silencio;
    } else {
        return false;
    }
    Transaccion tx(m_conexion);
    if (!tomaMarca(u, condicion)) return false;
    GuardaBitacora(m_conexion, u.username, motivo);
    tx.commit();
    marcada(u);
    return true;
}

QString Sesion::esDeEstaCaja() const
{
    const Titular &t = estaCaja();
    return QStringLiteral("numero = '") + QString::number(m_numero) + QStringLiteral("' AND enSistema = 1 AND marcaEquipo = '")
           + Q(t.equipo) + QStringLiteral("' AND marcaMaquina <=> ") + textoONulo(t.maquina)
           + QStringLiteral(" AND marcaProceso = ") + QString::number(t.proceso)
           + QStringLiteral(" AND marcaArranque <=> ") + textoONulo(t.arranque);
}

void Sesion::marcaSalida()
{
    if (!m_numero) return;
    // A mark cleared by an administrator and set again by another till is not this till's to clear.
    m_conexion.Execute(QStringLiteral("UPDATE huser SET ") + SinMarca + QStringLiteral(" WHERE ") + esDeEstaCaja())
        .CloseRecordset();
    m_numero = 0;
    m_debeCambiar = false;
    emit marcaCambiada(false);
}

bool Sesion::latido()
{
    if (!m_numero) return false;
    try {
        // A row another till holds (a list of users being changed) is waited on
        // briefly: the till must not freeze for a sign of life.
        m_conexion.Execute(QStringLiteral("SET STATEMENT innodb_lock_wait_timeout = 2 FOR"
                                          " UPDATE huser SET marcaLatido = UTC_TIMESTAMP() WHERE ")
                           + esDeEstaCaja());
    } catch (const ErrorBD &) {
        return false;
    }
    return true;
}

Sesion::Liberacion Sesion::liberaMarca(Conexion &c, const QString &usuario, const QString &quien)
{
    Liberacion r;
    r.usuario = usuario;
    Transaccion tx(c);
    Recordset rs = c.Execute(QStringLiteral("SELECT numero, username, enSistema, marcaEquipo, marcaProceso FROM huser"
                                            " WHERE username = '")
                             + Q(usuario) + QStringLiteral("' ORDER BY numero FOR UPDATE"));
    QStringList numeros;
    for (; !rs.Eof(); rs.MoveNext()) {
        if (!r.existe) r.usuario = rs.Fields("username").texto();
        r.existe = true;
        if (rs.Fields("enSistema").Value().toLongLong() != 1) continue;
        numeros << rs.Fields("numero").texto();
        r.cajas << cajaDe(rs.Fields("marcaEquipo"), rs.Fields("marcaProceso"));
    }
    rs.CloseRecordset();
    if (numeros.isEmpty()) return r;
    c.Execute(QStringLiteral("UPDATE huser SET ") + SinMarca + QStringLiteral(" WHERE numero IN (") + numeros.join(u',')
              + u')');
    for (const QString &caja : std::as_const(r.cajas))
        GuardaBitacora(c, quien, QStringLiteral("Liberó a %1 (caja %2)").arg(r.usuario, caja));
    tx.commit();
    return r;
}

QString Sesion::Liberacion::aviso() const
{
    if (!existe) return QStringLiteral("No existe el usuario \"%1\".").arg(usuario);
    if (cajas.isEmpty()) return QStringLiteral("El usuario %1 no estaba en el sistema; no había nada que liberar.").arg(usuario);
    return QStringLiteral("Usuario %1 liberado (estaba en la caja %2); ya puede entrar al sistema.")
        .arg(usuario, cajas.join(QStringLiteral("; ")));
}

void Sesion::GuardaBitacora(const QString &texto) const { GuardaBitacora(m_conexion, m_usuario, texto); }

void Sesion::GuardaBitacora(Conexion &c, const QString &usuario, const QString &texto)
{
    c.Execute(QStringLiteral("INSERT INTO bitacora") + QStringLiteral("(UserId, movimiento) ") + QStringLiteral(" values ('")
              + Q(Recorta(usuario, 50)) + QStringLiteral("', '") + Q(Recorta(texto, 255)) + QStringLiteral("');"))
        .CloseRecordset();
}
