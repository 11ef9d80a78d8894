#pragma once
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);
    void AccesoAlTurno();
    void CrearTurno();
    void EntraAlSistema();

    // Opens the sales screen after a login; set by the sales module.
    static std::function<void()> &abreVentas();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLabel *lblTurno;
    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    QToolButton *cmdCancel;
};
