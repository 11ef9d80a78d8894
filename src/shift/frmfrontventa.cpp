#include "shift/frmfrontventa.h"

#include "foundation/basedatos.h"
#include "foundation/globoticket.h"
#include "foundation/config.h"
#include "foundation/controles.h"
#include "foundation/escpos.h"
#include "foundation/fin.h"
#include "foundation/frmcambiapassword.h"
#include "foundation/formatos.h"
#include "foundation/iconos.h"
#include "foundation/listgrid.h"
#include "foundation/mensajes.h"
#include "foundation/respaldo.h"
#include "foundation/sesion.h"
#include "foundation/ticketspendientes.h"
#include "shift/cortecaja.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

frmFrontVenta::frmFrontVenta(Sesion &sesion, QWidget *parent) : QWidget(parent), m_sesion(sesion)
{
    setObjectName(QStringLiteral("frmFrontVenta"));
    setWindowTitle(QStringLiteral("Turno"));

    auto *izquierda = new QVBoxLayout;
    auto *Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(Iconos::caja(110));
    Image2->setAlignment(Qt::AlignCenter);
    izquierda->addWidget(Image2);
    lblSucursal = Controles::etiqueta(this, "lblSucursal", QString(), 12, true);
    lblSucursal->setAlignment(Qt::AlignCenter);
    izquierda->addWidget(lblSucursal);
    FechaPrincipal = Controles::etiquetaEnMarco(this, "FrameFecha", QStringLiteral("Fecha"), "FechaPrincipal", 13);
    lblhora = Controles::etiquetaEnMarco(this, "frmHora", QStringLiteral("Hora"), "lblhora", 13);
    lblElTurno = Controles::etiquetaEnMarco(this, "Frame1", QStringLiteral("Turno"), "lblElTurno", 18);
    for (QLabel *l : {FechaPrincipal, lblhora, lblElTurno}) izquierda->addWidget(l->parentWidget());
    izquierda->addSpacing(6);
    auto *Command6 = Controles::boton(this, "Command6", QStringLiteral("VENDER"));
    auto *Command4 = Controles::boton(this, "Command4", QStringLiteral("CERRAR TURNO"));
    Command2 = Controles::boton(this, "Command2", QStringLiteral("GERENCIA"));
    izquierda->addWidget(Command6);
    izquierda->addWidget(Command4);
    izquierda->addWidget(Command2);
    izquierda->addStretch();
    auto *Image1 = Controles::botonImagen(this, "Image1", Iconos::salir(), QStringLiteral("Salir del sistema o cambiar de usuario"), 48);
    auto *cmdCambiaPassword = Controles::botonImagen(this, "cmdCambiaPassword", Iconos::llave(), QStringLiteral("Cambiar contraseña"), 48);
    auto *cmdAbreCajon = Controles::botonImagen(this, "cmdAbreCajon", Iconos::cajon(), QStringLiteral("Abrir cajón"), 48);
    auto *abajo = new QHBoxLayout;
    abajo->addWidget(Image1);
    abajo->addWidget(cmdCambiaPassword);
    abajo->addWidget(cmdAbreCajon);
    abajo->addStretch();
    izquierda->addLayout(abajo);

    Frame2 = new QGroupBox(QStringLiteral("Venta Actual"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *cmdVentaActual = new QPushButton(Iconos::actualizar(), QStringLiteral("ACTUALIZA VENTA ACTUAL"), Frame2);
    cmdVentaActual->setObjectName(QStringLiteral("cmdVentaActual"));
    auto *cmdImprimir = new QPushButton(Iconos::imprimir(), QStringLiteral("IMPRIMIR"), Frame2);
    cmdImprimir->setObjectName(QStringLiteral("cmdImprimir"));
    lsGridTurnos = new ListGrid(Frame2);
    lsGridTurnos->setObjectName(QStringLiteral("lsGridTurnos"));
    const int anchos[] = {150, 70, 90, 220};
    for (int c = 0; c < EncabezadosCorte.size(); ++c) lsGridTurnos->agregaColumna(EncabezadosCorte[c], anchos[c]);
    lsGridTurnos->alineaColumnaDerecha(1);
    lsGridTurnos->alineaColumnaDerecha(2);
    lsGridTurnos->setMouseTracking(true);
    lsGridTurnos->horizontalHeader()->setStretchLastSection(true);
    auto *botones = new QHBoxLayout;
    botones->addWidget(cmdVentaActual);
    botones->addWidget(cmdImprimir);
    botones->addStretch();
    auto *lay2 = new QVBoxLayout(Frame2);
    lay2->addLayout(botones);
    lay2->addWidget(lsGridTurnos);

    Image3 = new QLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setPixmap(Iconos::caja(260));
    Image3->setAlignment(Qt::AlignCenter);
    Image3->setMinimumSize(560, 420);

    // A failed backup stays in sight, across the bottom, until one goes well.
    lblRespaldo = new QLabel(this);
    lblRespaldo->setObjectName(QStringLiteral("lblRespaldo"));
    lblRespaldo->setWordWrap(true);
    lblRespaldo->setStyleSheet(QStringLiteral("QLabel { color: #b71c1c; background: #ffebee; border: 1px solid #e57373; padding: 6px; }"));
    lblRespaldo->hide();

    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(14, 14, 14, 14);
    todo->setSpacing(10);
    auto *lay = new QHBoxLayout;
    lay->setSpacing(14);
    lay->addLayout(izquierda);
    lay->addWidget(Frame2, 1);
    lay->addWidget(Image3, 1);
    todo->addLayout(lay, 1);
    todo->addWidget(lblRespaldo);
    Frame2->setMinimumSize(600, 440);

    timerHora = new QTimer(this);
    timerHora->setObjectName(QStringLiteral("timerHora"));
    timerHora->setInterval(1000);
    connect(timerHora, &QTimer::timeout, this, [this] {
        lblhora->setText(Formatos::hora(QTime::currentTime()));
    });

    // The backup a closing started reports while the program goes on.
    timerRespaldo = new QTimer(this);
    timerRespaldo->setObjectName(QStringLiteral("timerRespaldo"));
    timerRespaldo->setInterval(5000);
    connect(timerRespaldo, &QTimer::timeout, this, [this] { MuestraRespaldo(); });

    connect(cmdVentaActual, &QPushButton::clicked, this, [this] { protegido([this] { LosTurnos(m_sesion.turno()); }); });
    connect(cmdImprimir, &QPushButton::clicked, this, [this] { protegido([this] { Imprimir(); }); });
    // The grid shows only to administrators; its ticket rows (not the summary) can be printed again.
    connect(lsGridTurnos, &ListGrid::dobleClic, this, [this](int fila) {
        if (m_sesion.esAdmin() && fila >= 0 && fila < m_corte.tickets.size())
            emit reimpresionPedida(m_corte.tickets.at(fila).ticket.toLongLong());
    });
    connect(Command6, &QPushButton::clicked, this, [this] { protegido([this] { Vender(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { protegido([this] { Gerencia(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { protegido([this] { BotonCerrarTurno(); }); });
    connect(Image1, &QToolButton::clicked, this, [this] {
        protegido([this] {
            if (rehusa(QStringLiteral("salir"))) return;
            Salir();
        });
    });
    connect(cmdCambiaPassword, &QToolButton::clicked, this, [this] { protegido([this] { CambiaPassword(); }); });
    connect(cmdAbreCajon, &QToolButton::clicked, this, [this] { protegido([this] { AbreCajon(); }); });

    // The till's shift can move while the screen is open (another till closed it).
    connect(&m_sesion, &Sesion::turnoCambiado, this, [this](long long t) { lblElTurno->setText(QString::number(t)); });
    // And the branch, renamed from the management menu.
    connect(&m_sesion, &Sesion::sucursalCambiada, this, [this] { lblSucursal->setText(m_sesion.sucursal()); });

    // Load
    lblSucursal->setText(m_sesion.sucursal());
    m_sesion.fechaHoy = QDateTime(QDate::currentDate(), QTime());
    FechaPrincipal->setText(Formatos::fecha(m_sesion.fechaHoy.date()));
    lblhora->setText(Formatos::hora(QTime::currentTime()));
    lblElTurno->setText(QString::number(m_sesion.turno()));
    Frame2->setVisible(m_sesion.esAdmin());
    Command2->setVisible(m_sesion.esAdmin());
    cmdAbreCajon->setVisible(m_sesion.esAdmin());
    Image3->setVisible(!m_sesion.esAdmin());
    m_globo = new GloboTicket(m_sesion.conexion(), lsGridTurnos, this);
    timerHora->start();
    MuestraRespaldo();
    timerRespaldo->start();
}

frmFrontVenta::~frmFrontVenta() = default;

void frmFrontVenta::LosTurnos(long long turno)
{
    muestraCorte(Turno(m_sesion).LosTurnos(turno));
}

void frmFrontVenta::muestraCorte(const CorteCaja &corte)
{
    m_corte = corte;
    lsGridTurnos->limpiaFilas();
    if (corte.tickets.isEmpty()) return;
    for (const FilaCorte &f : corte.tickets) lsGridTurnos->agregaFila({f.fecha, f.ticket, f.abono, f.concepto});
    for (const QStringList &r : corte.resumen()) lsGridTurnos->agregaFila(r);
    Ajustar_Ancho_Columna(lsGridTurnos, AnchoAlContenidoYEncabezado);
}

void frmFrontVenta::ChecaCierreFinTurno()
{
    const FechasTurno f = Turno(m_sesion).ChecaCierreFinTurno(m_sesion.turno());
    FechaInicioTurno = f.FechaInicioTurno;
    FechaFinTurno = f.FechaFinTurno;
}

void frmFrontVenta::Imprimir()
{
    ImprimeDetalle = 1;
    ChecaCierreFinTurno();
    Imprimir_ListView(m_corte, {ImprimeDetalle, FechaInicioTurno, FechaFinTurno, FechaPrincipal->text()}, m_sesion);
}

void frmFrontVenta::BotonCerrarTurno()
{
    if (m_sesion.turno() == 0) return;
    if (rehusa(QStringLiteral("cerrar el turno"))) return;
    if (m_sesion.usuario().isEmpty()) {
        LosTurnos(m_sesion.turno());
        return;
    }
    // Told before the closing, never inside it: the shift stays free while the message is up.
    if (const auto p = TicketsPendientes::Cuenta(m_sesion.conexion(), m_sesion.turno()); p.cuantos > 0) {
        const QString cuantos = p.cuantos == 1 ? QStringLiteral("1 ticket pendiente")
                                               : QString::number(p.cuantos) + QStringLiteral(" tickets pendientes");
        Mensajes::info(QStringLiteral("El turno ") + QString::number(m_sesion.turno()) + QStringLiteral(" deja ") + cuantos
                           + QStringLiteral(" de cobro por ") + p.total.formatoPesos()
                           + QStringLiteral(".\nEl corte no los cuenta; se pueden cobrar o cancelar después con "
                                            "\"Pendientes\" en la pantalla de ventas."),
                       QStringLiteral("Tickets pendientes"));
    }
    Turno::Cierre cierre;
    try {
        cierre = Turno(m_sesion).CerrarTurno();
    } catch (const ErrorBD &e) {
        if (!servidorRespondio(e)) throw;
        // A sale of another till held the shift too long: nothing changed, the user tries again.
        Mensajes::rechazado(QStringLiteral("No se pudo cerrar el turno: la base de datos está ocupada y no se cerró ni se imprimió nada.\n"
                                         "Intente de nuevo."), e, QStringLiteral("Turno no cerrado"));
        return;
    }
    if (!cierre.hecho) {
        Mensajes::critico(QStringLiteral("El turno %1 ya lo cerró otra caja, que imprimió su corte; aquí no se cierra ni se imprime otra vez.\n"
                                         "Las ventas siguientes de esta caja quedan en el turno abierto.")
                              .arg(m_sesion.turno()));
        return;
    }
    muestraCorte(cierre.corte);
    FechaInicioTurno = cierre.fechas.FechaInicioTurno;
    FechaFinTurno = cierre.fechas.FechaFinTurno;
    ImprimeDetalle = 0;
    // Printed while the session still holds the closed shift's number.
    Imprimir_ListView(m_corte, {ImprimeDetalle, FechaInicioTurno, FechaFinTurno, FechaPrincipal->text()}, m_sesion);
    if (config().respaldoAlCerrarTurno) Respaldo::lanza(m_sesion.conexion().db().databaseName());
    m_sesion.ponTurno(0);
    Salir();
}

void frmFrontVenta::Vender() { emit venderPedido(); }

void frmFrontVenta::Gerencia()
{
    if (!m_sesion.esAdmin()) {
        Mensajes::muestra(QStringLiteral("No tiene acceso. "), QMessageBox::Warning);
        return;
    }
    // The menu replaces this screen: a sale in progress must not be left behind it.
    if (rehusa(QStringLiteral("entrar a la gerencia"))) return;
    if (abreGerencia) {
        abreGerencia();
        cierraPantalla();
    }
}

void frmFrontVenta::Salir()
{
    emit salirPedido();
    cierraPantalla();
}

void frmFrontVenta::CambiaPassword()
{
    auto *f = new frmCambiaPassword(CambioPassword(m_sesion, CambioPassword::Tipo::Propia));
    DeshabilitaMientras(this, f);
    Controles::abreAyudante(this, f);
}

void frmFrontVenta::MuestraRespaldo()
{
    const Respaldo::Estado e = Respaldo::lee();
    const bool falla = e.hay && !e.bien;
    if (falla)
        lblRespaldo->setText(QStringLiteral("El último respaldo de la base de datos falló (") + e.fecha + QStringLiteral("): ") + e.mensaje
                             + QStringLiteral("\nEste aviso queda hasta que un respaldo salga bien (al cerrar un turno, o con ./run --respaldo)."));
    lblRespaldo->setVisible(falla);
}

void frmFrontVenta::AbreCajon()
{
    if (!m_sesion.esAdmin()) {
        Mensajes::muestra(QStringLiteral("No tiene acceso. "), QMessageBox::Warning);
        return;
    }
    if (!config().escpos || config().destinoEscpos.isEmpty()) {
        Mensajes::muestra(QStringLiteral("El cajón se abre con la impresora de tickets ESC/POS, y no hay una configurada."),
                          QMessageBox::Warning);
        return;
    }
    QString error;
    if (!EscPos::envia(EscPos::soloCajon(), config().destinoEscpos, error)) {
        Mensajes::critico(QStringLiteral("No se pudo abrir el cajón: ") + error + u'.');
        return;
    }
    m_sesion.GuardaBitacora(QStringLiteral("Apertura del cajón sin venta"));
}

void frmFrontVenta::cierraPantalla()
{
    m_globo->Destroy();
    Controles::cierraVentana(this);
}
