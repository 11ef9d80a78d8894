#include "inventory/frmexistenciatienda.h"

frmExistenciaTienda::frmExistenciaTienda(Sesion &sesion, QWidget *parent)
    : frmExistencias(sesion,
                     {"frmExistenciaTienda", QStringLiteral("EXISTENCIA DE ARTICULOS EN TIENDA"),
                      QStringLiteral(" articulos.id_articulo, articulos.articulo AS Articulo, articulos.existencia AS Existencias"),
                      QStringLiteral(" order by articulos.articulo limit 20"), QStringLiteral("Existencias de Articulos TIENDA"),
                      QString()},
                     parent)
{
}
