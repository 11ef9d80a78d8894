#include "sales/frmventas.h"

#include "foundation/basedatos.h"
#include "foundation/fin.h"
#include "foundation/formatos.h"
#include "foundation/fungen.h"
#include "foundation/globales.h"
#include "foundation/iconos.h"
#include "foundation/listgrid.h"
#include "foundation/mdiprincipal.h"
#include "foundation/mensajes.h"
#include "sales/frmaccesscambiaprecio.h"
#include "sales/iconosventa.h"
#include "sales/teclados.h"
#include "sales/ventaencurso.h"
#include "shift/frmfrontventa.h"

#include <QCloseEvent>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
frmVentas *g_instancia = nullptr;

constexpr int LadoBotonLinea = 52;

QList<frmVentas *> pantallasAbiertas()
{
    QList<frmVentas *> r;
    MDIPrincipal *p = MDIPrincipal::instancia();
    if (!p) return r;
    for (QMdiSubWindow *s : p->area()->subWindowList())
        if (auto *v = qobject_cast<frmVentas *>(s->widget()); v && !v->cerrada()) r << v;
    return r;
}

frmFrontVenta *pantallaFrente()
{
    MDIPrincipal *p = MDIPrincipal::instancia();
    if (!p) return nullptr;
    for (QMdiSubWindow *s : p->area()->subWindowList())
        if (auto *f = qobject_cast<frmFrontVenta *>(s->widget())) return f;
    return nullptr;
}

void alFrente(QWidget *forma)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(forma->parentWidget());
    if (!sub) {
        forma->raise();
        return;
    }
    sub->show();
    if (QMdiArea *area = sub->mdiArea()) area->setActiveSubWindow(sub);
}

QLabel *etiqueta(QWidget *padre, const char *nombre, const QString &texto, int puntos = 0, bool negrita = false)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(QLatin1String(nombre));
    if (puntos > 0 || negrita) {
        QFont f = l->font();
        if (puntos > 0) f.setPointSize(puntos);
        f.setBold(negrita);
        l->setFont(f);
    }
    return l;
}

QToolButton *botonImagen(QWidget *padre, const char *nombre, const QIcon &icono, const QString &tip, int lado,
                         const QString &texto = QString())
{
    auto *b = new QToolButton(padre);
    b->setObjectName(QLatin1String(nombre));
    b->setIcon(icono);
    b->setToolTip(tip);
    b->setIconSize(QSize(lado, lado));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    if (!texto.isEmpty()) {
        b->setText(texto);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    return b;
}

// The dark panel of the amounts, painted by hand: a style sheet made every
// change of the total cost milliseconds of repainting.
class MarcoCuenta : public QFrame {
public:
    using QFrame::QFrame;
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0b, 0x23, 0x3a));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

void pintaTexto(QLabel *l, const QColor &color)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
}

QFont fuenteListas()
{
    // The lists' narrow face; machines without it get the nearest condensed one.
    static const bool sustitutos = [] {
        QFont::insertSubstitutions(QStringLiteral("Arial Narrow"),
                                   {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
                                    QStringLiteral("DejaVu Sans")});
        return true;
    }();
    Q_UNUSED(sustitutos);
    QFont f(QStringLiteral("Arial Narrow"));
    f.setPointSize(11);
    return f;
}
}

frmVentas::frmVentas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmVentas"));
    setWindowTitle(QStringLiteral("Ventas"));
    g_instancia = this;

    // Top: branch, ticket, date and closing the shift.
    auto *Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(Iconos::codigoBarras(84, 40));
    lblSucursal = etiqueta(this, "lblSucursal", QString(), 16, true);
    lblSucursal->setMinimumWidth(260);
    auto *Frame10 = new QGroupBox(QStringLiteral("Ticket"), this);
    Frame10->setObjectName(QStringLiteral("Frame10"));
    m_lblTicket = etiqueta(Frame10, "lblTicket", QString(), 16, true);
    m_lblTicket->setAlignment(Qt::AlignCenter);
    m_lblTicket->setMinimumWidth(110);
    (new QVBoxLayout(Frame10))->addWidget(m_lblTicket);
    auto *FrameFecha = new QGroupBox(QStringLiteral("Fecha"), this);
    FrameFecha->setObjectName(QStringLiteral("FrameFecha"));
    lblFechaComanda = etiqueta(FrameFecha, "lblFechaComanda", QString(), 16, true);
    lblFechaComanda->setAlignment(Qt::AlignCenter);
    lblFechaComanda->setMinimumWidth(110);
    (new QVBoxLayout(FrameFecha))->addWidget(lblFechaComanda);
    Command4 = new QPushButton(QStringLiteral("CERRAR TURNO"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setMinimumSize(150, 48);
    Command4->setFocusPolicy(Qt::NoFocus);
    {
        QFont f = Command4->font();
        f.setPointSize(11);
        f.setBold(true);
        Command4->setFont(f);
    }
    auto *arriba = new QHBoxLayout;
    arriba->setSpacing(12);
    arriba->addWidget(Image2);
    arriba->addWidget(lblSucursal, 1);
    arriba->addWidget(Frame10);
    arriba->addWidget(FrameFecha);
    arriba->addWidget(Command4, 0, Qt::AlignVCenter);

    // Left: code box, name search and the article list.
    auto *Label2 = etiqueta(this, "Label2", QStringLiteral("Código de barras"), 11, true);
    txtCodigo = new QLineEdit(this);
    txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
    txtCodigo->setMinimumHeight(40);
    {
        QFont f = txtCodigo->font();
        f.setPointSize(16);
        txtCodigo->setFont(f);
    }
    auto *Label1 = etiqueta(this, "Label1", QStringLiteral("Articulo, producto o servicio"), 11, true);
    txtBuscaArticulo = new QLineEdit(this);
    txtBuscaArticulo->setObjectName(QStringLiteral("txtBuscaArticulo"));
    txtBuscaArticulo->setMinimumHeight(34);
    txtBuscaArticulo->setClearButtonEnabled(true);
    {
        QFont f = txtBuscaArticulo->font();
        f.setPointSize(13);
        txtBuscaArticulo->setFont(f);
    }
    Label2->setBuddy(txtCodigo);
    Label1->setBuddy(txtBuscaArticulo);
    m_lsGridArticulos = new ListGrid(this);
    m_lsGridArticulos->setObjectName(QStringLiteral("lsGridArticulos"));
    m_lsGridArticulos->setFont(fuenteListas());
    m_lsGridArticulos->setFocusPolicy(Qt::NoFocus);
    m_lsGridArticulos->setMinimumWidth(612);
    m_lsGridArticulos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *izquierda = new QVBoxLayout;
    izquierda->setSpacing(6);
    izquierda->addWidget(Label2);
    izquierda->addWidget(txtCodigo);
    izquierda->addSpacing(6);
    izquierda->addWidget(Label1);
    izquierda->addWidget(txtBuscaArticulo);
    izquierda->addWidget(m_lsGridArticulos, 1);

    // Right: the lines with their buttons, the amounts and the ways out.
    auto *Frame1 = new QGroupBox(QStringLiteral("Articulos a la Venta"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    m_lsGridDetalle = new ListGrid(Frame1);
    m_lsGridDetalle->setObjectName(QStringLiteral("lsGridDetalle"));
    m_lsGridDetalle->setFont(fuenteListas());
    m_lsGridDetalle->setFocusPolicy(Qt::NoFocus);
    m_lsGridDetalle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lsGridDetalle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PreparaDetalle(m_lsGridDetalle);
    // Widths of the amounts, kept by the layout applied after every line.
    for (int c : {int(ColDetalle::Precio), int(ColDetalle::Cant), int(ColDetalle::Importe)})
        m_lsGridDetalle->ponAnchoColumnaTwips(c, c == ColDetalle::Cant ? 960 : 1290);
    m_lsGridDetalle->setMinimumWidth(m_lsGridDetalle->twipsAPixeles(3120 + 1290 + 960 + 1290) + 24);
    m_barraLinea = new QWidget(Frame1);
    m_barraLinea->setObjectName(QStringLiteral("barraLinea"));
    m_barraLinea->setFixedWidth(LadoBotonLinea + 4);
    m_barraLinea->installEventFilter(this);
    cmdBorrar = botonImagen(m_barraLinea, "cmdBorrar", Iconos::borrar(), QStringLiteral("Borrar"), 40);
    cmdCantidad = botonImagen(m_barraLinea, "cmdCantidad", Iconos::cantidad(), QStringLiteral("Cantidad"), 40);
    cmdPrecio = botonImagen(m_barraLinea, "cmdPrecio", Iconos::precio(), QStringLiteral("Precio"), 40);
    for (QToolButton *b : {cmdBorrar, cmdCantidad, cmdPrecio}) {
        b->setAutoRaise(false);
        b->setFixedSize(LadoBotonLinea, LadoBotonLinea);
        b->setEnabled(false);
    }
    auto *layLineas = new QHBoxLayout(Frame1);
    layLineas->setContentsMargins(8, 6, 4, 8);
    layLineas->setSpacing(4);
    layLineas->addWidget(m_lsGridDetalle, 1);
    layLineas->addWidget(m_barraLinea);

    auto *cuenta = new MarcoCuenta(this);
    cuenta->setObjectName(QStringLiteral("marcoCuenta"));
    auto *Label5 = etiqueta(cuenta, "Label5", QStringLiteral("Total"), 16, true);
    m_lblTotal = etiqueta(cuenta, "lblTotal", QStringLiteral("Total"), 28, true);
    auto *Label7 = etiqueta(cuenta, "Label7", QStringLiteral("Pago"), 12, true);
    m_lblPago = etiqueta(cuenta, "lblPago", QStringLiteral("Pago"), 14, true);
    auto *Label8 = etiqueta(cuenta, "Label8", QStringLiteral("Saldo"), 12, true);
    m_lblSaldo = etiqueta(cuenta, "lblSaldo", QStringLiteral("Saldo"), 14, true);
    m_lblMuchoMoney = etiqueta(cuenta, "lblMuchoMoney", QStringLiteral("Mucho Money"), 10);
    m_lblMuchoMoney->setWordWrap(true);
    m_lblMuchoMoney->setMinimumHeight(m_lblMuchoMoney->fontMetrics().lineSpacing() * 2 + 4);
    m_lblMuchoMoney->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel *l : {m_lblTotal, m_lblPago, m_lblSaldo}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *l : {Label5, Label7, Label8, m_lblPago, m_lblSaldo}) pintaTexto(l, QColor(0xe3, 0xf2, 0xfd));
    pintaTexto(m_lblTotal, QColor(0x69, 0xf0, 0xae));
    pintaTexto(m_lblMuchoMoney, QColor(0xb3, 0xe5, 0xfc));
    // A fixed size: a new total repaints the label without laying the screen out again.
    m_lblTotal->setFixedSize(m_lblTotal->fontMetrics().horizontalAdvance(QStringLiteral("-$ 99,999,999.99")) + 8,
                             m_lblTotal->sizeHint().height());
    auto *layCuenta = new QGridLayout(cuenta);
    layCuenta->setContentsMargins(16, 10, 16, 10);
    layCuenta->setHorizontalSpacing(12);
    layCuenta->setVerticalSpacing(4);
    layCuenta->addWidget(Label5, 0, 0, Qt::AlignVCenter);
    layCuenta->addWidget(m_lblTotal, 0, 1, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
    layCuenta->addWidget(Label7, 1, 0);
    layCuenta->addWidget(m_lblPago, 1, 1);
    layCuenta->addWidget(Label8, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    layCuenta->addWidget(m_lblSaldo, 1, 3);
    layCuenta->addWidget(m_lblMuchoMoney, 2, 0, 1, 4);
    layCuenta->setColumnStretch(1, 1);
    layCuenta->setColumnStretch(3, 1);

    cmdCobrar = botonImagen(this, "cmdCobrar", Iconos::pagar(), QStringLiteral("Pagar"), 56, QStringLiteral("PAGAR"));
    cmdCobrar->setAutoRaise(false);
    cmdCobrar->setMinimumSize(150, 92);
    auto *Frame9 = new QGroupBox(QStringLiteral("Continuar"), this);
    Frame9->setObjectName(QStringLiteral("Frame9"));
    Image1 = botonImagen(Frame9, "Image1", Iconos::salir(), QStringLiteral("Salir"), 44, QStringLiteral("Salir"));
    (new QVBoxLayout(Frame9))->addWidget(Image1, 0, Qt::AlignCenter);
    cmdCancel = botonImagen(this, "cmdCancel", Iconos::cancelar(), QStringLiteral("Cancelar la venta sin guardar"), 44,
                            QStringLiteral("Cancelar"));
    auto *Frame7 = new QGroupBox(QStringLiteral("Imprime Ticket"), this);
    Frame7->setObjectName(QStringLiteral("Frame7"));
    auto *Image3 = new QLabel(Frame7);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setPixmap(Iconos::imprimir().pixmap(48, 48));
    Image3->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(Frame7))->addWidget(Image3, 0, Qt::AlignCenter);
    auto *abajo = new QHBoxLayout;
    abajo->setSpacing(10);
    abajo->addWidget(cmdCobrar);
    abajo->addStretch(1);
    abajo->addWidget(cmdCancel, 0, Qt::AlignBottom);
    abajo->addWidget(Frame9);
    abajo->addWidget(Frame7);

    auto *derecha = new QVBoxLayout;
    derecha->setSpacing(8);
    derecha->addWidget(Frame1, 1);
    derecha->addWidget(cuenta);
    derecha->addLayout(abajo);

    auto *centro = new QHBoxLayout;
    centro->setSpacing(14);
    centro->addLayout(izquierda, 1);
    centro->addLayout(derecha, 1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(14, 10, 14, 12);
    lay->setSpacing(10);
    lay->addLayout(arriba);
    lay->addLayout(centro, 1);
    setMinimumSize(1236, 690);

    menuComandas = new QMenu(QStringLiteral("Menu Comandas"), this);
    menuComandas->setObjectName(QStringLiteral("menuComandas"));
    menuComandas->addAction(QStringLiteral("Alta Sección"))->setObjectName(QStringLiteral("popAltaSeccion"));
    menuComandas->addAction(QStringLiteral("Alta Platillo"))->setObjectName(QStringLiteral("popAltaPlatillo"));

    connect(txtCodigo, &QLineEdit::returnPressed, this, [this] { protegido([this] { teclaEnCodigo(); }); });
    connect(txtBuscaArticulo, &QLineEdit::textChanged, this, [this] { protegido([this] { Busquita(); }); });
    connect(m_lsGridArticulos, &ListGrid::filaClic, this, [this] { protegido([this] { EligeArticulo(); }); });
    connect(m_lsGridDetalle, &ListGrid::filaClic, this, [this](int fila) { protegido([this, fila] { colocaBotonesLinea(fila); }); });
    connect(m_lsGridDetalle, &ListGrid::seleccionCambiada, this,
            [this](int fila) { protegido([this, fila] { colocaBotonesLinea(fila); }); });
    connect(m_lsGridDetalle->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { protegido([this] { colocaBotonesLinea(m_lsGridDetalle->filaSeleccionada()); }); });
    connect(cmdBorrar, &QToolButton::clicked, this, [this] { protegido([this] { Borrar(); }); });
    connect(cmdCantidad, &QToolButton::clicked, this, [this] { protegido([this] { Cantidad(); }); });
    connect(cmdPrecio, &QToolButton::clicked, this, [this] { protegido([this] { Precio(); }); });
    connect(cmdCobrar, &QToolButton::clicked, this, [this] { protegido([this] { Pagar(); }); });
    connect(Image1, &QToolButton::clicked, this, [this] { protegido([this] { Salir(); }); });
    connect(cmdCancel, &QToolButton::clicked, this, [this] { protegido([this] { Cancelar(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { protegido([this] { CerrarTurno(); }); });

    // Opening
    lblSucursal->setText(gSucursal);
    const frmFrontVenta *frente = pantallaFrente();
    const QLabel *fecha = frente ? frente->findChild<QLabel *>(QStringLiteral("FechaPrincipal")) : nullptr;
    lblFechaComanda->setText(fecha ? fecha->text() : Formatos::fecha(QDate::currentDate()));
    ligaControles(m_lsGridDetalle, m_lblTicket, m_lblTotal, m_lblPago, m_lblSaldo, m_lblMuchoMoney);
    // The hidden columns stay hidden from the start, not only after the first line.
    AplicaFormatoDetalle();
    AbreTicket();
    cmdCancel->setVisible(gEsAdmin);
    colocaBotonesLinea(-1);
    txtCodigo->setFocus();
}

frmVentas::~frmVentas()
{
    if (g_instancia == this) g_instancia = nullptr;
}

frmVentas *frmVentas::instancia() { return g_instancia; }

std::function<void()> &frmVentas::abrePago()
{
    static std::function<void()> f;
    return f;
}

frmVentas *frmVentas::abreVenta()
{
    if (frmVentas *v = VentaEnCurso::pantalla()) {
        alFrente(v);
        return v;
    }
    VentaEnCurso::cierraVacias();
    gTicket = 0;
    auto *v = new frmVentas;
    if (MDIPrincipal *p = MDIPrincipal::instancia()) p->abre(v, true, true);
    else v->show();
    v->txtCodigo->setFocus();
    return v;
}

QMdiSubWindow *frmVentas::abreAyudante(QWidget *forma)
{
    MDIPrincipal *p = MDIPrincipal::instancia();
    if (!p) {
        forma->setAttribute(Qt::WA_DeleteOnClose);
        forma->show();
        return nullptr;
    }
    QMdiSubWindow *sub = p->abre(forma, true, true);
    // A click on the disabled sales screen must not bury the form that holds it.
    sub->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    sub->show();
    CentraForma(forma, p);
    p->area()->setActiveSubWindow(sub);
    return sub;
}

QMdiSubWindow *frmVentas::subVentana() const { return qobject_cast<QMdiSubWindow *>(parentWidget()); }

void frmVentas::cierraVentana()
{
    if (QMdiSubWindow *s = subVentana()) s->close();
    else close();
}

void frmVentas::sinInternet()
{
    Mensajes::info(QStringLiteral("Espere un momento, no hay conexión de internet"), QStringLiteral("Sin internet"));
}

void frmVentas::teclaEnCodigo()
{
    if (!txtCodigo->text().isEmpty()) ChecaCodigoArticulo(txtCodigo->text());
    else if (gSaldo > Dinero()) Pagar();
}

void frmVentas::ChecaCodigoArticulo(const QString &CodeBar)
{
    if (TicketGuardado()) {
        txtCodigo->clear();
        return;
    }
    QString articulo;
    long long id = 0;
    Dinero precio, existencia;
    bool hay = false;
    try {
        gSQL = QStringLiteral("SELECT articulo, preciopublico, id_articulo, existencia from articulos")
               + QStringLiteral(" where codigo like '") + QLike(CodeBar) + u'\'' + QStringLiteral(" order by articulo ASC");
        Recordset rs = gConexion.Execute(gSQL);
        if (rs.RecordCount() > 0) {
            hay = true;
            articulo = rs.Fields("articulo").texto();
            id = rs.Fields("id_articulo").Value().toLongLong();
            precio = Dinero::deValor(rs.Fields("preciopublico").Value());
            existencia = Dinero::deValor(rs.Fields("existencia").Value());
        }
        rs.CloseRecordset();
    } catch (const std::exception &) {
        sinInternet();
        return;
    }
    if (hay) {
        try {
            AgregaArticuloTicket(articulo, id, precio, existencia);
        } catch (const std::exception &) {
            // A line that cannot be added is left as it is, without a message.
        }
    } else {
        Mensajes::critico(QStringLiteral("El articulo no existe"));
    }
    txtCodigo->setFocus();
    txtCodigo->clear();
}

void frmVentas::Busquita()
{
    try {
        gSQL = QStringLiteral("SELECT articulo, preciopublico, id_articulo, existencia, codigo, seccion from articulos ")
               + QStringLiteral(" where articulo like ") + QStringLiteral("'%") + QLike(txtBuscaArticulo->text().trimmed())
               + QStringLiteral("%'") + QStringLiteral(" order by articulo LIMIT 20");
        Recordset rs = gConexion.Execute(gSQL);
        CargaListView(m_lsGridArticulos, rs);
        ListGrid *g = m_lsGridArticulos;
        if (g->columnas() >= 6) {
            g->ponAnchoColumnaTwips(0, 4000);
            g->ponAnchoColumnaTwips(1, 1500);
            g->alineaColumnaDerecha(1);
            g->ponAnchoColumna(2, 0);
            g->ponAnchoColumna(3, 0);
            g->ponAnchoColumnaTwips(4, 2000);
            g->alineaColumnaDerecha(4);
        }
        rs.CloseRecordset();
    } catch (const std::exception &) {
        sinInternet();
    }
}

void frmVentas::EligeArticulo()
{
    if (TicketGuardado()) return;
    try {
        ListGrid *a = m_lsGridArticulos;
        const int fila = a->filaSeleccionada();
        const QString precio = a->texto(fila, 1);
        const Dinero valor = Dinero::inicial(precio);
        m_lsGridDetalle->agregaFila({a->texto(fila, 0), Dinero::inicial(a->texto(fila, 2)).plano(), precio,
                                     QStringLiteral("1"), valor.plano(), QStringLiteral("0"), a->texto(fila, 3)});
        gSeccionArticulo = a->texto(fila, 5);
        CargoArticuloACuenta(valor, Dinero::deEntero(1));
        AplicaFormatoDetalle();
        ChecaLaSeccion(gSeccionArticulo);
    } catch (const std::exception &) {
        // Nothing selected, or the section could not be read: the pick ends here.
    }
    txtCodigo->setFocus();
}

void frmVentas::ChecaLaSeccion(const QString &LaSecc)
{
    gSQL = QStringLiteral("SELECT seccionarticulos from seccionarticulos ") + QStringLiteral("where id_seccionarticulos = ' ")
           + Q(LaSecc) + u'\'';
    Recordset rs = gConexion.Execute(gSQL);
    if (rs.RecordCount() > 0) {
        const QString seccion = rs.Fields("seccionarticulos").texto();
        if (seccion == QLatin1String("TELCEL")) gRecargaTelcel = 1;
        if (seccion == QLatin1String("MOVISTAR")) gRecargaMovistar = 1;
    }
    rs.CloseRecordset();
}

void frmVentas::colocaBotonesLinea(int fila)
{
    const bool hay = fila >= 0 && fila < m_lsGridDetalle->filas() && !TicketGuardado();
    for (QToolButton *b : {cmdBorrar, cmdCantidad, cmdPrecio}) b->setEnabled(hay);
    const int paso = qMax(m_lsGridDetalle->twipsAPixeles(480), LadoBotonLinea + 4);
    const int alto = 2 * paso + LadoBotonLinea;
    int y = 0;
    if (fila >= 0 && fila < m_lsGridDetalle->filas()) {
        m_filaBotones = fila;
        const QPoint tope = m_barraLinea->mapFrom(this, m_lsGridDetalle->mapTo(this, QPoint(0, m_lsGridDetalle->topeFila(fila))));
        y = tope.y() - m_lsGridDetalle->twipsAPixeles(280);
    } else if (m_filaBotones >= 0 && m_filaBotones < m_lsGridDetalle->filas()) {
        // No row selected: the buttons stay where they were.
        return;
    }
    // Always whole and visible beside the list.
    y = qBound(0, y, qMax(0, m_barraLinea->height() - alto));
    cmdBorrar->move(2, y);
    cmdCantidad->move(2, y + paso);
    cmdPrecio->move(2, y + 2 * paso);
}

bool frmVentas::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_barraLinea && e->type() == QEvent::Resize) {
        const int fila = m_lsGridDetalle->filaSeleccionada();
        colocaBotonesLinea(fila >= 0 ? fila : m_filaBotones);
    }
    return QWidget::eventFilter(o, e);
}

void frmVentas::Pagar()
{
    if (!TicketGuardado()) {
        if (gTotalVenta.esCero()) return;
        if (!GuardaTicket()) return;
    }
    if (abrePago()) abrePago()();
}

void frmVentas::alGuardarTicket() { bloqueaLineas(); }

void frmVentas::bloqueaLineas()
{
    // The stored ticket no longer changes; Enter in the code box still pays.
    txtCodigo->clear();
    txtCodigo->setReadOnly(true);
    txtBuscaArticulo->setEnabled(false);
    m_lsGridArticulos->setEnabled(false);
    for (QToolButton *b : {cmdBorrar, cmdCantidad, cmdPrecio}) b->setEnabled(false);
}

bool frmVentas::preguntaAlCerrar()
{
    // A stored ticket is not lost by closing.
    if (TicketGuardado()) return true;
    if (gTotalVenta.esCero()) return true;
    if (Mensajes::pregunta(QStringLiteral("Desea guardar estos datos?"))) return GuardaTicket();
    return true;
}

void frmVentas::Salir() { cierraVentana(); }

void frmVentas::Cancelar() { cierraSinPreguntar(); }

void frmVentas::cierraSinPreguntar()
{
    m_sinPreguntar = true;
    cierraVentana();
}

void frmVentas::closeEvent(QCloseEvent *e)
{
    if (!m_cerrada && !m_sinPreguntar) {
        // A keypad or another helper holds the screen: it is closed first.
        if (!isEnabled()) {
            e->ignore();
            return;
        }
        bool cerrar = false;
        protegido([&] { cerrar = preguntaAlCerrar(); });
        if (!cerrar) {
            e->ignore();
            return;
        }
    }
    m_sinPreguntar = false;
    if (!m_cerrada) {
        m_cerrada = true;
        gTicket = 0;
        if (g_instancia == this) g_instancia = nullptr;
        if (frmFrontVenta *f = pantallaFrente()) {
            f->setEnabled(true);
            alFrente(f);
        }
    }
    QWidget::closeEvent(e);
}

void frmVentas::CerrarTurno()
{
    if (VentaEnCurso::rehusa(QStringLiteral("cerrar el turno"))) return;
    // This screen held nothing and is closed by now; the front screen closes the shift.
    frmFrontVenta *f = pantallaFrente();
    if (!f) {
        MDIPrincipal *p = MDIPrincipal::instancia();
        if (!p) return;
        f = new frmFrontVenta;
        p->abre(f);
    }
    f->BotonCerrarTurno();
}

void frmVentas::Cantidad()
{
    if (TicketGuardado()) return;
    const int fila = m_lsGridDetalle->filaSeleccionada();
    if (fila < 0) return;
    gPrecioLinea = Dinero::inicial(m_lsGridDetalle->texto(fila, ColDetalle::Precio));
    abreAyudante(new frmDameCantidad(this, fila));
}

void frmVentas::Precio()
{
    if (TicketGuardado()) return;
    const int fila = m_lsGridDetalle->filaSeleccionada();
    if (fila < 0) return;
    gCantidadLinea = Dinero::inicial(m_lsGridDetalle->texto(fila, ColDetalle::Cant));
    // Five letters: the administrators' "ADMI" level also asks a supervisor.
    if (gNivel == QLatin1String("ADMIN")) abreAyudante(new frmDamePrecio(this, fila));
    else abreAyudante(new frmAccessCambiaPrecio(this, fila));
}

void frmVentas::Borrar()
{
    if (TicketGuardado()) return;
    const int fila = m_lsGridDetalle->filaSeleccionada();
    if (fila < 0) return;
    if (!Dinero::inicial(m_lsGridDetalle->texto(fila, ColDetalle::IdOrden)).esCero()) return;
    AbonoArticuloACuenta(Dinero::inicial(m_lsGridDetalle->texto(fila, ColDetalle::Precio)),
                         Dinero::inicial(m_lsGridDetalle->texto(fila, ColDetalle::Cant)));
    m_lsGridDetalle->quitaFila(fila);
}

bool frmVentas::VentaEnCurso() const
{
    if (!TicketGuardado()) return m_lsGridDetalle->filas() > 0;
    // Saved: in progress until the payment marks it paid.
    Recordset rs = gConexion.Execute(QStringLiteral("select pagada from ticket where id_ticket = ")
                                     + QString::number(NumeroGuardado()));
    const bool pagada = rs.RecordCount() > 0 && rs.Fields(0).Value().toInt() == 1;
    rs.CloseRecordset();
    return !pagada;
}

namespace VentaEnCurso {

frmVentas *pantalla()
{
    for (frmVentas *v : pantallasAbiertas())
        if (v->VentaEnCurso()) return v;
    return nullptr;
}

void cierraVacias()
{
    for (frmVentas *v : pantallasAbiertas())
        if (!v->VentaEnCurso()) v->cierraSinPreguntar();
}

bool rehusa(const QString &accion)
{
    frmVentas *v = pantalla();
    if (!v) {
        cierraVacias();
        return false;
    }
    alFrente(v);
    Mensajes::critico(QStringLiteral("Hay una venta en curso en la pantalla de ventas.\n"
                                     "Termine de cobrarla, o salga de ella con \"Salir\", antes de ")
                      + accion + u'.');
    return true;
}
}
