/*
 * Builds and runs the article catalogue's SQL on the session's connection. ListaArticulos is the
 * shared select: a left join keeps articles whose section row is missing, with a null section
 * name. BuscaArticulos and Busquita append an order and a LIKE filter to it. Verifica must pass
 * before AgregaArticulo or ActualizaArticulo, because both dereference the result of
 * Dinero::estricto. ActualizaArticulo and EliminaArticuloNow run inside a Transaccion that is
 * committed only after every statement has run.
 */
#include "inventory/catalogo.h"

#include "foundation/dinero.h"
#include "foundation/sesion.h"

namespace {
// Columns by position: 0 the id, 1 the name, 2 the public price, 3 the section's name.
const QString ListaArticulos = QStringLiteral("select ")
                               + QStringLiteral(" articulos.id_articulo, articulos.articulo AS Articulo, articulos.preciopublico AS Precio,")
                               + QStringLiteral(" seccionarticulos.seccionarticulos as Seccion") + QStringLiteral(" from articulos")
                               + QStringLiteral(" Left Join seccionarticulos On articulos.seccion = seccionarticulos.id_seccionarticulos");

// The columns' sizes in characters.
constexpr int LargoCodigo = 50;
constexpr int LargoArticulo = 150;

// Counts Unicode code points rather than UTF-16 units, so a character outside the Basic
// Multilingual Plane, such as an emoji, counts as 1 against the column size, not 2.
qsizetype caracteres(const QString &t) { return t.toUcs4().size(); }

// An empty tag (a section whose row is gone) cannot be stored as text in the
// numeric column; it is stored as "no section", as an added article without one.
QString seccionEnSentencia(const QString &tag) { return tag.isEmpty() ? QStringLiteral("0") : Q(tag); }
}

Catalogo::Catalogo(Sesion &sesion) : m_c(sesion.conexion()) {}

Recordset Catalogo::BuscaArticulos()
{
    return m_c.ExecuteTexto(ListaArticulos + QStringLiteral(" order by articulos.articulo"));
}

Recordset Catalogo::Busquita(const QString &texto)
{
    // The text is trimmed before it goes through QLike, so "  pan " searches with '%pan%'.
    return m_c.ExecuteTexto(ListaArticulos + QStringLiteral(" where articulos.articulo like ") + QStringLiteral("'%")
                       + QLike(texto.trimmed()) + QStringLiteral("%'") + QStringLiteral(" order by articulos.articulo"));
}

Recordset Catalogo::BuscaSeccionArticulos()
{
    return m_c.Execute(QStringLiteral("select * from seccionarticulos ") + QStringLiteral("order by id_seccionarticulos"));
}

QString Catalogo::Verifica(const DatosArticulo &d)
{
    if (caracteres(d.codigo) > LargoCodigo)
        return QStringLiteral("Verifique el Código: tiene %1 caracteres y caben %2.").arg(caracteres(d.codigo)).arg(LargoCodigo);
    if (caracteres(d.articulo) > LargoArticulo)
        return QStringLiteral("Verifique el Articulo: tiene %1 caracteres y caben %2.").arg(caracteres(d.articulo)).arg(LargoArticulo);
    const QString precio = d.precioPublico.trimmed();
    const auto valor = Dinero::exacto(precio);
    // Rejected when the text does not parse, or parses to 0 or less, or above 999999.99: "0" and
    // "1000000" fail, while "999999.99" passes.
    if (!valor || *valor <= Dinero() || *valor > *Dinero::estricto(QStringLiteral("999999.99")))
        return QStringLiteral("Verifique el Precio Público: escriba un número mayor a 0 y hasta 999,999.99, "
                              "con cuatro decimales a lo más (por ejemplo 12.50).");
    // An empty string is the "can be stored" answer that callers test for.
    return {};
}

void Catalogo::AgregaArticulo(const DatosArticulo &d)
{
    // Requires a price that passed Verifica; Dinero::estricto is dereferenced without a check.
    m_c.Execute(QStringLiteral("insert INTO articulos") + QStringLiteral("(id_articulo, codigo, articulo, preciopublico, seccion) ")
                + QStringLiteral(" values ('0','") + Q(d.codigo) + QStringLiteral("', '") + Q(d.articulo)
                + QStringLiteral("', '") + Dinero::estricto(d.precioPublico)->plano() + QStringLiteral("', '")
                + seccionEnSentencia(d.seccion) + QStringLiteral("');"))
        .CloseRecordset();
}

std::optional<DatosArticulo> Catalogo::TraeArticulos(long long idArticulo)
{
    Recordset rs = m_c.Execute(QStringLiteral("select * from articulos ") + QStringLiteral("where id_articulo = ")
                               + QString::number(idArticulo));
    // No row for the id means there is no article to edit.
    if (rs.RecordCount() < 1) return std::nullopt;
    DatosArticulo d;
    d.codigo = rs.Fields("codigo").texto();
    d.articulo = rs.Fields("articulo").texto();
    d.precioPublico = rs.Fields("preciopublico").texto();
    // The section field is taken before the recordset is closed, because it is read after the
    // close.
    const Campo seccion = rs.Fields("seccion");
    rs.CloseRecordset();
    // A null section gives tag "0" and an empty section name.
    if (seccion.esNulo()) {
        d.seccion = QStringLiteral("0");
        return d;
    }
    // traeSeccionArticulo
    Recordset s = m_c.Execute(QStringLiteral("select * from seccionarticulos ") + QStringLiteral("where id_seccionarticulos = ")
                              + QString::number(seccion.Value().toLongLong()));
    // If the section id has no row, d.seccion stays empty; seccionEnSentencia later stores that as
    // "0".
    if (s.RecordCount() > 0) {
        d.nombreSeccion = s.Fields("seccionarticulos").texto();
        d.seccion = s.Fields("id_seccionarticulos").texto();
    }
    s.CloseRecordset();
    return d;
}

bool Catalogo::ActualizaArticulo(long long idArticulo, const DatosArticulo &d)
{
    const QString id = QString::number(idArticulo);
    // Every statement from here up to commit runs in this transaction; the early return below
    // skips the commit.
    Transaccion tx(m_c);
    // The update's row count cannot tell a deleted article from a save that
    // changes nothing; a locking read can.
    if (m_c.Execute(QStringLiteral("select id_articulo from articulos where id_articulo = ") + id + QStringLiteral(" for update"))
            .RecordCount() < 1)
        return false;
    // Runs only after the locking read found the row; like the insert, it relies on Verifica
    // having accepted the price.
    m_c.Execute(QStringLiteral("update articulos") + QStringLiteral(" set") + QStringLiteral(" codigo = '") + Q(d.codigo)
                + QStringLiteral("', ") + QStringLiteral(" articulo = '") + Q(d.articulo) + QStringLiteral("', ")
                + QStringLiteral(" preciopublico = '") + Dinero::estricto(d.precioPublico)->plano() + QStringLiteral("', ")
                + QStringLiteral(" seccion = '") + seccionEnSentencia(d.seccion) + u'\'' + QStringLiteral(" where id_articulo = ") + id)
        .CloseRecordset();
    // Committed only once the update has run; returning true tells the caller the article was
    // stored.
    tx.commit();
    return true;
}

void Catalogo::EliminaArticuloNow(long long idArticulo)
{
    const QString id = QString::number(idArticulo);
    Transaccion tx(m_c);
    // The delete and the ecomando insert with command '3' share one transaction, committed only
    // after both statements have run.
    m_c.Execute(QStringLiteral("delete from articulos ") + QStringLiteral("where id_articulo = ") + id).CloseRecordset();
    // EnviaComandoBatch
    m_c.Execute(QStringLiteral("insert INTO ecomando") + QStringLiteral("(id_articulo, comando) ") + QStringLiteral(" values ('")
                + id + QStringLiteral("', '") + QStringLiteral("3');"))
        .CloseRecordset();
    tx.commit();
}
