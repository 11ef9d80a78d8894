#include "sales/teclados.h"

#include "foundation/fin.h"
#include "foundation/listgrid.h"
#include "foundation/mensajes.h"
#include "sales/frmventas.h"
#include "sales/iconosventa.h"
#include "sales/ticket.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int LadoTecla = 76;

QToolButton *boton(QWidget *padre, const QString &nombre, const QIcon &icono, const QString &tip, int lado)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(nombre);
    b->setIcon(icono);
    b->setToolTip(tip);
    b->setIconSize(QSize(lado - 10, lado - 10));
    b->setFixedSize(lado, lado);
    b->setAutoRaise(true);
    // The value box keeps the focus, so the keyboard goes on working beside the keys.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
}

frmTeclado::frmTeclado(frmVentas *ventas, int fila, const Diseno &d)
    : m_ventas(ventas), m_fila(fila), m_d(d)
{
    setObjectName(QLatin1String(d.nombre));
    setWindowTitle(d.ventana);

    auto *Label1 = new QLabel(d.titulo, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont ft = Label1->font();
    ft.setPointSize(15);
    ft.setBold(true);
    Label1->setFont(ft);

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
    for (int i = 0; i <= 10; ++i) {
        const QString texto = i == 10 ? QStringLiteral(".") : QString::number(i);
        QToolButton *b = boton(Frame1, QStringLiteral("cmdNumero_%1").arg(i), Iconos::tecla(texto), texto, LadoTecla);
        connect(b, &QToolButton::clicked, this, [this, i] { protegido([this, i] { Tecla(i); }); });
        if (i == 0) teclas->addWidget(b, 3, 0, 1, 2, Qt::AlignCenter);
        else if (i == 10) teclas->addWidget(b, 3, 2);
        else teclas->addWidget(b, 2 - (i - 1) / 3, (i - 1) % 3);
    }

    auto *Image2 = boton(this, QStringLiteral("Image2"), Iconos::aceptar(), QStringLiteral("Aceptar"), 72);
    auto *cmdRegresar = boton(this, QStringLiteral("cmdRegresar"), Iconos::regresar(), QStringLiteral("Regresar sin cambios"), 72);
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
    connect(m_caja, &QLineEdit::returnPressed, this, [this] { protegido([this] { Confirma(); }); });
    connect(cmdRegresar, &QToolButton::clicked, this, [this] {
        if (auto *s = qobject_cast<QMdiSubWindow *>(parentWidget())) s->close(); else close();
    });
    // Esc leaves the keypad unchanged, as its back picture does.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this, cmdRegresar, &QToolButton::click);
    esc->setContext(Qt::WidgetWithChildrenShortcut);

    // Opening
    if (m_ventas) m_ventas->setEnabled(false);
    m_caja->clear();
    *m_d.valor = Dinero();
    m_caja->setFocus();
}

void frmTeclado::Tecla(int indice)
{
    if (indice < 0 || indice > 10) return;
    m_caja->setText(m_caja->text() + (indice == 10 ? QStringLiteral(".") : QString::number(indice)));
}

void frmTeclado::Confirma()
{
    // Only a number counts; "2x" or "1..5" are refused like a 0.
    const auto valor = Dinero::estricto(m_caja->text());
    if (!valor || *valor < Dinero::deEntero(1)) {
        *m_d.valor = Dinero();
        Mensajes::muestra(m_d.verificar, QMessageBox::Warning, QStringLiteral("Verificar"));
        return;
    }
    *m_d.valor = *valor;
    if (m_ventas) {
        ListGrid *g = m_ventas->lsGridDetalle();
        const Dinero anterior = Dinero::inicial(g->texto(m_fila, m_d.columna));
        if (m_d.columna == ColDetalle::Cant) m_ventas->AbonoArticuloACuenta(gPrecioLinea, anterior);
        else m_ventas->AbonoArticuloACuenta(anterior, gCantidadLinea);
        m_ventas->ActualizaCuenta();
        g->ponTexto(m_fila, m_d.columna, valor->plano());
        g->ponTexto(m_fila, ColDetalle::Importe, (gPrecioLinea * gCantidadLinea).plano());
    }
    if (auto *s = qobject_cast<QMdiSubWindow *>(parentWidget())) s->close(); else close();
}

void frmTeclado::closeEvent(QCloseEvent *e)
{
    if (!m_cerrado) {
        m_cerrado = true;
        protegido([this] {
            if (!m_ventas) return;
            m_ventas->setEnabled(true);
            // The new amount; 0 when nothing was confirmed.
            m_ventas->CargoArticuloACuenta(gPrecioLinea, gCantidadLinea);
            m_ventas->ActualizaCuenta();
        });
    }
    QWidget::closeEvent(e);
}

frmDameCantidad::frmDameCantidad(frmVentas *ventas, int fila)
    : frmTeclado(ventas, fila,
                 {"frmDameCantidad", QStringLiteral("Cantidad"), QStringLiteral("Cantidad de Artículos"),
                  QStringLiteral("Cantidad"), "txtCantidad", QStringLiteral("Verifique, debe ser mayor a 0 la cantidad"),
                  ColDetalle::Cant, &gCantidadLinea})
{
}

frmDamePrecio::frmDamePrecio(frmVentas *ventas, int fila)
    : frmTeclado(ventas, fila,
                 {"frmDamePrecio", QStringLiteral("Precio"), QStringLiteral("Precio para articulo"),
                  QStringLiteral("Precio"), "txtPrecio", QStringLiteral("Verifique, debe ser mayor a 0 el precio"),
                  ColDetalle::Precio, &gPrecioLinea})
{
}
