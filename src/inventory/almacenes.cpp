/*
 * Runs the warehouse statements on the session's connection. It lists the rows with eliminado = 1,
 * ordered by id or by name, inserts a new row marked 1, and renames a row by its id. Each call
 * executes one statement.
 */
#include "inventory/almacenes.h"

#include "foundation/datos/sesion.h"

Almacenes::Almacenes(Sesion &sesion) : m_c(sesion.conexion()) {}

QList<IdNombre> Almacenes::EnUso(Orden orden)
{
    QList<IdNombre> r;
    // The ORDER BY column comes from one of two fixed literals, never from caller text.
    for (Recordset rs = m_c.Execute(QStringLiteral("select id_almacen, almacen from almacenes where eliminado = 1 order by ")
                                    + (orden == Orden::PorId ? QStringLiteral("id_almacen") : QStringLiteral("almacen")));
         !rs.Eof(); rs.MoveNext())
        r.append({rs.Fields(0).Value().toLongLong(), rs.Fields(1).texto()});
    return r;
}

void Almacenes::Agrega(const QString &nombre)
{
    // The insert returns no rows, so its recordset is closed straight away, as is the update's
    // below.
    m_c.Execute(QStringLiteral("insert INTO almacenes") + QStringLiteral("(ALMACEN, ELIMINADO) ") + QStringLiteral(" values ('")
                + Q(nombre) + QStringLiteral("', '1');"))
        .CloseRecordset();
}

void Almacenes::Renombra(long long id, const QString &nombre)
{
    m_c.Execute(QStringLiteral("update almacenes") + QStringLiteral(" set ") + QStringLiteral(" almacen = '") + Q(nombre) + u'\''
                + QStringLiteral(" where id_almacen = '") + QString::number(id) + u'\'')
        .CloseRecordset();
}
