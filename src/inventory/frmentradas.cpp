/*
 * Sets up the goods-receipt screen on the frmMovimiento layout with prices shown, adds a progress
 * bar, and keeps the receipt's lines in an EntradaAlmacen bound to the session's connection. A
 * double click on an article opens the quantity box; Agregar then reads the quantity and appends
 * the same line to both m_entrada and the grid, keeping grid row N as line N, which QuitaLinea and
 * the export rely on. Guardar saves through m_entrada, exports the grid to a spreadsheet named
 * after the receipt number, and closes the screen.
 */
#include "inventory/frmentradas.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/formatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/salida/hojacalculo.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

frmEntradas::frmEntradas(Sesion &sesion, QWidget *parent)
    : frmMovimiento(sesion,
                    {"frmEntradas", QStringLiteral("ENTRADA DE ARTICULOS"), "lblEntrada",
                     true,
                     QStringLiteral("Entrada de articulos"), QStringLiteral("Agregar a la Entrada"),
                     QStringLiteral("Guardar Entrada"),
                     {QStringLiteral("id_articulo"), QStringLiteral("Articulo"), QStringLiteral("Precio"), QStringLiteral("Cantidad"),
                      QStringLiteral("Importe"), QStringLiteral("id_orden"), QStringLiteral("Existencia")}},
                    parent),
      m_entrada(sesion.conexion())
{
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    m_arriba->addWidget(ProgressBar1);
    ListGrid *g = lsGridEntrada();
    // Columns 0, 5 and 6 (id, order id and stock) get zero width, so they stay in the grid but are
    // not shown.
    g->ponAnchoColumna(0, 0);
    g->ponAnchoColumnaTwips(1, 3800);
    for (int c : {2, 3, 4}) {
        g->ponAnchoColumnaTwips(c, 1440);
        g->alineaColumnaDerecha(c);
    }
    g->ponAnchoColumna(5, 0);
    g->ponAnchoColumna(6, 0);
    // Delete removes the selected line; QuitaLinea ignores any row out of range, including -1 for
    // no selection.
    connect(g, &ListGrid::teclaPresionada, this, [this](int tecla, const QString &) {
        if (tecla == Qt::Key_Delete) protegido([this] { QuitaLinea(lsGridEntrada()->filaSeleccionada()); });
    });

    CargaArticulos();
    // The receipt number is taken when the screen opens, before any line exists, and shown in the
    // number frame.
    NumeroEntrada = m_entrada.CreaConsecutivoEntrada();
    muestraNumero(NumeroEntrada);
}

void frmEntradas::formatoArticulos(bool busqueda)
{
    ListGrid *g = lsGridArticulos();
    // Skips when the article grid has fewer than four columns, so the indexes below always exist.
    if (g->columnas() < 4) return;
    g->ponAnchoColumna(0, 0);
    // Only the article name shows, 2100 twips wide while searching and 3000 for the initial list;
    // price (column 2) and stock (column 3) are hidden.
    g->ponAnchoColumnaTwips(1, busqueda ? 2100 : 3000);
    g->ponAnchoColumna(2, 0);
    g->ponAnchoColumna(3, 0);
}

void frmEntradas::eligeArticulo(const FilaArticulo &a)
{
    // The picked article's price, id and stock are held until Agregar builds the line from them.
    PrecioElegido = a.precio;
    IdElegido = a.id;
    ExistenciaElegida = a.existencia;
    abreEntrada(a.articulo);
}

void frmEntradas::Agregar()
{
    // Acts only while the quantity box is open, so neither Enter nor the button adds anything
    // before an article is picked.
    if (!frameAgregaEntrada->isVisible()) return;
    // A quantity that is not a positive number adds no line at all.
    const CantidadLeida c = EntradaAlmacen::LeeCantidad(txtCantidad->text());
    if (!c.valida) {
        Mensajes::muestra(c.motivo, QMessageBox::Warning, QStringLiteral("Verificar"));
        return;
    }
    LineaEntrada l;
    l.idArticulo = IdElegido;
    l.articulo = txtArticulo->text();
    l.precio = PrecioElegido;
    l.cantidad = c.valor;
    l.existencia = ExistenciaElegida;
    // The line goes into m_entrada and the grid together, keeping their row order the same.
    m_entrada.agrega(l);
    lsGridEntrada()->agregaFila(l.celdas());
    cierraEntrada();
}

void frmEntradas::QuitaLinea(int fila)
{
    if (fila < 0 || fila >= lsGridEntrada()->filas()) return;
    m_entrada.quita(fila);
    lsGridEntrada()->quitaFila(fila);
}

void frmEntradas::Guardar()
{
    if (!Mensajes::pregunta(QStringLiteral("Desea agregar la ENTRADA de mercancia."))) return;
    try {
        // Saved under the session's user; a server refusal keeps every line on screen for another
        // try, and any other ErrorBD is rethrown.
        m_entrada.Guarda(m_sesion.usuario());
    } catch (const ErrorBD &e) {
        if (!servidorRespondio(e)) throw;
        Mensajes::rechazado(QStringLiteral("No se pudo guardar la entrada y no se guardó nada.\n"
                                         "Las líneas siguen en pantalla; intente guardar de nuevo."), e, QStringLiteral("Entrada no guardada"));
        return;
    }
    Mensajes::aviso(QStringLiteral("Entrada guardada con exito!"));
    const QDateTime ahora = QDateTime::currentDateTime();
    // The export walks the grid but takes price and amount from the matching m_entrada line, so
    // those two cells go out as money values rather than the grid's text.
    const ResultadoHoja hoja = Exportar_Excel(
        *lsGridEntrada(), ProgressBar1,
        QStringLiteral("ENTRADA DE MERCANCIA AL ALMACEN GENERAL ") + m_sesion.tiendaYSucursal(),
        QStringLiteral("DEL ") + Formatos::fecha(ahora.date()) + u' ' + Formatos::hora(ahora.time()),
        {QStringLiteral("Entrada-") + QString::number(NumeroEntrada), [this](int fila, int columna) -> CeldaHoja {
             const LineaEntrada &l = m_entrada.lineas().at(fila);
             // Price and amount are money; quantities and stock stay plain numbers.
             if (columna == 2) return l.precio;
             if (columna == 4) return l.importe();
             return l.celdas().at(columna);
         }});
    Hojas::avisaExportada(hoja);
    Controles::cierraVentana(this);
}
