#pragma once
// The takings of a range of days: one row per ticket with account lines in the
// range (its cashier, shift, article charge, cash and card payments) and a
// totals row, as the sales screens recorded them in the ticket ledger.
#include "foundation/datos/dinero.h"

#include <QDate>
#include <QList>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class Conexion;

struct FilaIngresos {
    QDateTime fecha;                   // the ticket's first account line in the range (none on the totals row)
    QString ticket;                    // empty on the totals row
    QString usuario;
    QString turno;                     // "TOT$" on the totals row
    std::optional<Dinero> articulos;   // the ARTICULOS charge (the last line of it)
    std::optional<Dinero> efectivo;    // the EFECTIVO payment (the last line of it)
    std::optional<Dinero> tarjeta;     // the TARJETA payment (the last line of it)
    // The grid's eight cells, amounts as "#,##0.00", absent ones empty.
    QStringList celdas() const;
};

class ReporteIngresos {
public:
    explicit ReporteIngresos(Conexion &c) : m_c(c) {}

    // TraeIngresos: the rows of the tickets with lines dated in the range, by
    // ticket, then the totals row; nothing at all for a range without lines.
    // A line is taken when its day lies between the two dates or is one of
    // them, so a start after the end takes only those two days. Lines of every
    // status and of unpaid tickets count; a later line of one account on the
    // same ticket replaces the cell while the sums take every line.
    QList<FilaIngresos> TraeIngresos(const QDate &inicio, const QDate &fin);

    // The cashier and shift of the last ticket looked up (UsuarioDelTicket,
    // TurnoDelTicket); a ticket without its ticket row keeps them.
    QString UsuarioDelTicket;
    QString TurnoDelTicket;

private:
    Conexion &m_c;
};
