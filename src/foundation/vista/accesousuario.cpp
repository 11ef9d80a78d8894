/*
 * Builds the login fields shared by two forms: the header across both columns, then the name and
 * password rows of a grid. Enter in the name moves to the password, Enter in the password emits
 * entrar, and leaving an empty password box warns through the event filter while vigilance is on.
 * Verifica checks the typed pair against the database and resets the fields on refusal.
 */
#include "foundation/vista/accesousuario.h"

#include "foundation/datos/contrasenas.h"
#include "foundation/vista/fungen.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

AccesoUsuario::AccesoUsuario(QWidget *encabezado, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("accesoUsuario"));
    // The & gives each label a keyboard mnemonic; setBuddy below sends it to the matching field.
    auto *etiqueta0 = new QLabel(QStringLiteral("&Nombre de Usuario:"), this);
    etiqueta0->setObjectName(QStringLiteral("lblLabels_0"));
    auto *etiqueta1 = new QLabel(QStringLiteral("&Contraseña:"), this);
    etiqueta1->setObjectName(QStringLiteral("lblLabels_1"));
    m_usuario = new QLineEdit(this);
    m_usuario->setObjectName(QStringLiteral("txtUserName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    etiqueta0->setBuddy(m_usuario);
    etiqueta1->setBuddy(m_password);
    connect(m_usuario, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, this, &AccesoUsuario::entrar);
    // The filter below watches this box for the user leaving it.
    m_password->installEventFilter(this);

    // The header becomes a child of this widget, so it is deleted with it.
    encabezado->setParent(this);
    m_rejilla = new QGridLayout(this);
    // No margins, so the fields line up with the form that holds them.
    m_rejilla->setContentsMargins(0, 0, 0, 0);
    m_rejilla->addWidget(encabezado, 0, 0, 1, 2);
    m_rejilla->addWidget(etiqueta0, 1, 0);
    m_rejilla->addWidget(m_usuario, 1, 1);
    m_rejilla->addWidget(etiqueta1, 2, 0);
    m_rejilla->addWidget(m_password, 2, 1);
}

AccesoUsuario::~AccesoUsuario() = default;

bool AccesoUsuario::eventFilter(QObject *o, QEvent *e)
{
    // Only an empty box on a visible form with vigilance on warns; a typed password or a closing
    // form passes silently.
    if (o == m_password && m_vigila && SalidaPorElUsuario(e) && m_password->text().isEmpty() && isVisible())
        protegido([this] { FaltaPassword(); });
    // The event still goes on to the box; the filter only adds the warning.
    return QWidget::eventFilter(o, e);
}

void AccesoUsuario::FaltaPassword()
{
    Mensajes::aviso(QStringLiteral("Falta Password"));
    m_password->setFocus();
    m_password->selectAll();
}

std::optional<UsuarioVerificado> AccesoUsuario::Verifica(Conexion &conexion)
{
    if (m_password->text().isEmpty()) {
        FaltaPassword();
        return std::nullopt;
    }
    auto u = Contrasenas::verificaUsuario(conexion, m_usuario->text(), m_password->text());
    if (!u) {
        Mensajes::aviso(QStringLiteral("Nombre de usuario o contraseña invalidos, intenta otra vez."),
                        QStringLiteral("Acceso Denegado"));
        // Only the password is cleared; the name stays, selected, to be corrected or typed over.
        m_password->clear();
        m_usuario->setFocus();
        m_usuario->selectAll();
    }
    return u;
}
