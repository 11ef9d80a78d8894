#pragma once
// The program: the till's connection and session, the main window, and the
// wiring of which screen opens which. Screens never reach each other; they
// say what the user asked for and this decides what opens.
#include "foundation/datos/sesion.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class Conexion;
class MDIPrincipal;
class QApplication;
class frmFrontVenta;
class frmGerencia;
class frmLogin;
class frmSalir;
class frmSplash;
class frmVentas;

class Programa : public QObject {
    Q_OBJECT
public:
    // The screens open in `principal`; every statement goes through `conexion`.
    Programa(Conexion &conexion, MDIPrincipal *principal, QObject *parent = nullptr);
    ~Programa() override;

    // Runs the whole program on the application; its exit code.
    static int corre(QApplication &app);
    // Start-up: the connection, the receipt printer and the splash. False when the program is ending.
    bool inicia();

    Sesion &sesion() { return m_sesion; }
    MDIPrincipal *principal() const { return m_principal; }

    frmSplash *abreSplash();
    frmLogin *abreLogin();
    frmFrontVenta *abreFrente();
    // A sales screen on a new ticket. While a sale is in progress its screen
    // comes to the front instead; empty ones are closed first.
    frmVentas *abreVentas();
    frmSalir *abreSalir();
    frmGerencia *abreGerencia();
    // A screen of the management menu, by its name ("frmArticulos"); an open one
    // comes back to the centre. Null for a name the menu does not know.
    QWidget *abreDesdeGerencia(const QString &pantalla);

    // The front screen, when it is open.
    frmFrontVenta *frente() const;
    // The sales screens open and not closing.
    QList<frmVentas *> ventas() const;
    // While a sale is in progress: tells the user it must be finished before
    // `accion` (a verb phrase such as "cerrar el turno"), brings its screen to
    // the front and gives true. Otherwise closes any empty sales screen and gives false.
    bool rehusaPorVentaEnCurso(const QString &accion);

private:
    frmVentas *ventaEnCurso() const;
    void cierraVentasVacias();
    void cierraTurnoDesdeVentas();
    void entro();

    Conexion &m_conexion;
    MDIPrincipal *m_principal;
    Sesion m_sesion;
    QPointer<frmFrontVenta> m_frente;
    QPointer<frmGerencia> m_gerencia;
    // The screens the management menu opens: how each is made, and whether the
    // menu waits while it is open. Screens of later versions plug in here.
    struct PantallaDeGerencia {
        std::function<QWidget *()> crea;
        bool deshabilitaMenu = true;
        bool centraEnPantalla = false;   // the whole display's middle, not the area's
    };
    QHash<QString, PantallaDeGerencia> m_deGerencia;
    QHash<QString, QPointer<QWidget>> m_abiertasDeGerencia;
    QList<QPointer<frmVentas>> m_ventas;
    // While a user switch closes the departing user's screens.
    bool m_entregando = false;
    // The ticket of the last receipt this till printed (0: none since start-up), which Image3 prints again.
    long long m_ultimoRecibo = 0;
};
