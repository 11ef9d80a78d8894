/*
 * Keeps the one open shift in the shop database shared by all tills: finding it, opening it,
 * routing sales to it and closing it with its cash cut. Opening and closing each run in a
 * transaction, repeated by reintentaConflictos. A lock row in `candados` and a row lock on the
 * shift keep two tills, or a till and a sale, from interleaving. LosTurnos builds the cut from the
 * shift's ticket details. Cierra and UneOAbre tell the user what happened through the session's
 * optional avisa callback.
 */
#include "foundation/datos/turno.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/datos/ticketspendientes.h"


QList<QStringList> CorteCaja::resumen() const
{
    // With no tickets the grid shows no summary rows, even though totals would be zero.
    if (tickets.isEmpty()) return {};
    const QString raya = QStringLiteral("----------");
    // Labels go under TICKET, amounts under ABONO and counts under CONCEPTO. For example, cash of
    // 150 in 3 payments and card of 50 in 1 give a TOT$ row of 200 and 4.
    return {
        {QString(), QString(), raya, QString()},
        {QString(), QStringLiteral("EFE$"), efectivo.formato(), QString::number(pagosEfectivo)},
        {QString(), QStringLiteral("TAR$"), tarjeta.formato(), QString::number(pagosTarjeta)},
        {QString(), QString(), raya, QString()},
        {QString(), QStringLiteral("TOT$"), (efectivo + tarjeta).formato(), QString::number(pagosEfectivo + pagosTarjeta)},
    };
}

Turno::Turno(Sesion &sesion) : m_sesion(sesion) {}

long long Turno::AccesoAlTurno() const
{
    Recordset rs = m_sesion.conexion().Execute(QStringLiteral("SELECT id_turno, abierto FROM turnos ")
                                               + QStringLiteral("WHERE abierto = 1 ORDER BY id_turno LIMIT 1"));
    // The lowest open shift id wins when more than one is open; no row gives 0.
    const long long turno = rs.RecordCount() > 0 ? rs.Fields("id_turno").Value().toLongLong() : 0;
    rs.CloseRecordset();
    return turno;
}

long long Turno::UneOAbre()
{
    // The callback is optional, so every message is skipped when the session has none.
    auto avisa = [this](Sesion::Aviso a, const QString &texto, const QString &titulo = QString()) {
        if (m_sesion.avisa) m_sesion.avisa(a, texto, titulo);
    };
    long long turno = AccesoAlTurno();
    if (!turno) {
        avisa(Sesion::Aviso::Critico, QStringLiteral("No hay turno abierto"));
        // Another till may have opened one while the message was up: then this till joins it.
        try {
            // CrearTurno returns the shift another till opened meanwhile, so this till joins it
            // instead of opening a second one.
            turno = CrearTurno();
        } catch (const ErrorBD &e) {
            // Only errors for which servidorRespondio holds are shown here; any other error
            // propagates to the caller.
            if (!servidorRespondio(e)) throw;
            avisa(Sesion::Aviso::Critico,
                  QStringLiteral("No se pudo abrir el turno: la base de datos está ocupada.\n\n") + e.motivo(),
                  QStringLiteral("Turno no abierto"));
            // The session's shift is left unchanged on this path.
            return 0;
        }
        avisa(Sesion::Aviso::Informa, QStringLiteral("Turno abierto"));
    }
    m_sesion.ponTurno(turno);
    return turno;
}

long long Turno::ParaVender(long long turno)
{
    Conexion &c = m_sesion.conexion();
    // The shared lock holds this row until the caller's transaction ends, so cierraUnaVez's FOR
    // UPDATE waits for this sale.
    Recordset rs = c.Execute(QStringLiteral("SELECT abierto FROM turnos WHERE id_turno = ") + QString::number(turno)
                             + QStringLiteral(" LOCK IN SHARE MODE"));
    if (rs.RecordCount() > 0 && rs.Fields(0).Value().toInt() == 1) return turno;
    // Another till closed it: the sale belongs to the shift open now.
    rs = c.Execute(QStringLiteral("SELECT id_turno FROM turnos WHERE abierto = 1 ORDER BY id_turno LIMIT 1 LOCK IN SHARE MODE"));
    return rs.RecordCount() > 0 ? rs.Fields(0).Value().toLongLong() : 0;
}

long long Turno::CrearTurno()
{
    // Refused by the cluster: another node opened one, which the next try joins.
    return reintentaConflictos([this] { return creaUnaVez(); });
}

long long Turno::creaUnaVez()
{
    Conexion &c = m_sesion.conexion();
    // No row exists yet to lock: the look and the insert of two tills are kept
    // apart by the row of the shift's opening in `candados`.
    Transaccion tx(c);
    // Every till opening a shift takes the same "turno" lock row, so the check and the insert
    // below run for one till at a time.
    Candado(c, QStringLiteral("turno"));
    // The check is repeated inside the lock: a shift opened by the till that held it first is
    // joined and nothing is inserted.
    if (const long long abierto = AccesoAlTurno()) {
        tx.commit();
        return abierto;
    }
    c.Execute(QStringLiteral("insert INTO turnos") + QStringLiteral("(abierto, fechainicio) ")
              + QStringLiteral(" values ('1', '")
              + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("');"))
        .CloseRecordset();
    tx.commit();
    // The shift is read back after the commit, as the lowest open id, instead of using an inserted
    // id.
    return AccesoAlTurno();
}

CorteCaja Turno::LosTurnos(long long turno) const
{
    CorteCaja corte;
    corte.turno = turno;
    corte.fechas = ChecaCierreFinTurno(turno);
    Recordset rs = m_sesion.conexion().Execute(
        QStringLiteral("select ticket.FECHA as FECHA, ticket.FECHAAFECTA, ticket.ID_TICKET AS TICKET,")
        + QStringLiteral(" ticket_detalle.CUENTA, ticket_detalle.CONCEPTO, ticket_detalle.CARGO AS CARGO,")
        + QStringLiteral(" ticket_detalle.ABONO AS ABONO, ticket.TURNO AS TURNO")
        + QStringLiteral(" from ticket")
        + QStringLiteral(" Left Join ticket_detalle On ticket.id_ticket = ticket_detalle.id_ticket")
        + QStringLiteral(" where ticket.ID_TURNO = '") + QString::number(turno) + u'\''
        + QStringLiteral(" AND (ticket_detalle.ABONO <> 0 OR ticket_detalle.CARGO <> 0)")
        + QStringLiteral(" ORDER BY ticket.ID_TICKET asc, ticket_detalle.CUENTA asc ;"));
    // Rows come ordered by ticket and then account, so each ticket's rows are consecutive and the
    // first and last rows give the first and last ticket numbers.
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
        corte.ticketInicial = rs.Fields("TICKET").Value().toLongLong();
        rs.MoveLast();
        corte.ticketFinal = rs.Fields("TICKET").Value().toLongLong();
        rs.MoveFirst();
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString ticket = rs.Fields("TICKET").texto();
            // A new row in the cut starts only when the ticket number changes, so each ticket
            // appears once.
            if (corte.tickets.isEmpty() || ticket != corte.tickets.last().ticket)
                corte.tickets.append({rs.Fields("FECHA").Value().toDateTime(), ticket, QString(), QString()});
            FilaCorte &fila = corte.tickets.last();
            const QString cuenta = rs.Fields("CUENTA").texto();
            // ARTICULOS sorts before EFECTIVO and TARJETA, so a ticket's charge is written first
            // and a payment overwrites it. A ticket charged 80 and paid by card shows the card
            // amount; one paid both ways shows the TARJETA row.
            if (cuenta == QLatin1String("ARTICULOS")) {
                fila.abono = Dinero::deValor(rs.Fields("CARGO").Value()).formato();
            } else if (cuenta == QLatin1String("EFECTIVO") || cuenta == QLatin1String("TARJETA")) {
                // Each payment row adds to its total and count, even when several rows belong to
                // one ticket; accounts other than these three are not counted.
                const Dinero abono = Dinero::inicial(rs.Fields("ABONO").texto());
                fila.abono = abono.formato();
                fila.concepto = rs.Fields("CONCEPTO").texto();
                if (cuenta == QLatin1String("EFECTIVO")) {
                    corte.efectivo += abono;
                    ++corte.pagosEfectivo;
                } else {
                    corte.tarjeta += abono;
                    ++corte.pagosTarjeta;
                }
            }
        }
    }
    rs.CloseRecordset();
    return corte;
}

FechasTurno Turno::ChecaCierreFinTurno(long long turno) const
{
    FechasTurno f;
    Recordset rs = m_sesion.conexion().Execute(QStringLiteral("select * from turnos") + QStringLiteral(" where id_turno = ")
                                               + QString::number(turno));
    // An unknown shift leaves both dates as default QDateTime values.
    if (rs.RecordCount() > 0) {
        f.FechaInicioTurno = rs.Fields("fechainicio").Value().toDateTime();
        const Campo cierre = rs.Fields("fechacierre");
        // An open shift has a null closing date, so the cut shows the current time as its end.
        f.FechaFinTurno = cierre.esNulo() ? QDateTime::currentDateTime() : cierre.Value().toDateTime();
    }
    rs.CloseRecordset();
    return f;
}

Turno::Cierre Turno::CerrarTurno()
{
    // Refused by the cluster: a sale of this shift committed on another node
    // first; the next try counts it.
    return reintentaConflictos([this] { return cierraUnaVez(); });
}

Turno::Cierre Turno::cierraUnaVez()
{
    Conexion &c = m_sesion.conexion();
    const QString turno = QString::number(m_sesion.turno());
    Cierre cierre;
    Transaccion tx(c);
    // Sales saving or paying in this shift hold its row; the cut is counted once they are in.
    Recordset rs = c.Execute(QStringLiteral("SELECT abierto FROM turnos WHERE id_turno = ") + turno
                             + QStringLiteral(" FOR UPDATE"));
    const bool abierto = rs.RecordCount() > 0 && rs.Fields(0).Value().toInt() == 1;
    rs.CloseRecordset();
    // Already closed or unknown: the result keeps hecho false and nothing is committed here.
    if (!abierto) return cierre;
    // Before the count: a sale of this shift on another node of a cluster either
    // committed and is counted, or meets this row and runs again in the next shift.
    Candado(c, Sesion::candadoDelTurno(m_sesion.turno()));
    // The cut is counted inside the transaction, before the row changes, so it matches the shift
    // being closed.
    cierre.corte = LosTurnos(m_sesion.turno());
    const Recordset hecho = c.Execute(
        QStringLiteral("update turnos") + QStringLiteral(" set ") + QStringLiteral(" fechacierre = '")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("', ")
        + QStringLiteral(" abierto = '0', ") + QStringLiteral(" responsable = '") + Q(m_sesion.usuario()) + u'\''
        + QStringLiteral(" where id_turno = ") + turno + QStringLiteral(" and abierto = 1"));
    if (hecho.filasAfectadas() != 1) return cierre;
    // The dates are read after the update, so the closing date now comes from the row and not from
    // the current time.
    cierre.fechas = ChecaCierreFinTurno(m_sesion.turno());
    cierre.corte.fechas = cierre.fechas;
    tx.commit();
    cierre.hecho = true;
    return cierre;
}

Turno::Cierre Turno::Cierra()
{
    auto avisa = [this](Sesion::Aviso a, const QString &texto, const QString &titulo = QString()) {
        if (m_sesion.avisa) m_sesion.avisa(a, texto, titulo);
    };
    const long long turno = m_sesion.turno();
    Cierre cierre;
    // With no shift in the session there is nothing to close; hecho stays false and nothing is
    // shown.
    if (!turno) return cierre;
    // Told before the closing, never inside it: the shift stays free while the message is up.
    if (const auto p = TicketsPendientes::Cuenta(m_sesion.conexion(), turno); p.cuantos > 0) {
        const QString cuantos = p.cuantos == 1 ? QStringLiteral("1 ticket pendiente")
                                               : QString::number(p.cuantos) + QStringLiteral(" tickets pendientes");
        avisa(Sesion::Aviso::Informa,
              QStringLiteral("El turno ") + QString::number(turno) + QStringLiteral(" deja ") + cuantos
                  + QStringLiteral(" de cobro por ") + p.total.formatoPesos()
                  + QStringLiteral(".\nEl corte no los cuenta; se pueden cobrar o cancelar después con "
                                   "\"Pendientes\" en la pantalla de ventas."),
              QStringLiteral("Tickets pendientes"));
    }
    try {
        cierre = CerrarTurno();
    } catch (const ErrorBD &e) {
        // As in UneOAbre, only errors for which servidorRespondio holds are shown; the rest
        // propagate.
        if (!servidorRespondio(e)) throw;
        // A sale of another till held the shift too long: nothing changed, the user tries again.
        avisa(Sesion::Aviso::Critico,
              QStringLiteral("No se pudo cerrar el turno: la base de datos está ocupada y no se cerró ni se imprimió nada.\n"
                             "Intente de nuevo.\n\n")
                  + e.motivo(),
              QStringLiteral("Turno no cerrado"));
        return cierre;
    }
    if (!cierre.hecho) {
        avisa(Sesion::Aviso::Critico,
              QStringLiteral("El turno %1 ya lo cerró otra caja, que imprimió su corte; aquí no se cierra ni se imprime otra vez.\n"
                             "Las ventas siguientes de esta caja quedan en el turno abierto.")
                  .arg(turno));
        return cierre;
    }
    // Sets the shift number on the returned cut again before the session drops its shift.
    cierre.corte.turno = turno;
    // The session has no shift from here on; the next sale or login goes through UneOAbre.
    m_sesion.ponTurno(0);
    emit m_sesion.turnoCerrado(turno);
    return cierre;
}
