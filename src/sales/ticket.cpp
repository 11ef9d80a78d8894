/*
 * Keeps the ledger of the ticket being built, using the program-wide sales globals defined here.
 * TicketVenta adds lines to the bound ListGrid, charges and credits gTotalVenta, refreshes the
 * bound labels and saves the ticket. Line values are held in grid cells as plain decimal text,
 * while totals are kept as Dinero. GuardaTicket runs AgregaTicket, AgregaVenta, AgregaDetalleVenta
 * and DescuentaExistenciaArticulo inside one Transaccion, and the first of these replaces the
 * predicted gTicket with the id the database gave. ligaControles must come before any method that
 * reads m_detalle, because the grid pointer is never checked for null.
 */
#include "sales/ticket.h"

#include "foundation/basedatos.h"
#include "foundation/cantidadenletra.h"
#include "foundation/globales.h"
#include "foundation/listgrid.h"
#include "foundation/mensajes.h"

#include <QDate>
#include <QLabel>
#include <algorithm>
#include <stdexcept>
#include <vector>

// Definitions of the sales globals declared in ticket.h; each exists once for the whole program.
long long gTicket = 0;
Dinero gTotalVenta;
Dinero gPagado;
Dinero gSaldo;
QString gFormaPago;
Dinero gPagoEfectivo;
Dinero gPagoTarjeta;
Dinero gRecibido;
Dinero gCambio;
Dinero gComision;
Dinero gTotalTarjeta;
Dinero gCantidadLinea;
Dinero gPrecioLinea;
int gRecargaTelcel = 0;
int gRecargaMovistar = 0;
QString gSeccionArticulo;

namespace {
// The strict read of a cell; the lines built here always hold numbers.
Dinero estricto(const QString &texto)
{
    // Throws std::runtime_error with the offending text instead of returning a value, so a bad
    // cell stops the computation that asked for it.
    const auto v = Dinero::estricto(texto);
    if (!v) throw std::runtime_error("No coinciden los tipos: \"" + texto.toStdString() + "\" no es un número");
    return *v;
}
}

void PreparaDetalle(ListGrid *g)
{
    // Columns are added in ColDetalle order, and every index used elsewhere relies on that order.
    g->limpia();
    g->agregaColumna(QStringLiteral("Articulo"));
    g->agregaColumna(QStringLiteral("id_articulo"));
    g->agregaColumna(QStringLiteral("Precio"));
    g->agregaColumna(QStringLiteral("Cant"));
    g->agregaColumna(QStringLiteral("Importe"));
    g->agregaColumna(QStringLiteral("id_orden"));
    g->agregaColumna(QStringLiteral("existencia"));
}

void TicketVenta::ligaControles(ListGrid *detalle, QLabel *ticket, QLabel *total, QLabel *pago, QLabel *saldo,
                                QLabel *muchoMoney)
{
    // Only m_detalle is used without a check; each label write first tests its pointer.
    m_detalle = detalle;
    m_lblTicket = ticket;
    m_lblTotal = total;
    m_lblPago = pago;
    m_lblSaldo = saldo;
    m_lblMuchoMoney = muchoMoney;
}

void TicketVenta::AbreTicket()
{
    // The shift and user are taken now, when the ticket opens, so a save made later still records
    // the seller of that moment.
    m_guardado = false;
    m_numeroGuardado = 0;
    m_turno = gTurno;
    m_usuario = gUsuario;
    IniciaVariablesCuenta();
    IniciaVariablesServicios();
    CreaTicket();
    IniciaVariablesCuenta();
}

void TicketVenta::CreaTicket()
{
    // Only the highest number is read: the whole column would grow with every sale.
    gSQL = QStringLiteral("SELECT id_ticket from ticket order by id_ticket DESC LIMIT 1");
    Recordset rs = gConexion.Execute(gSQL);
    // If the highest id is 41, the prediction is 42; an empty table gives 1. This number is only
    // shown until the save replaces it.
    gTicket = rs.RecordCount() > 0 ? rs.Fields("id_ticket").Value().toLongLong() + 1 : 1;
    rs.CloseRecordset();
    if (m_lblTicket) m_lblTicket->setText(QString::number(gTicket));
}

void TicketVenta::AgregaTicket()
{
    // fechaAfecta is today's date written as yyyy-MM-dd.
    gSQL = QStringLiteral("insert INTO ticket(fechaAfecta, id_turno, id_usuario)") + QStringLiteral(" values ('")
           + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("', '")
           + QString::number(m_turno) + QStringLiteral("', '") + Q(m_usuario) + QStringLiteral("');");
    Recordset rs = gConexion.Execute(gSQL);
    // The number is the one the database gave the row; another till may have
    // taken the predicted one in the meantime.
    const QVariant id = rs.idInsertado();
    rs.CloseRecordset();
    // A missing or non-positive id is thrown as ErrorBD(-1), which leaves the enclosing
    // transaction uncommitted.
    if (!id.isValid() || id.toLongLong() <= 0)
        throw ErrorBD(-1, QStringLiteral("La base de datos no devolvió el número del ticket."));
    gTicket = id.toLongLong();
    if (m_lblTicket) m_lblTicket->setText(QString::number(gTicket));
}

void TicketVenta::AgregaVenta()
{
    // Writes the ticket's single charge line with gTotalVenta. It must follow AgregaTicket so that
    // gTicket holds the stored id.
    gSQL = QStringLiteral("insert INTO ticket_detalle(cuenta, id_ticket, concepto, cargo)") + QStringLiteral(" values ('ARTICULOS', '")
           + QString::number(gTicket) + QStringLiteral("', '") + QStringLiteral("ARTICULOS', '") + gTotalVenta.plano()
           + QStringLiteral("');");
    gConexion.Execute(gSQL).CloseRecordset();
}

void TicketVenta::AgregaDetalleVenta()
{
    const QString ticket = QString::number(gTicket);
    for (int i = 0; i < m_detalle->filas(); ++i) {
        // One venta row per grid row, with status 1, built from the cell texts as they stand.
        gSQL = QStringLiteral("INSERT INTO venta") + QStringLiteral("(id_articulo, precio, cantidad, id_ticket, status, usuario) ")
               + QStringLiteral(" values ('") + Q(m_detalle->texto(i, ColDetalle::IdArticulo)) + QStringLiteral("', '")
               + Q(m_detalle->texto(i, ColDetalle::Precio)) + QStringLiteral("', '")
               + Q(m_detalle->texto(i, ColDetalle::Cant)) + QStringLiteral("', '") + ticket + QStringLiteral("', '")
               + QStringLiteral("1', '") + Q(m_usuario) + QStringLiteral("');");
        gConexion.Execute(gSQL).CloseRecordset();
    }
}

void TicketVenta::DescuentaExistenciaArticulo()
{
    struct Baja {
        long long id;
        QString idTexto;
        Dinero cantidad;
    };
    std::vector<Baja> bajas;
    for (int i = 0; i < m_detalle->filas(); ++i) {
        const QString id = m_detalle->texto(i, ColDetalle::IdArticulo);
        // The id is parsed only for sorting; the update uses the cell's own text.
        bajas.push_back({id.trimmed().toLongLong(), id, Dinero::inicial(m_detalle->texto(i, ColDetalle::Cant))});
    }
    // In article order, so two tills selling the same articles never wait on each other in a circle.
    std::stable_sort(bajas.begin(), bajas.end(), [](const Baja &a, const Baja &b) { return a.id < b.id; });
    for (const Baja &b : bajas) {
        // From the stock the database holds now: other lines and other tills count too.
        gSQL = QStringLiteral("update articulos") + QStringLiteral(" set ") + QStringLiteral(" existencia = existencia - (")
               + b.cantidad.plano() + u')' + QStringLiteral(" where id_articulo = '") + Q(b.idTexto) + u'\'';
        gConexion.Execute(gSQL).CloseRecordset();
    }
}

bool TicketVenta::GuardaTicket()
{
    // A second call returns true without writing, so one ticket is never stored twice.
    if (m_guardado) return true;
    try {
        Transaccion tx(gConexion);
        // The order matters: AgregaTicket sets gTicket, which the three later statements write
        // into their rows.
        AgregaTicket();
        AgregaVenta();
        AgregaDetalleVenta();
        DescuentaExistenciaArticulo();
        tx.commit();
    } catch (const ErrorBD &e) {
        // Only server refusals are handled here; a lost connection is rethrown.
        if (!servidorRespondio(e)) throw;
        // Rolled back by the guard: nothing of this ticket is stored; the number goes back to a prediction.
        CreaTicket();
        Mensajes::critico(QStringLiteral("No se pudo guardar la venta: la base de datos está ocupada y no se guardó nada.\n"
                                         "La venta sigue en pantalla; intente cobrar de nuevo.\n\n(Error %1: %2)")
                              .arg(e.numero)
                              .arg(e.descripcion),
                          QStringLiteral("Venta no guardada"));
        return false;
    }
    // These flags are set only after the commit, so alGuardarTicket sees the ticket as saved.
    m_guardado = true;
    m_numeroGuardado = gTicket;
    alGuardarTicket();
    return true;
}

void TicketVenta::CargoArticuloACuenta(Dinero ElPrecioDelArticulo, Dinero LaCantidadArticulo)
{
    // A price of 12.50 with a quantity of 2 adds 25.00.
    gTotalVenta += ElPrecioDelArticulo * LaCantidadArticulo;
    ActualizaCuenta();
}

void TicketVenta::AbonoArticuloACuenta(Dinero ElPrecioDelArticulo, Dinero LaCantidadArticulo)
{
    gTotalVenta -= ElPrecioDelArticulo * LaCantidadArticulo;
    ActualizaCuenta();
}

void TicketVenta::RecorreGridParaSumarTotales()
{
    // The loop runs from the last row to the first. A cell that is not a number throws after the
    // rows already read have been added, and before the labels are refreshed.
    for (int i = m_detalle->filas() - 1; i >= 0; --i)
        gTotalVenta += estricto(m_detalle->texto(i, ColDetalle::Precio)) * estricto(m_detalle->texto(i, ColDetalle::Cant));
    ActualizaCuenta();
}

void TicketVenta::ActualizaCuenta()
{
    // The balance is recomputed on every call; for example, a total of 100 with 60 paid gives a
    // saldo of 40.
    gSaldo = gTotalVenta - gPagado;
    if (m_lblTotal) m_lblTotal->setText(gTotalVenta.formatoPesos());
    if (m_lblPago) m_lblPago->setText(gPagado.formatoPesos());
    if (m_lblSaldo) m_lblSaldo->setText(gSaldo.formatoPesos());
    // The words say exactly what the total label shows.
    if (m_lblMuchoMoney) m_lblMuchoMoney->setText(CantidadEnLetra(gTotalVenta.redondeado(2)));
}

void TicketVenta::IniciaVariablesCuenta()
{
    gTotalVenta = gPagado = gSaldo = Dinero();
    gCantidadLinea = gPrecioLinea = Dinero();
}

void TicketVenta::IniciaVariablesServicios()
{
    gRecargaTelcel = 0;
    gRecargaMovistar = 0;
}

void TicketVenta::AgregaArticuloTicket(const QString &UnArticulo, long long IdUnArticulo, Dinero PrecioUnArticulo,
                                       Dinero ExistenciaUnArticulo)
{
    // The cells are in ColDetalle order: quantity "1", an amount equal to the price, id_orden "0"
    // and the stock at the time the line is added.
    m_detalle->agregaFila({UnArticulo, QString::number(IdUnArticulo), PrecioUnArticulo.plano(), QStringLiteral("1"),
                           PrecioUnArticulo.plano(), QStringLiteral("0"), ExistenciaUnArticulo.plano()});
    // The charge uses quantity 1, matching the Cant cell just written.
    CargoArticuloACuenta(PrecioUnArticulo, Dinero::deEntero(1));
    AplicaFormatoDetalle();
}

void TicketVenta::AplicaFormatoDetalle()
{
    ListGrid *g = m_detalle;
    // Hidden columns get width 0, and right alignment is applied only to columns that are not
    // aligned yet, since this runs after every added line.
    g->ponAnchoColumnaTwips(ColDetalle::Articulo, 3120);
    g->ponAnchoColumna(ColDetalle::IdArticulo, 0);
    for (int c : {int(ColDetalle::Precio), int(ColDetalle::Cant), int(ColDetalle::Importe)})
        if (!g->columnaADerecha(c)) g->alineaColumnaDerecha(c);
    g->ponAnchoColumna(ColDetalle::IdOrden, 0);
    g->ponAnchoColumna(ColDetalle::Existencia, 0);
}
