#pragma once
// A new password typed twice (and the current one, for a user's own change):
// the change a user makes, the one asked right after a login, and the
// temporary password an administrator gives.
#include "foundation/datos/contrasenas.h"
#include "foundation/vista/formaayudante.h"

class QLineEdit;

class frmCambiaPassword : public FormaAyudante {
    Q_OBJECT
public:
    explicit frmCambiaPassword(const CambioPassword &cambio, QWidget *parent = nullptr);

    // cmdAceptar: stores the password, says so and closes. A refusal, by the
    // checks or by the server, is told and leaves the form as typed.
    void Guarda();
    // cmdCancelar: closes without storing.
    void Cancela();

    const CambioPassword &cambio() const { return m_cambio; }

signals:
    // The password was stored; the form closes.
    void guardada();
    // The form closed, by any means, without storing.
    void cancelada();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    CambioPassword m_cambio;
    QLineEdit *txtActual = nullptr;  // only when the current password is asked
    QLineEdit *txtNueva;
    QLineEdit *txtConfirma;
    bool m_guardada = false;
    bool m_cancelada = false;
};
