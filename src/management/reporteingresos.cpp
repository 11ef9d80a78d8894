/*
 * Builds the takings report from the ticket ledger. TraeIngresos reads every account line in a day
 * range, with its ticket's cashier and shift, in one query. It folds each run of lines of one
 * ticket into one FilaIngresos and then appends a totals row; celdas turns a row into grid text.
 * The report object's UsuarioDelTicket and TurnoDelTicket carry over from one ticket to the next,
 * so a ticket without a ticket row shows the previous ticket's cashier and shift.
 */
#include "management/reporteingresos.h"

#include "foundation/datos/formatos.h"

#include "foundation/datos/basedatos.h"

namespace {
// ISO day text, the form that every date comparison in the where clause uses.
QString dia(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The day as a range of fecha, which the index on it serves (date(fecha) = d would read every line).
QString delDia(const QDate &d)
{
    // A day 5 becomes fecha >= day 5 and fecha < day 6, so a line at any time of day 5 matches and
    // none of day 6 does.
    return QStringLiteral("(ticket_detalle.fecha >= '") + dia(d) + QStringLiteral("' and ticket_detalle.fecha < '")
           + dia(d.addDays(1)) + QStringLiteral("')");
}

// An absent amount gives an empty cell, not a zero.
QString celda(const std::optional<Dinero> &v) { return v ? v->formato() : QString(); }
}

QStringList FilaIngresos::celdas() const
{
    // An invalid fecha, as on the totals row, gives an empty date cell.
    return {fecha.isValid() ? Formatos::fechaHora(fecha) : QString(), ticket, usuario, turno,
            celda(articulos), celda(articulos), celda(efectivo), celda(tarjeta)};
}

QList<FilaIngresos> ReporteIngresos::TraeIngresos(const QDate &inicio, const QDate &fin)
{
    // Between the two days, or on either of them.
    const QString rango = inicio <= fin ? QStringLiteral("(ticket_detalle.fecha >= '") + dia(inicio)
                                              + QStringLiteral("' and ticket_detalle.fecha < '") + dia(fin.addDays(1))
                                              + QStringLiteral("')")
                                        : u'(' + delDia(inicio) + QStringLiteral(" or ") + delDia(fin) + u')';
    // The cashier and shift come with each line: one statement for the whole list.
    Recordset rs = m_c.ExecuteTexto(
        QStringLiteral("select") + QStringLiteral(" ticket_detalle.fecha as FECHA,") + QStringLiteral(" ticket_detalle.id_ticket as TICKET,")
        + QStringLiteral(" ticket_detalle.cuenta as CUENTA,") + QStringLiteral(" ticket_detalle.cargo as CARGO,")
        + QStringLiteral(" ticket_detalle.abono as ABONO,") + QStringLiteral(" ticket.id_ticket as HAYTICKET,")
        + QStringLiteral(" ticket.id_usuario as USUARIO,") + QStringLiteral(" ticket.id_turno as TURNO")
        + QStringLiteral(" from ticket_detalle") + QStringLiteral(" left join ticket on ticket.id_ticket = ticket_detalle.id_ticket")
        + QStringLiteral(" where ") + rango
        + QStringLiteral(" order by TICKET, FECHA ASC, ticket_detalle.id_detalle;"));
    QList<FilaIngresos> filas;
    // A range without lines returns no rows at all, not even a totals row.
    if (rs.RecordCount() <= 0) {
        rs.CloseRecordset();
        return filas;
    }
    // The capacity is only a guess from the line count: 10 lines reserve 6 rows, and the list
    // still grows past it.
    filas.reserve(rs.RecordCount() / 2 + 1);
    Dinero cargos, efectivo, tarjeta;
    QString anterior;
    // The query orders by ticket, so all lines of one ticket arrive in one run and a change of
    // ticket number starts a new row. primero makes the first line start a row even when its
    // ticket text equals the empty anterior.
    for (bool primero = true; !rs.Eof(); rs.MoveNext(), primero = false) {
        const QString ticket = rs.textoEn(1);
        if (primero || ticket != anterior) {
            // An empty HAYTICKET means the left join found no ticket row; the previous cashier and
            // shift then stay.
            if (!rs.textoEn(5).isEmpty()) {
                UsuarioDelTicket = rs.textoEn(6);
                TurnoDelTicket = rs.textoEn(7);
            }
            FilaIngresos f;
            f.fecha = QDateTime::fromString(rs.textoEn(0), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            f.ticket = ticket;
            f.usuario = UsuarioDelTicket;
            f.turno = TurnoDelTicket;
            filas.append(std::move(f));
            anterior = ticket;
        }
        FilaIngresos &f = filas.last();
        const QString cuenta = rs.textoEn(2);
        // A line of any other account adds nothing to the row or to the sums.
        if (cuenta == QLatin1String("ARTICULOS")) {
            const Dinero v = Dinero::inicial(rs.textoEn(3));
            f.articulos = v;
            cargos += v;
        } else if (cuenta == QLatin1String("EFECTIVO")) {
            const Dinero v = Dinero::inicial(rs.textoEn(4));
            f.efectivo = v;
            efectivo += v;
        } else if (cuenta == QLatin1String("TARJETA")) {
            const Dinero v = Dinero::inicial(rs.textoEn(4));
            f.tarjeta = v;
            tarjeta += v;
        }
    }
    rs.CloseRecordset();
    // The totals row has an empty ticket and user and an invalid date; its three amounts are set
    // even when they are zero.
    FilaIngresos total;
    total.turno = QStringLiteral("TOT$");
    total.articulos = cargos;
    total.efectivo = efectivo;
    total.tarjeta = tarjeta;
    filas.append(std::move(total));
    return filas;
}
