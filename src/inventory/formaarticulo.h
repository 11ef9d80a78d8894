#pragma once
// The article form: code, name, public price and section with its picker.
// One design for adding an article and for changing one.
#include "foundation/datos/catalogo.h"
#include "foundation/vista/formaayudante.h"

class ListGrid;
class QLineEdit;
class QPushButton;
class Sesion;

class FormaArticulo : public FormaAyudante {
    Q_OBJECT
public:
    // Image2: checks and stores; the form closes once it is stored. A field that
    // cannot be stored, or a refusal by the server, leaves the form as it was.
    void Guarda();
    // "Buscar": shows the section picker.
    void BuscaSeccionArticulos();
    // A click on the picker: the section's name in the box, its id in the tag.
    void EligeSeccion();
    // What the boxes hold; `seccion` is the section box's tag.
    DatosArticulo datos() const;
    const QString &seccionTag() const { return m_seccionTag; }

signals:
    // An article was stored: the list shows the whole catalogue again.
    void guardado();

protected:
    FormaArticulo(Sesion &sesion, const char *nombre, const QString &titulo, QWidget *parent);
    // Stores the checked boxes and tells the user.
    virtual void almacena() = 0;
    void muestra(const DatosArticulo &d);
    void ponSeccionTag(const QString &tag) { m_seccionTag = tag; }
    // False, after telling the user which field is wrong, when the boxes cannot be stored.
    bool verifica();

    Sesion &m_sesion;
    Catalogo m_catalogo;

private:
    QLineEdit *txtCodigo;
    QLineEdit *txtArticulo;
    QLineEdit *txtPrecioPublico;
    QLineEdit *txtSeccionArticulos;
    QString m_seccionTag;  // the section box's tag: the id stored as the article's section
    QList<IdNombre> m_secciones;  // the section picker's rows
    ListGrid *lsGridSeccionArticulos;
};
