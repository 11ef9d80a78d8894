#pragma once
// A supervisor's name and password before a cashier may change a line's price.
#include "foundation/vista/formaayudante.h"

class AccesoUsuario;
class Sesion;

class frmAccessCambiaPrecio : public FormaAyudante {
    Q_OBJECT
public:
    explicit frmAccessCambiaPrecio(Sesion &sesion, QWidget *parent = nullptr);
    // cmdOK ("Validar"): a supervisor authorises and the form closes; anyone
    // else is refused and the attempt goes to the audit log.
    void Validar();

signals:
    // A supervisor authorised the change: the price keypad follows.
    void autorizado();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    Sesion &m_sesion;
    AccesoUsuario *m_acceso;
};
