#include "sales/pago.h"

#include "foundation/basedatos.h"
#include "foundation/fin.h"
#include "foundation/globales.h"
#include "foundation/iconos.h"
#include "sales/iconosventa.h"
#include "foundation/mdiprincipal.h"
#include "foundation/mensajes.h"
#include "sales/frmventas.h"
#include "sales/recibo.h"
#include "sales/ticket.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void habilitaVentas(bool si)
{
    if (frmVentas *v = frmVentas::instancia()) v->setEnabled(si);
}

void cierra(QWidget *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget())) sub->close(); else w->close();
}

QToolButton *botonImagen(QWidget *padre, const char *nombre, const QIcon &icono, const QString &ayuda)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(QLatin1String(nombre));
    b->setIcon(icono);
    b->setIconSize(QSize(56, 56));
    b->setAutoRaise(true);
    b->setToolTip(ayuda);
    return b;
}

QLabel *etiqueta(QWidget *padre, const char *nombre, const QString &texto, int puntos = 11, bool negrita = false)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(QLatin1String(nombre));
    QFont f = l->font();
    f.setPointSize(puntos);
    f.setBold(negrita);
    l->setFont(f);
    return l;
}

QLineEdit *caja(QWidget *padre, const char *nombre, bool soloLectura)
{
    auto *t = new QLineEdit(padre);
    t->setObjectName(QLatin1String(nombre));
    t->setReadOnly(soloLectura);
    t->setAlignment(Qt::AlignRight);
    QFont f = t->font();
    f.setPointSize(14);
    f.setBold(true);
    t->setFont(f);
    t->setMinimumWidth(180);
    return t;
}

QString plano(Dinero d) { return d.plano(); }

// Esc leaves a payment form without paying, as its back picture does.
void escapeRegresa(QWidget *forma)
{
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), forma, [forma] { cierra(forma); });
    esc->setContext(Qt::WidgetWithChildrenShortcut);
}

// The payment forms' layout: figures above, the question with confirm and back below.
void acomodaPago(QWidget *forma, QGridLayout *datos, QLabel *pregunta, QToolButton *confirma, QToolButton *regresa)
{
    datos->setHorizontalSpacing(20);
    auto *abajo = new QHBoxLayout;
    pregunta->setWordWrap(true);
    abajo->addWidget(pregunta, 1);
    abajo->addWidget(confirma);
    abajo->addWidget(regresa);
    auto *lay = new QVBoxLayout(forma);
    lay->setContentsMargins(20, 18, 20, 10);
    lay->addLayout(datos);
    lay->addSpacing(8);
    lay->addLayout(abajo);
}
}

bool RegistraPago(const QString &cuenta, const QString &concepto, const QString &importe, const QString &pagada,
                  const QString &aviso)
{
    try {
        Transaccion tx(gConexion);
        gSQL = QStringLiteral("insert INTO ticket_detalle(id_ticket, cuenta, concepto, abono)") + QStringLiteral(" values ('")
               + QString::number(gTicket) + QStringLiteral("', '") + Q(cuenta) + QStringLiteral("', '") + Q(concepto)
               + QStringLiteral("', '") + Q(importe) + QStringLiteral("');");
        gConexion.Execute(gSQL).CloseRecordset();
        gSQL = QStringLiteral("update ticket") + QStringLiteral(" set ") + pagada + QStringLiteral(" where id_ticket = ")
               + QString::number(gTicket);
        gConexion.Execute(gSQL).CloseRecordset();
        tx.commit();
    } catch (const ErrorBD &e) {
        if (!servidorRespondio(e)) throw;
        Mensajes::critico(QStringLiteral("No se pudo registrar el pago: la base de datos está ocupada y no se guardó nada.\n"
                                         "El ticket sigue en pantalla; intente cobrar de nuevo.\n\n(Error %1: %2)")
                              .arg(e.numero)
                              .arg(e.descripcion),
                          QStringLiteral("Pago no registrado"));
        return false;
    }
    Mensajes::aviso(aviso);
    return true;
}

void TerminaVenta()
{
    if (frmVentas *v = frmVentas::instancia()) {
        Imprimir_ListView(v->lsGridDetalle(), QString());
        v->cierraSinPreguntar();
    }
    gTicket = 0;
    frmVentas::abreVenta();
}

// ---- Method chooser

frmFormaDePago::frmFormaDePago(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFormaDePago"));
    setWindowTitle(QStringLiteral("Forma de pago"));
    auto *Label1 = etiqueta(this, "Label1", QStringLiteral("SELECCIONA LA FORMA DE PAGO"), 14, true);
    Label1->setAlignment(Qt::AlignCenter);
    auto grande = [this](const char *nombre, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nombre));
        b->setMinimumSize(180, 70);
        QFont f = b->font();
        f.setPointSize(15);
        f.setBold(true);
        b->setFont(f);
        return b;
    };
    auto *Command1 = grande("Command1", QStringLiteral("EFECTIVO"));
    auto *Command2 = grande("Command2", QStringLiteral("TARJETA"));
    auto *Image3 = botonImagen(this, "Image3", Iconos::regresar(), QStringLiteral("Regresar a la venta"));
    auto *botones = new QHBoxLayout;
    botones->addWidget(Command1);
    botones->addWidget(Command2);
    auto *abajo = new QHBoxLayout;
    abajo->addStretch();
    abajo->addWidget(Image3);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 18, 20, 10);
    lay->addWidget(Label1);
    lay->addSpacing(10);
    lay->addLayout(botones);
    lay->addLayout(abajo);
    connect(Command1, &QPushButton::clicked, this, [this] { protegido([this] { Efectivo(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { protegido([this] { Tarjeta(); }); });
    connect(Image3, &QToolButton::clicked, this, [this] { protegido([this] { Regresar(); }); });
    Command1->setToolTip(QStringLiteral("Enter o E"));
    Command2->setToolTip(QStringLiteral("T"));
    setFocusPolicy(Qt::StrongFocus);
    Command1->setFocusPolicy(Qt::NoFocus);
    Command2->setFocusPolicy(Qt::NoFocus);
    habilitaVentas(false);
    setFocus();
}

void frmFormaDePago::Efectivo()
{
    m_eligio = true;
    MDIPrincipal::instancia()->abre(new frmPagoEfectivo);
    cierra(this);
}

void frmFormaDePago::Tarjeta()
{
    m_eligio = true;
    MDIPrincipal::instancia()->abre(new frmPagoTarjetas);
    cierra(this);
}

void frmFormaDePago::Regresar()
{
    habilitaVentas(true);
    cierra(this);
}

void frmFormaDePago::keyPressEvent(QKeyEvent *e)
{
    // The counter's keyboard: Enter or E for cash, T for card, Esc back to the sale.
    protegido([&] {
        switch (e->key()) {
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_E: Efectivo(); break;
        case Qt::Key_T: Tarjeta(); break;
        case Qt::Key_Escape: Regresar(); break;
        default: QWidget::keyPressEvent(e);
        }
    });
}

void frmFormaDePago::closeEvent(QCloseEvent *e)
{
    // Closed without a choice: back to the sale.
    if (!m_eligio) habilitaVentas(true);
    QWidget::closeEvent(e);
}

// ---- Cash

frmPagoEfectivo::frmPagoEfectivo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPagoEfectivo"));
    setWindowTitle(QStringLiteral("Pago en efectivo"));
    auto *Label2 = etiqueta(this, "Label2", QStringLiteral("Total a pagar"), 12);
    lblAPagar = etiqueta(this, "lblAPagar", QString(), 18, true);
    lblAPagar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *Label5 = etiqueta(this, "Label5", QStringLiteral("Cantidad Recibida"), 12);
    txtEfectivo = caja(this, "txtEfectivo", false);
    auto *Label4 = etiqueta(this, "Label4", QStringLiteral("Cambio"), 12);
    lblCambio = etiqueta(this, "lblCambio", QString(), 18, true);
    lblCambio->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCambio->setStyleSheet(QStringLiteral("color: #1b5e20;"));
    auto *Label1 = etiqueta(this, "Label1", QStringLiteral("CONFIRMA PAGO EN EFECTIVO?"), 11, true);
    Image2 = botonImagen(this, "Image2", Iconos::aceptar(), QStringLiteral("Confirmar el pago"));
    auto *Image3 = botonImagen(this, "Image3", Iconos::regresar(), QStringLiteral("Regresar a la venta"));

    auto *datos = new QGridLayout;
    datos->addWidget(Label2, 0, 0);
    datos->addWidget(lblAPagar, 0, 1);
    datos->addWidget(Label5, 1, 0);
    datos->addWidget(txtEfectivo, 1, 1);
    datos->addWidget(Label4, 2, 0);
    datos->addWidget(lblCambio, 2, 1);
    datos->setVerticalSpacing(10);
    acomodaPago(this, datos, Label1, Image2, Image3);
    setMinimumWidth(520);

    connect(txtEfectivo, &QLineEdit::textChanged, this, [this] { protegido([this] { cambio(); }); });
    // Enter confirms once the cash covers the balance: the counter's fast path.
    connect(txtEfectivo, &QLineEdit::returnPressed, this, [this] {
        if (!Image2->isHidden()) protegido([this] { Confirmar(); });
    });
    connect(Image2, &QToolButton::clicked, this, [this] { protegido([this] { Confirmar(); }); });
    connect(Image3, &QToolButton::clicked, this, [this] { cierra(this); });
    escapeRegresa(this);

    habilitaVentas(false);
    Image2->hide();
    lblAPagar->setText(gSaldo.formato());
    txtEfectivo->setFocus();
}

void frmPagoEfectivo::cambio()
{
    Image2->hide();
    gRecibido = Dinero::inicial(txtEfectivo->text());
    gCambio = gRecibido - gSaldo;
    lblCambio->setText(gCambio.plano());
    if (gCambio >= Dinero()) Image2->show();
}

bool frmPagoEfectivo::RegistraPagoEfectivo()
{
    gPagoEfectivo = gSaldo;
    if (gSaldo.esCero()) {
        Mensajes::critico(QStringLiteral("No se efectuo el pago"));
        return true;
    }
    if (!RegistraPago(QStringLiteral("EFECTIVO"), QStringLiteral("PAGO EN EFECTIVO"), plano(gPagoEfectivo),
                      QStringLiteral(" pagada = '1'"), QStringLiteral("Se registro el pago")))
        return false;
    gFormaPago = QStringLiteral("EFECTIVO");
    gPagado = Dinero::inicial(gPagoEfectivo.plano());
    cierra(this);
    return true;
}

void frmPagoEfectivo::Confirmar()
{
    habilitaVentas(true);
    if (!RegistraPagoEfectivo()) {
        cierra(this);
        return;
    }
    frmVentas *v = frmVentas::instancia();
    if (v) v->ActualizaCuenta();
    const bool telcel = gRecargaTelcel == 1, movistar = gRecargaMovistar == 1;
    if (isVisible()) cierra(this);
    if (telcel || movistar) {
        if (v) v->setEnabled(false);
        MDIPrincipal::instancia()->abre(
            new frmNumeroRecarga(telcel ? QStringLiteral("frmNumeroTelcel") : QStringLiteral("frmNumeroMovi")), false);
        return;
    }
    TerminaVenta();
}

void frmPagoEfectivo::closeEvent(QCloseEvent *e)
{
    habilitaVentas(true);
    QWidget::closeEvent(e);
}

// ---- Card

long long frmPagoTarjetas::RedondeaArriba(Dinero valor) { return valor.techo().unidades() / Dinero::Escala; }

frmPagoTarjetas::frmPagoTarjetas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPagoTarjetas"));
    setWindowTitle(QStringLiteral("Pago con tarjeta"));
    auto *Label4 = etiqueta(this, "Label4", QStringLiteral("Saldo Venta"), 12);
    txtSaldo = caja(this, "txtSaldo", true);
    auto *Label5 = etiqueta(this, "Label5", QStringLiteral("(+) Mas Comisión TC 3%"), 12);
    txtComision = caja(this, "txtComision", true);
    auto *Label3 = etiqueta(this, "Label3", QStringLiteral("Tarjeta"), 12);
    txtPagoTarjeta = caja(this, "txtPagoTarjeta", true);
    auto *Label1 = etiqueta(this, "Label1", QStringLiteral("Cantidad Recibida"), 12);
    txtEfectivo = caja(this, "txtEfectivo", true);
    auto *Label2 = etiqueta(this, "Label2", QStringLiteral("Cambio"), 12);
    lblCambio = etiqueta(this, "lblCambio", QString(), 16, true);
    lblCambio->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *Label6 = etiqueta(this, "Label6", QStringLiteral("CONFIRMA PAGO CON TARJETA?"), 11, true);
    Image2 = botonImagen(this, "Image2", Iconos::aceptar(), QStringLiteral("Confirmar el pago"));
    auto *Image3 = botonImagen(this, "Image3", Iconos::regresar(), QStringLiteral("Regresar a la venta"));

    auto *datos = new QGridLayout;
    int fila = 0;
    for (auto [l, w] : {std::pair<QWidget *, QWidget *>{Label4, txtSaldo}, {Label5, txtComision}, {Label3, txtPagoTarjeta},
                        {Label1, txtEfectivo}, {Label2, lblCambio}}) {
        datos->addWidget(l, fila, 0);
        datos->addWidget(w, fila++, 1);
    }
    datos->setVerticalSpacing(8);
    acomodaPago(this, datos, Label6, Image2, Image3);
    setMinimumWidth(520);

    connect(Image2, &QToolButton::clicked, this, [this] { protegido([this] { Confirmar(); }); });
    connect(Image3, &QToolButton::clicked, this, [this] { cierra(this); });
    escapeRegresa(this);
    auto *enter = new QShortcut(QKeySequence(Qt::Key_Return), this, [this] { protegido([this] { Confirmar(); }); });
    enter->setContext(Qt::WidgetWithChildrenShortcut);

    habilitaVentas(false);
    Image2->hide();
    gComision = Dinero::deEntero(RedondeaArriba(gSaldo * *Dinero::estricto(QStringLiteral("0.03"))));
    gTotalTarjeta = gSaldo + gComision;
    txtSaldo->setText(gSaldo.formato());
    txtComision->setText(gComision.formato());
    txtPagoTarjeta->setText(gTotalTarjeta.formato());
    txtEfectivo->setText(gTotalTarjeta.formato());
    gRecibido = gTotalTarjeta;
    gCambio = Dinero();
    lblCambio->setText(QStringLiteral("0"));
    Image2->show();
}

bool frmPagoTarjetas::RegistraPagoTarjeta(const QString &CuentaPago)
{
    gPagoTarjeta = gTotalTarjeta;
    if (gPagoTarjeta.esCero()) {
        Mensajes::critico(QStringLiteral("No se efectuo el pago"));
        return true;
    }
    if (!RegistraPago(CuentaPago, QStringLiteral("PAGO CON TARJETA COMISION DE: ") + txtComision->text(),
                      plano(gPagoTarjeta), QStringLiteral(" pagada = 1 "), QStringLiteral("Se Registro el Pago")))
        return false;
    gFormaPago = CuentaPago;
    gPagado = gPagoTarjeta;
    cierra(this);
    return true;
}

void frmPagoTarjetas::Confirmar()
{
    if (!RegistraPagoTarjeta(QStringLiteral("TARJETA"))) {
        cierra(this);
        return;
    }
    if (frmVentas *v = frmVentas::instancia()) v->ActualizaCuenta();
    if (isVisible()) cierra(this);
    TerminaVenta();
}

void frmPagoTarjetas::closeEvent(QCloseEvent *e)
{
    habilitaVentas(true);
    QWidget::closeEvent(e);
}

// ---- Phone number of a top-up

frmNumeroRecarga::frmNumeroRecarga(const QString &nombre, QWidget *parent) : QWidget(parent)
{
    setObjectName(nombre);
    setWindowTitle(nombre == QLatin1String("frmNumeroMovi") ? QStringLiteral("Recarga Movistar")
                                                           : QStringLiteral("Recarga Telcel"));
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *Label7 = etiqueta(Frame2, "Label7", QStringLiteral("Teléfono"), 13, true);
    txtTelefono = caja(Frame2, "txtTelefono", false);
    txtTelefono->setAlignment(Qt::AlignLeft);
    txtTelefono->setToolTip(QStringLiteral("Escribe el numero de celular"));
    txtTelefono->setMinimumWidth(240);
    auto *lf = new QHBoxLayout(Frame2);
    lf->addWidget(Label7);
    lf->addWidget(txtTelefono);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 14, 16, 14);
    lay->addWidget(Frame2);
    Frame2->hide();
    connect(txtTelefono, &QLineEdit::textChanged, this, [this] { protegido([this] { cambioTelefono(); }); });
    // Opening
    Frame2->show();
    txtTelefono->setFocus();
}

void frmNumeroRecarga::cambioTelefono()
{
    if (txtTelefono->text().size() != 10 || m_impreso) return;
    m_impreso = true;
    frmVentas *v = frmVentas::instancia();
    if (v) {
        Imprimir_ListView(v->lsGridDetalle(), txtTelefono->text());
        Imprimir_ListView(v->lsGridDetalle(), txtTelefono->text());
    }
    Frame2->hide();
    if (v) v->cierraSinPreguntar();
    cierra(this);
    gTicket = 0;
    frmVentas::abreVenta();
}

void frmNumeroRecarga::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    if (m_impreso) return;
    // A paid top-up always gets its receipt, with or without the number.
    m_impreso = true;
    protegido([] { TerminaVenta(); });
}
