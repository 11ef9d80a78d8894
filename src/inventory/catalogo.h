#pragma once
// The article catalogue's statements: the list, the search, one article and
// its section, the section picker, and adding, changing and deleting articles.
#include "foundation/basedatos.h"

#include <QString>
#include <optional>

class Sesion;

// What the article forms show and store. `seccion` is the section box's tag:
// the section id as text, what is stored in articulos.seccion.
struct DatosArticulo {
    QString codigo;
    QString articulo;
    QString precioPublico;
    QString seccion;
    QString nombreSeccion;  // shown in the section box
};

class Catalogo {
public:
    explicit Catalogo(Sesion &sesion);

    // The whole catalogue by name, with each article's section name (left join).
    Recordset BuscaArticulos();
    // The articles whose name contains the text (blanks around it ignored).
    Recordset Busquita(const QString &texto);
    // Every section, by id: the picker of the article forms.
    Recordset BuscaSeccionArticulos();

    // Empty when the article can be stored; otherwise what to tell the user,
    // naming the field: a price that is not a number above 0 and up to
    // 999,999.99 with four decimals at most, or a text longer than its column.
    static QString Verifica(const DatosArticulo &d);

    void AgregaArticulo(const DatosArticulo &d);
    // The article as the editor shows it; nothing when there is no such article.
    // A null section reads as tag "0"; a section id with no row as an empty tag.
    std::optional<DatosArticulo> TraeArticulos(long long idArticulo);
    // False, and nothing stored, when the article no longer exists.
    bool ActualizaArticulo(long long idArticulo, const DatosArticulo &d);
    // The article's delete and its command row ('3'), both or neither.
    void EliminaArticuloNow(long long idArticulo);

private:
    Conexion &m_c;
};
