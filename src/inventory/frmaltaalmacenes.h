#pragma once
// The warehouses: the list of those in use, adding one, renaming one.
#include "inventory/frmnombres.h"

class frmAltaAlmacenes : public frmNombres {
    Q_OBJECT
public:
    explicit frmAltaAlmacenes(Sesion &sesion, QWidget *parent = nullptr);
    void BuscaAlmacen();
    void AgregaAlmacen(const QString &nombre);
    // Renames the warehouse m_idElegido (gIdAlmacen).
    void ModificaAlmacen(const QString &nombre);

protected:
    void Agrega(const QString &nombre) override { AgregaAlmacen(nombre); }
    void Modifica(const QString &nombre) override { ModificaAlmacen(nombre); }
};
