#pragma once
// Payment: the method chooser, the cash and card forms, and the end of a sale.
#include "foundation/dinero.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// Records one payment line and marks the ticket paid, both or neither.
// False when the server refused (the cashier was told; nothing recorded).
bool RegistraPago(const QString &cuenta, const QString &concepto, const QString &importe, const QString &pagada,
                  const QString &aviso);
// Prints the receipt, closes the sales screen and opens the next ticket.
void TerminaVenta();

class frmFormaDePago : public QWidget {
    Q_OBJECT
public:
    explicit frmFormaDePago(QWidget *parent = nullptr);
    void Efectivo();
    void Tarjeta();
    void Regresar();
protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
private:
    bool m_eligio = false;
};

class frmPagoEfectivo : public QWidget {
    Q_OBJECT
public:
    explicit frmPagoEfectivo(QWidget *parent = nullptr);
    void Confirmar();
    // False when nothing could be recorded and the sale stays open.
    bool RegistraPagoEfectivo();
protected:
    void closeEvent(QCloseEvent *e) override;
private:
    void cambio();
    QLabel *lblAPagar;
    QLineEdit *txtEfectivo;
    QLabel *lblCambio;
    QToolButton *Image2;
};

class frmPagoTarjetas : public QWidget {
    Q_OBJECT
public:
    explicit frmPagoTarjetas(QWidget *parent = nullptr);
    void Confirmar();
    bool RegistraPagoTarjeta(const QString &CuentaPago);
    static long long RedondeaArriba(Dinero valor);
protected:
    void closeEvent(QCloseEvent *e) override;
private:
    QLineEdit *txtSaldo;
    QLineEdit *txtComision;
    QLineEdit *txtPagoTarjeta;
    QLineEdit *txtEfectivo;
    QLabel *lblCambio;
    QToolButton *Image2;
};

// The phone number of a top-up sale; the two receipts print at its tenth character.
class frmNumeroRecarga : public QWidget {
    Q_OBJECT
public:
    // nombre: "frmNumeroTelcel" or "frmNumeroMovi".
    explicit frmNumeroRecarga(const QString &nombre, QWidget *parent = nullptr);
protected:
    void closeEvent(QCloseEvent *e) override;
private:
    void cambioTelefono();
    QWidget *Frame2;
    QLineEdit *txtTelefono;
    bool m_impreso = false;
};
