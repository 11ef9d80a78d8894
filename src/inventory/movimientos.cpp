/*
 * Holds the two stock documents: parsing typed quantities, numbering, collecting lines and storing
 * them. Each Guarda runs its statements inside a Transaccion and commits only at the end.
 * EntradaAlmacen inserts each line, then adds each article's total to almacengeneral. Requisicion
 * first totals its lines per article and locks and checks each article's warehouse stock; only
 * then does it insert the lines and move the totals from almacengeneral to existencia. Totals are
 * gathered in a QMap, so articles are visited in ascending id.
 */
#include "inventory/movimientos.h"

#include "foundation/datos/basedatos.h"

#include <QMap>

namespace {
const Dinero CantidadMaxima = Dinero::deEntero(999999);

// A number of four decimals at most, not above the limit; `cero` admits 0 and an empty box.
CantidadLeida lee(const QString &texto, bool cero)
{
    CantidadLeida r;
    const QString t = texto.trimmed();
    // Only the requisition rule accepts an empty box, and valor then keeps its default value.
    if (cero && t.isEmpty()) {
        r.valida = true;
        return r;
    }
    const auto v = Dinero::exacto(t);
    // With cero, any non-negative number passes; without it, the value must be above Dinero(). So
    // "0" passes for a requisition but not for a receipt, and "-1" fails both.
    const bool signo = v && (cero ? !v->negativo() : *v > Dinero());
    // An unparsable text (no value from Dinero::exacto), a wrong sign, or a value above 999999
    // such as "1000000" is refused.
    if (!v || !signo || *v > CantidadMaxima) {
        r.motivo = QStringLiteral("Verifique la Cantidad: escriba un número ") + (cero ? QStringLiteral("de 0") : QStringLiteral("mayor a 0"))
                   + QStringLiteral(" y hasta 999,999, con cuatro decimales a lo más.");
        return r;
    }
    r.valida = true;
    r.valor = *v;
    return r;
}

// The highest id of a table plus one, 1 when it is empty.
long long siguiente(Conexion &c, const QString &sql)
{
    Recordset rs = c.Execute(sql);
    // An empty table gives 1; a highest id of 41 gives 42.
    const long long n = rs.RecordCount() > 0 ? rs.Fields(0).Value().toLongLong() + 1 : 1;
    rs.CloseRecordset();
    return n;
}
}

QStringList LineaEntrada::celdas() const
{
    // The sixth cell is always "0".
    return {QString::number(idArticulo), articulo, precio.plano(), cantidad.plano(), importe().plano(), QStringLiteral("0"),
            existencia.plano()};
}

long long EntradaAlmacen::CreaConsecutivoEntrada()
{
    return siguiente(m_c, QStringLiteral("SELECT id_entrada from entradas order by id_entrada DESC LIMIT 1"));
}

CantidadLeida EntradaAlmacen::LeeCantidad(const QString &texto) { return lee(texto, false); }

void EntradaAlmacen::quita(int fila)
{
    // A row outside the list is ignored.
    if (fila >= 0 && fila < m_lineas.size()) m_lineas.removeAt(fila);
}

void EntradaAlmacen::Guarda(const QString &usuario)
{
    // The commit is reached only after every statement; an exception from any Execute leaves
    // before it.
    Transaccion tx(m_c);
    // GuardarEntradaArticulos
    for (const LineaEntrada &l : m_lineas)
        m_c.Execute(QStringLiteral("insert INTO entradas") + QStringLiteral("(id_articulo, costo, cantidad, usuario) ")
                    + QStringLiteral(" values ('") + QString::number(l.idArticulo) + QStringLiteral("', '") + l.precio.plano()
                    + QStringLiteral("', '") + l.cantidad.plano() + QStringLiteral("', '") + Q(usuario) + QStringLiteral("');"))
            .CloseRecordset();
    // GuardaExistenciaArticulos: from the stock the database holds now, in article order
    // (two saves never wait on each other in a circle).
    QMap<long long, Dinero> porArticulo;
    // Lines are summed per article: two lines of 2 and 3 for article 5 give one update adding 5.
    for (const LineaEntrada &l : m_lineas) porArticulo[l.idArticulo] += l.cantidad;
    for (auto i = porArticulo.cbegin(); i != porArticulo.cend(); ++i)
        m_c.Execute(QStringLiteral("update articulos") + QStringLiteral(" set ") + QStringLiteral(" almacengeneral = almacengeneral + (")
                    + i.value().plano() + u')' + QStringLiteral(" where id_articulo = ") + QString::number(i.key()))
            .CloseRecordset();
    tx.commit();
}

QStringList LineaRequisicion::celdas() const
{
    return {QString::number(idArticulo), articulo, cantidadTecleada, existencia.plano()};
}

long long Requisicion::CreaConsecutivoRequisicion()
{
    return siguiente(m_c, QStringLiteral("SELECT id_requisicion from requisicion_detalle order by id_requisicion DESC LIMIT 1"));
}

CantidadLeida Requisicion::LeeCantidad(const QString &texto) { return lee(texto, true); }

Dinero Requisicion::disponible(long long idArticulo, Dinero existenciaListada) const
{
    // For example, listed 10 with lines of 4 and 3 for this article gives 3; other articles' lines
    // do not count.
    Dinero d = existenciaListada;
    for (const LineaRequisicion &l : m_lineas)
        if (l.idArticulo == idArticulo) d -= l.cantidad;
    return d;
}

void Requisicion::quita(int fila)
{
    if (fila >= 0 && fila < m_lineas.size()) m_lineas.removeAt(fila);
}

Requisicion::Guardado Requisicion::Guarda(const QString &idAlmacen)
{
    Guardado g;
    QMap<long long, Dinero> porArticulo;
    QMap<long long, QString> nombres;
    // When an article has several lines, nombres keeps the name from the last one.
    for (const LineaRequisicion &l : m_lineas) {
        porArticulo[l.idArticulo] += l.cantidad;
        nombres[l.idArticulo] = l.articulo;
    }
    Transaccion tx(m_c);
    // Each article's warehouse stock as it is now, held until the save ends, in article order.
    for (auto i = porArticulo.cbegin(); i != porArticulo.cend(); ++i) {
        // "for update" locks the row until the transaction ends, so the stock checked is the stock
        // updated below.
        Recordset rs = m_c.Execute(QStringLiteral("select almacengeneral from articulos where id_articulo = ")
                                   + QString::number(i.key()) + QStringLiteral(" for update"));
        // A missing article row counts as stock Dinero().
        const Dinero hay = rs.RecordCount() > 0 ? Dinero::deValor(rs.Fields(0).Value()) : Dinero();
        // A zero total never fails. Stock 2 with lines of 1.5 and 1 totals 2.5, which fails and
        // returns the article with pedido 2.5 and hay 2.
        if (hay < i.value() && !i.value().esCero()) {
            g.articulo = nombres.value(i.key());
            g.pedido = i.value();
            g.hay = hay;
            // Leaves before any insert and without a commit.
            return g;
        }
    }
    // GuardaRequisicionDetalle
    for (const LineaRequisicion &l : m_lineas)
        m_c.Execute(QStringLiteral("insert INTO requisicion_detalle ") + QStringLiteral("(id_articulo, cantidad, id_almacen) ")
                    + QStringLiteral(" values ('") + QString::number(l.idArticulo) + QStringLiteral("', '") + l.cantidad.plano()
                    + QStringLiteral("', '") + Q(idAlmacen) + QStringLiteral("');"))
            .CloseRecordset();
    // GuardaExistenciaArticulos, then GuardaExistenciaTienda
    for (auto i = porArticulo.cbegin(); i != porArticulo.cend(); ++i)
        m_c.Execute(QStringLiteral("update articulos") + QStringLiteral(" set ") + QStringLiteral(" almacengeneral = almacengeneral - (")
                    + i.value().plano() + u')' + QStringLiteral(" where id_articulo = ") + QString::number(i.key()))
            .CloseRecordset();
    // The same per-article totals are added to the shop stock.
    for (auto i = porArticulo.cbegin(); i != porArticulo.cend(); ++i)
        m_c.Execute(QStringLiteral("update articulos") + QStringLiteral(" set ") + QStringLiteral(" existencia = existencia + (")
                    + i.value().plano() + u')' + QStringLiteral(" where id_articulo = ") + QString::number(i.key()))
            .CloseRecordset();
    tx.commit();
    // hecho is set only after the commit.
    g.hecho = true;
    return g;
}
