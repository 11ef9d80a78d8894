/*
 * The adding form: a FormaArticulo whose almacena inserts the boxes as a new article and then
 * tells the user it was registered.
 */
#include "inventory/frmaltaarticulo.h"

#include "foundation/vista/mensajes.h"

frmAltaArticulo::frmAltaArticulo(Sesion &sesion, QWidget *parent)
    : FormaArticulo(sesion, "frmAltaArticulo", QStringLiteral("ALTA DEL ARTICULO"), parent)
{
}

void frmAltaArticulo::almacena()
{
    // An article added without a section has section 0.
    if (seccionTag().isEmpty()) ponSeccionTag(QStringLiteral("0"));
    // datos() is read after the tag is set, so a new article without a section is sent with "0".
    AgregaArticulo();
    Mensajes::aviso(QStringLiteral("Articulo Registrado"));
}

void frmAltaArticulo::AgregaArticulo() { m_catalogo.AgregaArticulo(datos()); }
