#pragma once
// Tickets saved and not paid: the list a till brings one back from, and their
// cancellation by an administrator.
#include "foundation/dinero.h"

#include <QDateTime>
#include <QList>
#include <QString>

class Sesion;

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
