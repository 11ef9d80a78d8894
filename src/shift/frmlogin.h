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
    void CrearTurno();
    void EntraAlSistema();

signals:
    // A user is logged in: the front and sales screens follow, then this screen closes.
    void entro();

private:
    Sesion &m_sesion;
    QLabel *lblTurno;
    AccesoUsuario *m_acceso;
    QToolButton *cmdCancel;
};
