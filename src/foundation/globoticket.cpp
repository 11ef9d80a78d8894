/*
 * Shows the articles sold on the ticket of the row under the mouse in a ticket list. The
 * constructor styles m_globo and routes the grid's ratonMovido signal to sobreFila. sobreFila
 * reads the ticket from column 1 and gets its article count and text from DameArticulosTicket,
 * then hands them to m_globo. RenglonMostrado keeps moves within one row from querying again.
 */
#include "foundation/globoticket.h"

#include "foundation/basedatos.h"
#include "foundation/class1.h"
#include "foundation/dinero.h"
#include "foundation/fin.h"
#include "foundation/listgrid.h"

GloboTicket::GloboTicket(Conexion &conexion, ListGrid *grid, QObject *parent)
    : QObject(parent), m_conexion(conexion), m_grid(grid), m_globo(new Class1(this))
{
    m_globo->setBackColor(8438015);
    m_globo->setEstilo(1);
    m_globo->setIcono(1);
    m_globo->setDuracion(50000);
    // Without mouse tracking, Qt delivers moves only while a button is held.
    m_grid->setMouseTracking(true);
    connect(m_grid, &ListGrid::ratonMovido, this, [this](int fila, const QPoint &) { protegido([this, fila] { sobreFila(fila); }); });
}

void GloboTicket::DameArticulosTicket(const QString &ticket)
{
    // Only sale rows with status 1 are joined to their article, oldest first; the ticket passes
    // through Dinero::inicial and Q before entering the query.
    Recordset rs = m_conexion.Execute(QStringLiteral("select") + QStringLiteral(" articulos.articulo as Articulo,")
           + QStringLiteral(" venta.id_articulo as id_articulo,") + QStringLiteral(" venta.precio as Precio,")
           + QStringLiteral(" venta.cantidad as Cant,") + QStringLiteral(" (venta.precio * venta.cantidad) as Importe,")
           + QStringLiteral(" venta.id_venta as id_venta,") + QStringLiteral(" articulos.existencia as Existencia")
           + QStringLiteral(" from venta, articulos") + QStringLiteral(" where venta.id_ticket = '")
           + Q(Dinero::inicial(ticket).plano()) + u'\''
           + QStringLiteral(" and venta.id_articulo = articulos.id_articulo")
           + QStringLiteral(" and venta.status = 1") + QStringLiteral(" order by venta.fecha ASC"));
    // The count and text are rewritten only when the ticket has rows; each row adds a line such as
    // Articulo: X - 2 X 10.00 = 20.00, the query computing Importe.
    if (rs.RecordCount() > 0) {
        CuantosArticulos = rs.RecordCount();
        TextoArticulos.clear();
        for (; !rs.Eof(); rs.MoveNext())
            TextoArticulos += QStringLiteral("\r\nArticulo: ") + rs.Fields("Articulo").texto() + QStringLiteral(" - ")
                              + rs.Fields("Cant").texto() + QStringLiteral(" X ") + rs.Fields("Precio").texto()
                              + QStringLiteral(" = ") + rs.Fields("Importe").texto();
    }
    rs.CloseRecordset();
}

void GloboTicket::sobreFila(int fila)
{
    if (fila < 0 || m_grid->columnas() < 2) return;
    const QString ticket = m_grid->texto(fila, 1);
    // A row whose ticket column does not read as a value above zero shows nothing.
    if (Dinero::inicial(ticket) <= Dinero()) return;
    if (fila == RenglonMostrado) return;
    m_globo->Destroy();
    DameArticulosTicket(ticket);
    const QString texto = QStringLiteral("Articulos Vendidos: ") + QString::number(CuantosArticulos)
                          + QStringLiteral("\r\nPara el Ticket: ") + ticket + QStringLiteral("\r\n") + TextoArticulos;
    RenglonMostrado = fila;
    m_globo->setTitulo(QStringLiteral("Ticket : ") + ticket);
    m_globo->setTexto(texto);
    m_globo->Crear(m_grid);
}

void GloboTicket::Destroy() { m_globo->Destroy(); }
