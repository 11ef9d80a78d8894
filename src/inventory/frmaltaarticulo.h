/*
 * The form that registers a new article, built on FormaArticulo; its almacena override holds the
 * saving step.
 */
#pragma once
// A new article.
#include "inventory/formaarticulo.h"

class frmAltaArticulo : public FormaArticulo {
    Q_OBJECT
public:
    explicit frmAltaArticulo(Sesion &sesion, QWidget *parent = nullptr);
    void AgregaArticulo();

protected:
    void almacena() override;
};
