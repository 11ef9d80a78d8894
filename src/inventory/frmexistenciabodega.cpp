/*
 * Configures the shared stock listing for the general warehouse and starts its printout scope
 * caption at ALMACEN GENERAL.
 */
#include "inventory/frmexistenciabodega.h"

frmExistenciaBodega::frmExistenciaBodega(Sesion &sesion, QWidget *parent)
    : frmExistencias(sesion,
                     {"frmExistenciaBodega", QStringLiteral("EXISTENCIA DE ARTICULOS BODEGA"),
                      Catalogo::Donde::Bodega, QStringLiteral("Existencias de Articulos BODEGA"),
                      QStringLiteral("ALMACEN GENERAL")},
                     parent)
{
}
