#pragma once
// The shift: joined or opened at the login, closed once with its cash cut.
// Every till works in the one open shift; its statements live here.
#include "foundation/datos/dinero.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Sesion;

// The columns of the cut as the front screen's grid heads them.
inline const QStringList EncabezadosCorte{QStringLiteral("FECHA"), QStringLiteral("TICKET"), QStringLiteral("ABONO"),
                                          QStringLiteral("CONCEPTO")};

// One ticket of the shift as the cut lists it (the cells of the front screen's grid).
struct FilaCorte {
    QDateTime fecha;    // "FECHA": when the ticket was made
    QString ticket;     // "TICKET"
    QString abono;      // "ABONO": its last payment, or its charge while unpaid ("#,##0.00")
    QString concepto;   // "CONCEPTO": that payment's concept
};

// A shift's opening time and its closing time, or now while it is open.
struct FechasTurno {
    QDateTime FechaInicioTurno;
    QDateTime FechaFinTurno;
};

// A shift's cash-cut figures (LosTurnos), as a plain value.
struct CorteCaja {
    QList<FilaCorte> tickets;        // in ticket order
    Dinero efectivo;                 // gCorteEfectivo: the cash payments
    Dinero tarjeta;                  // gCorteTarjeta: the card payments
    long long pagosEfectivo = 0;     // how many of each
    long long pagosTarjeta = 0;
    long long ticketInicial = 0;     // gTicketInicial: first ticket listed, 0 without tickets
    long long ticketFinal = 0;       // gTicketFinal: last ticket listed
    long long turno = 0;             // the shift counted
    FechasTurno fechas;              // its opening, and its closing (now while open)

    // The five summary rows under the tickets, as the grid's four cells each
    // ("----------", "EFE$", "TAR$", "----------", "TOT$"); none without tickets.
    QList<QStringList> resumen() const;
};


class Turno {
public:
    explicit Turno(Sesion &sesion);

    // The open shift (the first one the server lists), 0 when none is open.
    long long AccesoAlTurno() const;
    // Opens a shift, unless another till opened one since this till looked:
    // two tills opening at once make one shift. Returns the open shift.
    long long CrearTurno();
    // The one rule for a till without a shift, at the login and when a sale
    // finds none: joins the open one, else says "No hay turno abierto", opens
    // one and says "Turno abierto". The session follows it. 0, the user told
    // why, when the server kept refusing to open it.
    long long UneOAbre();
    // Inside the caller's transaction: the shift a sale or payment of shift
    // `turno` goes to, holding its row until the transaction ends, so a closing
    // waits for the sale and counts it, or closes first and the sale goes to the
    // shift open now; 0 when none is open. On a cluster that lock holds on one
    // node only: the sale also writes the shift's row of `candados` before its commit.
    long long ParaVender(long long turno);

    // The cut's figures of a shift from its tickets.
    CorteCaja LosTurnos(long long turno) const;
    FechasTurno ChecaCierreFinTurno(long long turno) const;

    struct Cierre {
        bool hecho = false;       // false: another till had closed it; nothing changed
        CorteCaja corte;          // counted inside the closing
        FechasTurno fechas;
    };
    // Closes the session's shift in the session user's name, once: the shift is
    // locked, so a sale being saved in it either lands before the cut is counted
    // or waits and goes to the next shift.
    Cierre CerrarTurno();
    // CERRAR TURNO: first says how many pending tickets the shift leaves, then
    // closes it (CerrarTurno); closed, the session leaves it and says
    // turnoCerrado. A server that keeps refusing, or another till that closed it
    // first, is told and nothing changes here.
    Cierre Cierra();

private:
    long long creaUnaVez();
    Cierre cierraUnaVez();
    Sesion &m_sesion;
};
