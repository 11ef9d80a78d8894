/*
 * Reads and changes pending tickets, meaning tickets that are not paid and whose ARTICULOS line is
 * not marked cancelled. Every query builds on the shared DesdeDonde clause, so counts and lists
 * apply the same rule. Retiene locks one ticket's row and then sorts it through situacion.
 * Pendientes::Cancela calls Retiene first inside a transaction, then returns stock, turns the sold
 * lines off, zeroes the charge and logs, committing only at the end. ArticulosVendidos lists the
 * live sale lines of any ticket.
 */
#include "foundation/datos/ticketspendientes.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/sesion.h"

namespace TicketsPendientes {

// coalesce turns a null concept into an empty string, so such tickets still count as pending; a
// bare <> against NULL would leave them out.
const QString DesdeDonde =
    QStringLiteral(" from ticket t join ticket_detalle d on d.id_ticket = t.id_ticket and d.cuenta = 'ARTICULOS'"
                   " where t.pagada = 0 and coalesce(d.concepto, '') <> '")
    + Cancelado + u'\'';

// A zero turno or salvo adds no condition: Cuenta(c) covers every pending ticket, while Cuenta(c,
// 7, 120) covers shift 7 without ticket 120.
Resumen Cuenta(Conexion &c, long long turno, long long salvo)
{
    QString sql = QStringLiteral("select count(*), coalesce(sum(d.cargo), 0)") + DesdeDonde;
    if (turno) sql += QStringLiteral(" and t.id_turno = ") + QString::number(turno);
    if (salvo) sql += QStringLiteral(" and t.id_ticket <> ") + QString::number(salvo);
    Recordset rs = c.Execute(sql);
    Resumen r;
    // An aggregate without GROUP BY gives one row even when nothing matches, so cuantos is 0 and
    // total is the coalesced 0 in that case.
    if (rs.RecordCount() > 0) {
        r.cuantos = rs.Fields(0).Value().toLongLong();
        r.total = Dinero::deValor(rs.Fields(1).Value());
    }
    rs.CloseRecordset();
    return r;
}

Situacion situacion(bool hayTicket, bool pagada, bool hayCargo, const QString &conceptoCargo)
{
    // A missing row or a missing ARTICULOS line both mean NoExiste; pagada is checked before the
    // concept, so a paid ticket is Pagado whatever its concept says.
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
    // pagada is read only when the row exists; any value other than 1 counts as unpaid.
    const bool pagada = hayTicket && rs.Fields(0).Value().toInt() == 1;
    // Read once the row is held, so it shows what the one before left.
    rs = c.Execute(QStringLiteral("select id_detalle, concepto, cargo from ticket_detalle where id_ticket = ") + numero
                   + QStringLiteral(" and cuenta = 'ARTICULOS' order by id_detalle limit 1"));
    Retenido r;
    // Only the first ARTICULOS line by id_detalle is considered; its key and charge go to the
    // caller for the later update and log.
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

Pendientes::Pendientes(Sesion &sesion) : m_sesion(sesion) {}

const QList<TicketPendiente> &Pendientes::Lista()
{
    Recordset rs = m_sesion.conexion().Execute(QStringLiteral("select t.id_ticket, t.fecha, t.id_turno, t.id_usuario, d.cargo")
                                               + TicketsPendientes::DesdeDonde
                                               + QStringLiteral(" order by t.id_ticket desc"));
    // Each call replaces the cached list that tickets() returns until the next call.
    m_tickets.clear();
    for (; !rs.Eof(); rs.MoveNext())
        m_tickets.append({rs.Fields("id_ticket").Value().toLongLong(), rs.Fields("fecha").Value().toDateTime(),
                          rs.Fields("id_turno").Value().toLongLong(), rs.Fields("id_usuario").texto(),
                          Dinero::deValor(rs.Fields("cargo").Value())});
    rs.CloseRecordset();
    return m_tickets;
}

long long Pendientes::Cuantos(long long salvo) const
{
    // Shift 0 means all shifts, so only the held ticket salvo is left out.
    return TicketsPendientes::Cuenta(m_sesion.conexion(), 0, salvo).cuantos;
}

Pendientes::Resultado Pendientes::Cancela(long long numero)
{
    // The permission is checked before any transaction or lock, so a refusal touches no row.
    if (!m_sesion.esAdmin()) return Resultado::SinPermiso;
    Conexion &c = m_sesion.conexion();
    Transaccion tx(c);
    // Held first, as a payment holds it: a cancel and a payment of one ticket go one after the other.
    const TicketsPendientes::Retenido t = TicketsPendientes::Retiene(c, numero);
    // Every case other than Pendiente returns before commit, so nothing after the lock is written.
    switch (t.situacion) {
    case TicketsPendientes::Situacion::Pendiente: break;
    case TicketsPendientes::Situacion::NoExiste: return Resultado::NoExiste;
    case TicketsPendientes::Situacion::Pagado: return Resultado::YaPagado;
    case TicketsPendientes::Situacion::Cancelado: return Resultado::YaCancelado;
    }

    // Rows are changed by their keys, so no range of other tickets is held meanwhile.
    // Stock goes back in article order, as a sale takes it, so the two never wait on each other in a circle.
    Recordset rs = c.Execute(QStringLiteral("select id_venta, id_articulo, cantidad from venta where id_ticket = '")
                             + QString::number(numero) + QStringLiteral("' and status = 1 order by id_articulo, id_venta"));
    QStringList lineas;
    for (; !rs.Eof(); rs.MoveNext()) {
        lineas << rs.Fields("id_venta").texto();
        // From the stock the database holds now: sales since then count too.
        c.Execute(QStringLiteral("update articulos set existencia = existencia + (")
                  + Dinero::deValor(rs.Fields("cantidad").Value()).plano() + QStringLiteral(") where id_articulo = '")
                  + rs.Fields("id_articulo").texto() + u'\'')
            .CloseRecordset();
    }
    // An empty IN list would be invalid SQL; a ticket with no live lines still gets its ARTICULOS
    // line cancelled below.
    if (!lineas.isEmpty())
        c.Execute(QStringLiteral("update venta set status = 0 where id_venta in (") + lineas.join(u',') + u')')
            .CloseRecordset();
    // t.detalle is set here because Pendiente is only reached when hayCargo was true.
    c.Execute(QStringLiteral("update ticket_detalle set cargo = 0, concepto = '") + Q(TicketsPendientes::Cancelado)
              + QStringLiteral("' where id_detalle = ") + t.detalle)
        .CloseRecordset();
    // The amount logged is the charge read under the lock, before the update above set it to 0.
    m_sesion.GuardaBitacora(QStringLiteral("Cancelación del ticket pendiente %1 de %2").arg(numero).arg(t.cargo.formatoPesos()));
    tx.commit();
    return Resultado::Hecho;
}

namespace Tickets {
QList<ArticuloVendido> ArticulosVendidos(Conexion &c, long long ticket)
{
    Recordset rs = c.Execute(QStringLiteral("select") + QStringLiteral(" articulos.articulo as Articulo,")
                             + QStringLiteral(" venta.precio as Precio,") + QStringLiteral(" venta.cantidad as Cant,")
                             + QStringLiteral(" (venta.precio * venta.cantidad) as Importe")
                             + QStringLiteral(" from venta, articulos") + QStringLiteral(" where venta.id_ticket = '")
                             + QString::number(ticket) + u'\'' + QStringLiteral(" and venta.id_articulo = articulos.id_articulo")
                             + QStringLiteral(" and venta.status = 1") + QStringLiteral(" order by venta.fecha ASC"));
    // The join drops lines whose article row is gone; every value is kept as the text the server
    // returns.
    QList<ArticuloVendido> r;
    for (; !rs.Eof(); rs.MoveNext())
        r.append({rs.Fields("Articulo").texto(), rs.Fields("Cant").texto(), rs.Fields("Precio").texto(), rs.Fields("Importe").texto()});
    return r;
}
}
