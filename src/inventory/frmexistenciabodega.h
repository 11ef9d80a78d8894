/*
 * Declares the warehouse variant of frmExistencias, which adds only a constructor.
 */
#pragma once
// The general-warehouse stock (articulos.almacengeneral).
#include "inventory/frmexistencias.h"

class frmExistenciaBodega : public frmExistencias {
    Q_OBJECT
public:
    explicit frmExistenciaBodega(Sesion &sesion, QWidget *parent = nullptr);
};
