/*
 * Reads, checks and stores the branch record in table sucursales. LeeNumero and Verifica are
 * static checks that a screen can run first; ActualizaSucursal and AgregaSucursal then take the
 * number already parsed. Lengths are counted in Unicode characters to match the columns' character
 * sizes. ActualizaSucursal tells a missing branch from an unchanged one with a second look-up.
 */
#include "management/sucursal.h"

#include "foundation/datos/basedatos.h"

#include <QRegularExpression>
#include <limits>

namespace {
// id_sucursal is a signed INT; the texts are VARCHAR(100), (255) and (50).
constexpr long long NumeroMinimo = std::numeric_limits<qint32>::min();
constexpr long long NumeroMaximo = std::numeric_limits<qint32>::max();
constexpr int LargoSucursal = 100;
constexpr int LargoDomicilio = 255;
constexpr int LargoIP = 50;

// Counts code points, not UTF-16 units: a character outside the basic plane counts once here,
// though QString::size gives 2.
qsizetype caracteres(const QString &t) { return t.toUcs4().size(); }

// Empty when the text fits; a 260-character domicilio against 255, for example, gives a message
// naming 260 and 255.
QString largo(const QString &campo, const QString &texto, int cabe)
{
    if (caracteres(texto) <= cabe) return {};
    return QStringLiteral("Verifique %1: tiene %2 caracteres y caben %3.").arg(campo).arg(caracteres(texto)).arg(cabe);
}
}

std::optional<DatosSucursal> Sucursales::TraeSucursal()
{
    Recordset rs = m_c.Execute(QStringLiteral("select * from sucursales order by id_sucursal limit 1"));
    // No row means the table is empty.
    if (rs.RecordCount() < 1) return std::nullopt;
    DatosSucursal d{rs.Fields("id_sucursal").texto(), rs.Fields("sucursal").texto(), rs.Fields("domicilio").texto(),
                    rs.Fields("ip_sucursal").texto()};
    rs.CloseRecordset();
    return d;
}

std::optional<long long> Sucursales::LeeNumero(const QString &texto)
{
    // ASCII digits only: the server reads no other.
    static const QRegularExpression entero(QStringLiteral("^[+-]?[0-9]+$"));
    // Blanks around the number are dropped first: " +42 " reads as 42, while "4.2", "1e3" and an
    // empty text fail the pattern.
    const QString t = texto.trimmed();
    if (!entero.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const long long n = t.toLongLong(&ok);
    // toLongLong fails on digits beyond long long, so ok covers those; the bounds then cut to the
    // INT range: 2147483647 passes and 2147483648 is refused.
    if (!ok || n < NumeroMinimo || n > NumeroMaximo) return std::nullopt;
    return n;
}

QString Sucursales::Verifica(const DatosSucursal &d)
{
    // The checks run in a fixed order and only the first failure is reported: number, blank name,
    // then the lengths of name, address and IP.
    if (!LeeNumero(d.numero))
        return QStringLiteral("Verifique la Sucursal #: escriba un número entero, sin letras ni decimales, entre %1 y %2.")
            .arg(NumeroMinimo)
            .arg(NumeroMaximo);
    // Only the name must be non-blank; its length below is counted untrimmed, blanks included.
    if (d.sucursal.trimmed().isEmpty()) return QStringLiteral("Verifique la Sucursal: escriba el nombre de la sucursal.");
    for (const QString &motivo : {largo(QStringLiteral("la Sucursal"), d.sucursal, LargoSucursal),
                                  largo(QStringLiteral("el Domicilio"), d.domicilio, LargoDomicilio),
                                  largo(QStringLiteral("la IP Sucursal"), d.ipSucursal, LargoIP)})
        if (!motivo.isEmpty()) return motivo;
    return {};
}

bool Sucursales::ActualizaSucursal(long long numero, const DatosSucursal &d)
{
    // The number enters the statement as the digits from QString::number, and LeeNumero's range
    // keeps it within the column.
    const QString id = QString::number(numero);
    const Recordset rs = m_c.Execute(
        QStringLiteral("update sucursales") + QStringLiteral(" set") + QStringLiteral(" sucursal = '") + Q(d.sucursal)
        + QStringLiteral("', ") + QStringLiteral(" domicilio = '") + Q(d.domicilio) + QStringLiteral("', ")
        + QStringLiteral(" ip_sucursal = '") + Q(d.ipSucursal) + QStringLiteral("' ") + QStringLiteral(" WHERE id_sucursal = ")
        + id);
    if (rs.filasAfectadas() > 0) return true;
    // The server counts only rows it changed: the same values saved again are no missing branch.
    return m_c.Execute(QStringLiteral("select id_sucursal from sucursales where id_sucursal = ") + id).RecordCount() > 0;
}

void Sucursales::AgregaSucursal(long long numero, const DatosSucursal &d)
{
    // Here the number goes in quoted as text, unlike the unquoted number in the update.
    m_c.Execute(QStringLiteral("insert INTO sucursales") + QStringLiteral("(id_sucursal, sucursal, domicilio, ip_sucursal) ")
                + QStringLiteral(" values ('") + QString::number(numero) + QStringLiteral("', '") + Q(d.sucursal)
                + QStringLiteral("', '") + Q(d.domicilio) + QStringLiteral("', '") + Q(d.ipSucursal)
                + QStringLiteral("');"))
        .CloseRecordset();
}
