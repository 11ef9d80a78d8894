/*
 * Builds the article catalogue screen: a title, a search box, a list grid with a row bar of
 * delete, change and add buttons, and a close button. The constructor loads the full catalogue
 * with its section names, while typing filters the session's in-memory article index instead. Both
 * listings rebuild m_ids so that grid row N maps to m_ids[N], which Modificar and Eliminar use to
 * turn the selected row into an article id. Adding and changing open helper forms whose guardado
 * signal reloads the list, and a successful delete closes the screen.
 */
#include "inventory/frmarticulos.h"

#include "foundation/datos/dinero.h"
#include "foundation/datos/indicearticulos.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/barrafila.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"
#include "inventory/frmaltaarticulo.h"
#include "inventory/frmmodificaarticulo.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

frmArticulos::frmArticulos(Sesion &sesion, QWidget *parent) : FormaAyudante(parent), m_sesion(sesion), m_catalogo(sesion)
{
    setObjectName(QStringLiteral("frmArticulos"));
    setWindowTitle(QStringLiteral("Articulos"));
    QLabel *Label1 = Controles::etiqueta(this, "Label1", QStringLiteral("CATALOGO DE ARTICULOS"), 14, true);
    Label1->setAlignment(Qt::AlignCenter);
    txtBusca = new QLineEdit(this);
    txtBusca->setObjectName(QStringLiteral("txtBusca"));
    txtBusca->setToolTip(QStringLiteral("Busqueda por Platillo"));
    txtBusca->setClearButtonEnabled(true);
    m_lista = new ListGrid(this);
    m_lista->setObjectName(QStringLiteral("lsGridArticulos"));
    // The minimum width adds the twips 1440 + 6000 + 1440 + 1440 = 10360, converted to pixels,
    // plus 24 pixels; the 6000 matches the name column that formato sets.
    m_lista->setMinimumSize(m_lista->twipsAPixeles(1440 + 6000 + 1440 + 1440) + 24, 420);
    // The buttons stand 700 twips below the clicked row's top.
    m_barra = new BarraDeFila(m_lista, 700, 52, this);
    QToolButton *borrar = m_barra->agrega("cmdBorrarArticulo", Iconos::eliminar(), QStringLiteral("Eliminar"));
    QToolButton *modificar = m_barra->agrega("cmdModificarArticulo", Iconos::modificar(), QStringLiteral("Modificar"));
    QToolButton *agregar = m_barra->agrega("cmdAgregarArticulo", Iconos::agregar(), QStringLiteral("Agregar"));
    QToolButton *Image3 = Controles::botonImagen(this, "Image3", Iconos::salir(), QStringLiteral("Cerrar"), 40);

    Controles::disponeLista(this, {Label1, txtBusca}, m_lista, m_barra, Image3);

    connect(txtBusca, &QLineEdit::textChanged, this, [this] { protegido([this] { Busquita(); }); });
    connect(agregar, &QToolButton::clicked, this, [this] { protegido([this] { Agregar(); }); });
    connect(modificar, &QToolButton::clicked, this, [this] { protegido([this] { Modificar(); }); });
    connect(borrar, &QToolButton::clicked, this, [this] { protegido([this] { Eliminar(); }); });
    connect(Image3, &QToolButton::clicked, this, [this] { Controles::cierraVentana(this); });

    // The full catalogue is loaded before the search box takes focus, so the screen opens listing
    // every article.
    BuscaArticulos();
    txtBusca->setFocus();
}

namespace {
// Headers shared by both listings; the four columns match the cell lambdas in muestra and
// muestraHallados, with column 0 the id.
const QStringList Encabezados{QStringLiteral("id_articulo"), QStringLiteral("Articulo"), QStringLiteral("Precio"),
                              QStringLiteral("Seccion")};
}

// Reapplied after every load of the grid: widens the name column and right-aligns the price.
void frmArticulos::formato()
{
    m_lista->ponAnchoColumnaTwips(1, 6000);
    m_lista->alineaColumnaDerecha(2);
}

void frmArticulos::muestra(QList<FilaCatalogo> filas)
{
    // The ids are collected before the rows are moved into CargaFilas, since filas is no longer
    // usable after the move.
    m_ids.clear();
    m_ids.reserve(filas.size());
    for (const FilaCatalogo &a : filas) m_ids << a.id;
    CargaFilas(m_lista, Encabezados, std::move(filas), [](const FilaCatalogo &a, int c) {
        // Catalogue rows already carry price and section as text, so every cell is taken as read.
        return c == 0 ? QString::number(a.id) : c == 1 ? a.articulo : c == 2 ? a.precio : a.seccion;
    });
    formato();
}

void frmArticulos::muestraHallados(QList<FilaArticulo> filas)
{
    m_ids.clear();
    m_ids.reserve(filas.size());
    for (const FilaArticulo &a : filas) m_ids << a.id;
    // The lambda captures a copy of m_secciones; index rows carry only an optional section id, and
    // an absent id or one not in the map gives an empty cell, since QHash::value returns an empty
    // QString for a missing key.
    CargaFilas(m_lista, Encabezados, std::move(filas), [secciones = m_secciones](const FilaArticulo &a, int c) {
        return c == 0 ? QString::number(a.id) : c == 1 ? a.articulo : c == 2 ? a.precio.plano()
                                                : a.seccion ? secciones.value(*a.seccion) : QString();
    });
    formato();
}

void frmArticulos::BuscaArticulos()
{
    // Section names are refreshed only on a full load, so Busquita's lookups use the names read at
    // the last BuscaArticulos.
    m_secciones.clear();
    for (const IdNombre &s : m_catalogo.Secciones()) m_secciones.insert(s.id, s.nombre);
    muestra(m_catalogo.Lista());
}

void frmArticulos::Busquita()
{
    try {
        // Filtered from the catalogue in memory: a keystroke never waits on the server.
        muestraHallados(m_sesion.indiceArticulos().Busca(txtBusca->text(), 0));
    } catch (const std::exception &) {
        // Any std::exception from the index search shows this notice and leaves the grid with its
        // previous rows.
        Mensajes::info(QStringLiteral("Espere un momento, sin conexión a internet"), QStringLiteral("Sin Internet"));
    }
}

void frmArticulos::Agregar()
{
    // A new article has no id yet, so the picked id goes back to 0.
    m_idArticulo = 0;
    auto *forma = new frmAltaArticulo(m_sesion);
    DeshabilitaMientras(this, forma);
    // Saving in the new form reloads the list, so the new article appears.
    connect(forma, &FormaArticulo::guardado, this, [this] { protegido([this] { BuscaArticulos(); }); });
    Controles::abreAyudante(this, forma);
    // The list also reloads right after the form opens, in addition to the reload on guardado.
    BuscaArticulos();
}

void frmArticulos::Modificar()
{
    const int fila = m_lista->filaSeleccionada();
    // No selection returns quietly; a selected row with no recorded id in m_ids is reported as
    // nothing to change.
    if (fila < 0) return;
    if (fila >= m_ids.size()) {
        Mensajes::critico(QStringLiteral("No hay articulos que modificar."));
        return;
    }
    // The id is kept in m_idArticulo, which idArticulo() exposes, and passed to the form, which
    // loads that article.
    m_idArticulo = m_ids.at(fila);
    auto *forma = new frmModificaArticulo(m_sesion, m_idArticulo);
    DeshabilitaMientras(this, forma);
    connect(forma, &FormaArticulo::guardado, this, [this] { protegido([this] { BuscaArticulos(); }); });
    Controles::abreAyudante(this, forma);
}

void frmArticulos::Eliminar()
{
    const int fila = m_lista->filaSeleccionada();
    if (fila < 0) return;
    // The warning is asked first; answering no touches nothing.
    if (!Mensajes::pregunta(QStringLiteral("Eliminar el articulo puede afectar la información del sistema, sea cuidadoso con esta "
                                           "opción, verifique que realmente desea ELIMINAR, NO PUEDE DESHACER ESTA ACCION.")))
        return;
    if (fila >= m_ids.size()) return;
    m_idArticulo = m_ids.at(fila);
    // A server refusal is reported inside EliminaArticuloNow and keeps the screen open; on success
    // two notices show and the screen closes instead of reloading.
    if (!EliminaArticuloNow(m_idArticulo)) return;
    Mensajes::aviso(QStringLiteral("Comando guardado"));
    Mensajes::info(QStringLiteral("Articulo eliminado"));
    Controles::cierraVentana(this);
}

// Only an ErrorBD that servidorRespondio accepts becomes a refusal notice and false; any other
// ErrorBD is rethrown, and other exception types pass through untouched.
bool frmArticulos::EliminaArticuloNow(long long idArticulo)
{
    try {
        m_catalogo.EliminaArticuloNow(idArticulo);
    } catch (const ErrorBD &e) {
        if (!servidorRespondio(e)) throw;
        Mensajes::rechazado(QStringLiteral("No se pudo eliminar el articulo; no se eliminó nada."), e, QStringLiteral("Articulo no eliminado"));
        return false;
    }
    return true;
}

void frmArticulos::closeEvent(QCloseEvent *e)
{
    // Closing resets the picked id to 0, meaning none, before the base class handles the event.
    m_idArticulo = 0;
    FormaAyudante::closeEvent(e);
}
