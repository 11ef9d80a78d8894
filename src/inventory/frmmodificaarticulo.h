#pragma once
// Changes an article picked on the catalogue list.
#include "inventory/formaarticulo.h"

class frmModificaArticulo : public FormaArticulo {
    Q_OBJECT
public:
    // `idArticulo` is the article picked on the list (gIdArticulo).
    frmModificaArticulo(Sesion &sesion, long long idArticulo, QWidget *parent = nullptr);
    // Shows the article; empty boxes when there is no such article.
    void TraeArticulos(long long idArticulo);
    // False when the article no longer exists (another till deleted it).
    bool ActualizaArticulo();
    long long idArticulo() const { return m_idArticulo; }

protected:
    void almacena() override;

private:
    long long m_idArticulo;
};
