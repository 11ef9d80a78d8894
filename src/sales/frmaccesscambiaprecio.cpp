#include "sales/frmaccesscambiaprecio.h"

#include "foundation/contrasenas.h"
#include "foundation/fin.h"
#include "foundation/globales.h"
#include "foundation/iconos.h"
#include "foundation/listgrid.h"
#include "foundation/mensajes.h"
#include "sales/frmventas.h"
#include "sales/teclados.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include "foundation/camposacceso.h"
#include "foundation/fungen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

frmAccessCambiaPrecio::frmAccessCambiaPrecio(frmVentas *ventas, int fila) : m_ventas(ventas), m_fila(fila)
{
    setObjectName(QStringLiteral("frmAccessCambiaPrecio"));
    setWindowTitle(QStringLiteral("Autorización de supervisor"));

    auto *Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Iconos::llaves(88));
    Image1->setAlignment(Qt::AlignCenter);

    auto *aviso = new QLabel(QStringLiteral("El cambio de precio requiere la autorización de un supervisor."), this);
    aviso->setWordWrap(true);
    QFont fa = aviso->font();
    fa.setBold(true);
    aviso->setFont(fa);
    QGridLayout *datos = CamposAcceso(this, aviso, txtUserName, txtPassword);
    for (QLineEdit *t : {txtUserName, txtPassword}) {
        t->setMinimumHeight(34);
        QFont f = t->font();
        f.setPointSize(12);
        t->setFont(f);
    }

    auto *cmdOK = new QPushButton(QStringLiteral("Validar"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    auto *cmdCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {cmdOK, cmdCancel}) {
        b->setMinimumSize(120, 44);
        // Pressing them must not first trip the empty-password check.
        b->setFocusPolicy(Qt::NoFocus);
    }

    datos->setVerticalSpacing(8);
    datos->setColumnMinimumWidth(1, 240);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdOK);
    botones->addWidget(cmdCancel);
    auto *derecha = new QVBoxLayout;
    derecha->addLayout(datos);
    derecha->addSpacing(6);
    derecha->addLayout(botones);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(18, 16, 18, 14);
    lay->setSpacing(18);
    lay->addWidget(Image1, 0, Qt::AlignTop);
    lay->addLayout(derecha);

    connect(txtPassword, &QLineEdit::returnPressed, this, [this] { protegido([this] { Validar(); }); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { protegido([this] { Validar(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        if (auto *s = qobject_cast<QMdiSubWindow *>(parentWidget())) s->close(); else close();
    });
    txtPassword->installEventFilter(this);

    // Opening
    if (m_ventas) m_ventas->setEnabled(false);
    txtUserName->setFocus();
}

bool frmAccessCambiaPrecio::eventFilter(QObject *o, QEvent *e)
{
    if (o == txtPassword && SalidaPorElUsuario(e) && txtPassword->text().isEmpty() && isVisible() && !m_cerrado)
        protegido([this] { faltaPassword(); });
    return QWidget::eventFilter(o, e);
}

void frmAccessCambiaPrecio::faltaPassword()
{
    Mensajes::aviso(QStringLiteral("Falta Password"));
    txtPassword->setFocus();
    txtPassword->selectAll();
}

void frmAccessCambiaPrecio::Validar()
{
    if (txtPassword->text().isEmpty()) {
        faltaPassword();
        return;
    }
    const auto u = Contrasenas::verificaUsuario(gConexion, txtUserName->text(), txtPassword->text());
    if (!u) {
        Mensajes::aviso(QStringLiteral("Nombre de usuario o contraseña invalidos, intenta otra vez."),
                        QStringLiteral("Acceso Denegado"));
        txtPassword->clear();
        txtUserName->setFocus();
        txtUserName->selectAll();
        return;
    }
    if (u->nivel != QLatin1String("ADMI")) {
        Mensajes::critico(QStringLiteral("Requiere de acceso de supervisor, este intento será guardado en la Bitacora."));
        GuardaBitacora(QStringLiteral("El usuario intento Modificar Precio del Articulo"));
        return;
    }
    // This form gives the sales screen back before the keypad takes it.
    const QPointer<frmVentas> ventas = m_ventas;
    const int fila = m_fila;
    if (auto *s = qobject_cast<QMdiSubWindow *>(parentWidget())) s->close(); else close();
    if (ventas) frmVentas::abreAyudante(new frmDamePrecio(ventas, fila));
}

void frmAccessCambiaPrecio::closeEvent(QCloseEvent *e)
{
    if (!m_cerrado) {
        m_cerrado = true;
        if (m_ventas) m_ventas->setEnabled(true);
    }
    QWidget::closeEvent(e);
}
