#pragma once
#include "foundation/datos/turno.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

class GloboTicket;
class ListGrid;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QTimer;
class QToolButton;
class Sesion;

// The home screen of a logged-in user: the day's actions and, for
// administrators, the shift's tickets with the cash and card totals.
class frmFrontVenta : public QWidget {
    Q_OBJECT
public:
    explicit frmFrontVenta(Sesion &sesion, QWidget *parent = nullptr);
    ~frmFrontVenta() override;

    // Counts the shift's cut and shows it in the grid.
    void LosTurnos(long long turno);
    void BotonCerrarTurno();
    void Imprimir();
    void Vender();
    void Gerencia();
    void Salir();
    // cmdCambiaPassword: the user's own password, in a form over this screen.
    void CambiaPassword();
    // cmdAbreCajon (administrators): the drawer's pulse to the receipt printer, with an audit row.
    void AbreCajon();
    // lblRespaldo: shown while the last backup's status is a failure.
    void MuestraRespaldo();

    // The figures of the last "ACTUALIZA VENTA ACTUAL" (or of the closing), which "IMPRIMIR" prints.
    const CorteCaja &corte() const { return m_corte; }

    // Set by whoever opens the screen. True when a sale in progress keeps the
    // till from `accion` (the user has been told).
    std::function<bool(const QString &accion)> rehusaPorVentaEnCurso;
    // Opens the management menu; this screen then closes. Empty: GERENCIA opens nothing.
    std::function<void()> abreGerencia;

signals:
    // VENDER.
    void venderPedido();
    // The exit screen takes this screen's place.
    void salirPedido();
    // An administrator double-clicked a ticket of the shift's grid: a copy of its receipt.
    void reimpresionPedida(long long ticket);

private:
    // The screen's regions, then its signals, then what it shows first.
    QLayout *construyeAcciones();
    QWidget *construyeVentaActual();
    QWidget *construyeImagen();
    QWidget *construyeAvisoRespaldo();
    void conecta();
    void carga();
    bool rehusa(const QString &accion) const { return rehusaPorVentaEnCurso && rehusaPorVentaEnCurso(accion); }
    void muestraCorte(const CorteCaja &corte);
    void cierraPantalla();

    Sesion &m_sesion;
    CorteCaja m_corte;
    ListGrid *lsGridTurnos;
    GloboTicket *m_globo;   // the articles of the ticket under the pointer
    QLabel *FechaPrincipal;
    QLabel *lblhora;
    QLabel *lblElTurno;
    QLabel *lblSucursal;
    QGroupBox *Frame2;
    QLabel *Image3;
    QPushButton *Command2;        // GERENCIA
    QPushButton *m_vender;        // Command6
    QPushButton *m_cerrarTurno;   // Command4
    QPushButton *m_ventaActual;   // cmdVentaActual
    QPushButton *m_imprimir;      // cmdImprimir
    QToolButton *m_salir;         // Image1
    QToolButton *m_cambiaPassword;
    QToolButton *m_abreCajon;
    QTimer *timerHora;
    QTimer *timerRespaldo;
    QLabel *lblRespaldo;
};
