#pragma once
#include <QWidget>

class AccesoUsuario;
class QLabel;
class QToolButton;
class Sesion;

// The first screen a user types in: joins the open shift (or opens one), then
// checks the user and marks the login.
class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(Sesion &sesion, QWidget *parent = nullptr);
    void AccesoAlTurno();
    void EntraAlSistema();
    // A user who must choose a new password does so before anything else;
    // cancelling clears the mark and leaves this screen for another try.
    void CambioObligado();

signals:
    // A user is logged in: the front and sales screens follow, then this screen closes.
    void entro();

private:
    void entra();
    Sesion &m_sesion;
    QLabel *lblTurno;
    AccesoUsuario *m_acceso;
    QToolButton *cmdCancel;
};
