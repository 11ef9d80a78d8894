/*
 * Sets up the article-section screen on the shared frmNombres layout and links its list, add and
 * rename actions to the catalogue. The constructor hands frmNombres the screen, grid and button
 * names and every prompt and confirmation text, then fills the list. Each add or rename builds a
 * fresh Catalogo on the session.
 */
#include "inventory/frmaltaseccionarticulos.h"

#include "foundation/datos/catalogo.h"

frmAltaSeccionArticulos::frmAltaSeccionArticulos(Sesion &sesion, QWidget *parent)
    : frmNombres(sesion,
                 {"frmAltaSeccionArticulos", QStringLiteral("SECCION DE ARTICULOS"), "lsGridSeccionArticulos",
                  "cmdAgregarSeccion", "cmdModificarSeccion", "cmdBorrarSeccion",
                  QStringLiteral("Dame el nombre de la Sección del Articulo."), QStringLiteral("Dame el nombre de la sección."),
                  QStringLiteral("Debe indicar el nombre de la sección!"), QStringLiteral("Sección Registrada"),
                  QStringLiteral("Sección del Articulo Modificada")},
                 parent)
{
    BuscaSeccionArticulos();
}

void frmAltaSeccionArticulos::BuscaSeccionArticulos()
{
    muestra(QStringLiteral("id_seccionarticulos"), QStringLiteral("seccionarticulos"), Catalogo(m_sesion).Secciones());
}

void frmAltaSeccionArticulos::AgregaSeccionArticulo(const QString &nombre) { Catalogo(m_sesion).AgregaSeccion(nombre); }

// The section id is not passed in: it is m_idElegido, which the base class keeps, so only the new
// name comes from the caller.
void frmAltaSeccionArticulos::ModificaSeccion(const QString &nombre) { Catalogo(m_sesion).RenombraSeccion(m_idElegido, nombre); }
