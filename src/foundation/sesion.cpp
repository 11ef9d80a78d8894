/*
 * Holds the till's user, shift and branch, emitting signals when the shift or branch is set, and
 * manages this till's logged-in mark on the user's huser row. marcaEntrada sets the mark and
 * registers marcaSalida with Fin so an end of the program clears it; the destructor takes that
 * action back out.
 */
#include "foundation/sesion.h"

#include "foundation/basedatos.h"
#include "foundation/contrasenas.h"
#include "foundation/fin.h"

Sesion::Sesion(Conexion &conexion, QObject *parent) : QObject(parent), m_conexion(conexion) {}

Sesion::~Sesion()
{
    // Without this Fin could later run marcaSalida on a destroyed Sesion.
    if (m_alTerminar) Fin::quita(m_alTerminar);
}

void Sesion::ponUsuario(const QString &usuario, const QString &nivel)
{
    m_usuario = usuario;
    m_nivel = nivel;
    m_esAdmin = nivel == QLatin1String("ADMI");
}

void Sesion::ponTurno(long long turno)
{
    // Emits only on a real change, so listeners do not reload for the same shift.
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

bool Sesion::marcaEntrada(const UsuarioVerificado &u)
{
    // Read and written in one statement: two tills logging the same user in at
    // once cannot both see the mark unset.
    const Recordset rs = m_conexion.Execute(
        QStringLiteral("UPDATE huser SET enSistema = '1', totalAccesos = COALESCE(totalaccesos, 0) + 1"
                       " WHERE numero = '")
        + QString::number(u.numero) + QStringLiteral("' AND (enSistema IS NULL OR enSistema <> 1)"));
    // Zero rows means the user already holds the mark or no row has that numero; nothing is
    // remembered then.
    if (rs.filasAfectadas() != 1) return false;
    m_marcado = u.username;
    // Registered once per Sesion; later logins reuse the same end action.
    if (!m_alTerminar) m_alTerminar = Fin::alTerminar([this] { marcaSalida(); });
    return true;
}

void Sesion::marcaSalida()
{
    // Nothing marked by this till, so another till's mark is left alone.
    if (m_marcado.isEmpty()) return;
    m_conexion.Execute(QStringLiteral("UPDATE huser SET") + QStringLiteral(" enSistema = '0'")
                       + QStringLiteral(" WHERE username = '") + Q(m_marcado) + u'\'')
        .CloseRecordset();
    m_marcado.clear();
}

void Sesion::GuardaBitacora(const QString &texto) const
{
    m_conexion.Execute(QStringLiteral("INSERT INTO bitacora") + QStringLiteral("(UserId, movimiento) ")
                       + QStringLiteral(" values ('") + Q(m_usuario) + QStringLiteral("', '") + Q(texto)
                       + QStringLiteral("');"))
        .CloseRecordset();
}
