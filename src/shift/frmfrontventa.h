#pragma once
#include <QDateTime>
#include <QWidget>
#include <functional>

class Class1;
class ListGrid;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

// The home screen of a logged-in user: the day's actions and, for
// administrators, the shift's tickets with the cash and card totals.
class frmFrontVenta : public QWidget {
    Q_OBJECT
public:
    explicit frmFrontVenta(QWidget *parent = nullptr);
    ~frmFrontVenta() override;

    void LosTurnos(long long turno);
    void DameArticulosTicket(const QString &ticket);
    void ChecaCierreFinTurno();
    void CerrarTurno();
    void BotonCerrarTurno();
    void Imprimir();
    void Vender();
    void Gerencia();
    void Salir();

    // Hooks filled by the screens that come later (sales, management menu).
    static std::function<void()> &abreVentas();
    static std::function<void()> &abreGerencia();

    QDateTime FechaInicioTurno;
    QDateTime FechaFinTurno;
    int ImprimeDetalle = 0;
    QString TextoArticulos;
    long long CuantosArticulos = 0;
    int RenglonMostrado = -1; // no balloon built yet

private:
    void globoSobreFila(int fila);
    void cierraPantalla();

    ListGrid *lsGridTurnos;
    Class1 *GloboTicket;
    QLabel *FechaPrincipal;
    QLabel *lblhora;
    QLabel *lblElTurno;
    QLabel *lblSucursal;
    QGroupBox *Frame2;
    QLabel *Image3;
    QPushButton *Command2;
    QTimer *timerHora;
};
