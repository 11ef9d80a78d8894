/*
 * Counts pending tickets and classifies a single ticket from its row and its first ARTICULOS line.
 * DesdeDonde is the shared clause that defines pending: unpaid, with an ARTICULOS line whose
 * concept is not Cancelado. Cuenta appends optional filters to it, and Retiene locks a ticket's
 * row before reading it and classifies the result through situacion.
 */
#include "foundation/ticketspendientes.h"

#include "foundation/basedatos.h"

namespace TicketsPendientes {

const QString DesdeDonde =
    QStringLiteral(" from ticket t join ticket_detalle d on d.id_ticket = t.id_ticket and d.cuenta = 'ARTICULOS'"
                   " where t.pagada = 0 and coalesce(d.concepto, '') <> '")
    + Cancelado + u'\'';

Resumen Cuenta(Conexion &c, long long turno, long long salvo)
{
    // coalesce makes the total 0 rather than NULL when no ticket matches.
    QString sql = QStringLiteral("select count(*), coalesce(sum(d.cargo), 0)") + DesdeDonde;
    // Zero means no filter: turno 5 and salvo 12 append " and t.id_turno = 5 and t.id_ticket <>
    // 12".
    if (turno) sql += QStringLiteral(" and t.id_turno = ") + QString::number(turno);
    if (salvo) sql += QStringLiteral(" and t.id_ticket <> ") + QString::number(salvo);
    Recordset rs = c.Execute(sql);
    Resumen r;
    if (rs.RecordCount() > 0) {
        r.cuantos = rs.Fields(0).Value().toLongLong();
        r.total = Dinero::deValor(rs.Fields(1).Value());
    }
    rs.CloseRecordset();
    return r;
}

Situacion situacion(bool hayTicket, bool pagada, bool hayCargo, const QString &conceptoCargo)
{
    // Missing row or line is checked first, so a paid ticket without its line is still NoExiste.
    if (!hayTicket || !hayCargo) return Situacion::NoExiste;
    if (pagada) return Situacion::Pagado;
    return conceptoCargo == Cancelado ? Situacion::Cancelado : Situacion::Pendiente;
}

Retenido Retiene(Conexion &c, long long ticket)
{
    const QString numero = QString::number(ticket);
    // The row by its key only: other tickets' lines stay free meanwhile.
    Recordset rs = c.Execute(QStringLiteral("select pagada from ticket where id_ticket = ") + numero
                             + QStringLiteral(" for update"));
    const bool hayTicket = rs.RecordCount() > 0;
    // A missing row reads as unpaid here, but situacion returns NoExiste for it before pagada
    // matters.
    const bool pagada = hayTicket && rs.Fields(0).Value().toInt() == 1;
    // Read once the row is held, so it shows what the one before left.
    rs = c.Execute(QStringLiteral("select id_detalle, concepto, cargo from ticket_detalle where id_ticket = ") + numero
                   + QStringLiteral(" and cuenta = 'ARTICULOS' order by id_detalle limit 1"));
    Retenido r;
    const bool hayCargo = rs.RecordCount() > 0;
    r.situacion = situacion(hayTicket, pagada, hayCargo, hayCargo ? rs.Fields("concepto").texto() : QString());
    if (hayCargo) {
        r.detalle = rs.Fields("id_detalle").texto();
        r.cargo = Dinero::deValor(rs.Fields("cargo").Value());
    }
    rs.CloseRecordset();
    return r;
}
}
