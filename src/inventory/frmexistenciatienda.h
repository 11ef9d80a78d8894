#pragma once
// The shop stock (articulos.existencia).
#include "inventory/frmexistencias.h"

class frmExistenciaTienda : public frmExistencias {
    Q_OBJECT
public:
    explicit frmExistenciaTienda(Sesion &sesion, QWidget *parent = nullptr);
};
