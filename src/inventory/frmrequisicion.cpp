/*
 * Requisition screen built on frmMovimiento. It adds a warehouse picker above the article list, an
 * "Existencia actual" row to the entry frame, and a removal bar beside the lines grid. Picking an
 * article stores its id and listed stock. Every change to the quantity is checked against what is
 * left after the lines already added. Agregar appends each line to m_requisicion and to the grid
 * in the same order. Guardar needs a chosen warehouse and a confirmation, then hands the lines to
 * Requisicion::Guarda and reports a refused save or a shortage.
 */
#include "inventory/frmrequisicion.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/barrafila.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"
#include "inventory/almacenes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

// No price in the article list, and four line columns in the same order as
// LineaRequisicion::celdas: id, name, quantity as typed, stock.
frmRequisicion::frmRequisicion(Sesion &sesion, QWidget *parent)
    : frmMovimiento(sesion,
                    {"frmRequisicion", QStringLiteral("REQUISICION DE ARTICULOS"), "lblRequisicion",
                     false,
                     QStringLiteral("Requisición de articulos"), QStringLiteral("Agregar"), QStringLiteral("Guardar Requisición"),
                     {QStringLiteral("id_articulo"), QStringLiteral("Articulo"), QStringLiteral("Cantidad"), QStringLiteral("Existencia")}},
                    parent),
      m_requisicion(sesion.conexion())
{
    auto *Frame4 = new QGroupBox(QStringLiteral("Almacen"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    txtAlmacen = new QLineEdit(Frame4);
    txtAlmacen->setObjectName(QStringLiteral("txtAlmacen"));
    txtAlmacen->setReadOnly(true);
    txtAlmacen->setPlaceholderText(QStringLiteral("Clic para elegir el almacén"));
    // The box is read-only and the event filter catches presses on it, so the warehouse can only
    // be set by clicking a row of the picker.
    txtAlmacen->installEventFilter(this);
    lsGridAlmacen = new ListGrid(this);
    lsGridAlmacen->setObjectName(QStringLiteral("lsGridAlmacen"));
    lsGridAlmacen->setMinimumHeight(140);
    lsGridAlmacen->hide();
    (new QVBoxLayout(Frame4))->addWidget(txtAlmacen);
    // Inserted at positions 0 and 1 of m_arriba so the warehouse frame comes first and its picker
    // right under it, ahead of anything else placed there.
    m_arriba->insertWidget(0, Frame4);
    m_arriba->insertWidget(1, lsGridAlmacen);

    lblInExistencia = Controles::etiqueta(frameAgregaEntrada, "lblInExistencia", QStringLiteral("0"), 0, true);
    // Row 1 lies between the Articulo and Cantidad rows of the entry frame.
    m_datosEntrada->addWidget(Controles::etiqueta(frameAgregaEntrada, "Label2", QStringLiteral("Existencia actual")), 1, 0);
    m_datosEntrada->addWidget(lblInExistencia, 1, 1);

    ListGrid *g = lsGridEntrada();
    // Width 0 hides the id column while the cells still carry the id.
    g->ponAnchoColumna(0, 0);
    g->ponAnchoColumnaTwips(1, 3800);
    g->ponAnchoColumnaTwips(2, 1440);
    g->alineaColumnaDerecha(2);
    g->ponAnchoColumnaTwips(3, 1400);
    // The removal button stands 1300 twips below the clicked line's top.
    m_barra = new BarraDeFila(g, 1300, 52, this);
    QToolButton *cmdBorrarArticulo = m_barra->agrega("cmdBorrarArticulo", Iconos::eliminar(), QStringLiteral("Eliminar"));
    m_junto->addWidget(m_barra);

    connect(lsGridAlmacen, &ListGrid::filaClic, this, [this] { protegido([this] { EligeAlmacen(); }); });
    // Checked on every keystroke, so a quantity above what is left is cleared as soon as it is
    // typed.
    connect(txtCantidad, &QLineEdit::textChanged, this, [this] { protegido([this] { revisaCantidad(); }); });
    connect(cmdBorrarArticulo, &QToolButton::clicked, this, [this] { protegido([this] { BorrarArticulo(); }); });

    CargaArticulos();
    // The number is the highest id_requisicion in requisicion_detalle plus one, read when the
    // screen opens.
    muestraNumero(m_requisicion.CreaConsecutivoRequisicion());
}

bool frmRequisicion::eventFilter(QObject *o, QEvent *e)
{
    // Only a mouse press on txtAlmacen opens the picker; the event still goes on to the base
    // filter rather than being consumed.
    if (o == txtAlmacen && e->type() == QEvent::MouseButtonPress) protegido([this] { BuscaAlmacen(); });
    return frmMovimiento::eventFilter(o, e);
}

void frmRequisicion::BuscaAlmacen()
{
    // Re-read on every click, so m_almacenes and the picker's rows always come from the same load,
    // sorted by name.
    m_almacenes = Almacenes(m_sesion).EnUso(Almacenes::Orden::PorNombre);
    // As the table holds them: every one listed is in use.
    MuestraEleccion(lsGridAlmacen, {QStringLiteral("id_almacen"), QStringLiteral("almacen"), QStringLiteral("eliminado")},
                    int(m_almacenes.size()), [this](int f, int c) {
                        return c == 0 ? QString::number(m_almacenes.at(f).id) : c == 1 ? m_almacenes.at(f).nombre : QStringLiteral("1");
                    });
}

void frmRequisicion::EligeAlmacen()
{
    const int fila = TomaEleccion(lsGridAlmacen);
    // The row is checked against m_almacenes before indexing, so an invalid index chooses nothing.
    if (fila < 0 || fila >= m_almacenes.size()) return;
    txtAlmacen->setText(m_almacenes.at(fila).nombre);
    // The tag holds the id as text; Guardar refuses to save while it is empty and passes it to
    // Guarda as the warehouse id.
    m_almacenTag = QString::number(m_almacenes.at(fila).id);
}

void frmRequisicion::formatoArticulos(bool busqueda)
{
    ListGrid *g = lsGridArticulos();
    // With fewer than three columns there is no column 2 to size, so nothing is formatted.
    if (g->columnas() < 3) return;
    g->ponAnchoColumna(0, 0);
    g->ponAnchoColumnaTwips(1, 2100);
    // A search hides the stock column (width 0); a full load shows it 1000 twips wide and
    // right-aligned.
    if (busqueda) {
        g->ponAnchoColumna(2, 0);
    } else {
        g->ponAnchoColumnaTwips(2, 1000);
        g->alineaColumnaDerecha(2);
    }
}

void frmRequisicion::eligeArticulo(const FilaArticulo &a)
{
    IdElegido = a.id;
    ExistenciaElegida = a.existencia;
    // revisaCantidad reads the stock back from this label, so the label must hold the picked
    // article's stock.
    lblInExistencia->setText(ExistenciaElegida.plano());
    abreEntrada(a.articulo);
}

void frmRequisicion::revisaCantidad()
{
    // An empty box is not checked: LeeCantidad reads it as a valid empty quantity.
    if (txtCantidad->text().isEmpty()) return;
    // What this requisition's earlier lines of the article already take counts too.
    if (m_requisicion.disponible(IdElegido, Dinero::inicial(lblInExistencia->text())) < Dinero::inicial(txtCantidad->text())) {
        Mensajes::critico(QStringLiteral("No hay existencia suficiente del articulo"));
        // Clearing fires textChanged again, which stops at the empty check above.
        txtCantidad->clear();
    }
}

void frmRequisicion::Agregar()
{
    // With no article picked the entry frame is hidden and no line is added.
    if (!frameAgregaEntrada->isVisible()) return;
    // The requisition rule accepts an empty box, so a line can be added with an empty quantity
    // that moves nothing.
    const CantidadLeida c = Requisicion::LeeCantidad(txtCantidad->text());
    if (!c.valida) {
        Mensajes::muestra(c.motivo, QMessageBox::Warning, QStringLiteral("Verificar"));
        return;
    }
    LineaRequisicion l;
    l.idArticulo = IdElegido;
    l.articulo = txtArticulo->text();
    // The grid shows the quantity as typed; cantidad keeps the parsed value that Guarda stores.
    l.cantidadTecleada = txtCantidad->text();
    l.cantidad = c.valor;
    l.existencia = ExistenciaElegida;
    // The line goes into m_requisicion and the grid in the same order, so grid row i is line i,
    // which BorrarArticulo relies on.
    m_requisicion.agrega(l);
    lsGridEntrada()->agregaFila(l.celdas());
    cierraEntrada();
}

void frmRequisicion::BorrarArticulo()
{
    const int fila = lsGridEntrada()->filaSeleccionada();
    if (fila < 0) return;
    // The same index removes the line from the document and from the grid, keeping the two in
    // step.
    m_requisicion.quita(fila);
    lsGridEntrada()->quitaFila(fila);
}

void frmRequisicion::Guardar()
{
    // Asked only when the requisition can be stored.
    if (m_almacenTag.isEmpty()) {
        Mensajes::critico(QStringLiteral("Elija el almacén de la requisición (clic en \"Almacen\"); no se guardó nada."));
        return;
    }
    // The confirmation is asked only once the warehouse check has passed.
    if (!Mensajes::pregunta(QStringLiteral("Desea agregar la REQUISICION de articulos?"))) return;
    Requisicion::Guardado g;
    try {
        g = m_requisicion.Guarda(m_almacenTag);
    } catch (const ErrorBD &e) {
        // When servidorRespondio is false the error is rethrown; otherwise it is reported and the
        // lines stay on screen for another try.
        if (!servidorRespondio(e)) throw;
        Mensajes::rechazado(QStringLiteral("No se pudo guardar la requisición y no se guardó nada.\n"
                                         "Las líneas siguen en pantalla; intente guardar de nuevo."), e, QStringLiteral("Requisición no guardada"));
        return;
    }
    // A shortage comes back as hecho false with nothing stored; the message gives the article, the
    // total requested across its lines and the stock found.
    if (!g.hecho) {
        Mensajes::critico(QStringLiteral("No hay existencia suficiente de %1 en el almacén: la requisición pide %2 y hay %3.\n"
                                         "No se guardó nada.")
                              .arg(g.articulo, g.pedido.plano(), g.hay.plano()),
                          QStringLiteral("Requisición no guardada"));
        return;
    }
    Mensajes::aviso(QStringLiteral("Requisicion guardada con exito!"));
    // The window closes only after a save that stored everything.
    Controles::cierraVentana(this);
}
