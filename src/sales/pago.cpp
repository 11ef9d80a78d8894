/*
 * Builds the payment dialogs of a saved ticket and turns the sale's payment results into messages.
 * The chooser only emits which method was picked. The cash and card forms ask their Venta to
 * record the payment, close, and emit pagado only when avisaPago says the sale goes on to its
 * receipt. Every form closes itself before it emits, so any window a receiver opens ends up
 * active. The phone form hands back its number once, at exactly ten characters, or reports that it
 * closed without one. Button and key handlers run inside protegido.
 */
#include "sales/pago.h"

#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"
#include "sales/iconosventa.h"
#include "sales/venta.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using Controles::cierraVentana;

// The pictures of the payment forms are this size.
constexpr int LadoBoton = 56;

QLineEdit *caja(QWidget *padre, const char *nombre, bool soloLectura)
{
    auto *t = new QLineEdit(padre);
    t->setObjectName(QLatin1String(nombre));
    // Figures are right-aligned, bold at 14 points, and at least 180 wide so amounts line up in
    // the grid's column; the phone box overrides the alignment and width.
    t->setReadOnly(soloLectura);
    t->setAlignment(Qt::AlignRight);
    QFont f = t->font();
    f.setPointSize(14);
    f.setBold(true);
    t->setFont(f);
    t->setMinimumWidth(180);
    return t;
}

// Esc leaves a payment form without paying, as its back picture does.
void escapeRegresa(QWidget *forma)
{
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), forma, [forma] { cierraVentana(forma); });
    // With this context, Esc fires when focus is in any child of the form, such as txtEfectivo,
    // and not only on the form itself.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
}

// The payment forms' layout: figures above, the question with confirm and back below.
void acomodaPago(QWidget *forma, QGridLayout *datos, QLabel *pregunta, QToolButton *confirma, QToolButton *regresa)
{
    datos->setHorizontalSpacing(20);
    auto *abajo = new QHBoxLayout;
    pregunta->setWordWrap(true);
    // The stretch factor gives the word-wrapped question all spare width, which keeps the two
    // pictures at the right edge.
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

namespace {
// Tells the cashier what came of a payment; true when the sale goes on to its receipt.
bool avisaPago(Venta::Resultado r, const Venta &venta, const QString &aviso)
{
    // Hecho and SinPago return true, so the sale moves on; every other result returns false, and
    // the ticket stays on screen.
    switch (r) {
    case Venta::Resultado::Hecho:
        Mensajes::aviso(aviso);
        return true;
    case Venta::Resultado::SinPago:
        // An error is shown, yet the result is true, so pagado still follows; this is the header's
        // "nothing to pay" case.
        Mensajes::critico(QStringLiteral("No se efectuo el pago"));
        return true;
    case Venta::Resultado::Rehusado:
        // The sale's motivo is appended after a blank line so the database's reason shows beneath
        // the explanation.
        Mensajes::critico(QStringLiteral("No se pudo registrar el pago: la base de datos está ocupada y no se guardó nada.\n"
                                         "El ticket sigue en pantalla; intente cobrar de nuevo.\n\n")
                              + venta.motivo(),
                          QStringLiteral("Pago no registrado"));
        return false;
    case Venta::Resultado::Rechazado:
        Mensajes::critico(QStringLiteral("La base de datos rechazó el pago y no se guardó nada.\n"
                                         "El ticket sigue en pantalla.\n\n")
                              + venta.motivo(),
                          QStringLiteral("Pago no registrado"));
        return false;
    case Venta::Resultado::Restaurando:
        Mensajes::critico(QStringLiteral("No se registró el pago: la base de datos de la tienda se está restaurando y por ahora "
                                         "no acepta cambios.\n"
                                         "El ticket sigue en pantalla; cobre de nuevo cuando termine la restauración."),
                          QStringLiteral("Pago no registrado"));
        return false;
    case Venta::Resultado::SinTurno:
        Mensajes::critico(QStringLiteral("No se registró el pago: no hay turno abierto.\n"
                                         "El ticket sigue en pantalla; abra un turno e intente cobrar de nuevo."),
                          QStringLiteral("Pago no registrado"));
        return false;
    case Venta::Resultado::YaPagada:
        Mensajes::critico(QStringLiteral("El ticket %1 ya se cobró en otra caja; aquí no se registró ningún pago.\n"
                                         "La pantalla pasa a un ticket nuevo.")
                              .arg(venta.numero()),
                          QStringLiteral("Pago no registrado"));
        return false;
    case Venta::Resultado::Cancelada:
        Mensajes::critico(QStringLiteral("El ticket %1 se canceló; no se registró ningún pago.\n"
                                         "La pantalla pasa a un ticket nuevo.")
                              .arg(venta.numero()),
                          QStringLiteral("Pago no registrado"));
        return false;
    }
    // Reached only if r holds a value that none of the cases above names.
    return false;
}
}

// ---- Method chooser

frmFormaDePago::frmFormaDePago(QWidget *parent) : FormaAyudante(parent)
{
    setObjectName(QStringLiteral("frmFormaDePago"));
    setWindowTitle(QStringLiteral("Forma de pago"));
    auto *Label1 = Controles::etiqueta(this, "Label1", QStringLiteral("SELECCIONA LA FORMA DE PAGO"), 14, true);
    Label1->setAlignment(Qt::AlignCenter);
    // Large text buttons, at least 180 by 70, for a touch counter.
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
    auto *Image3 = Controles::botonImagen(this, "Image3", Iconos::regresar(), QStringLiteral("Regresar a la venta"), LadoBoton);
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
    // The form takes the focus and the buttons never do, so every key reaches keyPressEvent; a
    // focused button would otherwise take Enter or Space for itself.
    setFocusPolicy(Qt::StrongFocus);
    Command1->setFocusPolicy(Qt::NoFocus);
    Command2->setFocusPolicy(Qt::NoFocus);
    setFocus();
}

// Each form closes before it hands the next step back, so the window that
// step opens is the one left active.
void frmFormaDePago::Efectivo()
{
    cierraVentana(this);
    emit efectivoElegido();
}

void frmFormaDePago::Tarjeta()
{
    cierraVentana(this);
    emit tarjetaElegida();
}

void frmFormaDePago::Regresar() { cierraVentana(this); }

void frmFormaDePago::keyPressEvent(QKeyEvent *e)
{
    // The counter's keyboard: Enter or E for cash, T for card, Esc back to the sale.
    protegido([&] {
        switch (e->key()) {
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_E: Efectivo(); break;
        case Qt::Key_T: Tarjeta(); break;
        case Qt::Key_Escape: Regresar(); break;
        // Any other key goes to QWidget's default handling.
        default: QWidget::keyPressEvent(e);
        }
    });
}

// ---- Cash

frmPagoEfectivo::frmPagoEfectivo(Venta &venta, QWidget *parent) : FormaAyudante(parent), m_venta(&venta)
{
    setObjectName(QStringLiteral("frmPagoEfectivo"));
    setWindowTitle(QStringLiteral("Pago en efectivo"));
    auto *Label2 = Controles::etiqueta(this, "Label2", QStringLiteral("Total a pagar"), 12);
    lblAPagar = Controles::etiqueta(this, "lblAPagar", QString(), 18, true);
    lblAPagar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *Label5 = Controles::etiqueta(this, "Label5", QStringLiteral("Cantidad Recibida"), 12);
    txtEfectivo = caja(this, "txtEfectivo", false);
    auto *Label4 = Controles::etiqueta(this, "Label4", QStringLiteral("Cambio"), 12);
    lblCambio = Controles::etiqueta(this, "lblCambio", QString(), 18, true);
    lblCambio->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCambio->setStyleSheet(QStringLiteral("color: #1b5e20;"));
    auto *Label1 = Controles::etiqueta(this, "Label1", QStringLiteral("CONFIRMA PAGO EN EFECTIVO?"), 11, true);
    Image2 = Controles::botonImagen(this, "Image2", Iconos::aceptar(), QStringLiteral("Confirmar el pago"), LadoBoton);
    auto *Image3 = Controles::botonImagen(this, "Image3", Iconos::regresar(), QStringLiteral("Regresar a la venta"), LadoBoton);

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

    // Each edit stores the typed amount in the sale at once, so the sale keeps the last figure
    // even if the cashier goes back.
    connect(txtEfectivo, &QLineEdit::textChanged, this, [this] { protegido([this] { cambio(); }); });
    // Enter confirms once the cash covers the balance: the counter's fast path.
    connect(txtEfectivo, &QLineEdit::returnPressed, this, [this] {
        if (!Image2->isHidden()) protegido([this] { Confirmar(); });
    });
    connect(Image2, &QToolButton::clicked, this, [this] { protegido([this] { Confirmar(); }); });
    connect(Image3, &QToolButton::clicked, this, [this] { cierraVentana(this); });
    escapeRegresa(this);

    // Nothing sets txtEfectivo here, so cambio does not run until the cashier types; until then
    // confirm stays hidden and the change label stays empty.
    Image2->hide();
    lblAPagar->setText(m_venta->saldo().formato());
    txtEfectivo->setFocus();
}

void frmPagoEfectivo::cambio()
{
    // Hidden first, so that any amount whose change falls below a default Dinero leaves confirm
    // hidden, and Enter with it.
    Image2->hide();
    m_venta->ponRecibido(Dinero::inicial(txtEfectivo->text()));
    lblCambio->setText(m_venta->cambio().plano());
    if (m_venta->cambio() >= Dinero()) Image2->show();
}

bool frmPagoEfectivo::RegistraPagoEfectivo()
{
    return avisaPago(m_venta->RegistraPagoEfectivo(), *m_venta, QStringLiteral("Se registro el pago"));
}

void frmPagoEfectivo::Confirmar()
{
    // m_venta is a QPointer; if the sale was destroyed while the form was open, nothing is
    // recorded and the form stays open.
    if (!m_venta) return;
    const bool pagada = RegistraPagoEfectivo();
    // The form closes whether or not the payment went through; only a true result emits pagado.
    cierraVentana(this);
    if (pagada) emit pagado();
}

// ---- Card

frmPagoTarjetas::frmPagoTarjetas(Venta &venta, QWidget *parent) : FormaAyudante(parent), m_venta(&venta)
{
    setObjectName(QStringLiteral("frmPagoTarjetas"));
    setWindowTitle(QStringLiteral("Pago con tarjeta"));
    auto *Label4 = Controles::etiqueta(this, "Label4", QStringLiteral("Saldo Venta"), 12);
    txtSaldo = caja(this, "txtSaldo", true);
    auto *Label5 = Controles::etiqueta(this, "Label5", QStringLiteral("(+) Mas Comisión TC 3%"), 12);
    txtComision = caja(this, "txtComision", true);
    auto *Label3 = Controles::etiqueta(this, "Label3", QStringLiteral("Tarjeta"), 12);
    txtPagoTarjeta = caja(this, "txtPagoTarjeta", true);
    auto *Label1 = Controles::etiqueta(this, "Label1", QStringLiteral("Cantidad Recibida"), 12);
    txtEfectivo = caja(this, "txtEfectivo", true);
    auto *Label2 = Controles::etiqueta(this, "Label2", QStringLiteral("Cambio"), 12);
    lblCambio = Controles::etiqueta(this, "lblCambio", QString(), 16, true);
    lblCambio->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *Label6 = Controles::etiqueta(this, "Label6", QStringLiteral("CONFIRMA PAGO CON TARJETA?"), 11, true);
    Image2 = Controles::botonImagen(this, "Image2", Iconos::aceptar(), QStringLiteral("Confirmar el pago"), LadoBoton);
    auto *Image3 = Controles::botonImagen(this, "Image3", Iconos::regresar(), QStringLiteral("Regresar a la venta"), LadoBoton);

    auto *datos = new QGridLayout;
    int fila = 0;
    for (auto [l, w] : {std::pair<QWidget *, QWidget *>{Label4, txtSaldo}, {Label5, txtComision}, {Label3, txtPagoTarjeta},
                        {Label1, txtEfectivo}, {Label2, lblCambio}}) {
        datos->addWidget(l, fila, 0);
        // fila++ is post-increment: the label and its box share a row, and then the next pair
        // moves down.
        datos->addWidget(w, fila++, 1);
    }
    datos->setVerticalSpacing(8);
    acomodaPago(this, datos, Label6, Image2, Image3);
    setMinimumWidth(520);

    connect(Image2, &QToolButton::clicked, this, [this] { protegido([this] { Confirmar(); }); });
    connect(Image3, &QToolButton::clicked, this, [this] { cierraVentana(this); });
    escapeRegresa(this);
    // Return confirms directly, with no check on Image2, which is always shown by the end of this
    // constructor.
    auto *enter = new QShortcut(QKeySequence(Qt::Key_Return), this, [this] { protegido([this] { Confirmar(); }); });
    enter->setContext(Qt::WidgetWithChildrenShortcut);

    Image2->hide();
    // This must come before the reads below, since the balance, commission, card total and change
    // shown are the sale's figures after it.
    m_venta->PreparaPagoTarjeta();
    txtSaldo->setText(m_venta->saldo().formato());
    txtComision->setText(m_venta->comision().formato());
    txtPagoTarjeta->setText(m_venta->totalTarjeta().formato());
    // The received box shows the card total and is read-only, so the change shown is whatever the
    // sale reports for that.
    txtEfectivo->setText(m_venta->totalTarjeta().formato());
    lblCambio->setText(m_venta->cambio().plano());
    Image2->show();
}

bool frmPagoTarjetas::RegistraPagoTarjeta(const QString &CuentaPago)
{
    return avisaPago(m_venta->RegistraPagoTarjeta(CuentaPago), *m_venta, QStringLiteral("Se Registro el Pago"));
}

void frmPagoTarjetas::Confirmar()
{
    if (!m_venta) return;
    // The card payment is recorded under the account text "TARJETA".
    const bool pagada = RegistraPagoTarjeta(QStringLiteral("TARJETA"));
    cierraVentana(this);
    if (pagada) emit pagado();
}

// ---- Phone number of a top-up

frmNumeroRecarga::frmNumeroRecarga(const QString &nombre, QWidget *parent) : FormaAyudante(parent)
{
    setObjectName(nombre);
    // Only the exact name "frmNumeroMovi" gets the Movistar title; any other name gets the Telcel
    // one.
    setWindowTitle(nombre == QLatin1String("frmNumeroMovi") ? QStringLiteral("Recarga Movistar")
                                                           : QStringLiteral("Recarga Telcel"));
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *Label7 = Controles::etiqueta(Frame2, "Label7", QStringLiteral("Teléfono"), 13, true);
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
    // Fires only when the length is exactly 10: pasting 11 characters at once never fires, and
    // after the first hand-over m_tomado blocks any repeat.
    if (txtTelefono->text().size() != 10 || m_tomado) return;
    // Set before closing, so that closeEvent, if the close below reaches it, does not also emit
    // cerradaSinTelefono.
    m_tomado = true;
    Frame2->hide();
    cierraVentana(this);
    emit telefonoTomado(txtTelefono->text());
}

void frmNumeroRecarga::closeEvent(QCloseEvent *e)
{
    // The base class decides first; only an accepted close reports, and m_tomado makes the report
    // happen at most once.
    FormaAyudante::closeEvent(e);
    if (e->isAccepted() && !m_tomado) {
        m_tomado = true;
        emit cerradaSinTelefono();
    }
}
