#pragma once
#include <QWidget>

class QLabel;
class QTimer;
class Sesion;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(Sesion &sesion, QWidget *parent = nullptr);
    // Reads the branch into the session (gSucursal, gDomicilio).
    void TraeSucursal();
    // Ends the splash (timer, click or Enter).
    void termina();

signals:
    // The splash is gone: the login follows, exactly once.
    void terminado();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    Sesion &m_sesion;
    QLabel *lblVersion;
    QLabel *lblLeyenda;
    QLabel *lblSucursal;
    QTimer *Timer1;
    bool m_terminado = false;
    bool m_descargado = false;
};
