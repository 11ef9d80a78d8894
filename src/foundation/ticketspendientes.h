#pragma once
// Pending tickets: saved, not paid and not cancelled. The sales screen lists,
// brings back, charges and cancels them, the shift's closing tells how many it
// leaves; all of them read the one rule here.
#include "foundation/dinero.h"

#include <QString>

class Conexion;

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
