#pragma once
// The sales screen: the cashier scans or picks articles into the line list,
// changes or removes lines, and "Pagar" saves the ticket.
#include "sales/ticket.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class ListGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QToolButton;

class frmVentas : public QWidget, public TicketVenta {
    Q_OBJECT
public:
    explicit frmVentas(QWidget *parent = nullptr);
    ~frmVentas() override;

    // The open sales screen (the latest one opened), or null.
    static frmVentas *instancia();
    // Opens a sales screen on a new ticket, centred (gTicket = 0 first). While
    // a sale is in progress that screen comes to the front instead; an empty
    // one is closed first.
    static frmVentas *abreVenta();
    // Opened by "Pagar" once the ticket is saved (the payment method chooser).
    // Empty: nothing else opens.
    static std::function<void()> &abrePago();
    // Opens a helper form (keypad, authorisation, payment) as a child window
    // centred and kept in front of the sales screen, which it disables itself.
    static QMdiSubWindow *abreAyudante(QWidget *forma);

    // Looks a code up and adds its article; "El articulo no existe" when none.
    void ChecaCodigoArticulo(const QString &CodeBar);
    // Up to 20 articles whose name contains the search box's text, by name.
    void Busquita();
    // Sets gRecargaTelcel / gRecargaMovistar for a top-up section.
    void ChecaLaSeccion(const QString &LaSecc);

    // The screen's actions, as its controls run them.
    void EligeArticulo();              // click in the article list
    void Pagar();                      // cmdCobrar
    void Salir();                      // Image1: asks when the total is not 0
    void Cancelar();                   // cmdCancel: leaves without saving or asking
    void CerrarTurno();                // Command4
    void Cantidad();                   // cmdCantidad
    void Precio();                     // cmdPrecio
    void Borrar();                     // cmdBorrar

    // Lines not yet saved, or a saved ticket that is not paid.
    bool VentaEnCurso() const;
    // Closes the screen without any question (after a finished sale).
    void cierraSinPreguntar();
    bool cerrada() const { return m_cerrada; }

    ListGrid *lsGridDetalle() const { return m_lsGridDetalle; }
    ListGrid *lsGridArticulos() const { return m_lsGridArticulos; }
    QLabel *lblTotal() const { return m_lblTotal; }
    QLabel *lblMuchoMoney() const { return m_lblMuchoMoney; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void alGuardarTicket() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void teclaEnCodigo();
    void colocaBotonesLinea(int fila);
    void bloqueaLineas();
    bool preguntaAlCerrar();
    void cierraVentana();
    QMdiSubWindow *subVentana() const;
    void sinInternet();

    ListGrid *m_lsGridDetalle;
    ListGrid *m_lsGridArticulos;
    QLineEdit *txtCodigo;
    QLineEdit *txtBuscaArticulo;
    QLabel *m_lblTicket;
    QLabel *m_lblTotal;
    QLabel *m_lblPago;
    QLabel *m_lblSaldo;
    QLabel *m_lblMuchoMoney;
    QLabel *lblFechaComanda;
    QLabel *lblSucursal;
    QWidget *m_barraLinea;
    QToolButton *cmdBorrar;
    QToolButton *cmdCantidad;
    QToolButton *cmdPrecio;
    QToolButton *cmdCobrar;
    QToolButton *cmdCancel;
    QToolButton *Image1;
    QPushButton *Command4;
    QMenu *menuComandas;
    int m_filaBotones = -1;
    bool m_sinPreguntar = false;
    bool m_cerrada = false;
};
