#pragma once
// The on-screen keypads that change the quantity or the price of the selected
// line of the sales screen. Both keep the ticket total exact: confirming takes
// the line's old amount off, closing adds its new amount (0 when nothing was
// confirmed).
#include "foundation/dinero.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;
class frmVentas;

class frmTeclado : public QWidget {
    Q_OBJECT
public:
    // Appends the key's digit (0 to 9) or "." (10) to the value box.
    void Tecla(int indice);
    // Image2: the typed value replaces the line's quantity or price.
    void Confirma();
    QLineEdit *caja() const { return m_caja; }
    int fila() const { return m_fila; }

protected:
    struct Diseno {
        const char *nombre;       // frmDameCantidad / frmDamePrecio
        QString ventana;
        QString titulo;           // Label1
        QString marco;            // FrameCheque
        const char *caja;         // txtCantidad / txtPrecio
        QString verificar;        // refusal of a value below 1
        int columna;              // the line's column it rewrites
        Dinero *valor;            // gCantidadLinea / gPrecioLinea
    };
    frmTeclado(frmVentas *ventas, int fila, const Diseno &d);
    void closeEvent(QCloseEvent *e) override;

private:
    QPointer<frmVentas> m_ventas;
    int m_fila;
    Diseno m_d;
    QLineEdit *m_caja;
    bool m_cerrado = false;
};

// Quantity of the line (its price travels in gPrecioLinea).
class frmDameCantidad : public frmTeclado {
    Q_OBJECT
public:
    frmDameCantidad(frmVentas *ventas, int fila);
};

// Price of the line (its quantity travels in gCantidadLinea).
class frmDamePrecio : public frmTeclado {
    Q_OBJECT
public:
    frmDamePrecio(frmVentas *ventas, int fila);
};
