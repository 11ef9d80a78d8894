#pragma once
// The on-screen keypads that take a new quantity or price for a line of the
// sale. They hand the value back; the sales screen changes its sale.
#include "foundation/datos/dinero.h"
#include "foundation/vista/formaayudante.h"

class QLineEdit;

class frmTeclado : public FormaAyudante {
    Q_OBJECT
public:
    // Appends the key's digit (0 to 9) or "." (10) to the value box.
    void Tecla(int indice);
    // Image2: a value of at least 1 is handed back and the keypad closes;
    // anything else is refused and the keypad stays.
    void Confirma();
    QLineEdit *caja() const { return m_caja; }
    // The line the value is for.
    int fila() const { return m_fila; }

signals:
    void valorTomado(Dinero valor);

protected:
    struct Diseno {
        const char *nombre;       // frmDameCantidad / frmDamePrecio
        QString ventana;
        QString titulo;           // Label1
        QString marco;            // FrameCheque
        const char *caja;         // txtCantidad / txtPrecio
        QString verificar;        // refusal of a value below 1
        Dinero maximo;            // the highest value taken
        QString excede;           // refusal of a value above it
    };
    frmTeclado(int fila, const Diseno &d, QWidget *parent);

private:
    int m_fila;
    Diseno m_d;
    QLineEdit *m_caja;
};

// Quantity of the line.
class frmDameCantidad : public frmTeclado {
    Q_OBJECT
public:
    explicit frmDameCantidad(int fila, QWidget *parent = nullptr);
};

// Price of the line.
class frmDamePrecio : public frmTeclado {
    Q_OBJECT
public:
    explicit frmDamePrecio(int fila, QWidget *parent = nullptr);
};
