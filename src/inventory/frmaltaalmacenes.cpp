#include "inventory/frmaltaalmacenes.h"

#include "foundation/basedatos.h"
#include "foundation/listgrid.h"
#include "foundation/sesion.h"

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

void frmAltaAlmacenes::BuscaAlmacen()
{
    // Only warehouses in use: eliminado = 1 marks them so.
    Recordset rs = m_sesion.conexion().Execute(QStringLiteral("select id_almacen, almacen from almacenes ")
                                               + QStringLiteral("where eliminado = 1 ") + QStringLiteral("order by id_almacen"));
    CargaListView(lista(), rs);
    rs.CloseRecordset();
    formatoLista();
}

void frmAltaAlmacenes::AgregaAlmacen(const QString &nombre)
{
    m_sesion.conexion()
        .Execute(QStringLiteral("insert INTO almacenes") + QStringLiteral("(ALMACEN, ELIMINADO) ") + QStringLiteral(" values ('")
                 + Q(nombre) + QStringLiteral("', '1');"))
        .CloseRecordset();
}

void frmAltaAlmacenes::ModificaAlmacen(const QString &nombre)
{
    m_sesion.conexion()
        .Execute(QStringLiteral("update almacenes") + QStringLiteral(" set ") + QStringLiteral(" almacen = '") + Q(nombre) + u'\''
                 + QStringLiteral(" where id_almacen = '") + QString::number(m_idElegido) + u'\'')
        .CloseRecordset();
}
