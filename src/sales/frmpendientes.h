#pragma once
// "Tickets pendientes": the tickets saved and not paid, newest first. The
// chosen one goes back to the sales screen to be paid; an administrator can
// cancel one.
#include "foundation/datos/ticketspendientes.h"
#include "foundation/vista/formaayudante.h"

class BarraDeFila;
class ListGrid;
class QToolButton;
class Sesion;

class frmPendientes : public FormaAyudante {
    Q_OBJECT
public:
    explicit frmPendientes(Sesion &sesion, QWidget *parent = nullptr);

    void Lista();
    // cmdTraer, or a double click on a row: hands the selected ticket to the
    // sales screen and closes; nothing without a selected row.
    void Traer();
    // cmdCancelarTicket (administrators): asks, then cancels the selected ticket.
    void CancelarTicket();

    ListGrid *lsGridPendientes() const { return m_lista; }

signals:
    void ticketElegido(long long numero);

private:
    const TicketPendiente *seleccionado() const;
    Sesion &m_sesion;
    Pendientes m_pendientes;
    ListGrid *m_lista;
    BarraDeFila *m_barra;
};
