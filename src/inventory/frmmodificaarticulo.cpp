/*
 * Opens the article form titled for changes and fills it with the picked article's stored data. On
 * saving it writes the form's data back under the same id, with a critical message when the
 * article no longer exists.
 */
#include "inventory/frmmodificaarticulo.h"

#include "foundation/vista/mensajes.h"

frmModificaArticulo::frmModificaArticulo(Sesion &sesion, long long idArticulo, QWidget *parent)
    : FormaArticulo(sesion, "frmModificaArticulo", QStringLiteral("MODIFICAR ARTICULO"), parent), m_idArticulo(idArticulo)
{
    TraeArticulos(m_idArticulo);
}

void frmModificaArticulo::TraeArticulos(long long idArticulo)
{
    if (const auto d = m_catalogo.TraeArticulos(idArticulo)) muestra(*d);
}

bool frmModificaArticulo::ActualizaArticulo() { return m_catalogo.ActualizaArticulo(m_idArticulo, datos()); }

void frmModificaArticulo::almacena()
{
    if (ActualizaArticulo()) Mensajes::aviso(QStringLiteral("Articulo Modificado"));
    else Mensajes::critico(QStringLiteral("El articulo ya no existe: se eliminó desde otra pantalla o caja. No se guardó nada."));
}
