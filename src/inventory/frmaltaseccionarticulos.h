#pragma once
// The article sections: the list, adding one, renaming one.
#include "inventory/frmnombres.h"

class frmAltaSeccionArticulos : public frmNombres {
    Q_OBJECT
public:
    explicit frmAltaSeccionArticulos(Sesion &sesion, QWidget *parent = nullptr);
    void BuscaSeccionArticulos();
    void AgregaSeccionArticulo(const QString &nombre);
    // Renames the section m_idElegido (gIdSeccion).
    void ModificaSeccion(const QString &nombre);

protected:
    void Agrega(const QString &nombre) override { AgregaSeccionArticulo(nombre); }
    void Modifica(const QString &nombre) override { ModificaSeccion(nombre); }
};
