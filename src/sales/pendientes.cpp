#include "sales/pendientes.h"

#include "foundation/basedatos.h"
#include "foundation/sesion.h"
#include "foundation/ticketspendientes.h"

Pendientes::Pendientes(Sesion &sesion) : m_sesion(sesion) {}

const QList<TicketPendiente> &Pendientes::Lista()
{
    Recordset rs = m_sesion.conexion().Execute(QStringLiteral("select t.id_ticket, t.fecha, t.id_turno, t.id_usuario, d.cargo")
                                               + TicketsPendientes::DesdeDonde
                                               + QStringLiteral(" order by t.id_ticket desc"));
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
    return TicketsPendientes::Cuenta(m_sesion.conexion(), 0, salvo).cuantos;
}

Pendientes::Resultado Pendientes::Cancela(long long numero)
{
    if (!m_sesion.esAdmin()) return Resultado::SinPermiso;
    Conexion &c = m_sesion.conexion();
    Transaccion tx(c);
    // Held first, as a payment holds it: a cancel and a payment of one ticket go one after the other.
    const TicketsPendientes::Retenido t = TicketsPendientes::Retiene(c, numero);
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
    if (!lineas.isEmpty())
        c.Execute(QStringLiteral("update venta set status = 0 where id_venta in (") + lineas.join(u',') + u')')
            .CloseRecordset();
    c.Execute(QStringLiteral("update ticket_detalle set cargo = 0, concepto = '") + Q(TicketsPendientes::Cancelado)
              + QStringLiteral("' where id_detalle = ") + t.detalle)
        .CloseRecordset();
    m_sesion.GuardaBitacora(QStringLiteral("Cancelación del ticket pendiente %1 de %2").arg(numero).arg(t.cargo.formatoPesos()));
    tx.commit();
    return Resultado::Hecho;
}
