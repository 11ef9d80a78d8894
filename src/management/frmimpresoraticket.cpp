#include "management/frmimpresoraticket.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/fungen.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QLabel>
#include <QListWidget>
#include <QToolButton>

frmImpresoraTicket::frmImpresoraTicket(Sesion &sesion, QWidget *parent)
    : FormaAyudante(parent), m_sesion(sesion), m_cupon(sesion.conexion())
{
    setObjectName(QStringLiteral("frmImpresoraTicket"));
    setWindowTitle(QStringLiteral("Elegir Impresora."));
    QLabel *Label1 = Controles::etiqueta(this, "Label1", QStringLiteral("Elegir Impresora."), 14, true);
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("List1"));
    m_lista->setMinimumSize(360, 220);
    QToolButton *Image2 = Controles::botonImagen(this, "Image2", Iconos::aceptarCambios(), QStringLiteral("Guardar"), 40);
    QToolButton *Image1 = Controles::botonImagen(this, "Image1", Iconos::salir(), QStringLiteral("Salir"), 40);
    Controles::disponeForma(this, {Label1, m_lista}, {Image2, Image1}, m_lista);

    // A click, or the arrow keys moving the selection, picks the entry.
    connect(m_lista, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { elige(item); });
    connect(m_lista, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> elegidas = m_lista->selectedItems();
        if (!elegidas.isEmpty()) elige(elegidas.first());
    });
    connect(Image2, &QToolButton::clicked, this, [this] { protegido([this] { Guardar(); }); });
    connect(Image1, &QToolButton::clicked, this, [this] { Controles::cierraVentana(this); });

    // Load
    Obtener_Impresoras();
}

void frmImpresoraTicket::Obtener_Impresoras()
{
    m_lista->clear();
    m_lista->addItems(Impresoras::instaladas());
}

void frmImpresoraTicket::elige(const QListWidgetItem *item)
{
    // Only the till's name changes; printing keeps its printer until a save.
    if (item) m_sesion.impresoraTicket = item->text();
}

void frmImpresoraTicket::Guardar()
{
    try {
        m_cupon.GuardaImpresoraCupon(m_sesion.impresoraTicket);
    } catch (const ErrorBD &e) {
        if (!servidorRespondio(e)) throw;
        Mensajes::rechazado(QStringLiteral("No se pudo guardar la impresora; se sigue usando la que estaba."), e, QStringLiteral("Impresora no guardada"));
        return;
    }
    Mensajes::info(QStringLiteral("Impresora guardada"));
    TraeImpresoraTicket(m_sesion);
    Controles::cierraVentana(this);
}
