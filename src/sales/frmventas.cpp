/*
 * The sales screen: it builds the search, line, amount and button areas, then routes every click
 * and keystroke to a handler that works on the Venta the screen owns. Venta holds the ticket and
 * reports each change by signal (line added, changed or removed, new amounts, new state, new
 * number), and the screen copies those into the detail grid and the labels instead of editing them
 * itself. Payment, keypads, the pending list and the price authorisation open as helper forms
 * through tomaAyudante, which remembers the newest helper for alFrente and watches its closing.
 * The constructor builds the widgets, then calls conecta, then abre, so the signals from the first
 * AbreTicket already reach their slots. Closing passes through closeEvent, which asks about saving
 * unless cierraSinPreguntar set its flag, and emits pantallaCerrada once.
 */
#include "sales/frmventas.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/catalogo.h"
#include "foundation/datos/indicearticulos.h"
#include "foundation/datos/cantidadenletra.h"
#include "foundation/datos/formatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/datos/ticketspendientes.h"
#include "foundation/vista/barrafila.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"
#include "sales/frmaccesscambiaprecio.h"
#include "sales/frmpendientes.h"
#include "sales/iconosventa.h"
#include "sales/pago.h"
#include "sales/recibo.h"
#include "sales/teclados.h"
#include "sales/venta.h"

#include <QCloseEvent>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using Controles::botonImagen;
using Controles::etiqueta;

// Side in pixels of each line button, handed to the BarraDeFila of the detail grid.
constexpr int LadoBotonLinea = 52;

// The dark panel of the amounts, painted by hand: a style sheet made every
// change of the total cost milliseconds of repainting.
class MarcoCuenta : public QFrame {
public:
    using QFrame::QFrame;
protected:
    // Fills the frame's whole rectangle with one rounded shape of radius 8 and no outline; the
    // labels parented to the frame paint their text over it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0b, 0x23, 0x3a));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// Changes only the WindowText role of a copy of the label's palette, so the label's other colours
// stay as they were.
void pintaTexto(QLabel *l, const QColor &color)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
}

// Used for both grids, so the article list and the sale lines share one face and size.
QFont fuenteListas()
{
    // The lists' narrow face; machines without it get the nearest condensed one.
    static const bool sustitutos = [] {
        // The static initialiser runs this once per process, before the first QFont is made here,
        // so the fallback list is registered before any list is drawn.
        QFont::insertSubstitutions(QStringLiteral("Arial Narrow"),
                                   {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
                                    QStringLiteral("DejaVu Sans")});
        return true;
    }();
    // The flag exists only to force the one-time registration; Q_UNUSED keeps the compiler quiet
    // about it.
    Q_UNUSED(sustitutos);
    QFont f(QStringLiteral("Arial Narrow"));
    f.setPointSize(11);
    return f;
}
}

// m_venta is parented to this screen, so Qt deletes the sale together with the screen.
frmVentas::frmVentas(Sesion &sesion, QWidget *parent) : QWidget(parent), m_sesion(sesion), m_venta(new Venta(sesion, this))
{
    setObjectName(QStringLiteral("frmVentas"));
    setWindowTitle(QStringLiteral("Ventas"));

    // The right column gives all spare height to the lines box; the amounts and buttons keep their
    // natural height.
    auto *derecha = new QVBoxLayout;
    derecha->setSpacing(8);
    derecha->addWidget(construyeLineas(), 1);
    derecha->addWidget(construyeCuenta());
    derecha->addLayout(construyeBotones());
    auto *centro = new QHBoxLayout;
    centro->setSpacing(14);
    centro->addLayout(construyeBusqueda(), 1);
    // Both halves get stretch 1, so the search side and the sale side share the width equally.
    centro->addLayout(derecha, 1);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(14, 10, 14, 12);
    lay->setSpacing(10);
    lay->addLayout(construyeArriba());
    lay->addLayout(centro, 1);

    menuComandas = new QMenu(QStringLiteral("Menu Comandas"), this);
    menuComandas->setObjectName(QStringLiteral("menuComandas"));
    menuComandas->addAction(QStringLiteral("Alta Sección"))->setObjectName(QStringLiteral("popAltaSeccion"));
    menuComandas->addAction(QStringLiteral("Alta Platillo"))->setObjectName(QStringLiteral("popAltaPlatillo"));

    // Connections come before abre: AbreTicket emits the ticket number and amounts, and those must
    // already reach the labels.
    conecta();
    abre();
}

// Top: branch, ticket, date and closing the shift.
QLayout *frmVentas::construyeArriba()
{
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Image2"));
    logo->setPixmap(Iconos::codigoBarras(84, 40));
    lblSucursal = etiqueta(this, "lblSucursal", QString(), 16, true);
    lblSucursal->setMinimumWidth(260);
    // Shown only when MuestraPendientes finds waiting tickets; it starts hidden.
    m_lblPendientes = etiqueta(this, "lblPendientes", QString(), 11, true);
    pintaTexto(m_lblPendientes, QColor(0xbf, 0x36, 0x0c));
    m_lblPendientes->hide();
    auto *rotulo = new QVBoxLayout;
    rotulo->setSpacing(2);
    rotulo->addWidget(lblSucursal);
    rotulo->addWidget(m_lblPendientes);
    // etiquetaEnMarco returns the value label inside its own frame; the layout below adds that
    // frame through parentWidget.
    m_lblTicket = Controles::etiquetaEnMarco(this, "Frame10", QStringLiteral("Ticket"), "lblTicket", 16);
    lblFechaComanda = Controles::etiquetaEnMarco(this, "FrameFecha", QStringLiteral("Fecha"), "lblFechaComanda", 16);
    for (QLabel *l : {m_lblTicket, lblFechaComanda}) l->setMinimumWidth(110);
    Command4 = Controles::boton(this, "Command4", QStringLiteral("CERRAR TURNO"), 11, 48);
    Command4->setMinimumWidth(150);
    // Without focus the button cannot take the keyboard away from the code box, where the scanner
    // types.
    Command4->setFocusPolicy(Qt::NoFocus);
    auto *arriba = new QHBoxLayout;
    arriba->setSpacing(12);
    arriba->addWidget(logo);
    arriba->addLayout(rotulo, 1);
    arriba->addWidget(m_lblTicket->parentWidget());
    arriba->addWidget(lblFechaComanda->parentWidget());
    arriba->addWidget(Command4, 0, Qt::AlignVCenter);
    return arriba;
}

// Left: code box, name search and the article list.
QLayout *frmVentas::construyeBusqueda()
{
    auto *tituloCodigo = etiqueta(this, "Label2", QStringLiteral("Código de barras"), 11, true);
    txtCodigo = new QLineEdit(this);
    txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
    txtCodigo->setMinimumHeight(40);
    {
        QFont f = txtCodigo->font();
        f.setPointSize(16);
        txtCodigo->setFont(f);
    }
    auto *tituloBusca = etiqueta(this, "Label1", QStringLiteral("Articulo, producto o servicio"), 11, true);
    txtBuscaArticulo = new QLineEdit(this);
    txtBuscaArticulo->setObjectName(QStringLiteral("txtBuscaArticulo"));
    txtBuscaArticulo->setMinimumHeight(34);
    txtBuscaArticulo->setClearButtonEnabled(true);
    {
        QFont f = txtBuscaArticulo->font();
        f.setPointSize(13);
        txtBuscaArticulo->setFont(f);
    }
    tituloCodigo->setBuddy(txtCodigo);
    tituloBusca->setBuddy(txtBuscaArticulo);
    m_lsGridArticulos = new ListGrid(this);
    m_lsGridArticulos->setObjectName(QStringLiteral("lsGridArticulos"));
    m_lsGridArticulos->setFont(fuenteListas());
    // The grid never takes focus, so typing and scanning always stay in the two text boxes.
    m_lsGridArticulos->setFocusPolicy(Qt::NoFocus);
    m_lsGridArticulos->ponAnchoPreferido(612);
    m_lsGridArticulos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *izquierda = new QVBoxLayout;
    izquierda->setSpacing(6);
    izquierda->addWidget(tituloCodigo);
    izquierda->addWidget(txtCodigo);
    izquierda->addSpacing(6);
    izquierda->addWidget(tituloBusca);
    izquierda->addWidget(txtBuscaArticulo);
    izquierda->addWidget(m_lsGridArticulos, 1);
    return izquierda;
}

// Right, above: the lines with their buttons.
QWidget *frmVentas::construyeLineas()
{
    auto *marco = new QGroupBox(QStringLiteral("Articulos a la Venta"), this);
    marco->setObjectName(QStringLiteral("Frame1"));
    m_lsGridDetalle = new ListGrid(marco);
    m_lsGridDetalle->setObjectName(QStringLiteral("lsGridDetalle"));
    m_lsGridDetalle->setFont(fuenteListas());
    m_lsGridDetalle->setFocusPolicy(Qt::NoFocus);
    m_lsGridDetalle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lsGridDetalle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // One column per entry of EncabezadosDetalle, in the order that the ColDetalle indexes name.
    for (const QString &h : EncabezadosDetalle) m_lsGridDetalle->agregaColumna(h);
    // Widths of the amounts, kept by the layout applied after every line.
    for (int c : {int(ColDetalle::Precio), int(ColDetalle::Cant), int(ColDetalle::Importe)})
        m_lsGridDetalle->ponAnchoColumnaTwips(c, c == ColDetalle::Cant ? 960 : 1290);
    // Sum of the four visible columns in twips: 3120 for the article, 1290 for price, 960 for
    // quantity and 1290 for amount, 6660 twips in all, converted to pixels and then widened by 24
    // pixels.
    m_lsGridDetalle->ponAnchoPreferido(m_lsGridDetalle->twipsAPixeles(3120 + 1290 + 960 + 1290) + 24);
    // The line buttons stand 280 twips above the clicked line.
    m_barraLinea = new BarraDeFila(m_lsGridDetalle, -280, LadoBotonLinea, marco);
    // The three line buttons start disabled: abre calls habilitaBotonesLinea(-1), and only a
    // followed row enables them.
    cmdBorrar = m_barraLinea->agrega("cmdBorrar", Iconos::eliminar(), QStringLiteral("Borrar"));
    cmdCantidad = m_barraLinea->agrega("cmdCantidad", Iconos::cantidad(), QStringLiteral("Cantidad"));
    cmdPrecio = m_barraLinea->agrega("cmdPrecio", Iconos::precio(), QStringLiteral("Precio"));
    auto *layLineas = new QHBoxLayout(marco);
    layLineas->setContentsMargins(8, 6, 4, 8);
    layLineas->setSpacing(4);
    layLineas->addWidget(m_lsGridDetalle, 1);
    layLineas->addWidget(m_barraLinea);
    return marco;
}

// Right: the amounts.
QWidget *frmVentas::construyeCuenta()
{
    auto *cuenta = new MarcoCuenta(this);
    cuenta->setObjectName(QStringLiteral("marcoCuenta"));
    auto *tituloTotal = etiqueta(cuenta, "Label5", QStringLiteral("Total"), 16, true);
    m_lblTotal = etiqueta(cuenta, "lblTotal", QStringLiteral("Total"), 28, true);
    auto *tituloPago = etiqueta(cuenta, "Label7", QStringLiteral("Pago"), 12, true);
    m_lblPago = etiqueta(cuenta, "lblPago", QStringLiteral("Pago"), 14, true);
    auto *tituloSaldo = etiqueta(cuenta, "Label8", QStringLiteral("Saldo"), 12, true);
    m_lblSaldo = etiqueta(cuenta, "lblSaldo", QStringLiteral("Saldo"), 14, true);
    // Holds the total written in words (see muestraMontos).
    m_lblMuchoMoney = etiqueta(cuenta, "lblMuchoMoney", QStringLiteral("Mucho Money"), 10);
    m_lblMuchoMoney->setWordWrap(true);
    // Room for two wrapped lines plus 4 pixels from the start, so a long amount in words does not
    // make the panel grow.
    m_lblMuchoMoney->setMinimumHeight(m_lblMuchoMoney->fontMetrics().lineSpacing() * 2 + 4);
    m_lblMuchoMoney->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel *l : {m_lblTotal, m_lblPago, m_lblSaldo}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *l : {tituloTotal, tituloPago, tituloSaldo, m_lblPago, m_lblSaldo}) pintaTexto(l, QColor(0xe3, 0xf2, 0xfd));
    pintaTexto(m_lblTotal, QColor(0x69, 0xf0, 0xae));
    pintaTexto(m_lblMuchoMoney, QColor(0xb3, 0xe5, 0xfc));
    // A fixed size: a new total repaints the label without laying the screen out again.
    m_lblTotal->setFixedSize(m_lblTotal->fontMetrics().horizontalAdvance(QStringLiteral("-$ 99,999,999.99")) + 8,
                             m_lblTotal->sizeHint().height());
    auto *layCuenta = new QGridLayout(cuenta);
    layCuenta->setContentsMargins(16, 10, 16, 10);
    layCuenta->setHorizontalSpacing(12);
    layCuenta->setVerticalSpacing(4);
    layCuenta->addWidget(tituloTotal, 0, 0, Qt::AlignVCenter);
    // The total spans columns 1 to 3, the whole width beside its title.
    layCuenta->addWidget(m_lblTotal, 0, 1, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
    layCuenta->addWidget(tituloPago, 1, 0);
    layCuenta->addWidget(m_lblPago, 1, 1);
    layCuenta->addWidget(tituloSaldo, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    layCuenta->addWidget(m_lblSaldo, 1, 3);
    layCuenta->addWidget(m_lblMuchoMoney, 2, 0, 1, 4);
    // Only the two value columns stretch; the titles keep their natural width.
    layCuenta->setColumnStretch(1, 1);
    layCuenta->setColumnStretch(3, 1);
    return cuenta;
}

// Right, below: charging and the ways out.
QLayout *frmVentas::construyeBotones()
{
    cmdCobrar = botonImagen(this, "cmdCobrar", Iconos::pagar(), QStringLiteral("Pagar"), 56, QStringLiteral("PAGAR"));
    // With auto-raise off the pay button is always drawn as a raised button, not only under the
    // mouse.
    cmdCobrar->setAutoRaise(false);
    cmdCobrar->setMinimumSize(150, 92);
    auto *continuar = new QGroupBox(QStringLiteral("Continuar"), this);
    continuar->setObjectName(QStringLiteral("Frame9"));
    Image1 = botonImagen(continuar, "Image1", Iconos::salir(), QStringLiteral("Salir"), 44, QStringLiteral("Salir"));
    (new QVBoxLayout(continuar))->addWidget(Image1, 0, Qt::AlignCenter);
    cmdCancel = botonImagen(this, "cmdCancel", Iconos::cancelar(), QStringLiteral("Cancelar la venta sin guardar"), 44,
                            QStringLiteral("Cancelar"));
    auto *reimprime = new QGroupBox(QStringLiteral("Imprime Ticket"), this);
    reimprime->setObjectName(QStringLiteral("Frame7"));
    m_reimprime = botonImagen(reimprime, "Image3", Iconos::imprimir(), QStringLiteral("Reimprimir el último ticket cobrado"), 44);
    (new QVBoxLayout(reimprime))->addWidget(m_reimprime, 0, Qt::AlignCenter);
    cmdPendientes = botonImagen(this, "cmdPendientes", Iconos::pendientes(), QStringLiteral("Pendientes"), 44,
                                QStringLiteral("Pendientes"));
    auto *abajo = new QHBoxLayout;
    abajo->setSpacing(10);
    abajo->addWidget(cmdCobrar);
    abajo->addStretch(1);
    abajo->addWidget(cmdPendientes, 0, Qt::AlignBottom);
    abajo->addWidget(cmdCancel, 0, Qt::AlignBottom);
    abajo->addWidget(continuar);
    abajo->addWidget(reimprime);
    return abajo;
}

void frmVentas::conecta()
{
    // Every user action runs inside protegido; only habilitaBotonesLinea below is called directly.
    connect(txtCodigo, &QLineEdit::returnPressed, this, [this] { protegido([this] { teclaEnCodigo(); }); });
    connect(txtBuscaArticulo, &QLineEdit::textChanged, this, [this] { protegido([this] { Busquita(); }); });
    connect(m_lsGridArticulos, &ListGrid::filaClic, this, [this] { protegido([this] { EligeArticulo(); }); });
    // The row the bar now follows enables or disables Borrar, Cantidad and Precio.
    connect(m_barraLinea, &BarraDeFila::siguio, this, [this](int fila) { habilitaBotonesLinea(fila); });
    connect(cmdBorrar, &QToolButton::clicked, this, [this] { protegido([this] { Borrar(); }); });
    connect(cmdCantidad, &QToolButton::clicked, this, [this] { protegido([this] { Cantidad(); }); });
    connect(cmdPrecio, &QToolButton::clicked, this, [this] { protegido([this] { Precio(); }); });
    connect(cmdCobrar, &QToolButton::clicked, this, [this] { protegido([this] { Pagar(); }); });
    connect(Image1, &QToolButton::clicked, this, [this] { protegido([this] { Salir(); }); });
    connect(cmdCancel, &QToolButton::clicked, this, [this] { protegido([this] { Cancelar(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { protegido([this] { CerrarTurno(); }); });
    connect(cmdPendientes, &QToolButton::clicked, this, [this] { protegido([this] { ListaPendientes(); }); });
    connect(m_reimprime, &QToolButton::clicked, this, [this] { protegido([this] { ReimprimeTicket(); }); });

    // The screen shows its sale.
    connect(m_venta, &Venta::numeroCambiado, m_lblTicket, [this](long long n) { m_lblTicket->setText(QString::number(n)); });
    // lineaAgregada and lineaCambiada look the row up in Venta by the same index, so grid rows and
    // sale lines must stay in the same order.
    connect(m_venta, &Venta::lineaAgregada, this, &frmVentas::lineaAgregada);
    connect(m_venta, &Venta::lineaCambiada, this, &frmVentas::lineaCambiada);
    // A removed line goes straight to the grid, which drops the row with the same index.
    connect(m_venta, &Venta::lineaQuitada, m_lsGridDetalle, &ListGrid::quitaFila);
    connect(m_venta, &Venta::montosCambiados, this, &frmVentas::muestraMontos);
    connect(m_venta, &Venta::estadoCambiado, this, [this](Venta::Estado e) {
        // Any state other than Abierta locks the lines; a later return to Abierta does not unlock
        // them here.
        if (e != Venta::Estado::Abierta) bloqueaLineas();
    });
    // The sale asks for a shift only when none is open to take it.

    // The branch can be renamed while the screen is open.
    connect(&m_sesion, &Sesion::sucursalCambiada, this, [this] { lblSucursal->setText(m_sesion.sucursal()); });
}

void frmVentas::abre()
{
    // Fills the header with the session's branch and date.
    lblSucursal->setText(m_sesion.sucursal());
    // Uses the session's business date when it is valid, otherwise the machine's date.
    lblFechaComanda->setText(Formatos::fecha(m_sesion.fechaHoy.isValid() ? m_sesion.fechaHoy.date() : QDate::currentDate()));
    // The hidden columns stay hidden from the start, not only after the first line.
    AplicaFormatoDetalle();
    // The ticket is opened after the grid format, so its first line arrives in an already
    // formatted grid.
    m_venta->AbreTicket();
    // Cancelling a sale without saving is offered only to administrators.
    cmdCancel->setVisible(m_sesion.esAdmin());
    // -1 is never a valid row, so the line buttons start disabled.
    habilitaBotonesLinea(-1);
    txtCodigo->setFocus();
}

frmVentas::~frmVentas() = default;

bool frmVentas::TicketGuardado() const { return m_venta->TicketGuardado(); }

bool frmVentas::VentaEnCurso() const { return m_venta->enCurso(); }

// All three amounts come from Venta on each montosCambiados; nothing is summed here.
void frmVentas::muestraMontos()
{
    m_lblTotal->setText(m_venta->total().formatoPesos());
    m_lblPago->setText(m_venta->pagado().formatoPesos());
    m_lblSaldo->setText(m_venta->saldo().formatoPesos());
    // The words say exactly what the total label shows.
    m_lblMuchoMoney->setText(CantidadEnLetra(m_venta->total().redondeado(2)));
}

// agregaFila appends, so row fila matches only while Venta reports each new line at the end of its
// list.
void frmVentas::lineaAgregada(int fila)
{
    m_lsGridDetalle->agregaFila(m_venta->lineas().at(fila).celdas());
    // Applied again after each line, so the widths, alignments and hidden columns survive the
    // grid's change.
    AplicaFormatoDetalle();
}

// Rewrites every cell of the row in place; widths and alignment stay as AplicaFormatoDetalle left
// them.
void frmVentas::lineaCambiada(int fila)
{
    const QStringList celdas = m_venta->lineas().at(fila).celdas();
    for (int c = 0; c < celdas.size(); ++c) m_lsGridDetalle->ponTexto(fila, c, celdas[c]);
}

// Hides the id, order and stock columns with width 0 and right-aligns the three amount columns.
void frmVentas::AplicaFormatoDetalle()
{
    ListGrid *g = m_lsGridDetalle;
    g->ponAnchoColumnaTwips(ColDetalle::Articulo, 3120);
    g->ponAnchoColumna(ColDetalle::IdArticulo, 0);
    for (int c : {int(ColDetalle::Precio), int(ColDetalle::Cant), int(ColDetalle::Importe)})
        if (!g->columnaADerecha(c)) g->alineaColumnaDerecha(c);
    g->ponAnchoColumna(ColDetalle::IdOrden, 0);
    g->ponAnchoColumna(ColDetalle::Existencia, 0);
}

void frmVentas::tomaAyudante(FormaAyudante *forma)
{
    // Only the newest helper is kept; alFrente raises that one.
    m_ayudante = forma;
    // Hands this screen and the helper to DeshabilitaMientras; closeEvent treats a disabled screen
    // as held by a helper.
    DeshabilitaMientras(this, forma);
    // A payment that found the ticket paid or cancelled by another till has said so by now.
    connect(forma, &FormaAyudante::cerrada, this, [this] {
        // Every helper's closing checks the state, so whichever helper closes last after a payment
        // meets Ajena.
        if (m_venta->estado() == Venta::Estado::Ajena) protegido([this] { descartaAjena(); });
    });
}

// Discards a ticket that another till has already paid or cancelled.
void frmVentas::descartaAjena()
{
    // m_cerrada stops a second discard when more than one helper closes after the screen has
    // already closed.
    if (m_cerrada) return;
    cierraSinPreguntar();
    emit ventaTerminada();
}

// Shown each time Venta refuses to add or change a line because the total would exceed
// totalMaximo.
void frmVentas::totalExcedido()
{
    // The line is refused as a whole; the sale stays as it was.
    Mensajes::muestra(QStringLiteral("Verifique, el total de la venta no puede ser mayor a ")
                          + Venta::totalMaximo().formato() + QStringLiteral("; la línea no se agregó ni se cambió."),
                      QMessageBox::Warning, QStringLiteral("Verificar"));
}

void frmVentas::sinInternet()
{
    Mensajes::info(QStringLiteral("Espere un momento, no hay conexión de internet"), QStringLiteral("Sin internet"));
}

// Enter with a code looks the article up; Enter in an empty box pays, but only while the balance
// is above zero. With an empty box and a balance of zero, nothing happens.
void frmVentas::teclaEnCodigo()
{
    if (!txtCodigo->text().isEmpty()) ChecaCodigoArticulo(txtCodigo->text());
    else if (m_venta->saldo() > Dinero()) Pagar();
}

// Looks up a scanned or typed code and adds the article as a new line.
void frmVentas::ChecaCodigoArticulo(const QString &CodeBar)
{
    // A saved ticket takes no lines; the code is only cleared.
    if (TicketGuardado()) {
        txtCodigo->clear();
        return;
    }
    std::optional<FilaArticulo> hallado;
    try {
        hallado = Catalogo(m_sesion).PorCodigo(CodeBar);
    } catch (const std::exception &) {
        // On a failed lookup the code stays in the box, since the return comes before the clear
        // below, so Enter can retry it.
        sinInternet();
        return;
    }
    const bool hay = hallado.has_value();
    if (hay) {
        try {
            // A false result means the total would be exceeded; unlike EligeArticulo, no section
            // check follows a scanned article.
            if (!m_venta->AgregaArticuloTicket(hallado->articulo, hallado->id, hallado->precio, hallado->existencia))
                totalExcedido();
        } catch (const std::exception &) {
            // A line that cannot be added is left as it is, without a message.
        }
    } else {
        Mensajes::critico(QStringLiteral("El articulo no existe"));
    }
    // Focus and an empty box are ready for the next scan.
    txtCodigo->setFocus();
    txtCodigo->clear();
}

// Runs on every change of the search text and refills the article list with at most 20 matches.
void frmVentas::Busquita()
{
    try {
        // From the catalogue in memory: a keystroke never waits on the server.
        m_encontrados = m_sesion.indiceArticulos().Busca(txtBuscaArticulo->text(), 20);
    } catch (const std::exception &) {
        // On failure the previous matches and grid stay as they were.
        sinInternet();
        return;
    }
    ListGrid *g = m_lsGridArticulos;
    // The six header names match cases 0 to 5 of the lambda, which reads each cell from
    // m_encontrados.
    CargaFilas(g,
               {QStringLiteral("articulo"), QStringLiteral("preciopublico"), QStringLiteral("id_articulo"),
                QStringLiteral("existencia"), QStringLiteral("codigo"), QStringLiteral("seccion")},
               int(m_encontrados.size()), [this](int f, int c) {
                   const FilaArticulo &a = m_encontrados.at(f);
                   switch (c) {
                   case 0: return a.articulo;
                   case 1: return a.precio.plano();
                   case 2: return QString::number(a.id);
                   case 3: return a.existencia.plano();
                   case 4: return a.codigo;
                   // Column 5 is the section, empty for an article without one.
                   default: return a.seccion ? QString::number(*a.seccion) : QString();
                   }
               });
    g->ponAnchoColumnaTwips(0, 4000);
    g->ponAnchoColumnaTwips(1, 1500);
    g->alineaColumnaDerecha(1);
    // The id and stock columns stay hidden; their data still reaches the sale from m_encontrados.
    g->ponAnchoColumna(2, 0);
    g->ponAnchoColumna(3, 0);
    g->ponAnchoColumnaTwips(4, 2000);
    g->alineaColumnaDerecha(4);
}

void frmVentas::EligeArticulo()
{
    if (TicketGuardado()) return;
    const int fila = m_lsGridArticulos->filaSeleccionada();
    // Nothing picked, or a list older than the rows: the pick ends here.
    if (fila < 0 || fila >= m_encontrados.size()) {
        txtCodigo->setFocus();
        return;
    }
    const FilaArticulo a = m_encontrados.at(fila);
    try {
        // The section is checked only when the line was accepted; a refused line shows the total
        // message instead.
        if (m_venta->AgregaArticuloTicket(a.articulo, a.id, a.precio, a.existencia)) m_venta->ChecaLaSeccion(a.seccion);
        else totalExcedido();
    } catch (const std::exception &) {
        // The section could not be read: the pick ends here.
    }
    txtCodigo->setFocus();
}

void frmVentas::habilitaBotonesLinea(int fila)
{
    // Enabled only for a row that exists in the grid and only while the ticket is not saved.
    const bool hay = fila >= 0 && fila < m_lsGridDetalle->filas() && !TicketGuardado();
    for (QToolButton *b : {cmdBorrar, cmdCantidad, cmdPrecio}) b->setEnabled(hay);
}

// Saves the ticket and returns true when Pagar may go on to payment.
bool frmVentas::guarda()
{
    switch (m_venta->GuardaTicket()) {
    case Venta::Resultado::Hecho:
    // SinPago also counts as saved, so Pagar goes on to payment.
    case Venta::Resultado::SinPago:
        return true;
    case Venta::Resultado::Rehusado:
        Mensajes::critico(QStringLiteral("No se pudo guardar la venta: la base de datos está ocupada y no se guardó nada.\n"
                                         "La venta sigue en pantalla; intente cobrar de nuevo.\n\n")
                              + m_venta->motivo(),
                          QStringLiteral("Venta no guardada"));
        return false;
    case Venta::Resultado::Rechazado:
        Mensajes::critico(QStringLiteral("La base de datos rechazó la venta y no se guardó nada.\n"
                                         "La venta sigue en pantalla; revise sus líneas.\n\n")
                              + m_venta->motivo(),
                          QStringLiteral("Venta no guardada"));
        return false;
    case Venta::Resultado::Restaurando:
        Mensajes::critico(QStringLiteral("No se guardó la venta: la base de datos de la tienda se está restaurando y por ahora "
                                         "no acepta cambios.\n"
                                         "La venta sigue en pantalla; cobre de nuevo cuando termine la restauración."),
                          QStringLiteral("Venta no guardada"));
        return false;
    case Venta::Resultado::SinTurno:
        Mensajes::critico(QStringLiteral("No se guardó la venta: no hay turno abierto.\n"
                                         "La venta sigue en pantalla; abra un turno e intente cobrar de nuevo."),
                          QStringLiteral("Venta no guardada"));
        return false;
    case Venta::Resultado::YaPagada:
    case Venta::Resultado::Cancelada:
        // Only a payment meets a ticket of another till; a save stores a new one.
        return false;
    }
    // Reached only by a value outside the listed results, which is then treated as not saved.
    return false;
}

// An unsaved ticket with a zero total does nothing; an unsaved one with lines is saved first and
// stops if the save fails; a saved ticket goes straight to payment.
void frmVentas::Pagar()
{
    if (!TicketGuardado()) {
        if (m_venta->total().esCero()) return;
        if (!guarda()) return;
    }
    abrePago();
}

void frmVentas::abrePago()
{
    // The chooser comes first; each choice opens its own helper, and each helper is taken before
    // it opens.
    auto *forma = new frmFormaDePago;
    tomaAyudante(forma);
    Controles::abreAyudante(this, forma);
    connect(forma, &frmFormaDePago::efectivoElegido, this, [this] {
        auto *efectivo = new frmPagoEfectivo(*m_venta);
        tomaAyudante(efectivo);
        Controles::abreAyudante(this, efectivo);
        // Cash ends in pagoRegistrado, which may still ask for a top-up phone number.
        connect(efectivo, &frmPagoEfectivo::pagado, this, [this] { protegido([this] { pagoRegistrado(); }); });
    });
    connect(forma, &frmFormaDePago::tarjetaElegida, this, [this] {
        auto *tarjeta = new frmPagoTarjetas(*m_venta);
        tomaAyudante(tarjeta);
        Controles::abreAyudante(this, tarjeta);
        // A card payment never asks for a phone number.
        connect(tarjeta, &frmPagoTarjetas::pagado, this, [this] { protegido([this] { TerminaVenta(1); }); });
    });
}

void frmVentas::pagoRegistrado()
{
    // When both top-up flags are set, the Telcel form is the one shown.
    const bool telcel = m_venta->recargaTelcel(), movistar = m_venta->recargaMovistar();
    if (!telcel && !movistar) {
        TerminaVenta(1);
        return;
    }
    // A paid top-up waits here for its number; the sale stays in progress until its receipt prints.
    auto *telefono = new frmNumeroRecarga(telcel ? QStringLiteral("frmNumeroTelcel") : QStringLiteral("frmNumeroMovi"));
    tomaAyudante(telefono);
    Controles::abreAyudante(this, telefono, false);
    connect(telefono, &frmNumeroRecarga::telefonoTomado, this, [this](const QString &numero) {
        protegido([this, numero] {
            m_venta->ponTelefono(numero);
            // A ticket with a phone number prints two copies; one without prints one.
            TerminaVenta(2);
        });
    });
    // Closed before the tenth character: the receipt prints once, without the phone line.
    connect(telefono, &frmNumeroRecarga::cerradaSinTelefono, this, [this] { protegido([this] { TerminaVenta(1); }); });
}

// Prints the receipt copies times, marks the sale printed, reports its number, then closes without
// asking.
void frmVentas::TerminaVenta(int copias)
{
    for (int i = 0; i < copias; ++i) Imprimir_ListView(*m_venta, m_venta->telefono());
    m_venta->marcaImpresa();
    emit reciboImpreso(m_venta->numero());
    cierraSinPreguntar();
    // ventaTerminada comes after the screen has closed.
    emit ventaTerminada();
}

// Called once the ticket is stored and no longer open, so its lines cannot change.
void frmVentas::bloqueaLineas()
{
    // The stored ticket no longer changes; Enter in the code box still pays.
    txtCodigo->clear();
    txtCodigo->setReadOnly(true);
    txtBuscaArticulo->setEnabled(false);
    m_lsGridArticulos->setEnabled(false);
    // Disables the line buttons whatever row is selected.
    habilitaBotonesLinea(-1);
}

// Returns whether closing may go on.
bool frmVentas::preguntaAlCerrar()
{
    // A stored ticket is not lost by closing.
    if (TicketGuardado()) return true;
    if (m_venta->total().esCero()) return true;
    // A Yes saves, and a failed save keeps the screen open with its sale; a No closes and drops
    // the unsaved lines.
    if (Mensajes::pregunta(QStringLiteral("Desea guardar estos datos?"))) return guarda();
    return true;
}

void frmVentas::Salir() { Controles::cierraVentana(this); }

void frmVentas::Cancelar() { cierraSinPreguntar(); }

// The flag makes the next closeEvent skip both the helper check and the question; closeEvent
// clears it again.
void frmVentas::cierraSinPreguntar()
{
    m_sinPreguntar = true;
    Controles::cierraVentana(this);
}

void frmVentas::closeEvent(QCloseEvent *e)
{
    // Once m_cerrada is set, later close events neither ask nor emit again.
    if (!m_cerrada && !m_sinPreguntar) {
        // A keypad or another helper holds the screen: it is closed first.
        if (!isEnabled()) {
            e->ignore();
            return;
        }
        bool cerrar = false;
        // cerrar starts false, so the window stays open unless preguntaAlCerrar returns true.
        protegido([&] { cerrar = preguntaAlCerrar(); });
        if (!cerrar) {
            e->ignore();
            return;
        }
    }
    m_sinPreguntar = false;
    QWidget::closeEvent(e);
    // pantallaCerrada fires only for the first close that gets through.
    if (!m_cerrada) {
        m_cerrada = true;
        emit pantallaCerrada();
    }
}

// Raises the screen, then its current helper if it is showing, so the helper stays on top and has
// focus.
void frmVentas::alFrente()
{
    Controles::alFrente(this);
    if (m_ayudante && m_ayudante->isVisible()) {
        Controles::alFrente(m_ayudante);
        m_ayudante->activateWindow();
    }
}

void frmVentas::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The scanner types into the code box from the moment the screen is up.
    if (!TicketGuardado()) txtCodigo->setFocus();
}

// The screen does not close the shift itself; it only reports the request.
void frmVentas::CerrarTurno() { emit cerrarTurnoPedido(); }

void frmVentas::ListaPendientes()
{
    // Bringing back a pending ticket would replace the sale on screen, so it is refused while one
    // is in progress.
    if (VentaEnCurso()) {
        Mensajes::critico(QStringLiteral("Hay una venta en curso en esta pantalla.\n"
                                         "Termine de cobrarla, o salga de ella con \"Salir\", antes de traer un ticket pendiente."),
                          QStringLiteral("Tickets pendientes"));
        return;
    }
    auto *lista = new frmPendientes(m_sesion);
    tomaAyudante(lista);
    // The chosen number goes to TraePendiente, which checks again that no sale is in progress.
    connect(lista, &frmPendientes::ticketElegido, this, [this](long long numero) {
        protegido([this, numero] { TraePendiente(numero); });
    });
    // Tickets may have been cancelled or brought back meanwhile.
    connect(lista, &FormaAyudante::cerrada, this, [this] { protegido([this] { MuestraPendientes(); }); });
    Controles::abreAyudante(this, lista);
}

void frmVentas::TraePendiente(long long numero)
{
    // Silently does nothing if a sale started after the pending list opened.
    if (VentaEnCurso()) return;
    const QString titulo = QStringLiteral("Tickets pendientes");
    // Asks Venta for the ticket and expects it still pending; any other result leaves the screen
    // as it was and names the reason.
    switch (m_venta->TraeTicket(numero, Venta::Hallado::Pendiente)) {
    case Venta::Hallado::Pendiente:
        // After a successful load the count of waiting tickets is refreshed.
        MuestraPendientes();
        return;
    case Venta::Hallado::Pagado:
        Mensajes::critico(QStringLiteral("El ticket %1 ya se cobró; ya no está pendiente.").arg(numero), titulo);
        return;
    case Venta::Hallado::Cancelado:
        Mensajes::critico(QStringLiteral("El ticket %1 se canceló; ya no está pendiente.").arg(numero), titulo);
        return;
    case Venta::Hallado::NoExiste:
        Mensajes::critico(QStringLiteral("El ticket %1 no existe.").arg(numero), titulo);
        return;
    }
}

void frmVentas::ReimprimeTicket() { emit reimpresionPedida(); }

void frmVentas::MuestraPendientes()
{
    // Passes the number of the ticket saved on this screen, or 0 when no ticket is saved.
    const long long cuantos = Pendientes(m_sesion).Cuantos(TicketGuardado() ? m_venta->numero() : 0);
    // Zero clears the text and hides the label.
    m_lblPendientes->setText(cuantos ? QStringLiteral("Tickets pendientes: %1").arg(cuantos) : QString());
    m_lblPendientes->setVisible(cuantos > 0);
}

void frmVentas::Cantidad()
{
    if (TicketGuardado()) return;
    const int fila = m_lsGridDetalle->filaSeleccionada();
    if (fila < 0) return;
    // The row is fixed when the keypad opens; the value taken later applies to that same row.
    auto *t = new frmDameCantidad(fila);
    tomaAyudante(t);
    connect(t, &frmTeclado::valorTomado, this, [this, fila](Dinero v) {
        // A refused quantity leaves the line unchanged and shows the total message.
        if (!m_venta->CambiaCantidad(fila, v)) totalExcedido();
    });
    Controles::abreAyudante(this, t);
}

void frmVentas::Precio()
{
    if (TicketGuardado()) return;
    const int fila = m_lsGridDetalle->filaSeleccionada();
    if (fila < 0) return;
    // The keypad is wrapped in a lambda so it can open either at once or after authorisation.
    auto tecladoPrecio = [this, fila] {
        auto *t = new frmDamePrecio(fila);
        tomaAyudante(t);
        connect(t, &frmTeclado::valorTomado, this, [this, fila](Dinero v) {
            if (!m_venta->CambiaPrecio(fila, v)) totalExcedido();
        });
        Controles::abreAyudante(this, t);
    };
    // Five letters: the administrators' "ADMI" level also asks a supervisor.
    if (m_sesion.nivel() == QLatin1String("ADMIN")) {
        tecladoPrecio();
        return;
    }
    auto *a = new frmAccessCambiaPrecio(m_sesion);
    tomaAyudante(a);
    // Only the autorizado signal opens the keypad; closing the authorisation without it changes
    // nothing.
    connect(a, &frmAccessCambiaPrecio::autorizado, this, tecladoPrecio);
    Controles::abreAyudante(this, a);
}

void frmVentas::Borrar()
{
    if (TicketGuardado()) return;
    const int fila = m_lsGridDetalle->filaSeleccionada();
    if (fila < 0) return;
    // Venta removes the line, and its lineaQuitada signal removes the grid row.
    m_venta->QuitaLinea(fila);
}
