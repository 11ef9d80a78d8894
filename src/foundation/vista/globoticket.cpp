/*
 * Shows, in a balloon over a ticket list, the articles sold on the ticket under the pointer. The
 * constructor sets up the balloon once and routes each pointer move over the grid to sobreFila.
 * sobreFila asks `m_ticketEn` for the row's ticket and skips rows without one. For a new row it
 * fills TextoArticulos and CuantosArticulos through DameArticulosTicket, then rebuilds the
 * balloon. RenglonMostrado records which row the balloon describes.
 */
#include "foundation/vista/globoticket.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/ticketspendientes.h"
#include "foundation/vista/class1.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/protegido.h"

GloboTicket::GloboTicket(Conexion &conexion, ListGrid *grid, std::function<long long(int fila)> ticketEn, QObject *parent)
    : QObject(parent), m_conexion(conexion), m_grid(grid), m_ticketEn(std::move(ticketEn)), m_globo(new Class1(this))
{
    m_globo->setBackColor(8438015);
    m_globo->setEstilo(1);
    m_globo->setIcono(1);
    m_globo->setDuracion(50000);
    // Without tracking on the grid no move arrives until a button is held, so the balloon would
    // never follow the pointer.
    m_grid->setMouseTracking(true);
    // The row comes from the signal; the point is not needed here, and the call goes through
    // protegido.
    connect(m_grid, &ListGrid::ratonMovido, this, [this](int fila, const QPoint &) { protegido([this, fila] { sobreFila(fila); }); });
}

void GloboTicket::DameArticulosTicket(long long ticket)
{
    const QList<Tickets::ArticuloVendido> vendidos = Tickets::ArticulosVendidos(m_conexion, ticket);
    if (vendidos.isEmpty()) return;
    CuantosArticulos = vendidos.size();
    TextoArticulos.clear();
    for (const Tickets::ArticuloVendido &a : vendidos)
        TextoArticulos += QStringLiteral("\r\nArticulo: ") + a.articulo + QStringLiteral(" - ") + a.cantidad + QStringLiteral(" X ")
                          + a.precio + QStringLiteral(" = ") + a.importe;
}

void GloboTicket::sobreFila(int fila)
{
    if (fila < 0) return;
    const long long ticket = m_ticketEn(fila);
    if (ticket <= 0) return;
    // A move inside the row already shown keeps the balloon as it is, so it is not rebuilt on
    // every pixel of motion.
    if (fila == RenglonMostrado) return;
    // The old balloon is taken down before the new ticket's articles are read, so two are never
    // shown at once.
    m_globo->Destroy();
    DameArticulosTicket(ticket);
    const QString numero = QString::number(ticket);
    const QString texto = QStringLiteral("Articulos Vendidos: ") + QString::number(CuantosArticulos)
                          + QStringLiteral("\r\nPara el Ticket: ") + numero + QStringLiteral("\r\n") + TextoArticulos;
    // Set before Crear, so later moves over this row return at the check above.
    RenglonMostrado = fila;
    m_globo->setTitulo(QStringLiteral("Ticket : ") + numero);
    m_globo->setTexto(texto);
    m_globo->Crear(m_grid);
}

void GloboTicket::Destroy() { m_globo->Destroy(); }
