/*
 * Builds the password form whose title, notice and fields depend on the change's `tipo()` and on
 * whether the current password is asked, then hands the typed texts to `CambioPassword::guarda`. A
 * non-empty reason from `guarda` or a server refusal leaves the form open as typed. On success
 * `guardada` is emitted and the window closes. `closeEvent` emits `cancelada` for every other
 * accepted close, after the base class has reported the form closed.
 */
#include "foundation/vista/frmcambiapassword.h"

#include "foundation/datos/basedatos.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

frmCambiaPassword::frmCambiaPassword(const CambioPassword &cambio, QWidget *parent)
    : FormaAyudante(parent), m_cambio(cambio)
{
    using Tipo = CambioPassword::Tipo;
    // The temporary case changes the title and the label of the new password.
    const bool temporal = cambio.tipo() == Tipo::Temporal;
    setObjectName(QStringLiteral("frmCambiaPassword"));
    setWindowTitle(temporal ? QStringLiteral("Restablecer contraseña") : QStringLiteral("Cambiar contraseña"));
    QLabel *Label1 = Controles::etiqueta(this, "Label1", windowTitle(), 14, true);
    Label1->setAlignment(Qt::AlignCenter);
    QString aviso;
    switch (cambio.tipo()) {
    case Tipo::Propia: aviso = QStringLiteral("Usuario: %1").arg(cambio.usuario()); break;
    case Tipo::Obligada:
        aviso = QStringLiteral("Usuario: %1\nPor seguridad, elija una contraseña nueva antes de empezar.").arg(cambio.usuario());
        break;
    case Tipo::Temporal:
        aviso = QStringLiteral("Contraseña temporal para %1.\nAl entrar, el usuario deberá cambiarla por una suya.")
                    .arg(cambio.usuario());
        break;
    }
    QLabel *lblAviso = Controles::etiqueta(this, "lblAviso", aviso);
    QLabel *lblRegla = Controles::etiqueta(this, "lblRegla", QStringLiteral("Al menos 8 caracteres, distinta del nombre de usuario."));

    auto caja = [this](const char *nombre) {
        auto *t = new QLineEdit(this);
        t->setObjectName(QLatin1String(nombre));
        t->setEchoMode(QLineEdit::Password);
        t->setMinimumWidth(240);
        return t;
    };
    QList<Controles::CampoRotulado> campos;
    // `txtActual` stays null when the current password is not asked; every later use checks it
    // first.
    if (cambio.pideActual()) {
        txtActual = caja("txtActual");
        campos.append({"Label2", QStringLiteral("Contraseña actual:"), txtActual});
    }
    txtNueva = caja("txtNueva");
    txtConfirma = caja("txtConfirma");
    campos.append({"Label3", temporal ? QStringLiteral("Contraseña temporal:") : QStringLiteral("Contraseña nueva:"), txtNueva});
    campos.append({"Label4", QStringLiteral("Confirmar contraseña:"), txtConfirma});
    QGridLayout *datos = Controles::rejillaCampos(this, campos);

    QToolButton *cmdAceptar = Controles::botonImagen(this, "cmdAceptar", Iconos::aceptarCambios(), QStringLiteral("Guardar"), 40);
    QToolButton *cmdCancelar = Controles::botonImagen(
        this, "cmdCancelar", Iconos::salir(),
        cambio.tipo() == Tipo::Obligada ? QStringLiteral("Cancelar y volver al acceso") : QStringLiteral("Cancelar"), 40);
    Controles::disponeForma(this, {Label1, lblAviso, datos, lblRegla}, {cmdAceptar, cmdCancelar});

    // Enter goes on to the next box; in the last one it saves.
    if (txtActual) connect(txtActual, &QLineEdit::returnPressed, txtNueva, [this] { txtNueva->setFocus(); });
    connect(txtNueva, &QLineEdit::returnPressed, txtConfirma, [this] { txtConfirma->setFocus(); });
    connect(txtConfirma, &QLineEdit::returnPressed, this, [this] { protegido([this] { Guarda(); }); });
    connect(cmdAceptar, &QToolButton::clicked, this, [this] { protegido([this] { Guarda(); }); });
    connect(cmdCancelar, &QToolButton::clicked, this, [this] { Cancela(); });
    (txtActual ? txtActual : txtNueva)->setFocus();
}

void frmCambiaPassword::Guarda()
{
    QString motivo;
    try {
        // When no current password is asked, an empty string is passed in its place.
        motivo = m_cambio.guarda(txtActual ? txtActual->text() : QString(), txtNueva->text(), txtConfirma->text());
    } catch (const ErrorBD &e) {
        // Only errors for which `servidorRespondio` holds are told here; any other is rethrown out
        // of `Guarda`.
        if (!servidorRespondio(e)) throw;
        Mensajes::rechazado(QStringLiteral("No se pudo guardar la contraseña; no se cambió nada."), e,
                            QStringLiteral("Contraseña no guardada"));
        return;
    }
    // A non-empty reason is the checks' refusal; it is shown as a warning and the form stays open.
    if (!motivo.isEmpty()) {
        Mensajes::muestra(motivo, QMessageBox::Warning, QStringLiteral("Verificar"));
        return;
    }
    if (m_cambio.tipo() == CambioPassword::Tipo::Temporal)
        Mensajes::info(QStringLiteral("Contraseña temporal guardada. %1 deberá cambiarla al entrar.").arg(m_cambio.usuario()));
    else
        Mensajes::info(QStringLiteral("Contraseña cambiada."));
    // Set before closing so that the `closeEvent` the close triggers does not also emit
    // `cancelada`.
    m_guardada = true;
    emit guardada();
    Controles::cierraVentana(this);
}

void frmCambiaPassword::Cancela() { Controles::cierraVentana(this); }

void frmCambiaPassword::closeEvent(QCloseEvent *e)
{
    // Said after the screen it worked for is usable again.
    FormaAyudante::closeEvent(e);
    // A refused close emits nothing, and `m_cancelada` keeps a second close event from emitting
    // again.
    if (!e->isAccepted() || m_guardada || m_cancelada) return;
    m_cancelada = true;
    emit cancelada();
}
