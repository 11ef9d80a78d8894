/*
 * Builds the screen shared by the section and warehouse catalogues: a title, a list grid of ids
 * and names, a row bar with delete, modify and add picture buttons, and a close button. Subclasses
 * fill the grid through muestra and do the storing in Agrega and Modifica. Agregar and Modificar
 * both ask for a name, check it with nombreValido, and only on success show their notice and close
 * the window. Modificar writes the selected row's id to m_idElegido before calling Modifica, so
 * Modifica learns from that field which entry to rename.
 */
#include "inventory/frmnombres.h"

#include "foundation/vista/barrafila.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QLabel>
#include <QToolButton>

namespace {
// The name columns of both tables hold 100 characters.
constexpr int LargoNombre = 100;
}

frmNombres::frmNombres(Sesion &sesion, const Diseno &d, QWidget *parent)
    : FormaAyudante(parent), m_sesion(sesion), m_d(d)
{
    setObjectName(QLatin1String(d.pantalla));
    setWindowTitle(d.titulo);
    QLabel *Label1 = Controles::etiqueta(this, "Label1", d.titulo, 14, true);
    Label1->setAlignment(Qt::AlignCenter);
    m_lista = new ListGrid(this);
    m_lista->setObjectName(QLatin1String(d.lista));
    m_lista->setMinimumSize(m_lista->twipsAPixeles(6000 + 1440) + 24, 320);
    // The buttons stand 500 twips below the clicked row's top.
    m_barra = new BarraDeFila(m_lista, 500, 52, this);
    m_barra->agrega(d.borrar, Iconos::eliminar(), QStringLiteral("Eliminar"));
    QToolButton *modificar = m_barra->agrega(d.modificar, Iconos::modificar(), QStringLiteral("Modificar"));
    QToolButton *agregar = m_barra->agrega(d.agregar, Iconos::agregar(), QStringLiteral("Agregar"));
    QToolButton *Image3 = Controles::botonImagen(this, "Image3", Iconos::salir(), QStringLiteral("Cerrar"), 40);

    Controles::disponeLista(this, {Label1}, m_lista, m_barra, Image3);

    connect(agregar, &QToolButton::clicked, this, [this] { protegido([this] { Agregar(); }); });
    connect(modificar, &QToolButton::clicked, this, [this] { protegido([this] { Modificar(); }); });
    // "Eliminar" has no action: entries are never deleted.
    connect(Image3, &QToolButton::clicked, this, [this] { Controles::cierraVentana(this); });
}

void frmNombres::muestra(const QString &encabezadoId, const QString &encabezadoNombre, QList<IdNombre> filas)
{
    // The rows are kept so that Modificar can map the grid's selected row back to its id: grid row
    // f shows m_filas[f].
    m_filas = std::move(filas);
    // Column 0 shows the id as a number and column 1 the name, so a row {7, "Bodega"} shows "7"
    // and "Bodega".
    CargaFilas(m_lista, {encabezadoId, encabezadoNombre}, int(m_filas.size()), [this](int f, int c) {
        return c == 0 ? QString::number(m_filas.at(f).id) : m_filas.at(f).nombre;
    });
    m_lista->ponAnchoColumnaTwips(1, 6000);
}

bool frmNombres::nombreValido(const QString &nombre)
{
    if (nombre.isEmpty()) {
        Mensajes::aviso(m_d.faltaNombre);
        return false;
    }
    // Never cut silently to the column.
    if (nombre.toUcs4().size() > LargoNombre) {
        Mensajes::aviso(QStringLiteral("El nombre tiene %1 caracteres y caben %2; no se guardó.")
                            .arg(nombre.toUcs4().size())
                            .arg(LargoNombre));
        return false;
    }
    return true;
}

void frmNombres::Agregar()
{
    QString nombre;
    // A cancelled prompt clears the name, so cancelling ends at the empty-name warning
    // (faltaNombre) and nothing is added.
    if (!Mensajes::pideTexto(m_d.preguntaAlta, QString(), nombre)) nombre.clear();
    if (!nombreValido(nombre)) return;
    // The notice and the close come after Agrega, so if Agrega throws neither happens and the
    // screen stays.
    Agrega(nombre);
    Mensajes::aviso(m_d.avisoAlta);
    Controles::cierraVentana(this);
}

void frmNombres::Modificar()
{
    QString nombre;
    if (!Mensajes::pideTexto(m_d.preguntaModifica, QString(), nombre)) nombre.clear();
    if (!nombreValido(nombre)) return;
    // Any failure from here on (no row selected, a refused update) ends the
    // rename without a word: nothing is stored and the screen stays.
    try {
        const int fila = m_lista->filaSeleccionada();
        // Covers no selection (-1) as well as a grid row past the kept rows.
        if (fila < 0 || fila >= m_filas.size()) return;
        // Must be set before Modifica, which takes the entry to rename from m_idElegido.
        m_idElegido = m_filas.at(fila).id;
        Modifica(nombre);
    } catch (const std::exception &) {
        return;
    }
    Mensajes::aviso(m_d.avisoModifica);
    Controles::cierraVentana(this);
}
