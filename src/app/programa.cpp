/*
 * Builds and wires the till's screens. corre creates the connection and the main window. The
 * constructor registers the management screens and the heartbeat timer, and inicia connects and
 * opens the splash. From there the chain runs on signals: splash, then login, then the front
 * screen and a sales screen, then the menu, exit and further sales. The front screen, the menu,
 * the sales screens and the menu's open screens are held through QPointer, so a destroyed screen
 * reads as null rather than dangling. The rule that only one sale may be in progress is kept by
 * abreVentas and rehusaPorVentaEnCurso, which the front and exit screens call before acting.
 */
#include "app/programa.h"

#include "app/frmsplash.h"
#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/turno.h"
#include "foundation/salida/respaldo.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/formaayudante.h"
#include "foundation/vista/fungen.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"
#include "inventory/frmaltaalmacenes.h"
#include "inventory/frmaltaseccionarticulos.h"
#include "inventory/frmarticulos.h"
#include "inventory/frmentradas.h"
#include "inventory/frmexistenciabodega.h"
#include "inventory/frmexistenciatienda.h"
#include "inventory/frmrequisicion.h"
#include "management/frmgerencia.h"
#include "management/frmimpresoraticket.h"
#include "management/frmreporteingresos.h"
#include "management/frmsucursal.h"
#include "management/frmusuarioscatalogo.h"
#include "sales/frmventas.h"
#include "sales/recibo.h"
#include "shift/barraestado.h"
#include "shift/frmfrontventa.h"
#include "shift/frmlogin.h"
#include "shift/frmsalir.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>

Programa::Programa(Conexion &conexion, MDIPrincipal *principal, QObject *parent)
    : QObject(parent), m_conexion(conexion), m_principal(principal), m_sesion(conexion)
{
    // A closed shift is backed up, the till not waiting for it.
    connect(&m_sesion, &Sesion::turnoCerrado, this, [this] {
        // The backup is launched only when the configuration asks for it, and is given the
        // database name of the session's own connection.
        if (config().respaldoAlCerrarTurno) Respaldo::lanza(m_sesion.conexion().db().databaseName());
    });
    // The shift's rules tell the user through the program's message boxes.
    m_sesion.avisa = [](Sesion::Aviso a, const QString &texto, const QString &titulo) {
        // Critical maps to a critical box; any other Aviso is shown as information.
        Mensajes::muestra(texto, a == Sesion::Aviso::Critico ? QMessageBox::Critical : QMessageBox::Information, titulo);
    };
    // Each factory captures this to hand the new screen the session. The defaults disable the menu
    // while the screen is open and centre it in the area, not on the display.
    m_deGerencia.insert(QStringLiteral("frmArticulos"), {[this] { return new frmArticulos(m_sesion); }});
    m_deGerencia.insert(QStringLiteral("frmAltaSeccionArticulos"), {[this] { return new frmAltaSeccionArticulos(m_sesion); }});
    m_deGerencia.insert(QStringLiteral("frmAltaAlmacenes"), {[this] { return new frmAltaAlmacenes(m_sesion); }});
    m_deGerencia.insert(QStringLiteral("frmEntradas"), {[this] { return new frmEntradas(m_sesion); }});
    m_deGerencia.insert(QStringLiteral("frmRequisicion"), {[this] { return new frmRequisicion(m_sesion); }});
    m_deGerencia.insert(QStringLiteral("frmExistenciaTienda"), {[this] { return new frmExistenciaTienda(m_sesion); }});
    m_deGerencia.insert(QStringLiteral("frmExistenciaBodega"), {[this] { return new frmExistenciaBodega(m_sesion); }});
    m_deGerencia.insert(QStringLiteral("frmUsuariosCatalogo"), {[this] { return new frmUsuariosCatalogo(m_sesion); }});
    // The report and the printer choice leave the menu working.
    m_deGerencia.insert(QStringLiteral("frmReporteIngresos"), {[this] { return new frmReporteIngresos(m_sesion); }, false});
    // false here clears deshabilitaMenu. frmSucursal below sets both flags, so it disables the
    // menu and is centred on the whole display.
    m_deGerencia.insert(QStringLiteral("frmImpresoraTicket"), {[this] { return new frmImpresoraTicket(m_sesion); }, false});
    m_deGerencia.insert(QStringLiteral("frmSucursal"), {[this] { return new frmSucursal(m_sesion); }, true, true});

    // While a user is logged in the till says every minute that it is alive.
    auto *latidos = new QTimer(this);
    latidos->setObjectName(QStringLiteral("timerLatido"));
    // The interval comes from Sesion::SegundosEntreLatidos, converted to milliseconds.
    latidos->setInterval(Sesion::SegundosEntreLatidos * 1000);
    connect(latidos, &QTimer::timeout, this, [this] { m_sesion.latido(); });
    // The session's marcaCambiada signal starts and stops the timer, rather than the login and
    // exit screens, so heartbeats follow the session's own state.
    connect(&m_sesion, &Sesion::marcaCambiada, latidos, [latidos](bool puesta) {
        if (puesta) latidos->start();
        else latidos->stop();
    });
}

Programa::~Programa() = default;

int Programa::corre(QApplication &app)
{
    fijaLocalMexico();
    archivosPrivados(config());
    // Both live until the process ends: the end never waits on tearing down.
    auto *conexion = new Conexion;
    auto *w = new MDIPrincipal;
    // The window is sized to the primary screen's free area before maximising; this is skipped
    // when no primary screen exists.
    if (QScreen *pantalla = QGuiApplication::primaryScreen()) w->setGeometry(pantalla->availableGeometry());
    w->showMaximized();
    // Parented to the application, so it lives as long as the app. A failed inicia returns 1
    // without ever entering the event loop.
    auto *programa = new Programa(*conexion, w, &app);
    if (!programa->inicia()) return 1;
    return app.exec();
}

bool Programa::inicia()
{
    const Config &c = config();
    if (!ConectaBase(m_conexion, c.servidores(), c.baseDatos, c.usuario, c.password)) return false;
    // Today's date for the session is taken once, at start-up, from the local clock.
    m_sesion.fechaHoy = QDateTime::currentDateTime();
    try {
        TraeImpresoraTicket(m_sesion);
        abreSplash();
    } catch (...) {
        // No event loop runs yet to catch it: the error is said here, then the end.
        ErrorNoManejado(std::current_exception());
        return false;
    }
    return true;
}

frmSplash *Programa::abreSplash()
{
    auto *s = new frmSplash(m_sesion);
    // The login opens only on terminado, which the splash emits once.
    connect(s, &frmSplash::terminado, this, [this] { abreLogin(); });
    m_principal->abre(s);
    return s;
}

frmLogin *Programa::abreLogin()
{
    auto *l = new frmLogin(m_sesion);
    connect(l, &frmLogin::entro, this, &Programa::entro);
    m_principal->abre(l, true, false);
    return l;
}

void Programa::entro()
{
    // Status bar first, then the front screen, then a sales screen. The sales screen ends on top
    // because abreVentas brings it forward.
    LlenaBarraEstado(m_principal->StatusBar1(), m_sesion);
    abreFrente();
    // A word on the tickets left unpaid, without a box to close.
    abreVentas()->MuestraPendientes();
}

frmFrontVenta *Programa::abreFrente()
{
    auto *f = new frmFrontVenta(m_sesion);
    // The front screen asks the program before actions that a sale in progress forbids; it never
    // looks at the sales screens itself.
    f->rehusaPorVentaEnCurso = [this](const QString &accion) { return rehusaPorVentaEnCurso(accion); };
    connect(f, &frmFrontVenta::venderPedido, this, [this] { abreVentas(); });
    connect(f, &frmFrontVenta::salirPedido, this, [this] { abreSalir(); });
    connect(f, &frmFrontVenta::reimpresionPedida, this,
            [this](long long ticket) { protegido([this, ticket] { ReimprimeTicket(m_sesion, ticket); }); });
    f->abreGerencia = [this] { abreGerencia(); };
    // Held through QPointer: null once the front screen is destroyed, which pantallaCerrada and
    // cierraTurnoDesdeVentas check.
    m_frente = f;
    m_principal->abre(f);
    return f;
}

frmVentas *Programa::abreVentas()
{
    // While a sale is in progress its screen is raised and returned, and no second ticket is
    // opened.
    if (frmVentas *v = ventaEnCurso()) {
        v->alFrente();
        return v;
    }
    // Empty sales screens are closed, so after this the new screen is the only open one.
    cierraVentasVacias();
    auto *v = new frmVentas(m_sesion);
    // A finished sale opens the next ticket through abreVentas itself, so the same rules apply
    // again: a screen still holding a sale comes forward, and empty ones are closed.
    connect(v, &frmVentas::ventaTerminada, this, [this] { abreVentas(); });
    // Remembers each printed receipt's ticket; the reprint request below prints m_ultimoRecibo,
    // which is 0 until a receipt is printed.
    connect(v, &frmVentas::reciboImpreso, this, [this](long long ticket) { m_ultimoRecibo = ticket; });
    connect(v, &frmVentas::reimpresionPedida, this,
            [this] { protegido([this] { ReimprimeTicket(m_sesion, m_ultimoRecibo); }); });
    connect(v, &frmVentas::cerrarTurnoPedido, this, [this] { protegido([this] { cierraTurnoDesdeVentas(); }); });
    // When a sales screen closes, the front screen is re-enabled and raised. Nothing happens if
    // the front screen is already gone.
    connect(v, &frmVentas::pantallaCerrada, this, [this] {
        if (!m_frente) return;
        m_frente->setEnabled(true);
        Controles::alFrente(m_frente);
    });
    // Drops the nulls of destroyed screens before appending, so the list does not grow with every
    // sale.
    m_ventas.removeAll(nullptr);
    m_ventas << v;
    m_principal->abre(v, true, true);
    Controles::alFrente(v);
    return v;
}

frmSalir *Programa::abreSalir()
{
    auto *s = new frmSalir(m_sesion);
    s->rehusaPorVentaEnCurso = [this](const QString &accion) { return rehusaPorVentaEnCurso(accion); };
    // s is captured so the exit screen's own window is the one left open while the others close.
    connect(s, &frmSalir::cambioDeUsuario, this, [this, s] {
        // Nothing the departing user opened is left for the next one, and
        // nothing closing brings another screen up.
        const QScopedValueRollback entregando(m_entregando, true);
        for (QMdiSubWindow *sub : m_principal->area()->subWindowList())
            if (sub->widget() != s) sub->close();
        VaciaBarraEstado(m_principal->StatusBar1());
        // The departing user may log in again, here or at another till.
        m_sesion.marcaSalida();
        abreLogin();
    });
    m_principal->abre(s, true, false);
    return s;
}

frmFrontVenta *Programa::frente() const { return m_frente; }

frmGerencia *Programa::abreGerencia()
{
    auto *g = new frmGerencia(m_sesion);
    connect(g, &frmGerencia::pantallaPedida, this, [this](const QString &pantalla) {
        // pantalla is captured by reference; this is safe only because protegido runs the call at
        // once, inside this handler.
        protegido([&] { abreDesdeGerencia(pantalla); });
    });
    // Closing the menu brings the front screen back, centred.
    connect(g, &frmGerencia::menuCerrado, this, [this] {
        // Closing the menu reopens the front screen, except during a user switch.
        if (!m_entregando) protegido([this] { abreFrente(); });
    });
    // Kept so abreDesdeGerencia can disable the menu while one of its screens is open.
    m_gerencia = g;
    m_principal->abre(g);
    return g;
}

QWidget *Programa::abreDesdeGerencia(const QString &pantalla)
{
    const auto como = m_deGerencia.constFind(pantalla);
    // An unknown name counts as not display-centred.
    const bool enPantalla = como != m_deGerencia.constEnd() && como->centraEnPantalla;
    // An already open screen is recentred and raised instead of opened twice. A destroyed one
    // reads as a null QPointer, so a new screen is made. For example, asking for frmSucursal again
    // recentres it on the display.
    if (QWidget *abierta = m_abiertasDeGerencia.value(pantalla)) {
        if (enPantalla) CentraEnPantalla(abierta);
        else CentraForma(abierta, m_principal);
        Controles::alFrente(abierta);
        return abierta;
    }
    // An unknown name opens nothing and gives null.
    if (como == m_deGerencia.constEnd()) return nullptr;
    QWidget *w = como->crea();
    m_abiertasDeGerencia.insert(pantalla, w);
    // The menu waits only when the entry asks for it, the menu is still open and the screen is a
    // FormaAyudante; any other widget leaves the menu enabled.
    if (como->deshabilitaMenu && m_gerencia)
        if (auto *forma = qobject_cast<FormaAyudante *>(w)) DeshabilitaMientras(m_gerencia, forma);
    m_principal->abre(w);
    // Display-centred screens are moved only after abre has put them in the main window.
    if (enPantalla) CentraEnPantalla(w);
    return w;
}

QList<frmVentas *> Programa::ventas() const
{
    QList<frmVentas *> r;
    // Skips screens already destroyed (null) and those in the middle of closing.
    for (const QPointer<frmVentas> &v : m_ventas)
        if (v && !v->cerrada()) r << v;
    return r;
}

frmVentas *Programa::ventaEnCurso() const
{
    // Returns the first screen holding a sale, in the order the screens were opened.
    for (frmVentas *v : ventas())
        if (v->VentaEnCurso()) return v;
    return nullptr;
}

void Programa::cierraVentasVacias()
{
    // Screens with no sale are closed without asking the user.
    for (frmVentas *v : ventas())
        if (!v->VentaEnCurso()) v->cierraSinPreguntar();
}

bool Programa::rehusaPorVentaEnCurso(const QString &accion)
{
    frmVentas *v = ventaEnCurso();
    // With no sale, empty screens are closed and false is returned, so the caller proceeds with
    // none left behind.
    if (!v) {
        cierraVentasVacias();
        return false;
    }
    v->alFrente();
    // With accion "cerrar el turno" the message ends "antes de cerrar el turno.".
    Mensajes::critico(QStringLiteral("Hay una venta en curso en la pantalla de ventas.\n"
                                     "Termine de cobrarla, o salga de ella con \"Salir\", antes de ")
                      + accion + u'.');
    return true;
}

void Programa::cierraTurnoDesdeVentas()
{
    if (rehusaPorVentaEnCurso(QStringLiteral("cerrar el turno"))) return;
    // The sales screen held nothing and is closed by now; the front screen closes the shift.
    frmFrontVenta *f = m_frente ? m_frente.data() : abreFrente();
    f->BotonCerrarTurno();
}
