#pragma once
// The ticket being built and its ledger: the sales state shared by the sales
// forms, the lines held by the sales screen's line list, the amounts shown on
// its labels, and the statements that save the ticket.
#include "foundation/dinero.h"

#include <QString>

class ListGrid;
class QLabel;

// Sales state, one for the running program.
extern long long gTicket;          // the current ticket's number; 0 = none
extern Dinero gTotalVenta;         // sum of price x quantity over the lines
extern Dinero gPagado;             // paid on the ticket
extern Dinero gSaldo;              // gTotalVenta - gPagado, recomputed by ActualizaCuenta
extern QString gFormaPago;         // "EFECTIVO" or "TARJETA": the latest payment's account
extern Dinero gPagoEfectivo;
extern Dinero gPagoTarjeta;
extern Dinero gRecibido;
extern Dinero gCambio;
extern Dinero gComision;
extern Dinero gTotalTarjeta;
extern Dinero gCantidadLinea;      // exchanged with the keypads
extern Dinero gPrecioLinea;
extern int gRecargaTelcel;         // 1 when a TELCEL article was picked from the list
extern int gRecargaMovistar;       // 1 when a MOVISTAR article was picked from the list
extern QString gSeccionArticulo;   // section id of the article last picked from the list

// Columns of the line list lsGridDetalle, counted from 0 (the row's own text is 0).
namespace ColDetalle {
enum : int {
    Articulo = 0,    // "Articulo": name
    IdArticulo = 1,  // "id_articulo": article id (hidden)
    Precio = 2,      // "Precio": unit price, plain decimal text
    Cant = 3,        // "Cant": quantity, plain decimal text
    Importe = 4,     // "Importe": price x quantity, plain decimal text
    IdOrden = 5,     // "id_orden": always "0" (hidden)
    Existencia = 6,  // "existencia": shop stock when the line was added (hidden)
    Cuantas = 7
};
}

// Gives an empty line list its seven columns.
void PreparaDetalle(ListGrid *lsGridDetalle);

// The ledger of one ticket. The sales screen is one (and reaches its own line
// list and labels through it); the keypads, authorisation and payment forms
// call these operations on the screen's single instance.
class TicketVenta {
public:
    TicketVenta() = default;
    virtual ~TicketVenta() = default;
    TicketVenta(const TicketVenta &) = delete;
    TicketVenta &operator=(const TicketVenta &) = delete;

    // The controls the ledger writes to; any label may be null.
    void ligaControles(ListGrid *detalle, QLabel *ticket, QLabel *total, QLabel *pago, QLabel *saldo,
                       QLabel *muchoMoney);

    // Opening of a new ticket: variables cleared, number predicted.
    void AbreTicket();
    // Predicts the next number into gTicket and lblTicket (1 when there is no ticket yet).
    void CreaTicket();

    // The four saving statements, one by one. They are not meant to be called
    // alone: GuardaTicket runs them together, in this order, in one transaction.
    void AgregaTicket();                // sets gTicket to the id the database gave the row
    void AgregaVenta();
    void AgregaDetalleVenta();
    void DescuentaExistenciaArticulo(); // from the database's current stock

    // Saves the ticket whole or not at all, once. True when it is stored (now
    // or before). When the server refuses (a deadlock, a lock wait) everything
    // is rolled back, the cashier is told and false comes back; the lines stay
    // to try again. A lost connection throws ErrorBD (the unhandled-error path).
    bool GuardaTicket();
    // After GuardaTicket: the lines may no longer change.
    bool TicketGuardado() const { return m_guardado; }
    // The number the saved ticket has in the database; 0 before it is saved.
    long long NumeroGuardado() const { return m_numeroGuardado; }

    void CargoArticuloACuenta(Dinero ElPrecioDelArticulo, Dinero LaCantidadArticulo);
    void AbonoArticuloACuenta(Dinero ElPrecioDelArticulo, Dinero LaCantidadArticulo);
    // Adds every line's price x quantity (read strictly) to gTotalVenta; does not zero it first.
    void RecorreGridParaSumarTotales();
    void ActualizaCuenta();
    static void IniciaVariablesCuenta();
    static void IniciaVariablesServicios();

    // Appends one line (quantity 1) and charges it.
    void AgregaArticuloTicket(const QString &UnArticulo, long long IdUnArticulo, Dinero PrecioUnArticulo,
                              Dinero ExistenciaUnArticulo);
    // Widths and alignment of the line list, after every added line.
    void AplicaFormatoDetalle();

    ListGrid *detalle() const { return m_detalle; }

protected:
    // The sales screen locks its line controls here.
    virtual void alGuardarTicket() {}

private:
    ListGrid *m_detalle = nullptr;
    QLabel *m_lblTicket = nullptr;
    QLabel *m_lblTotal = nullptr;
    QLabel *m_lblPago = nullptr;
    QLabel *m_lblSaldo = nullptr;
    QLabel *m_lblMuchoMoney = nullptr;
    bool m_guardado = false;
    long long m_numeroGuardado = 0;
    // Who sells and in which shift, as they were when the ticket was opened.
    long long m_turno = 0;
    QString m_usuario;
};
