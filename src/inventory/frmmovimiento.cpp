/*
 * Builds the screen shared by stock movements such as goods receipts: a header with title, number
 * and date, an article finder, a hidden quantity box, and a lines grid with save and close. The
 * Diseno supplies the names, captions, whether prices show and the lines grid's headers.
 * Subclasses hook in through eligeArticulo, Agregar, Guardar and formatoArticulos. The base keeps
 * the found rows in m_hallados so that a double-clicked row maps back to its article, and every
 * search reads the warehouse stock, asking for 10 rows.
 */
#include "inventory/frmmovimiento.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/formatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/protegido.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

frmMovimiento::frmMovimiento(Sesion &sesion, const Diseno &d, QWidget *parent)
    : FormaAyudante(parent), m_sesion(sesion), m_d(d)
{
    setObjectName(QLatin1String(d.pantalla));
    setWindowTitle(d.titulo);
    QLabel *Label1 = Controles::etiqueta(this, "Label1", d.titulo, 14, true);
    m_numero = Controles::etiquetaEnMarco(this, "Frame1", QStringLiteral("Número"), d.numero, 14);
    QLabel *FechaPrincipal = Controles::etiquetaEnMarco(this, "FrameFecha", QStringLiteral("Fecha"), "FechaPrincipal", 12);
    for (QLabel *l : {m_numero, FechaPrincipal}) l->setMinimumWidth(120);
    auto *encabezado = new QHBoxLayout;
    encabezado->addWidget(Label1, 1);
    // etiquetaEnMarco returns the label inside its frame, so parentWidget, the frame itself, is
    // what goes into the header.
    encabezado->addWidget(m_numero->parentWidget());
    encabezado->addWidget(FechaPrincipal->parentWidget());

    auto *Frame2 = new QGroupBox(QStringLiteral("Selecciona el Articulo"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    txtBusca = new QLineEdit(Frame2);
    txtBusca->setObjectName(QStringLiteral("txtBusca"));
    m_articulos = new ListGrid(Frame2);
    m_articulos->setObjectName(QStringLiteral("lsGridArticulos"));
    m_articulos->ponAnchoPreferido(m_articulos->twipsAPixeles(3000 + 1400) + 24);
    m_articulos->setMinimumHeight(260);
    auto *lay2 = new QVBoxLayout(Frame2);
    lay2->addWidget(txtBusca);
    lay2->addWidget(m_articulos, 1);

    frameAgregaEntrada = new QGroupBox(QStringLiteral("Ingresa los datos"), this);
    frameAgregaEntrada->setObjectName(QStringLiteral("frameAgregaEntrada"));
    txtArticulo = new QLineEdit(frameAgregaEntrada);
    txtArticulo->setObjectName(QStringLiteral("txtArticulo"));
    txtArticulo->setReadOnly(true);
    txtCantidad = new QLineEdit(frameAgregaEntrada);
    txtCantidad->setObjectName(QStringLiteral("txtCantidad"));
    auto *cmdAgregar = new QPushButton(d.agregar, frameAgregaEntrada);
    cmdAgregar->setObjectName(QStringLiteral("cmdAgregar"));
    auto *cmdCancelar = new QPushButton(QStringLiteral("Cancelar"), frameAgregaEntrada);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    m_datosEntrada = new QGridLayout;
    m_datosEntrada->addWidget(Controles::etiqueta(frameAgregaEntrada, "Label3", QStringLiteral("Articulo")), 0, 0);
    m_datosEntrada->addWidget(txtArticulo, 0, 1);
    // Article at row 0 and quantity at row 5 leave rows 1 to 4 empty in m_datosEntrada, which is
    // kept as a member.
    m_datosEntrada->addWidget(Controles::etiqueta(frameAgregaEntrada, "Label4", QStringLiteral("Cantidad")), 5, 0);
    m_datosEntrada->addWidget(txtCantidad, 5, 1);
    auto *botonesEntrada = new QHBoxLayout;
    botonesEntrada->addStretch();
    botonesEntrada->addWidget(cmdAgregar);
    botonesEntrada->addWidget(cmdCancelar);
    auto *layEntrada = new QVBoxLayout(frameAgregaEntrada);
    layEntrada->addLayout(m_datosEntrada);
    layEntrada->addLayout(botonesEntrada);
    // Hidden until an article is picked: abreEntrada shows it and cierraEntrada hides it again.
    frameAgregaEntrada->hide();

    auto *Frame3 = new QGroupBox(d.marcoLineas, this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    m_lineas = new ListGrid(Frame3);
    m_lineas->setObjectName(QStringLiteral("lsGridEntrada"));
    // The lines grid's columns come from the design, so their order is set by each subclass.
    for (const QString &h : d.encabezados) m_lineas->agregaColumna(h);
    m_lineas->ponAnchoPreferido(m_lineas->twipsAPixeles(3800 + 3 * 1440) + 24);
    m_lineas->setMinimumHeight(260);
    m_junto = new QHBoxLayout(Frame3);
    m_junto->addWidget(m_lineas, 1);

    auto *cmdGuardar = Controles::boton(this, "cmdGuardar", d.guardar, 11, 40);
    QToolButton *Image3 = Controles::botonImagen(this, "Image3", Iconos::salir(), QStringLiteral("Cerrar"), 40);

    // m_arriba is kept so that subclasses can add widgets under the finder, as frmEntradas does
    // with its progress bar.
    m_arriba = new QVBoxLayout;
    m_arriba->addWidget(Frame2, 1);
    m_arriba->addWidget(frameAgregaEntrada);
    auto *centro = new QHBoxLayout;
    centro->addLayout(m_arriba, 2);
    centro->addWidget(Frame3, 3);
    auto *abajo = new QHBoxLayout;
    abajo->addStretch();
    abajo->addWidget(cmdGuardar);
    abajo->addWidget(Image3);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 12, 16, 12);
    lay->addLayout(encabezado);
    lay->addLayout(centro, 1);
    lay->addLayout(abajo);

    connect(txtBusca, &QLineEdit::textChanged, this, [this] { protegido([this] { buscaCambio(); }); });
    connect(m_articulos, &ListGrid::dobleClic, this, [this](int fila) {
        protegido([this, fila] {
            // A double click off the rows picks nothing.
            if (fila >= 0 && fila < m_hallados.size()) eligeArticulo(m_hallados.at(fila));
        });
    });
    connect(cmdAgregar, &QPushButton::clicked, this, [this] { protegido([this] { Agregar(); }); });
    // Enter in the quantity box adds the line, just like the button.
    connect(txtCantidad, &QLineEdit::returnPressed, this, [this] { protegido([this] { Agregar(); }); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { protegido([this] { Cancelar(); }); });
    connect(cmdGuardar, &QPushButton::clicked, this, [this] { protegido([this] { Guardar(); }); });
    connect(Image3, &QToolButton::clicked, this, [this] { Controles::cierraVentana(this); });

    // Today as the front screen took it, with the time when it holds one.
    const QDateTime hoy = m_sesion.fechaHoy.isValid() ? m_sesion.fechaHoy : QDateTime::currentDateTime();
    // For example, a fechaHoy at exactly 00:00 shows only the date, while one at 14:30 shows the
    // date and time.
    FechaPrincipal->setText(hoy.time() == QTime(0, 0) ? Formatos::fecha(hoy.date())
                                                       : Formatos::fecha(hoy.date()) + u' ' + Formatos::hora(hoy.time()));
}

void frmMovimiento::muestraNumero(long long numero) { m_numero->setText(QString::number(numero)); }

void frmMovimiento::muestraArticulos(QList<FilaArticulo> filas, bool busqueda)
{
    // The found rows move into m_hallados, which both the cell lambda and the double-click handler
    // read by row.
    m_hallados = std::move(filas);
    QStringList encabezados{QStringLiteral("id_articulo"), QStringLiteral("Articulo")};
    // Without prices the columns are id, name and stock, so column 2 falls through to the stock;
    // with prices the stock is column 3.
    if (m_d.conPrecio) encabezados << QStringLiteral("Precio");
    encabezados << QStringLiteral("Existencia");
    CargaFilas(m_articulos, encabezados, int(m_hallados.size()), [this](int f, int c) {
        const FilaArticulo &a = m_hallados.at(f);
        if (c == 0) return QString::number(a.id);
        if (c == 1) return a.articulo;
        if (c == 2 && m_d.conPrecio) return a.precio.plano();
        return a.existencia.plano();
    });
    formatoArticulos(busqueda);
}

// The initial list searches with empty text, and false tells formatoArticulos it is not a search.
void frmMovimiento::CargaArticulos() { muestraArticulos(Catalogo(m_sesion).Busca(QString(), 10, Catalogo::Donde::Bodega), false); }

void frmMovimiento::Busquita() { muestraArticulos(Catalogo(m_sesion).Busca(txtBusca->text(), 10, Catalogo::Donde::Bodega), true); }

void frmMovimiento::buscaCambio()
{
    // An emptied box goes back to the initial list.
    if (txtBusca->text().isEmpty()) {
        CargaArticulos();
        return;
    }
    // The box always holds upper case; turning it so changes the text once more.
    const QString mayusculas = txtBusca->text().toUpper();
    // setText emits textChanged again, re-entering buscaCambio with the upper-case text, which
    // then searches; returning here stops a second search.
    if (mayusculas != txtBusca->text()) {
        txtBusca->setText(mayusculas);
        return;
    }
    // The cursor goes to the end so typing continues after the text.
    txtBusca->setCursorPosition(int(txtBusca->text().size()));
    Busquita();
}

void frmMovimiento::abreEntrada(const QString &articulo)
{
    frameAgregaEntrada->show();
    txtArticulo->setText(articulo);
    // Focus moves to the quantity so it can be typed and confirmed with Enter at once.
    txtCantidad->setFocus();
}

void frmMovimiento::cierraEntrada()
{
    // Clearing the quantity keeps an old value from showing when the box opens again.
    txtCantidad->clear();
    frameAgregaEntrada->hide();
}

// Cancelling closes the quantity box without adding a line; the picked article's values stay until
// the next pick.
void frmMovimiento::Cancelar() { cierraEntrada(); }
