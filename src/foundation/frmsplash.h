#pragma once
#include <QWidget>

class QLabel;
class QTimer;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);
    // Reads the branch into gSucursal and gDomicilio.
    void TraeSucursal();
    // Ends the splash (timer, click or Enter); the login opens once.
    void termina();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QLabel *lblVersion;
    QLabel *lblLeyenda;
    QLabel *lblSucursal;
    QTimer *Timer1;
    bool m_terminado = false;
    bool m_descargado = false;
};
