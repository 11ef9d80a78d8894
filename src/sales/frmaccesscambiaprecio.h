#pragma once
// A supervisor's name and password before a cashier may change a line's price.
#include <QPointer>
#include <QWidget>

class QLineEdit;
class frmVentas;

class frmAccessCambiaPrecio : public QWidget {
    Q_OBJECT
public:
    // `fila` is the line whose price will change.
    frmAccessCambiaPrecio(frmVentas *ventas, int fila);
    // cmdOK ("Validar"): a supervisor opens the price keypad; anyone else is
    // refused and the attempt goes to the audit log.
    void Validar();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void faltaPassword();
    QPointer<frmVentas> m_ventas;
    int m_fila;
    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    bool m_cerrado = false;
};
