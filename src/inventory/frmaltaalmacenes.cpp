/*
 * Warehouse screen built on frmNombres and given its object names, prompts and messages. The
 * constructor fills the list straight away. Each action creates a fresh Almacenes over the session
 * and runs one statement. Modifica renames the row whose id is held in m_idElegido.
 */
#include "inventory/frmaltaalmacenes.h"

#include "inventory/almacenes.h"

frmAltaAlmacenes::frmAltaAlmacenes(Sesion &sesion, QWidget *parent)
    : frmNombres(sesion,
                 {"frmAltaAlmacenes", QStringLiteral("ALMACENES DE ARTICULOS E INSUMOS"), "lsGridAlmacen",
                  "cmdAgregarAlmacen", "cmdModificarAlmacen", "cmdBorrarAlmacen",
                  QStringLiteral("Dame el nombre del almacén."), QStringLiteral("Dame el nombre del almacén."),
                  QStringLiteral("Debe indicar el nombre del almacén!"), QStringLiteral("Almacen Registrado"),
                  QStringLiteral("Almacen Modificado")},
                 parent)
{
    BuscaAlmacen();
}

// Shows the warehouses in use in the default order, by id, under the columns id_almacen and
// almacen.
void frmAltaAlmacenes::BuscaAlmacen() { muestra(QStringLiteral("id_almacen"), QStringLiteral("almacen"), Almacenes(m_sesion).EnUso()); }

void frmAltaAlmacenes::AgregaAlmacen(const QString &nombre) { Almacenes(m_sesion).Agrega(nombre); }

void frmAltaAlmacenes::ModificaAlmacen(const QString &nombre) { Almacenes(m_sesion).Renombra(m_idElegido, nombre); }
