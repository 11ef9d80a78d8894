#include "inventory/frmexistenciatienda.h"

frmExistenciaTienda::frmExistenciaTienda(Sesion &sesion, QWidget *parent)
    : frmExistencias(sesion,
                     {"frmExistenciaTienda", QStringLiteral("EXISTENCIA DE ARTICULOS EN TIENDA"),
                      Catalogo::Donde::Tienda, QStringLiteral("Existencias de Articulos TIENDA"),
                      QString()},
                     parent)
{
}
