#pragma once
#include <QWidget>
#include <functional>

class QRadioButton;
class Sesion;

// The way out: leave the program or hand over to another user.
class frmSalir : public QWidget {
    Q_OBJECT
public:
    explicit frmSalir(Sesion &sesion, QWidget *parent = nullptr);
    void Aceptar();

    // Set by whoever opens the screen: true when a sale in progress keeps the
    // till from `accion` (the user has been told).
    std::function<bool(const QString &accion)> rehusaPorVentaEnCurso;

signals:
    // The user hands over: the status bar empties and the login opens.
    void cambioDeUsuario();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    Sesion &m_sesion;
    QRadioButton *Option1_0;
    QRadioButton *Option1_1;
    bool m_hecho = false;
};
