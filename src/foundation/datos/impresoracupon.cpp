/*
 * Reads and stores the receipt printer name in row 1 of impresoraticket, updating first and
 * inserting only when that row does not exist.
 */
#include "foundation/datos/impresoracupon.h"

#include "foundation/datos/basedatos.h"

std::optional<QString> ImpresoraCupon::Lee()
{
    Recordset rs = m_c.Execute(QStringLiteral("SELECT impresoraticket") + QStringLiteral(" FROM impresoraticket")
                               + QStringLiteral(" WHERE impresora = 'CUPON'"));
    // Without a 'CUPON' row the caller gets nothing rather than an empty name.
    if (rs.RecordCount() == 0) return std::nullopt;
    return rs.Fields("impresoraticket").texto();
}

void ImpresoraCupon::GuardaImpresoraCupon(const QString &nombre)
{
    const Recordset rs = m_c.Execute(QStringLiteral("UPDATE impresoraticket") + QStringLiteral(" SET ")
                                     + QStringLiteral(" impresoraticket = '") + Q(nombre) + QStringLiteral("', ")
                                     + QStringLiteral(" impresora = 'CUPON'") + QStringLiteral(" WHERE id_impresora = '1'"));
    if (rs.filasAfectadas() > 0) return;
    // The server counts only rows it changed: the same name stored again is no missing row.
    if (m_c.Execute(QStringLiteral("select id_impresora from impresoraticket where id_impresora = '1'")).RecordCount() > 0)
        return;
    // Reached only when row 1 is absent, so the insert cannot duplicate it.
    m_c.Execute(QStringLiteral("insert INTO impresoraticket") + QStringLiteral("(id_impresora, impresora, impresoraticket) ")
                + QStringLiteral(" values ('1', 'CUPON', '") + Q(nombre) + QStringLiteral("');"))
        .CloseRecordset();
}
