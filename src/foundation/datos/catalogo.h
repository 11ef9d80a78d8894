#pragma once
// The article catalogue's statements: the list, the search, one article and
// its section, the section picker, and adding, changing and deleting articles.
#include "foundation/datos/basedatos.h"
#include "foundation/datos/dinero.h"

#include <QList>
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

// One article as the lists and the searches show it.
struct FilaArticulo {
    long long id = 0;
    QString codigo;
    QString articulo;
    Dinero precio;                    // preciopublico
    Dinero existencia;                // the stock of the place searched
    std::optional<long long> seccion; // its section's id, none when NULL
};

// One article of the catalogue list, which only shows it: its price and
// section name as the server writes them.
struct FilaCatalogo {
    long long id = 0;
    QString articulo;
    QString precio;
    QString seccion; // empty without a section
};

// One article of a stock listing: its stock as the server writes it.
struct ExistenciaArticulo {
    long long id = 0;
    QString articulo;
    QString existencia;
};

class Catalogo {
public:
    explicit Catalogo(Sesion &sesion);

    // The shop's stock (`existencia`) or the general warehouse's (`almacengeneral`).
    enum class Donde { Tienda, Bodega };

    // The catalogue list by name: id, name, price and section name only, of the
    // articles whose name contains the text (every article when it is empty).
    QList<FilaCatalogo> Lista(const QString &texto = QString());
    // The article search of the counter and the stock movements: the articles
    // whose name contains the text (blanks around it ignored; every article when
    // it is empty), by name, `limite` at most (0: all of them), with the stock of
    // the place asked and their section's id.
    QList<FilaArticulo> Busca(const QString &texto, int limite, Donde donde = Donde::Tienda);
    // The article a scanned or typed code names (the code compared as a LIKE
    // pattern, as the counter always did; the first by name when several match).
    std::optional<FilaArticulo> PorCodigo(const QString &codigo);
    // The name of a section, empty when there is no such section.
    QString NombreSeccion(long long id);
    // Stock listings, by name, of the place asked: the first `limite` (0: all),
    // or one section's.
    QList<ExistenciaArticulo> Existencias(Donde donde, int limite);
    QList<ExistenciaArticulo> ExistenciasDeSeccion(Donde donde, long long idSeccion);

    // Every section, by id: the list of sections and the pickers.
    QList<IdNombre> Secciones();
    void AgregaSeccion(const QString &nombre);
    void RenombraSeccion(long long id, const QString &nombre);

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
    QList<FilaArticulo> filas(Donde donde, const QString &resto);
    Conexion &m_c;
};
