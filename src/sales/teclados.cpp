/*
 * Provides the on-screen numeric keypad dialogs for a sale line. frmTeclado builds a title, a
 * large right-aligned value box, eleven keys and accept and back buttons, all taken from a Diseno.
 * The keys append to the box, and Confirma checks the text and emits valorTomado before the dialog
 * closes. frmDameCantidad and frmDamePrecio only supply their Diseno, with maxima of 9999 and
 * 999999.99. The line number given at construction is only kept and returned by fila().
 */
#include "sales/teclados.h"

#include "foundation/vista/controles.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"
#include "sales/iconosventa.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Side of each number key in pixels; the icon inside it is drawn 10 pixels smaller.
constexpr int LadoTecla = 76;

// The value box keeps the focus (the keys never take it), so the keyboard goes on working beside the keys.
QToolButton *tecla(QWidget *padre, const char *nombre, const QIcon &icono, const QString &tip, int lado)
{
    // An icon of lado - 10 on a fixed lado square leaves 5 pixels on each side, for example a
    // 66-pixel icon on a 76-pixel key.
    QToolButton *b = Controles::botonImagen(padre, nombre, icono, tip, lado - 10);
    b->setFixedSize(lado, lado);
    return b;
}
}

frmTeclado::frmTeclado(int fila, const Diseno &d, QWidget *parent) : FormaAyudante(parent), m_fila(fila), m_d(d)
{
    setObjectName(QLatin1String(d.nombre));
    setWindowTitle(d.ventana);

    QLabel *Label1 = Controles::etiqueta(this, "Label1", d.titulo, 15, true);
    Label1->setAlignment(Qt::AlignCenter);

    auto *FrameCheque = new QGroupBox(d.marco, this);
    FrameCheque->setObjectName(QStringLiteral("FrameCheque"));
    m_caja = new QLineEdit(FrameCheque);
    m_caja->setObjectName(QLatin1String(d.caja));
    m_caja->setAlignment(Qt::AlignRight);
    m_caja->setMinimumHeight(48);
    QFont fc = m_caja->font();
    fc.setPointSize(22);
    fc.setBold(true);
    m_caja->setFont(fc);
    (new QVBoxLayout(FrameCheque))->addWidget(m_caja);

    auto *Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *teclas = new QGridLayout(Frame1);
    teclas->setSpacing(6);
    teclas->setContentsMargins(8, 8, 8, 8);
    // Indices 0 to 9 are the digits and 10 is ".", matching what Tecla accepts. Digits 1 to 9 form
    // a grid with 7-8-9 on the top row; for example, i=5 gives row 2-(4/3)=1 and column 4%3=1. The
    // 0 key spans columns 0 and 1 of row 3, and "." sits beside it in column 2.
    for (int i = 0; i <= 10; ++i) {
        const QString texto = i == 10 ? QStringLiteral(".") : QString::number(i);
        QToolButton *b = tecla(Frame1, qPrintable(QStringLiteral("cmdNumero_%1").arg(i)), Iconos::tecla(texto), texto, LadoTecla);
        // The lambda captures i by value, so each key passes its own index.
        connect(b, &QToolButton::clicked, this, [this, i] { protegido([this, i] { Tecla(i); }); });
        if (i == 0) teclas->addWidget(b, 3, 0, 1, 2, Qt::AlignCenter);
        else if (i == 10) teclas->addWidget(b, 3, 2);
        else teclas->addWidget(b, 2 - (i - 1) / 3, (i - 1) % 3);
    }

    auto *Image2 = tecla(this, "Image2", Iconos::aceptar(), QStringLiteral("Aceptar"), 72);
    auto *cmdRegresar = tecla(this, "cmdRegresar", Iconos::regresar(), QStringLiteral("Regresar sin cambios"), 72);
    auto *abajo = new QHBoxLayout;
    abajo->addWidget(cmdRegresar);
    abajo->addStretch();
    abajo->addWidget(Image2);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 12, 16, 12);
    lay->setSpacing(10);
    lay->addWidget(Label1);
    lay->addWidget(FrameCheque);
    lay->addWidget(Frame1, 0, Qt::AlignHCenter);
    lay->addLayout(abajo);

    connect(Image2, &QToolButton::clicked, this, [this] { protegido([this] { Confirma(); }); });
    // Enter in the value box confirms, just as the accept picture does.
    connect(m_caja, &QLineEdit::returnPressed, this, [this] { protegido([this] { Confirma(); }); });
    connect(cmdRegresar, &QToolButton::clicked, this, [this] { Controles::cierraVentana(this); });
    // Esc leaves the keypad unchanged, as its back picture does.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this, cmdRegresar, &QToolButton::click);
    // Esc works while the focus is anywhere inside this window, not only on the back button.
    esc->setContext(Qt::WidgetWithChildrenShortcut);

    m_caja->setFocus();
}

void frmTeclado::Tecla(int indice)
{
    // Any index outside 0 to 10 is ignored and the text is left as it was.
    if (indice < 0 || indice > 10) return;
    m_caja->setText(m_caja->text() + (indice == 10 ? QStringLiteral(".") : QString::number(indice)));
}

void frmTeclado::Confirma()
{
    // Only a number counts; "2x" or "1..5" are refused like a 0.
    const auto valor = Dinero::exacto(m_caja->text());
    // A text that estricto accepts but exacto does not is reported as having too many decimals.
    // Any other text exacto rejects falls through to the general refusal below.
    if (!valor && Dinero::estricto(m_caja->text())) {
        Mensajes::muestra(QStringLiteral("Verifique, escriba cuatro decimales a lo más"), QMessageBox::Warning,
                          QStringLiteral("Verificar"));
        return;
    }
    // Exactly 1 is accepted, while 0.5 or 0 is refused with the form's own message.
    if (!valor || *valor < Dinero::deEntero(1)) {
        Mensajes::muestra(m_d.verificar, QMessageBox::Warning, QStringLiteral("Verificar"));
        return;
    }
    // A scanned bar code landing here is a value like this one.
    if (*valor > m_d.maximo) {
        Mensajes::muestra(m_d.excede, QMessageBox::Warning, QStringLiteral("Verificar"));
        return;
    }
    // The value is emitted before the window closes, so receivers get it while the keypad still
    // exists.
    emit valorTomado(*valor);
    Controles::cierraVentana(this);
}

// Quantity keypad: the highest value it accepts is 9999.
frmDameCantidad::frmDameCantidad(int fila, QWidget *parent)
    : frmTeclado(fila,
                 {"frmDameCantidad", QStringLiteral("Cantidad"), QStringLiteral("Cantidad de Artículos"),
                  QStringLiteral("Cantidad"), "txtCantidad", QStringLiteral("Verifique, debe ser mayor a 0 la cantidad"),
                  Dinero::deEntero(9999), QStringLiteral("Verifique, la cantidad no puede ser mayor a 9,999")},
                 parent)
{
}

// Price keypad: the maximum is read strictly from a fixed literal and dereferenced without a
// check.
frmDamePrecio::frmDamePrecio(int fila, QWidget *parent)
    : frmTeclado(fila,
                 {"frmDamePrecio", QStringLiteral("Precio"), QStringLiteral("Precio para articulo"),
                  QStringLiteral("Precio"), "txtPrecio", QStringLiteral("Verifique, debe ser mayor a 0 el precio"),
                  *Dinero::estricto(QStringLiteral("999999.99")), QStringLiteral("Verifique, el precio no puede ser mayor a 999,999.99")},
                 parent)
{
}
