/*
 * Reads and writes the articulos and seccionarticulos tables for the catalogue screens through the
 * session's Conexion, building each statement as text with user text escaped by Q or QLike. Lista
 * and the whole-catalogue Existencias use ExecuteTexto, since those values are only shown. Busca
 * and PorCodigo share filas, which reads the shop's or the general warehouse's stock column as
 * Donde says. AgregaArticulo and ActualizaArticulo dereference Dinero::estricto of the price, so
 * they need a price that parses. ActualizaArticulo and EliminaArticuloNow run inside a
 * Transaccion, which rolls back unless committed.
 */
#include "foundation/datos/catalogo.h"

#include "foundation/datos/dinero.h"
#include "foundation/datos/sesion.h"

namespace {
// The left join keeps an article whose section row is missing or whose seccion is 0; its Seccion
// then comes back NULL, which the text result keeps as a null text.
const QString ListaArticulos = QStringLiteral("select ")
                               + QStringLiteral(" articulos.id_articulo, articulos.articulo AS Articulo, articulos.preciopublico AS Precio,")
                               + QStringLiteral(" seccionarticulos.seccionarticulos as Seccion") + QStringLiteral(" from articulos")
                               + QStringLiteral(" Left Join seccionarticulos On articulos.seccion = seccionarticulos.id_seccionarticulos");

// The columns' sizes in characters.
constexpr int LargoCodigo = 50;
constexpr int LargoArticulo = 150;

// Counts code points, not UTF-16 units, as the columns count characters: "a😀" has size 3 but gives
// 2 here.
qsizetype caracteres(const QString &t) { return t.toUcs4().size(); }

// An empty tag (a section whose row is gone) cannot be stored as text in the
// numeric column; it is stored as "no section", as an added article without one.
QString seccionEnSentencia(const QString &tag) { return tag.isEmpty() ? QStringLiteral("0") : Q(tag); }

// The name condition of the list and the search; blanks around the text ignored.
QString nombreContiene(const QString &columna, const QString &texto)
{
    // Blanks around the text are dropped, and an empty or all-blank text adds no condition, so
    // every article is listed. Otherwise "  caf " gives " where <columna> like '%caf%'"; QLike
    // keeps a typed % or _ as a wildcard.
    const QString t = texto.trimmed();
    return t.isEmpty() ? QString() : QStringLiteral(" where ") + columna + QStringLiteral(" like '%") + QLike(t) + QStringLiteral("%'");
}
}

Catalogo::Catalogo(Sesion &sesion) : m_c(sesion.conexion()) {}

QList<FilaCatalogo> Catalogo::Lista(const QString &texto)
{
    // Only shown, and up to the whole catalogue: read as text.
    Recordset rs = m_c.ExecuteTexto(ListaArticulos + nombreContiene(QStringLiteral("articulos.articulo"), texto)
                                    + QStringLiteral(" order by articulos.articulo"));
    QList<FilaCatalogo> r;
    r.reserve(rs.RecordCount());
    // Columns go by position in ListaArticulos' order (id, Articulo, Precio, Seccion); an id text
    // that does not parse gives 0.
    for (; !rs.Eof(); rs.MoveNext()) r.append({rs.textoEn(0).toLongLong(), rs.textoEn(1), rs.textoEn(2), rs.textoEn(3)});
    return r;
}

QList<FilaArticulo> Catalogo::Busca(const QString &texto, int limite, Donde donde)
{
    // A limite of 0 or less means no limit. The bare column name is enough because filas reads
    // articulos alone.
    return filas(donde, nombreContiene(QStringLiteral("articulo"), texto) + QStringLiteral(" order by articulo")
                            + (limite > 0 ? QStringLiteral(" limit ") + QString::number(limite) : QString()));
}

std::optional<FilaArticulo> Catalogo::PorCodigo(const QString &codigo)
{
    // No % is added, so the whole code must match, but a % or _ in it stays a wildcard: "A_1" also
    // finds "AB1". Of several matches, the first by name is taken, always from the shop's stock.
    const QList<FilaArticulo> r = filas(Donde::Tienda, QStringLiteral(" where codigo like '") + QLike(codigo) + QStringLiteral("'")
                                                           + QStringLiteral(" order by articulo limit 1"));
    if (r.isEmpty()) return std::nullopt;
    return r.first();
}

QString Catalogo::NombreSeccion(long long id)
{
    Recordset rs = m_c.Execute(QStringLiteral("select seccionarticulos from seccionarticulos where id_seccionarticulos = ")
                               + QString::number(id));
    // An id with no section row gives the empty text.
    return rs.RecordCount() > 0 ? rs.Fields(0).texto() : QString();
}

QList<FilaArticulo> Catalogo::filas(Donde donde, const QString &resto)
{
    // The shop's columns are all in the name index, which then answers alone.
    Recordset rs = m_c.Execute(QStringLiteral("select id_articulo, codigo, articulo, preciopublico, ")
                               + (donde == Donde::Tienda ? QStringLiteral("existencia") : QStringLiteral("almacengeneral"))
                               + QStringLiteral(", seccion from articulos") + resto);
    QList<FilaArticulo> r;
    r.reserve(rs.RecordCount());
    for (; !rs.Eof(); rs.MoveNext()) {
        FilaArticulo a;
        a.id = rs.Fields(0).Value().toLongLong();
        a.codigo = rs.Fields(1).texto();
        a.articulo = rs.Fields(2).texto();
        a.precio = Dinero::deValor(rs.Fields(3).Value());
        // Column 4 is existencia or almacengeneral, as Donde chose.
        a.existencia = Dinero::deValor(rs.Fields(4).Value());
        const Campo seccion = rs.Fields(5);
        // A NULL section leaves a.seccion at its default.
        if (!seccion.esNulo()) a.seccion = seccion.Value().toLongLong();
        r.append(std::move(a));
    }
    return r;
}

namespace {
// When todas is true, textoEn returns texts stored while reading; otherwise it formats each value
// when asked. Both go through textoDeValor, so the rows come out the same.
QList<ExistenciaArticulo> existencias(Conexion &c, Catalogo::Donde donde, const QString &resto, bool todas)
{
    const QString sql = QStringLiteral("select articulos.id_articulo, articulos.articulo, ")
                        + (donde == Catalogo::Donde::Tienda ? QStringLiteral("articulos.existencia")
                                                            : QStringLiteral("articulos.almacengeneral"))
                        + QStringLiteral(" from articulos") + resto;
    // The whole catalogue is only shown: it is read as text.
    Recordset rs = todas ? c.ExecuteTexto(sql) : c.Execute(sql);
    QList<ExistenciaArticulo> r;
    r.reserve(rs.RecordCount());
    for (; !rs.Eof(); rs.MoveNext()) r.append({rs.textoEn(0).toLongLong(), rs.textoEn(1), rs.textoEn(2)});
    return r;
}
}

QList<ExistenciaArticulo> Catalogo::Existencias(Donde donde, int limite)
{
    // A limite of 0 or less means the whole catalogue, which is then read as text.
    return existencias(m_c, donde,
                       QStringLiteral(" order by articulos.articulo")
                           + (limite > 0 ? QStringLiteral(" limit ") + QString::number(limite) : QString()),
                       limite <= 0);
}

QList<ExistenciaArticulo> Catalogo::ExistenciasDeSeccion(Donde donde, long long idSeccion)
{
    // The id is number text, so nothing in it needs escaping.
    return existencias(m_c, donde,
                       QStringLiteral(" where articulos.seccion = '") + QString::number(idSeccion) + u'\''
                           + QStringLiteral(" order by articulos.articulo"),
                       false);
}

QList<IdNombre> Catalogo::Secciones()
{
    QList<IdNombre> r;
    for (Recordset rs = m_c.Execute(QStringLiteral("select id_seccionarticulos, seccionarticulos from seccionarticulos ")
                                    + QStringLiteral("order by id_seccionarticulos"));
         !rs.Eof(); rs.MoveNext())
        r.append({rs.Fields(0).Value().toLongLong(), rs.Fields(1).texto()});
    return r;
}

void Catalogo::AgregaSeccion(const QString &nombre)
{
    m_c.Execute(QStringLiteral("insert INTO seccionarticulos") + QStringLiteral("(seccionarticulos) ") + QStringLiteral(" values ('")
                + Q(nombre) + QStringLiteral("');"))
        .CloseRecordset();
}

void Catalogo::RenombraSeccion(long long id, const QString &nombre)
{
    // An id with no row updates nothing and raises no error.
    m_c.Execute(QStringLiteral("update seccionarticulos") + QStringLiteral(" set") + QStringLiteral(" seccionarticulos = '")
                + Q(nombre) + u'\'' + QStringLiteral(" where id_seccionarticulos = '") + QString::number(id) + u'\'')
        .CloseRecordset();
}

QString Catalogo::Verifica(const DatosArticulo &d)
{
    // The checks run in order and the first one that fails gives the message; the empty text means
    // the data can be saved.
    if (caracteres(d.codigo) > LargoCodigo)
        return QStringLiteral("Verifique el Código: tiene %1 caracteres y caben %2.").arg(caracteres(d.codigo)).arg(LargoCodigo);
    if (caracteres(d.articulo) > LargoArticulo)
        return QStringLiteral("Verifique el Articulo: tiene %1 caracteres y caben %2.").arg(caracteres(d.articulo)).arg(LargoArticulo);
    const QString precio = d.precioPublico.trimmed();
    const auto valor = Dinero::exacto(precio);
    // A price is refused when Dinero::exacto gives no value, when it is not above Dinero(), or
    // when it is above 999999.99; "1000000" fails on that bound.
    if (!valor || *valor <= Dinero() || *valor > *Dinero::estricto(QStringLiteral("999999.99")))
        return QStringLiteral("Verifique el Precio Público: escriba un número mayor a 0 y hasta 999,999.99, "
                              "con cuatro decimales a lo más (por ejemplo 12.50).");
    return {};
}

void Catalogo::AgregaArticulo(const DatosArticulo &d)
{
    // seccionEnSentencia stores an empty section as 0; the price goes in as Dinero's plain text.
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
    // No row for the id gives nothing.
    if (rs.RecordCount() < 1) return std::nullopt;
    DatosArticulo d;
    d.codigo = rs.Fields("codigo").texto();
    d.articulo = rs.Fields("articulo").texto();
    d.precioPublico = rs.Fields("preciopublico").texto();
    const Campo seccion = rs.Fields("seccion");
    // The seccion Campo holds its own copy of the value, so it is still readable after
    // CloseRecordset clears the rows.
    rs.CloseRecordset();
    if (seccion.esNulo()) {
        // A NULL section is shown as "0", as if the article had none.
        d.seccion = QStringLiteral("0");
        return d;
    }
    // traeSeccionArticulo
    Recordset s = m_c.Execute(QStringLiteral("select * from seccionarticulos ") + QStringLiteral("where id_seccionarticulos = ")
                              + QString::number(seccion.Value().toLongLong()));
    if (s.RecordCount() > 0) {
        d.nombreSeccion = s.Fields("seccionarticulos").texto();
        // seccion is taken from the section row itself, so when that row is gone, seccion and
        // nombreSeccion stay at their defaults.
        d.seccion = s.Fields("id_seccionarticulos").texto();
    }
    s.CloseRecordset();
    return d;
}

bool Catalogo::ActualizaArticulo(long long idArticulo, const DatosArticulo &d)
{
    const QString id = QString::number(idArticulo);
    // The guard opens before the locking read, so the early return false leaves it uncommitted;
    // its destructor then rolls back and releases the row lock.
    Transaccion tx(m_c);
    // The update's row count cannot tell a deleted article from a save that
    // changes nothing; a locking read can.
    if (m_c.Execute(QStringLiteral("select id_articulo from articulos where id_articulo = ") + id + QStringLiteral(" for update"))
            .RecordCount() < 1)
        return false;
    // The price is dereferenced from Dinero::estricto, so it must parse.
    m_c.Execute(QStringLiteral("update articulos") + QStringLiteral(" set") + QStringLiteral(" codigo = '") + Q(d.codigo)
                + QStringLiteral("', ") + QStringLiteral(" articulo = '") + Q(d.articulo) + QStringLiteral("', ")
                + QStringLiteral(" preciopublico = '") + Dinero::estricto(d.precioPublico)->plano() + QStringLiteral("', ")
                + QStringLiteral(" seccion = '") + seccionEnSentencia(d.seccion) + u'\'' + QStringLiteral(" where id_articulo = ") + id)
        .CloseRecordset();
    tx.commit();
    return true;
}

void Catalogo::EliminaArticuloNow(long long idArticulo)
{
    const QString id = QString::number(idArticulo);
    // The delete and the ecomando row with comando 3 commit together or not at all. An id with no
    // article still gets its ecomando row, since the delete's row count is not checked.
    Transaccion tx(m_c);
    m_c.Execute(QStringLiteral("delete from articulos ") + QStringLiteral("where id_articulo = ") + id).CloseRecordset();
    // EnviaComandoBatch
    m_c.Execute(QStringLiteral("insert INTO ecomando") + QStringLiteral("(id_articulo, comando) ") + QStringLiteral(" values ('")
                + id + QStringLiteral("', '") + QStringLiteral("3');"))
        .CloseRecordset();
    tx.commit();
}
