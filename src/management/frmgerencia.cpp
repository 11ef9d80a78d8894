/*
 * Builds the management menu: an icon, the title, a branch label kept current from
 * sucursalCambiada, a two-column grid of screen buttons and a close button. Each screen button
 * only emits pantallaPedida with the screen's object name, leaving the opening to whoever listens.
 * closeEvent emits menuCerrado once, on the first close that is accepted.
 */
#include "management/frmgerencia.h"

#include "foundation/datos/sesion.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/protegido.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// One menu entry: the button's object name, its UTF-8 caption, and the screen name it requests.
struct Boton {
    const char *nombre;
    const char *texto;
    const char *pantalla;
};
// Two columns, top to bottom.
const Boton Izquierda[] = {
    {"Command12", "Sección Articulos", "frmAltaSeccionArticulos"},
    {"Command4", "Articulos", "frmArticulos"},
    {"Command9", "Compra Bodega", "frmEntradas"},
    {"Command11", "Existencia en Bodega", "frmExistenciaBodega"},
    {"Command8", "Traspaso a Tienda", "frmRequisicion"},
    {"Command6", "Existencia en Tienda", "frmExistenciaTienda"},
};
const Boton Derecha[] = {
    {"Command5", "Impresora Ticket", "frmImpresoraTicket"},
    {"Command1", "Usuarios del Sistema", "frmUsuariosCatalogo"},
    {"Command3", "Alta Almacen", "frmAltaAlmacenes"},
    {"Command7", "Reporte de tickets", "frmReporteIngresos"},
    {"Command13", "Sucursal", "frmSucursal"},
};
}

frmGerencia::frmGerencia(Sesion &sesion, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGerencia"));
    setWindowTitle(QStringLiteral("Gerencia"));
    auto *Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Iconos::caja(72));
    QLabel *titulo = Controles::etiqueta(this, "lblTitulo", QStringLiteral("GERENCIA"), 16, true);
    QLabel *lblSucursal = Controles::etiqueta(this, "lblSucursal", sesion.sucursal(), 11);
    // With lblSucursal as context, the connection ends when the label is destroyed.
    connect(&sesion, &Sesion::sucursalCambiada, lblSucursal, [lblSucursal, &sesion] { lblSucursal->setText(sesion.sucursal()); });
    auto *encabezado = new QVBoxLayout;
    encabezado->addWidget(titulo);
    encabezado->addWidget(lblSucursal);
    auto *arriba = new QHBoxLayout;
    arriba->addWidget(Image1);
    arriba->addLayout(encabezado, 1);

    auto *botones = new QGridLayout;
    botones->setHorizontalSpacing(14);
    botones->setVerticalSpacing(8);
    // Places a button at the given cell with a minimum width of 230 and wires its click to the
    // request.
    auto pon = [this, botones](const Boton &b, int fila, int columna) {
        QPushButton *p = Controles::boton(this, b.nombre, QString::fromUtf8(b.texto), 11, 44);
        p->setMinimumWidth(230);
        botones->addWidget(p, fila, columna);
        // Copied into the lambda so the name stays with the button after this call returns.
        const QString pantalla = QString::fromUtf8(b.pantalla);
        connect(p, &QPushButton::clicked, this, [this, pantalla] {
            protegido([&] { emit pantallaPedida(pantalla); });
        });
    };
    int fila = 0;
    // The left column takes rows 0 to 5; the right column starts again at row 0 and takes rows 0
    // to 4.
    for (const Boton &b : Izquierda) pon(b, fila++, 0);
    fila = 0;
    for (const Boton &b : Derecha) pon(b, fila++, 1);

    QToolButton *Image3 = Controles::botonImagen(this, "Image3", Iconos::salir(), QStringLiteral("Cerrar la gerencia"), 40);
    connect(Image3, &QToolButton::clicked, this, [this] { Controles::cierraVentana(this); });
    auto *abajo = new QHBoxLayout;
    abajo->addStretch();
    abajo->addWidget(Image3);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 12);
    lay->setSpacing(12);
    lay->addLayout(arriba);
    lay->addLayout(botones);
    lay->addLayout(abajo);
}

void frmGerencia::closeEvent(QCloseEvent *e)
{
    // The base handler runs first, so isAccepted is read after it has had its say.
    QWidget::closeEvent(e);
    // A refused close emits nothing, and m_cerrado keeps a second accepted close from emitting
    // again.
    if (m_cerrado || !e->isAccepted()) return;
    m_cerrado = true;
    emit menuCerrado();
}
