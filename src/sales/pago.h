#pragma once
// Payment of a saved ticket: the method chooser, the cash and card forms, and
// the phone number of a top-up. They work on the sale and hand the next step
// back to the sales screen.
#include "foundation/vista/formaayudante.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QToolButton;
class Venta;

class frmFormaDePago : public FormaAyudante {
    Q_OBJECT
public:
    explicit frmFormaDePago(QWidget *parent = nullptr);
    void Efectivo();
    void Tarjeta();
    void Regresar();
signals:
    void efectivoElegido();
    void tarjetaElegida();
protected:
    void keyPressEvent(QKeyEvent *e) override;
};

class frmPagoEfectivo : public FormaAyudante {
    Q_OBJECT
public:
    explicit frmPagoEfectivo(Venta &venta, QWidget *parent = nullptr);
    void Confirmar();
    // False when nothing could be recorded and the sale stays on screen.
    bool RegistraPagoEfectivo();
signals:
    // The payment is recorded (or there was nothing to pay): the receipt follows.
    void pagado();
private:
    void cambio();
    QPointer<Venta> m_venta;
    QLabel *lblAPagar;
    QLineEdit *txtEfectivo;
    QLabel *lblCambio;
    QToolButton *Image2;
};

class frmPagoTarjetas : public FormaAyudante {
    Q_OBJECT
public:
    explicit frmPagoTarjetas(Venta &venta, QWidget *parent = nullptr);
    void Confirmar();
    bool RegistraPagoTarjeta(const QString &CuentaPago);
signals:
    void pagado();
private:
    QPointer<Venta> m_venta;
    QLineEdit *txtSaldo;
    QLineEdit *txtComision;
    QLineEdit *txtPagoTarjeta;
    QLineEdit *txtEfectivo;
    QLabel *lblCambio;
    QToolButton *Image2;
};

// The phone number of a top-up sale, handed back at its tenth character.
class frmNumeroRecarga : public FormaAyudante {
    Q_OBJECT
public:
    // nombre: "frmNumeroTelcel" or "frmNumeroMovi".
    explicit frmNumeroRecarga(const QString &nombre, QWidget *parent = nullptr);
signals:
    void telefonoTomado(const QString &telefono);
    // Closed before the tenth character.
    void cerradaSinTelefono();
protected:
    void closeEvent(QCloseEvent *e) override;
private:
    void cambioTelefono();
    QWidget *Frame2;
    QLineEdit *txtTelefono;
    bool m_tomado = false;
};
