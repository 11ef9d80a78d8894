#pragma once
// "Alta de Usuarios": adds one user to the system.
#include "management/usuarios.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class Sesion;

class frmUsuarios : public QWidget {
    Q_OBJECT
public:
    explicit frmUsuarios(Sesion &sesion, QWidget *parent = nullptr);

    // Image2: stores the user and closes. A refusal, by the checks or by the
    // server, is told and leaves the form as typed.
    void Guarda();
    // What the boxes hold, as typed.
    DatosUsuario datos() const;

signals:
    // A user was stored.
    void usuarioAgregado();

private:
    Usuarios m_usuarios;
    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    QLineEdit *txtPasswordCon;
    QComboBox *Combo1;
    QLineEdit *txtNombre;
};
