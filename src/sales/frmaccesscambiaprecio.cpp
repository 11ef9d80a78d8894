/*
 * Asks for a supervisor's user name and password before a price change. The AccesoUsuario widget
 * reads and verifies the credentials. Validar then refuses a user who must still change a first
 * password or who is not an administrator, and only on success closes the form and emits
 * autorizado. Pressing Enter in the access widget and pressing the Validar button both run Validar
 * through protegido, so the two paths behave the same.
 */
#include "sales/frmaccesscambiaprecio.h"

#include "foundation/datos/contrasenas.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/accesousuario.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmAccessCambiaPrecio::frmAccessCambiaPrecio(Sesion &sesion, QWidget *parent) : FormaAyudante(parent), m_sesion(sesion)
{
    setObjectName(QStringLiteral("frmAccessCambiaPrecio"));
    setWindowTitle(QStringLiteral("Autorización de supervisor"));

    auto *Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Iconos::llaves(88));
    Image1->setAlignment(Qt::AlignCenter);

    QLabel *aviso = Controles::etiqueta(this, "lblAviso", QStringLiteral("El cambio de precio requiere la autorización de un supervisor."),
                                        0, true);
    aviso->setWordWrap(true);
    m_acceso = new AccesoUsuario(aviso, this);
    for (QLineEdit *t : {m_acceso->txtUserName(), m_acceso->txtPassword()}) {
        t->setMinimumHeight(34);
        QFont f = t->font();
        f.setPointSize(12);
        t->setFont(f);
    }
    m_acceso->rejilla()->setVerticalSpacing(8);
    m_acceso->rejilla()->setColumnMinimumWidth(1, 240);

    auto *cmdOK = new QPushButton(QStringLiteral("Validar"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    auto *cmdCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {cmdOK, cmdCancel}) {
        b->setMinimumSize(120, 44);
        // Pressing them must not first trip the empty-password check.
        b->setFocusPolicy(Qt::NoFocus);
    }

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdOK);
    botones->addWidget(cmdCancel);
    auto *derecha = new QVBoxLayout;
    derecha->addWidget(m_acceso);
    derecha->addSpacing(6);
    derecha->addLayout(botones);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(18, 16, 18, 14);
    lay->setSpacing(18);
    lay->addWidget(Image1, 0, Qt::AlignTop);
    lay->addLayout(derecha);

    connect(m_acceso, &AccesoUsuario::entrar, this, [this] { protegido([this] { Validar(); }); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { protegido([this] { Validar(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Controles::cierraVentana(this); });

    m_acceso->txtUserName()->setFocus();
}

void frmAccessCambiaPrecio::Validar()
{
    // Verifica yields no user when the name or password is not accepted, and the form then stays
    // open for another try.
    const auto u = m_acceso->Verifica(m_sesion.conexion());
    if (!u) return;
    // A first password (the first data's, or one an administrator gave) is known to others.
    if (u->cambiarPassword) {
        // The typed password is cleared, so the next attempt starts without it.
        m_acceso->txtPassword()->clear();
        Mensajes::critico(QStringLiteral("El usuario %1 debe cambiar su contraseña antes de autorizar: que entre al sistema "
                                         "con ella y elija una nueva.")
                              .arg(u->username));
        return;
    }
    // Only the exact administrator level authorises; any other level is refused and the attempt is
    // written to the log through the session.
    if (u->nivel != NivelAdministrador) {
        Mensajes::critico(QStringLiteral("Requiere de acceso de supervisor, este intento será guardado en la Bitacora."));
        m_sesion.GuardaBitacora(QStringLiteral("El usuario intento Modificar Precio del Articulo"));
        return;
    }
    // Closed first: the price keypad that follows is the window left active.
    Controles::cierraVentana(this);
    // Emitted after the close, so a handler that opens the keypad does so with this form already
    // gone.
    emit autorizado();
}

void frmAccessCambiaPrecio::closeEvent(QCloseEvent *e)
{
    // This runs on every close: after Cancelar, after a successful Validar, or from the window
    // frame.
    m_acceso->ponVigilancia(false);
    FormaAyudante::closeEvent(e);
}
