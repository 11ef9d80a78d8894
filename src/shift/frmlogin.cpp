/*
 * Login screen. On construction it joins the till's open shift or opens one and shows its number,
 * then waits for the access widget's entrar signal. Entering checks the credentials and marks the
 * user as in the system; a user already marked ends the program with code 1. It then stores the
 * user in the session and logs the access. Last comes either the forced password change or entra,
 * which turns off the access widget's watch, emits entro and closes the screen. Cancel ends the
 * program with code 0.
 */
#include "shift/frmlogin.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/contrasenas.h"
#include "foundation/datos/fin.h"
#include "foundation/datos/sesion.h"
#include "foundation/datos/turno.h"
#include "foundation/vista/accesousuario.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/frmcambiapassword.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

frmLogin::frmLogin(Sesion &sesion, QWidget *parent) : QWidget(parent), m_sesion(sesion)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Acceso al Turno"));

    auto *Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Iconos::llaves(96));
    Image1->setAlignment(Qt::AlignCenter);

    auto *Frame1 = new QGroupBox(QStringLiteral("Acceso al Turno"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    lblTurno = Controles::etiqueta(Frame1, "lblTurno", QStringLiteral("turno"), 20, true);
    lblTurno->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(Frame1))->addWidget(lblTurno);

    auto *Label1 = Controles::etiqueta(this, "Label1", QStringLiteral("Escriba su nombre de usuario y contraseña"));
    cmdCancel = Controles::botonImagen(this, "cmdCancel", Iconos::salir(), QStringLiteral("Cancelar y salir del sistema"), 40);

    m_acceso = new AccesoUsuario(Label1, this);
    m_acceso->rejilla()->setColumnMinimumWidth(1, 220);
    auto *derecha = new QVBoxLayout;
    derecha->addWidget(Frame1);
    derecha->addWidget(m_acceso);
    auto *abajo = new QHBoxLayout;
    abajo->addStretch();
    abajo->addWidget(cmdCancel);
    derecha->addLayout(abajo);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(18, 18, 18, 12);
    lay->setSpacing(18);
    lay->addWidget(Image1);
    lay->addLayout(derecha);

    connect(m_acceso, &AccesoUsuario::entrar, this, [this] { protegido([this] { EntraAlSistema(); }); });
    connect(cmdCancel, &QToolButton::clicked, this, [] { TerminaPrograma(0); });

    AccesoAlTurno();
    m_acceso->txtUserName()->setFocus();
}

void frmLogin::AccesoAlTurno()
{
    const long long turno = Turno(m_sesion).UneOAbre();
    // Shift 0 leaves the label empty rather than showing 0.
    lblTurno->setText(turno ? QString::number(turno) : QString());
}

void frmLogin::EntraAlSistema()
{
    const auto u = m_acceso->Verifica(m_sesion.conexion());
    // An empty result stops here, and the screen stays for another try.
    if (!u) return;
    // A refused mark means the user is already in the system. The program ends with code 1 rather
    // than returning to the form.
    if (!m_sesion.marcaEntrada(*u)) {
        Mensajes::aviso(QStringLiteral("Usuario en sistema, no puede tener acceso"), QStringLiteral("Acceso Denegado"));
        TerminaPrograma(1);
        return;
    }
    // The session gets the user only after the mark succeeds. The access is logged before any
    // forced change, so a cancelled change still leaves the log row.
    m_sesion.ponUsuario(u->username, u->nivel);
    m_sesion.GuardaBitacora(QStringLiteral("Acceso al Sistema"));
    if (m_sesion.debeCambiarPassword()) {
        CambioObligado();
        return;
    }
    entra();
}

void frmLogin::CambioObligado()
{
    auto *f = new frmCambiaPassword(CambioPassword(m_sesion, CambioPassword::Tipo::Obligada));
    DeshabilitaMientras(this, f);
    // Only a saved password leads on to entra.
    connect(f, &frmCambiaPassword::guardada, this, [this] { entra(); });
    connect(f, &frmCambiaPassword::cancelada, this, [this] {
        protegido([this] {
            // Cancelling undoes the mark made in EntraAlSistema. It clears the password and
            // selects the user name, ready to be typed over.
            m_sesion.marcaSalida();
            m_acceso->txtPassword()->clear();
            m_acceso->txtUserName()->setFocus();
            m_acceso->txtUserName()->selectAll();
        });
    });
    Controles::abreAyudante(this, f);
}

void frmLogin::entra()
{
    // The watch is switched off before entro goes out and before the window closes.
    m_acceso->ponVigilancia(false);
    emit entro();
    Controles::cierraVentana(this);
}
