#include "inventory/frmexistenciabodega.h"

frmExistenciaBodega::frmExistenciaBodega(Sesion &sesion, QWidget *parent)
    : frmExistencias(sesion,
                     {"frmExistenciaBodega", QStringLiteral("EXISTENCIA DE ARTICULOS BODEGA"),
                      QStringLiteral(" articulos.id_articulo, articulos.articulo AS Articulo, articulos.almacengeneral AS Existencias"),
                      QStringLiteral(" order by articulos.articulo LIMIT 20"), QStringLiteral("Existencias de Articulos BODEGA"),
                      QStringLiteral("ALMACEN GENERAL")},
                     parent)
{
}
