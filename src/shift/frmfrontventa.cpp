/*
 * Home screen after a login. It builds four regions: the actions column, the administrators' shift
 * grid, the cashiers' picture and the backup warning. It then wires every button through protegido
 * and loads the branch, the date, the shift and what each role sees. The grid is filled from the
 * CorteCaja kept in m_corte, which IMPRIMIR and the double-click reprint read later, so they work
 * from whatever the last refresh or closing showed. Closing the shift, leaving and entering
 * management first ask the rehusa callback. Leaving and entering management end in cierraPantalla,
 * which also destroys the ticket balloon.
 */
#include "shift/frmfrontventa.h"

#include "foundation/datos/basedatos.h"
#include "foundation/datos/config.h"
#include "foundation/datos/formatos.h"
#include "foundation/datos/sesion.h"
#include "foundation/datos/ticketspendientes.h"
#include "foundation/salida/escpos.h"
#include "foundation/salida/respaldo.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/frmcambiapassword.h"
#include "foundation/vista/globoticket.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mensajes.h"
#include "foundation/vista/protegido.h"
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

// The session is held by reference, so it must outlive this screen.
frmFrontVenta::frmFrontVenta(Sesion &sesion, QWidget *parent) : QWidget(parent), m_sesion(sesion)
{
    setObjectName(QStringLiteral("frmFrontVenta"));
    setWindowTitle(QStringLiteral("Turno"));

    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(14, 14, 14, 14);
    todo->setSpacing(10);
    auto *lay = new QHBoxLayout;
    lay->setSpacing(14);
    lay->addLayout(construyeAcciones());
    lay->addWidget(construyeVentaActual(), 1);
    lay->addWidget(construyeImagen(), 1);
    todo->addLayout(lay, 1);
    todo->addWidget(construyeAvisoRespaldo());
    timerHora = new QTimer(this);
    timerHora->setObjectName(QStringLiteral("timerHora"));
    // The clock label is rewritten every second. The timer only starts in carga.
    timerHora->setInterval(1000);
    connect(timerHora, &QTimer::timeout, this, [this] {
        lblhora->setText(Formatos::hora(QTime::currentTime()));
    });

    // The backup a closing started reports while the program goes on.
    timerRespaldo = new QTimer(this);
    timerRespaldo->setObjectName(QStringLiteral("timerRespaldo"));
    // Every five seconds the backup status is read again, so the warning appears or goes away
    // without reopening the screen.
    timerRespaldo->setInterval(5000);
    connect(timerRespaldo, &QTimer::timeout, this, [this] { MuestraRespaldo(); });

    conecta();
    carga();
}

// Left: the shop, the date and the shift, the day's actions.
QLayout *frmFrontVenta::construyeAcciones()
{
    auto *izquierda = new QVBoxLayout;
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Image2"));
    logo->setPixmap(Iconos::caja(110));
    logo->setAlignment(Qt::AlignCenter);
    izquierda->addWidget(logo);
    lblSucursal = Controles::etiqueta(this, "lblSucursal", QString(), 12, true);
    lblSucursal->setAlignment(Qt::AlignCenter);
    izquierda->addWidget(lblSucursal);
    // etiquetaEnMarco gives back the inner label. Its frame is the label's parent widget, which is
    // why the loop below adds parentWidget() to the layout.
    FechaPrincipal = Controles::etiquetaEnMarco(this, "FrameFecha", QStringLiteral("Fecha"), "FechaPrincipal", 13);
    lblhora = Controles::etiquetaEnMarco(this, "frmHora", QStringLiteral("Hora"), "lblhora", 13);
    lblElTurno = Controles::etiquetaEnMarco(this, "Frame1", QStringLiteral("Turno"), "lblElTurno", 18);
    for (QLabel *l : {FechaPrincipal, lblhora, lblElTurno}) izquierda->addWidget(l->parentWidget());
    izquierda->addSpacing(6);
    m_vender = Controles::boton(this, "Command6", QStringLiteral("VENDER"));
    m_cerrarTurno = Controles::boton(this, "Command4", QStringLiteral("CERRAR TURNO"));
    Command2 = Controles::boton(this, "Command2", QStringLiteral("GERENCIA"));
    izquierda->addWidget(m_vender);
    izquierda->addWidget(m_cerrarTurno);
    izquierda->addWidget(Command2);
    izquierda->addStretch();
    m_salir = Controles::botonImagen(this, "Image1", Iconos::salir(), QStringLiteral("Salir del sistema o cambiar de usuario"), 48);
    m_cambiaPassword = Controles::botonImagen(this, "cmdCambiaPassword", Iconos::llave(), QStringLiteral("Cambiar contraseña"), 48);
    m_abreCajon = Controles::botonImagen(this, "cmdAbreCajon", Iconos::cajon(), QStringLiteral("Abrir cajón"), 48);
    auto *abajo = new QHBoxLayout;
    abajo->addWidget(m_salir);
    abajo->addWidget(m_cambiaPassword);
    abajo->addWidget(m_abreCajon);
    abajo->addStretch();
    izquierda->addLayout(abajo);
    return izquierda;
}

// Administrators: the shift's tickets and totals.
QWidget *frmFrontVenta::construyeVentaActual()
{
    Frame2 = new QGroupBox(QStringLiteral("Venta Actual"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    m_ventaActual = new QPushButton(Iconos::actualizar(), QStringLiteral("ACTUALIZA VENTA ACTUAL"), Frame2);
    m_ventaActual->setObjectName(QStringLiteral("cmdVentaActual"));
    m_imprimir = new QPushButton(Iconos::imprimir(), QStringLiteral("IMPRIMIR"), Frame2);
    m_imprimir->setObjectName(QStringLiteral("cmdImprimir"));
    lsGridTurnos = new ListGrid(Frame2);
    lsGridTurnos->setObjectName(QStringLiteral("lsGridTurnos"));
    // One width per header. The loop indexes this array by EncabezadosCorte's size, so that list
    // must have no more than four entries.
    const int anchos[] = {150, 70, 90, 220};
    for (int c = 0; c < EncabezadosCorte.size(); ++c) lsGridTurnos->agregaColumna(EncabezadosCorte[c], anchos[c]);
    // Columns 1 and 2 hold the ticket and the amount, in the row order that muestraCorte uses.
    lsGridTurnos->alineaColumnaDerecha(1);
    lsGridTurnos->alineaColumnaDerecha(2);
    // Mouse tracking reports pointer moves with no button held, so the ticket under the pointer
    // can be followed.
    lsGridTurnos->setMouseTracking(true);
    lsGridTurnos->horizontalHeader()->setStretchLastSection(true);
    auto *botones = new QHBoxLayout;
    botones->addWidget(m_ventaActual);
    botones->addWidget(m_imprimir);
    botones->addStretch();
    auto *lay2 = new QVBoxLayout(Frame2);
    lay2->addLayout(botones);
    lay2->addWidget(lsGridTurnos);
    Frame2->setMinimumSize(600, 440);
    return Frame2;
}

// Cashiers see the till's picture where administrators see the tickets.
QWidget *frmFrontVenta::construyeImagen()
{
    Image3 = new QLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setPixmap(Iconos::caja(260));
    Image3->setAlignment(Qt::AlignCenter);
    Image3->setMinimumSize(560, 420);
    return Image3;
}

// A failed backup stays in sight, across the bottom, until one goes well.
QWidget *frmFrontVenta::construyeAvisoRespaldo()
{
    lblRespaldo = new QLabel(this);
    lblRespaldo->setObjectName(QStringLiteral("lblRespaldo"));
    lblRespaldo->setWordWrap(true);
    lblRespaldo->setStyleSheet(QStringLiteral("QLabel { color: #b71c1c; background: #ffebee; border: 1px solid #e57373; padding: 6px; }"));
    lblRespaldo->hide();
    return lblRespaldo;
}

void frmFrontVenta::conecta()
{
    // Every handler runs inside protegido. A refresh counts the session's current shift, not the
    // one shown when the screen opened.
    connect(m_ventaActual, &QPushButton::clicked, this, [this] { protegido([this] { LosTurnos(m_sesion.turno()); }); });
    connect(m_imprimir, &QPushButton::clicked, this, [this] { protegido([this] { Imprimir(); }); });
    // The grid shows only to administrators; its ticket rows (not the summary) can be printed again.
    connect(lsGridTurnos, &ListGrid::dobleClic, this, [this](int fila) {
        // Rows at or past the ticket count are the summary rows appended after the tickets, so
        // they are never sent for a reprint. A ticket text that is not a number gives 0 from
        // toLongLong.
        if (m_sesion.esAdmin() && fila >= 0 && fila < m_corte.tickets.size())
            emit reimpresionPedida(m_corte.tickets.at(fila).ticket.toLongLong());
    });
    connect(m_vender, &QPushButton::clicked, this, [this] { protegido([this] { Vender(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { protegido([this] { Gerencia(); }); });
    connect(m_cerrarTurno, &QPushButton::clicked, this, [this] { protegido([this] { BotonCerrarTurno(); }); });
    connect(m_salir, &QToolButton::clicked, this, [this] {
        protegido([this] {
            // Leaving is refused while a sale is in progress. Salir itself does not check, so the
            // call at the end of a closing depends on the check made at the start of that closing.
            if (rehusa(QStringLiteral("salir"))) return;
            Salir();
        });
    });
    connect(m_cambiaPassword, &QToolButton::clicked, this, [this] { protegido([this] { CambiaPassword(); }); });
    connect(m_abreCajon, &QToolButton::clicked, this, [this] { protegido([this] { AbreCajon(); }); });

    // The till's shift can move while the screen is open (another till closed it).
    connect(&m_sesion, &Sesion::turnoCambiado, this, [this](long long t) { lblElTurno->setText(QString::number(t)); });
    // And the branch, renamed from the management menu.
    connect(&m_sesion, &Sesion::sucursalCambiada, this, [this] { lblSucursal->setText(m_sesion.sucursal()); });
}

void frmFrontVenta::carga()
{
    lblSucursal->setText(m_sesion.sucursal());
    // The session's fechaHoy is reset to today's date each time the screen loads, and the date
    // label shows it.
    m_sesion.fechaHoy = QDateTime(QDate::currentDate(), QTime());
    FechaPrincipal->setText(Formatos::fecha(m_sesion.fechaHoy.date()));
    lblhora->setText(Formatos::hora(QTime::currentTime()));
    lblElTurno->setText(QString::number(m_sesion.turno()));
    // Administrators see the grid, GERENCIA and the drawer button. Everyone else sees the till
    // picture in the grid's place.
    Frame2->setVisible(m_sesion.esAdmin());
    Command2->setVisible(m_sesion.esAdmin());
    m_abreCajon->setVisible(m_sesion.esAdmin());
    Image3->setVisible(!m_sesion.esAdmin());
    // The balloon maps a grid row to a ticket number. Summary rows, at or past the ticket count,
    // map to 0.
    m_globo = new GloboTicket(m_sesion.conexion(), lsGridTurnos, [this](int fila) {
        return fila < m_corte.tickets.size() ? m_corte.tickets.at(fila).ticket.toLongLong() : 0;
    }, this);
    timerHora->start();
    // One read right away, so a failed backup is shown without waiting for the first five-second
    // tick.
    MuestraRespaldo();
    timerRespaldo->start();
}

frmFrontVenta::~frmFrontVenta() = default;

void frmFrontVenta::LosTurnos(long long turno)
{
    // A fresh Turno on the session counts the cut each time, and the result replaces m_corte.
    muestraCorte(Turno(m_sesion).LosTurnos(turno));
}

void frmFrontVenta::muestraCorte(const CorteCaja &corte)
{
    // m_corte is replaced even by an empty cut, so IMPRIMIR then prints no tickets. An empty cut
    // also leaves the grid cleared, without adjusting column widths.
    m_corte = corte;
    lsGridTurnos->limpiaFilas();
    if (corte.tickets.isEmpty()) return;
    for (const FilaCorte &f : corte.tickets) lsGridTurnos->agregaFila({Formatos::fechaHora(f.fecha), f.ticket, f.abono, f.concepto});
    // Summary rows go after every ticket row. The double-click and balloon bounds rely on this
    // order.
    for (const QStringList &r : corte.resumen()) lsGridTurnos->agregaFila(r);
    Ajustar_Ancho_Columna(lsGridTurnos, AnchoAlContenidoYEncabezado);
}

void frmFrontVenta::Imprimir()
{
    // The session's shift and its dates as they are now; the tickets as last shown.
    m_corte.turno = m_sesion.turno();
    // The shift and its dates are overwritten with the current ones, even when the tickets came
    // from an earlier refresh.
    m_corte.fechas = Turno(m_sesion).ChecaCierreFinTurno(m_corte.turno);
    // The braces fill DatosCorte in field order: ImprimeDetalle, start, end, date label. The 1
    // selects the ticket listing.
    Imprimir_ListView(m_corte, {1, m_corte.fechas.FechaInicioTurno, m_corte.fechas.FechaFinTurno, FechaPrincipal->text()}, m_sesion);
}

void frmFrontVenta::BotonCerrarTurno()
{
    // Shift 0 makes the button do nothing.
    if (m_sesion.turno() == 0) return;
    if (rehusa(QStringLiteral("cerrar el turno"))) return;
    // With no user in the session, the button only refreshes the grid and closes nothing.
    if (m_sesion.usuario().isEmpty()) {
        LosTurnos(m_sesion.turno());
        return;
    }
    const Turno::Cierre cierre = Turno(m_sesion).Cierra();
    // When the closing is not done, nothing is shown or printed and the screen stays open.
    if (!cierre.hecho) return;
    muestraCorte(cierre.corte);
    // The closing prints the totals (ImprimeDetalle 0) from the cut just shown, including its
    // dates, and then leaves as the exit button does.
    Imprimir_ListView(m_corte, {0, m_corte.fechas.FechaInicioTurno, m_corte.fechas.FechaFinTurno, FechaPrincipal->text()}, m_sesion);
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
    // With no abreGerencia set, an administrator's GERENCIA passes both checks and then leaves the
    // screen open.
    if (abreGerencia) {
        abreGerencia();
        // The menu opens before this screen closes.
        cierraPantalla();
    }
}

void frmFrontVenta::Salir()
{
    // The signal goes out before the close, so its receivers still find this screen open.
    emit salirPedido();
    cierraPantalla();
}

void frmFrontVenta::CambiaPassword()
{
    // Tipo::Propia is the user's own voluntary change. The login screen uses Tipo::Obligada for
    // the forced change.
    auto *f = new frmCambiaPassword(CambioPassword(m_sesion, CambioPassword::Tipo::Propia));
    DeshabilitaMientras(this, f);
    Controles::abreAyudante(this, f);
}

void frmFrontVenta::MuestraRespaldo()
{
    const Respaldo::Estado e = Respaldo::lee();
    // The warning shows only when a status exists and it is a failure. A missing or successful
    // status hides the warning and leaves its old text in place.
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
    // Both the ESC/POS switch and a destination are needed before anything is sent.
    if (!config().escpos || config().destinoEscpos.isEmpty()) {
        Mensajes::muestra(QStringLiteral("El cajón se abre con la impresora de tickets ESC/POS, y no hay una configurada."),
                          QMessageBox::Warning);
        return;
    }
    // A printer that cannot print still takes the drawer's pulse.
    EscPos::Envio envio;
    envio.cajon = true;
    // Failure is reported only when sending failed and no drawer opening came back. A send that
    // fails after the pulse still goes on to the audit row.
    if (!EscPos::envia(EscPos::soloCajon(), config().destinoEscpos, envio) && !envio.cajonAbierto) {
        Mensajes::critico(QStringLiteral("No se pudo abrir el cajón: ") + envio.error + u'.');
        return;
    }
    // Every opening that gets this far writes one audit row.
    m_sesion.GuardaBitacora(QStringLiteral("Apertura del cajón sin venta"));
}

void frmFrontVenta::cierraPantalla()
{
    // m_globo is created in carga, so this needs carga to have run first. The constructor makes
    // sure of that.
    m_globo->Destroy();
    Controles::cierraVentana(this);
}
