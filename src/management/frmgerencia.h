#pragma once
// The back-office menu: eleven buttons, each opening one management screen.
#include <QWidget>

class Sesion;

class frmGerencia : public QWidget {
    Q_OBJECT
public:
    explicit frmGerencia(Sesion &sesion, QWidget *parent = nullptr);

signals:
    // A button was pressed: `pantalla` is the screen it opens.
    void pantallaPedida(const QString &pantalla);
    // The menu is closed: the front screen comes back.
    void menuCerrado();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    bool m_cerrado = false;
};
