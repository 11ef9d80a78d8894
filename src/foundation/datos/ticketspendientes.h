#pragma once
// Pending tickets: saved, not paid and not cancelled. The sales screen lists,
// brings back, charges and cancels them, the shift's closing tells how many it
// leaves; all of them read the one rule here.
#include "foundation/datos/dinero.h"

#include <QDateTime>
#include <QList>

#include <QString>

class Conexion;
class Sesion;

namespace TicketsPendientes {
// The concept of a cancelled ticket's ARTICULOS line, whose charge is then 0.
inline const QString Cancelado = QStringLiteral("CANCELADO");

// " from ... where ...": every pending ticket as `t` beside its ARTICULOS line
// `d`; more conditions follow with " and ...".
extern const QString DesdeDonde;

struct Resumen {
    long long cuantos = 0;
    Dinero total;         // the sum of their ARTICULOS charges
};
// All pending tickets, or only those of one shift; `salvo` (a ticket number) is left out.
Resumen Cuenta(Conexion &c, long long turno = 0, long long salvo = 0);

// What a ticket number holds. Without its row or its ARTICULOS line it was
// never saved whole: there is nothing to charge.
enum class Situacion { NoExiste, Pendiente, Pagado, Cancelado };
Situacion situacion(bool hayTicket, bool pagada, bool hayCargo, const QString &conceptoCargo);

struct Retenido {
    Situacion situacion = Situacion::NoExiste;
    QString detalle;      // the key of its ARTICULOS line
    Dinero cargo;         // and its charge
};
// Holds the ticket's row until the caller's transaction ends and reads the
// ticket then. Whatever pays or cancels a ticket holds its row first, so two
// of them go one after the other and the second reads what the first left.
// It comes before any plain read of the transaction, which would fix an older view.
Retenido Retiene(Conexion &c, long long ticket);
}

// Tickets saved and not paid: the list a till brings one back from, and their
// cancellation by an administrator.
struct TicketPendiente {
    long long numero = 0;
    QDateTime fecha;      // when it was saved
    long long turno = 0;
    QString cajero;
    Dinero total;         // its ARTICULOS charge
};

class Pendientes {
public:
    explicit Pendientes(Sesion &sesion);

    // Every pending ticket, newest first; kept until the next look.
    const QList<TicketPendiente> &Lista();
    const QList<TicketPendiente> &tickets() const { return m_tickets; }
    // How many there are, without the one this till holds (0: none held).
    long long Cuantos(long long salvo = 0) const;

    enum class Resultado { Hecho, SinPermiso, NoExiste, YaPagado, YaCancelado };
    // Cancels a pending ticket, for administrators only: its sold lines get
    // status 0, their quantities go back to the shop stock, its ARTICULOS line
    // keeps the account with charge 0 and the concept "CANCELADO", and the audit
    // log names the ticket and the amount it had; all of it or nothing. The
    // ticket stays unpaid. A refusal of the server throws ErrorBD with nothing changed.
    Resultado Cancela(long long numero);

private:
    Sesion &m_sesion;
    QList<TicketPendiente> m_tickets;
};

// What any ticket sold, as the ticket balloons list it.
namespace Tickets {
struct ArticuloVendido {
    QString articulo, cantidad, precio, importe;   // as the server writes them
};
// The ticket's sold lines (status 1) whose article still exists, in the order they were sold.
QList<ArticuloVendido> ArticulosVendidos(Conexion &c, long long ticket);
}
