#pragma once
// The user name and password fields of the login and of the supervisor
// authorisation: the same names, labels, keys and refusals in both.
#include <QWidget>
#include <optional>

class Conexion;
class QGridLayout;
class QLineEdit;
struct UsuarioVerificado;

class AccesoUsuario : public QWidget {
    Q_OBJECT
public:
    // `encabezado` stands above the two labelled fields.
    AccesoUsuario(QWidget *encabezado, QWidget *parent);
    ~AccesoUsuario() override;

    QLineEdit *txtUserName() const { return m_usuario; }
    QLineEdit *txtPassword() const { return m_password; }
    QGridLayout *rejilla() const { return m_rejilla; }

    // The user of the typed name whose password verifies. An empty password is
    // answered "Falta Password" without a look-up; otherwise, when none verifies,
    // the user is told ("Acceso Denegado"), the password is emptied and the name
    // selected to type again.
    std::optional<UsuarioVerificado> Verifica(Conexion &conexion);
    // "Falta Password", and the password box takes the focus again.
    void FaltaPassword();
    // Whether leaving the empty password box says "Falta Password" (off while the form closes).
    void ponVigilancia(bool vigila) { m_vigila = vigila; }

signals:
    // Enter in the password box.
    void entrar();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLineEdit *m_usuario;
    QLineEdit *m_password;
    QGridLayout *m_rejilla;
    bool m_vigila = true;
};
