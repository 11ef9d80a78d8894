/*
 * Lists the pending tickets and lets the user take one to the sales screen or, as an
 * administrator, cancel it. Lista fills the grid from Pendientes::Lista in the same order as
 * m_pendientes.tickets(), and seleccionado relies on that order to map the selected row to a
 * ticket. Traer closes the form and emits ticketElegido with the ticket number. CancelarTicket
 * asks for confirmation, cancels through Pendientes, reports the result and reloads the list. Each
 * action runs through protegido.
 */
#include "sales/frmpendientes.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/formatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/barrafila.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"
#include "sales/iconosventa.h"

#include <QLabel>
#include <QToolButton>

namespace {
const QString Titulo = QStringLiteral("Tickets pendientes");
const QString NoCancelado = QStringLiteral("Ticket no cancelado");
const QString SoloAdministrador = QStringLiteral("Solo un administrador puede cancelar un ticket pendiente.");
}

frmPendientes::frmPendientes(Sesion &sesion, QWidget *parent)
    : FormaAyudante(parent), m_sesion(sesion), m_pendientes(sesion)
{
    setObjectName(QStringLiteral("frmPendientes"));
    setWindowTitle(Titulo);
    QLabel *Label1 = Controles::etiqueta(this, "Label1", Titulo, 14, true);
    Label1->setAlignment(Qt::AlignCenter);
    m_lista = new ListGrid(this);
    m_lista->setObjectName(QStringLiteral("lsGridPendientes"));
    // Widths and headers pair by index (TICKET 80 pixels, FECHA 170, and so on to TOTAL 110), and
    // the loop takes its count from the headers.
    const int anchos[] = {80, 170, 70, 140, 110};
    const QStringList encabezados{QStringLiteral("TICKET"), QStringLiteral("FECHA"), QStringLiteral("TURNO"),
                                  QStringLiteral("CAJERO"), QStringLiteral("TOTAL")};
    for (int c = 0; c < encabezados.size(); ++c) m_lista->agregaColumna(encabezados[c], anchos[c]);
    // Ticket, shift and total hold numbers and are aligned right.
    for (int c : {0, 2, 4}) m_lista->alineaColumnaDerecha(c);
    m_lista->setMinimumSize(600, 320);
    m_barra = new BarraDeFila(m_lista, 0, 52, this);
    QToolButton *traer = m_barra->agrega("cmdTraer", Iconos::pagar(), QStringLiteral("Traer a la venta para cobrarlo"));
    QToolButton *cancelar = m_barra->agrega("cmdCancelarTicket", Iconos::cancelar(), QStringLiteral("Cancelar el ticket"));
    // Only an administrator cancels; the cancellation itself refuses anyone else too.
    cancelar->setVisible(m_sesion.esAdmin());
    QToolButton *Image3 = Controles::botonImagen(this, "Image3", Iconos::salir(), QStringLiteral("Cerrar"), 40);

    Controles::disponeLista(this, {Label1}, m_lista, m_barra, Image3);

    connect(traer, &QToolButton::clicked, this, [this] { protegido([this] { Traer(); }); });
    connect(m_lista, &ListGrid::dobleClic, this, [this](int fila) {
        // A double click away from the rows gives a negative row and does nothing.
        if (fila >= 0) protegido([this] { Traer(); });
    });
    connect(cancelar, &QToolButton::clicked, this, [this] { protegido([this] { CancelarTicket(); }); });
    connect(Image3, &QToolButton::clicked, this, [this] { Controles::cierraVentana(this); });

    // The list is loaded once here; after that, only a cancellation attempt reloads it.
    Lista();
}

void frmPendientes::Lista()
{
    m_lista->limpiaFilas();
    // Date and time are formatted separately and joined by a space in one cell.
    for (const TicketPendiente &t : m_pendientes.Lista())
        m_lista->agregaFila({QString::number(t.numero), Formatos::fecha(t.fecha.date()) + u' ' + Formatos::hora(t.fecha.time()),
                             QString::number(t.turno), t.cajero, t.total.formato()});
}

const TicketPendiente *frmPendientes::seleccionado() const
{
    const int fila = m_lista->filaSeleccionada();
    // Null when nothing is selected or when the row lies beyond the tickets read, such as row 3 of
    // a three-ticket list.
    return fila >= 0 && fila < m_pendientes.tickets().size() ? &m_pendientes.tickets().at(fila) : nullptr;
}

void frmPendientes::Traer()
{
    const TicketPendiente *t = seleccionado();
    if (!t) return;
    // The number is copied before the window closes, and only the number travels with the signal.
    const long long numero = t->numero;
    // Closed first, so the sales screen it goes to is the one left active.
    Controles::cierraVentana(this);
    emit ticketElegido(numero);
}

void frmPendientes::CancelarTicket()
{
    const TicketPendiente *t = seleccionado();
    if (!t) return;
    // The number is copied so that the messages after the cancellation depend on it alone.
    const long long numero = t->numero;
    // Refused before the question; the cancellation refuses by itself too.
    if (!m_sesion.esAdmin()) {
        Mensajes::critico(SoloAdministrador, NoCancelado);
        return;
    }
    if (!Mensajes::pregunta(QStringLiteral("¿Cancelar el ticket %1 de %2?\nSus artículos regresan a la existencia y ya no se podrá cobrar.")
                                .arg(numero)
                                .arg(t->total.formatoPesos()),
                            Titulo))
        return;
    // Preset so that r holds a value before the call; every path that leaves the try without a
    // result either returns or rethrows.
    Pendientes::Resultado r = Pendientes::Resultado::NoExiste;
    try {
        r = m_pendientes.Cancela(numero);
    } catch (const ErrorBD &e) {
        // An error with no answer from the server goes on to the caller. A refusal from the server
        // is shown and the list is reloaded, with nothing changed.
        if (!servidorRespondio(e)) throw;
        Mensajes::rechazado(QStringLiteral("No se pudo cancelar el ticket %1; no se cambió nada.").arg(numero), e, NoCancelado);
        Lista();
        return;
    }
    // Each of the five results gets its own message: the success as a notice, the others as
    // errors.
    switch (r) {
    case Pendientes::Resultado::Hecho:
        Mensajes::aviso(QStringLiteral("Ticket %1 cancelado.").arg(numero), Titulo);
        break;
    case Pendientes::Resultado::SinPermiso:
        Mensajes::critico(SoloAdministrador, NoCancelado);
        break;
    case Pendientes::Resultado::NoExiste:
        Mensajes::critico(QStringLiteral("El ticket %1 ya no existe.").arg(numero), NoCancelado);
        break;
    case Pendientes::Resultado::YaPagado:
        Mensajes::critico(QStringLiteral("El ticket %1 ya se cobró; no se canceló.").arg(numero), NoCancelado);
        break;
    case Pendientes::Resultado::YaCancelado:
        Mensajes::critico(QStringLiteral("El ticket %1 ya estaba cancelado.").arg(numero), NoCancelado);
        break;
    }
    // Also after a refusal: another till may have paid or cancelled tickets meanwhile.
    Lista();
}
