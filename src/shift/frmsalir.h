#pragma once
#include <QWidget>

class QPushButton;
class QRadioButton;

// The way out: leave the program or hand over to another user.
class frmSalir : public QWidget {
    Q_OBJECT
public:
    explicit frmSalir(QWidget *parent = nullptr);
    void Aceptar();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    QRadioButton *Option1_0;
    QRadioButton *Option1_1;
    bool m_hecho = false;
};
