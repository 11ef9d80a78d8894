/*
 * Builds the add-user form: user name, password and its confirmation, level and full name. Guarda
 * passes all five values to Usuarios::AgregaUsuario, which returns a reason when it refuses them.
 * An empty reason means the user was stored; the form then emits usuarioAgregado and closes. A
 * refusal by the server is shown and leaves the form as typed; errors where the server did not
 * answer are rethrown.
 */
#include "management/frmusuarios.h"

#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

frmUsuarios::frmUsuarios(Sesion &sesion, QWidget *parent) : QWidget(parent), m_usuarios(sesion)
{
    setObjectName(QStringLiteral("frmUsuarios"));
    setWindowTitle(QStringLiteral("Alta de Usuarios"));
    QLabel *Label1 = Controles::etiqueta(this, "Label1", QStringLiteral("Alta de Usuarios"), 14, true);
    Label1->setAlignment(Qt::AlignCenter);
    auto caja = [this](const char *n, bool oculta) {
        auto *t = new QLineEdit(this);
        t->setObjectName(QLatin1String(n));
        t->setMinimumWidth(280);
        // The two password boxes hide what is typed.
        if (oculta) t->setEchoMode(QLineEdit::Password);
        return t;
    };
    txtUserName = caja("txtUserName", false);
    txtPassword = caja("txtPassword", true);
    txtPasswordCon = caja("txtPasswordCon", true);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    // The only two levels offered.
    Combo1->addItems({NivelAdministrador, NivelCajero});
    // The level is a choice the user makes, never one taken for them.
    Combo1->setCurrentIndex(-1);
    txtNombre = caja("txtNombre", false);
    QToolButton *Image2 = Controles::botonImagen(this, "Image2", Iconos::aceptarCambios(), QStringLiteral("Guardar"), 40);
    QToolButton *Image1 = Controles::botonImagen(this, "Image1", Iconos::salir(), QStringLiteral("Salir"), 40);

    QGridLayout *datos = Controles::rejillaCampos(this, {{"Label2", QStringLiteral("Usuario"), txtUserName},
                                                         {"Label3", QStringLiteral("Contraseña"), txtPassword},
                                                         {"Label4", QStringLiteral("Confirmar Contraseña"), txtPasswordCon},
                                                         {"Label5", QStringLiteral("Nivel de Seguridad:"), Combo1},
                                                         {"Label6", QStringLiteral("Nombre Completo:"), txtNombre}});
    Controles::disponeForma(this, {Label1, datos}, {Image2, Image1});

    // Enter goes on to the next box, top to bottom.
    connect(txtUserName, &QLineEdit::returnPressed, txtPassword, [this] { txtPassword->setFocus(); });
    connect(txtPassword, &QLineEdit::returnPressed, txtPasswordCon, [this] { txtPasswordCon->setFocus(); });
    // Each connection's context is the box that receives focus, so the link goes away with that
    // box.
    connect(txtPasswordCon, &QLineEdit::returnPressed, Combo1, [this] { Combo1->setFocus(); });
    connect(Image2, &QToolButton::clicked, this, [this] { protegido([this] { Guarda(); }); });
    connect(Image1, &QToolButton::clicked, this, [this] { Controles::cierraVentana(this); });
    txtUserName->setFocus();
}

DatosUsuario frmUsuarios::datos() const
{
    // With no level chosen, currentText() is empty, and that empty level goes to AgregaUsuario's
    // checks.
    return {txtUserName->text(), txtPassword->text(), txtPasswordCon->text(), Combo1->currentText(), txtNombre->text()};
}

void frmUsuarios::Guarda()
{
    try {
        // Any non-empty reason is a refusal by the checks; the form keeps what was typed.
        if (const QString motivo = m_usuarios.AgregaUsuario(datos()); !motivo.isEmpty()) {
            Mensajes::muestra(motivo, QMessageBox::Warning, QStringLiteral("Verificar"));
            return;
        }
    } catch (const ErrorBD &e) {
        if (!servidorRespondio(e)) throw;
        Mensajes::rechazado(QStringLiteral("No se pudo guardar el usuario; no se guardó nada."), e, QStringLiteral("Usuario no guardado"));
        return;
    }
    Mensajes::info(QStringLiteral("Usuario agregado al sistema"));
    // Emitted before closing, so a listening catalogue reloads its list.
    emit usuarioAgregado();
    Controles::cierraVentana(this);
}
