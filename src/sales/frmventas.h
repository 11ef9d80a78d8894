#pragma once
// The sales screen: the cashier scans or picks articles into the sale, changes
// or removes lines, and "Pagar" saves the ticket and takes the payment. The
// screen is a view of its sale.
#include "foundation/datos/catalogo.h"
#include "foundation/vista/formaayudante.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class BarraDeFila;
class ListGrid;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class Sesion;
class Venta;

class frmVentas : public QWidget {
    Q_OBJECT
public:
    // Opens on a new ticket of the session's shift and cashier.
    explicit frmVentas(Sesion &sesion, QWidget *parent = nullptr);
    ~frmVentas() override;
    // The size it opens at when the display has room; on a smaller one it takes less.
    QSize sizeHint() const override { return QWidget::sizeHint().expandedTo(QSize(1236, 690)); }

    Venta &venta() const { return *m_venta; }


    // Looks a code up and adds its article; "El articulo no existe" when none.
    void ChecaCodigoArticulo(const QString &CodeBar);
    // Up to 20 articles whose name contains the search box's text, by name.
    void Busquita();

    // The screen's actions, as its controls run them.
    void EligeArticulo();              // click in the article list
    void Pagar();                      // cmdCobrar
    void Salir();                      // Image1: asks when the total is not 0
    void Cancelar();                   // cmdCancel: leaves without saving or asking
    void CerrarTurno();                // Command4
    void Cantidad();                   // cmdCantidad
    void Precio();                     // cmdPrecio
    void Borrar();                     // cmdBorrar
    // cmdPendientes: the list of tickets saved and not paid; refused while this
    // screen holds a sale in progress.
    void ListaPendientes();
    // Brings a pending ticket back on screen, saved with its lines locked, so
    // "Pagar" goes straight to the payment.
    void TraePendiente(long long numero);
    // Image3: a copy of the last receipt this till printed.
    void ReimprimeTicket();
    // lblPendientes: how many tickets are pending besides the one on screen;
    // hidden when none.
    void MuestraPendientes();

    // Lines not yet saved, a saved ticket not paid, or a paid one waiting for its receipt.
    bool VentaEnCurso() const;
    bool TicketGuardado() const;
    // Closes the screen without any question (after a finished sale).
    void cierraSinPreguntar();
    // Brings the screen to the front, and above it the form it is waiting on
    // (keypad, payment, phone number), which takes the keyboard.
    void alFrente();
    bool cerrada() const { return m_cerrada; }

    ListGrid *lsGridDetalle() const { return m_lsGridDetalle; }
    ListGrid *lsGridArticulos() const { return m_lsGridArticulos; }
    QLabel *lblPendientes() const { return m_lblPendientes; }

signals:
    // The screen is gone: the front screen comes back.
    void pantallaCerrada();
    // The sale is over (paid and its receipt printed, or taken by another
    // till): the next ticket follows.
    void ventaTerminada();
    // The receipt of this ticket was printed.
    void reciboImpreso(long long numero);
    // Image3 was pressed: the last receipt of this till again.
    void reimpresionPedida();
    // "CERRAR TURNO" was pressed here.
    void cerrarTurnoPedido();

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    // The screen's regions, each built with its own widgets; then the signals, then the first ticket.
    QLayout *construyeArriba();
    QLayout *construyeBusqueda();
    QWidget *construyeLineas();
    QWidget *construyeCuenta();
    QLayout *construyeBotones();
    void conecta();
    void abre();
    bool guarda();
    void abrePago();
    void pagoRegistrado();
    void TerminaVenta(int copias);
    void descartaAjena();
    void tomaAyudante(FormaAyudante *forma);
    void teclaEnCodigo();
    void muestraMontos();
    void lineaAgregada(int fila);
    void lineaCambiada(int fila);
    void AplicaFormatoDetalle();
    void habilitaBotonesLinea(int fila);
    void bloqueaLineas();
    bool preguntaAlCerrar();
    void sinInternet();
    void totalExcedido();

    Sesion &m_sesion;
    Venta *m_venta;
    ListGrid *m_lsGridDetalle;
    ListGrid *m_lsGridArticulos;
    QList<FilaArticulo> m_encontrados;   // the search's rows, as the list shows them
    QLineEdit *txtCodigo;
    QLineEdit *txtBuscaArticulo;
    QLabel *m_lblTicket;
    QLabel *m_lblTotal;
    QLabel *m_lblPago;
    QLabel *m_lblSaldo;
    QLabel *m_lblMuchoMoney;
    QLabel *lblFechaComanda;
    QLabel *lblSucursal;
    QLabel *m_lblPendientes;
    BarraDeFila *m_barraLinea;
    QToolButton *cmdBorrar;
    QToolButton *cmdCantidad;
    QToolButton *cmdPrecio;
    QToolButton *cmdCobrar;
    QToolButton *cmdCancel;
    QToolButton *Image1;
    QToolButton *cmdPendientes;
    QPushButton *Command4;
    QMenu *menuComandas;
    QToolButton *m_reimprime;   // Image3
    QPointer<FormaAyudante> m_ayudante;   // the latest form opened for this screen
    bool m_sinPreguntar = false;
    bool m_cerrada = false;
};
