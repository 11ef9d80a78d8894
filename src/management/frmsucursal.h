#pragma once
// The branch data: number, name, address and network address of the one
// branch record, created when there is none and changed afterwards.
#include "foundation/vista/formaayudante.h"
#include "management/sucursal.h"

class QLineEdit;
class Sesion;

class frmSucursal : public FormaAyudante {
    Q_OBJECT
public:
    explicit frmSucursal(Sesion &sesion, QWidget *parent = nullptr);

    // Fills the boxes from the stored branch; warns when there is none.
    void TraeSucursal();
    // cmdAceptar: updates the branch while the till has a branch name,
    // otherwise registers it; the till's branch follows what was stored.
    // Boxes that cannot be stored, a branch number with no row or a refusal
    // by the server leave the screen, the table and the till as they were.
    void Aceptar();

private:
    void ActualizaSucursal(long long numero, const DatosSucursal &d);
    void AgregaSucursal(long long numero, const DatosSucursal &d);
    DatosSucursal datos() const;

    Sesion &m_sesion;
    Sucursales m_sucursales;
    QLineEdit *txtSucursalNumero;
    QLineEdit *txtSucursal;
    QLineEdit *txtDomicilio;
    QLineEdit *txtIPSucursal;
};
