#include "shift/frmfrontventa.h"

#include "foundation/class1.h"
#include "foundation/fin.h"
#include "foundation/formatos.h"
#include "foundation/globales.h"
#include "foundation/iconos.h"
#include "foundation/listgrid.h"
#include "foundation/mdiprincipal.h"
#include "foundation/mensajes.h"
#include "sales/ventaencurso.h"
#include "shift/cortecaja.h"
#include "shift/frmsalir.h"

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

namespace {
QLabel *dentroDeMarco(QWidget *padre, QVBoxLayout *columna, const char *marco, const QString &titulo,
                      const char *etiqueta, int puntos)
{
    auto *g = new QGroupBox(titulo, padre);
    g->setObjectName(QLatin1String(marco));
    auto *l = new QLabel(g);
    l->setObjectName(QLatin1String(etiqueta));
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSize(puntos);
    f.setBold(true);
    l->setFont(f);
    auto *lay = new QVBoxLayout(g);
    lay->setContentsMargins(8, 4, 8, 6);
    lay->addWidget(l);
    columna->addWidget(g);
    return l;
}

QPushButton *boton(QWidget *padre, const char *nombre, const QString &texto)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QLatin1String(nombre));
    b->setMinimumHeight(44);
    QFont f = b->font();
    f.setPointSize(11);
    f.setBold(true);
    b->setFont(f);
    return b;
}
}

frmFrontVenta::frmFrontVenta(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFrontVenta"));
    setWindowTitle(QStringLiteral("Turno"));

    auto *izquierda = new QVBoxLayout;
    auto *Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(Iconos::caja(110));
    Image2->setAlignment(Qt::AlignCenter);
    izquierda->addWidget(Image2);
    lblSucursal = new QLabel(this);
    lblSucursal->setObjectName(QStringLiteral("lblSucursal"));
    lblSucursal->setAlignment(Qt::AlignCenter);
    QFont fs = lblSucursal->font();
    fs.setPointSize(12);
    fs.setBold(true);
    lblSucursal->setFont(fs);
    izquierda->addWidget(lblSucursal);
    FechaPrincipal = dentroDeMarco(this, izquierda, "FrameFecha", QStringLiteral("Fecha"), "FechaPrincipal", 13);
    lblhora = dentroDeMarco(this, izquierda, "frmHora", QStringLiteral("Hora"), "lblhora", 13);
    lblElTurno = dentroDeMarco(this, izquierda, "Frame1", QStringLiteral("Turno"), "lblElTurno", 18);
    izquierda->addSpacing(6);
    auto *Command6 = boton(this, "Command6", QStringLiteral("VENDER"));
    auto *Command4 = boton(this, "Command4", QStringLiteral("CERRAR TURNO"));
    Command2 = boton(this, "Command2", QStringLiteral("GERENCIA"));
    izquierda->addWidget(Command6);
    izquierda->addWidget(Command4);
    izquierda->addWidget(Command2);
    izquierda->addStretch();
    auto *Image1 = new QToolButton(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setIcon(Iconos::salir());
    Image1->setIconSize(QSize(48, 48));
    Image1->setAutoRaise(true);
    Image1->setToolTip(QStringLiteral("Salir del sistema o cambiar de usuario"));
    izquierda->addWidget(Image1, 0, Qt::AlignLeft);

    Frame2 = new QGroupBox(QStringLiteral("Venta Actual"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *cmdVentaActual = new QPushButton(Iconos::actualizar(), QStringLiteral("ACTUALIZA VENTA ACTUAL"), Frame2);
    cmdVentaActual->setObjectName(QStringLiteral("cmdVentaActual"));
    auto *cmdImprimir = new QPushButton(Iconos::imprimir(), QStringLiteral("IMPRIMIR"), Frame2);
    cmdImprimir->setObjectName(QStringLiteral("cmdImprimir"));
    lsGridTurnos = new ListGrid(Frame2);
    lsGridTurnos->setObjectName(QStringLiteral("lsGridTurnos"));
    lsGridTurnos->agregaColumna(QStringLiteral("FECHA"), 150);
    lsGridTurnos->agregaColumna(QStringLiteral("TICKET"), 70);
    lsGridTurnos->agregaColumna(QStringLiteral("ABONO"), 90);
    lsGridTurnos->agregaColumna(QStringLiteral("CONCEPTO"), 220);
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

    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(14, 14, 14, 14);
    lay->setSpacing(14);
    lay->addLayout(izquierda);
    lay->addWidget(Frame2, 1);
    lay->addWidget(Image3, 1);
    Frame2->setMinimumSize(600, 440);

    timerHora = new QTimer(this);
    timerHora->setObjectName(QStringLiteral("timerHora"));
    timerHora->setInterval(1000);
    connect(timerHora, &QTimer::timeout, this, [this] {
        lblhora->setText(Formatos::hora(QTime::currentTime()));
    });

    connect(cmdVentaActual, &QPushButton::clicked, this, [this] { protegido([this] { LosTurnos(gTurno); }); });
    connect(cmdImprimir, &QPushButton::clicked, this, [this] { protegido([this] { Imprimir(); }); });
    connect(Command6, &QPushButton::clicked, this, [this] { protegido([this] { Vender(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { protegido([this] { Gerencia(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { protegido([this] { BotonCerrarTurno(); }); });
    connect(Image1, &QToolButton::clicked, this, [this] {
        protegido([this] {
            if (VentaEnCurso::rehusa(QStringLiteral("salir"))) return;
            Salir();
        });
    });
    connect(lsGridTurnos, &ListGrid::ratonMovido, this,
            [this](int fila, const QPoint &) { protegido([this, fila] { globoSobreFila(fila); }); });

    // Load
    lblSucursal->setText(gSucursal);
    gFechaHoy = QDateTime(QDate::currentDate(), QTime());
    FechaPrincipal->setText(Formatos::fecha(gFechaHoy.date()));
    lblhora->setText(Formatos::hora(QTime::currentTime()));
    lblElTurno->setText(QString::number(gTurno));
    Frame2->setVisible(gEsAdmin);
    Command2->setVisible(gEsAdmin);
    Image3->setVisible(!gEsAdmin);
    GloboTicket = new Class1(this);
    GloboTicket->setBackColor(8438015);
    GloboTicket->setEstilo(1);
    GloboTicket->setIcono(1);
    GloboTicket->setDuracion(50000);
    timerHora->start();
}

frmFrontVenta::~frmFrontVenta() = default;

std::function<void()> &frmFrontVenta::abreVentas()
{
    static std::function<void()> f;
    return f;
}

std::function<void()> &frmFrontVenta::abreGerencia()
{
    static std::function<void()> f;
    return f;
}

void frmFrontVenta::LosTurnos(long long turno)
{
    Dinero efectivo, tarjeta;
    long long cuentaEfectivo = 0, cuentaTarjeta = 0;
    gCorteEfectivo = gCorteTarjeta = Dinero();
    gTicketInicial = gTicketFinal = 0;
    lsGridTurnos->limpiaFilas();
    gSQL = QStringLiteral("select ticket.FECHA as FECHA, ticket.FECHAAFECTA, ticket.ID_TICKET AS TICKET,")
           + QStringLiteral(" ticket_detalle.CUENTA, ticket_detalle.CONCEPTO, ticket_detalle.CARGO AS CARGO,")
           + QStringLiteral(" ticket_detalle.ABONO AS ABONO, ticket.TURNO AS TURNO")
           + QStringLiteral(" from ticket")
           + QStringLiteral(" Left Join ticket_detalle On ticket.id_ticket = ticket_detalle.id_ticket")
           + QStringLiteral(" where ticket.ID_TURNO = '") + QString::number(turno) + u'\''
           + QStringLiteral(" AND (ticket_detalle.ABONO <> 0 OR ticket_detalle.CARGO <> 0)")
           + QStringLiteral(" ORDER BY ticket.ID_TICKET asc, ticket_detalle.CUENTA asc ;");
    Recordset rs = gConexion.Execute(gSQL);
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
        gTicketInicial = rs.Fields("TICKET").Value().toLongLong();
        rs.MoveLast();
        gTicketFinal = rs.Fields("TICKET").Value().toLongLong();
        rs.MoveFirst();
        QString anterior;
        int fila = -1;
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString ticket = rs.Fields("TICKET").texto();
            if (fila < 0 || ticket != anterior)
                fila = lsGridTurnos->agregaFila({rs.Fields("FECHA").texto(), ticket});
            anterior = ticket;
            const QString cuenta = rs.Fields("CUENTA").texto();
            if (cuenta == QLatin1String("ARTICULOS")) {
                lsGridTurnos->ponTexto(fila, 2, Dinero::deValor(rs.Fields("CARGO").Value()).formato());
            } else if (cuenta == QLatin1String("EFECTIVO") || cuenta == QLatin1String("TARJETA")) {
                const Dinero abono = Dinero::inicial(rs.Fields("ABONO").texto());
                lsGridTurnos->ponTexto(fila, 2, abono.formato());
                if (cuenta == QLatin1String("EFECTIVO")) { efectivo += abono; ++cuentaEfectivo; }
                else { tarjeta += abono; ++cuentaTarjeta; }
                lsGridTurnos->ponTexto(fila, 3, rs.Fields("CONCEPTO").texto());
            }
        }
        const QString raya = QStringLiteral("----------");
        lsGridTurnos->agregaFila({QString(), QString(), raya});
        lsGridTurnos->agregaFila({QString(), QStringLiteral("EFE$"), efectivo.formato(), QString::number(cuentaEfectivo)});
        lsGridTurnos->agregaFila({QString(), QStringLiteral("TAR$"), tarjeta.formato(), QString::number(cuentaTarjeta)});
        lsGridTurnos->agregaFila({QString(), QString(), raya});
        lsGridTurnos->agregaFila({QString(), QStringLiteral("TOT$"), (efectivo + tarjeta).formato(),
                                  QString::number(cuentaEfectivo + cuentaTarjeta)});
        gCorteEfectivo = efectivo;
        gCorteTarjeta = tarjeta;
        Ajustar_Ancho_Columna(lsGridTurnos, AnchoAlContenidoYEncabezado);
    }
    rs.CloseRecordset();
}

void frmFrontVenta::DameArticulosTicket(const QString &ticket)
{
    gSQL = QStringLiteral("select") + QStringLiteral(" articulos.articulo as Articulo,")
           + QStringLiteral(" venta.id_articulo as id_articulo,") + QStringLiteral(" venta.precio as Precio,")
           + QStringLiteral(" venta.cantidad as Cant,") + QStringLiteral(" (venta.precio * venta.cantidad) as Importe,")
           + QStringLiteral(" venta.id_venta as id_venta,") + QStringLiteral(" articulos.existencia as Existencia")
           + QStringLiteral(" from venta, articulos") + QStringLiteral(" where venta.id_ticket = '")
           + Q(Dinero::inicial(ticket).plano()) + u'\''
           + QStringLiteral(" and venta.id_articulo = articulos.id_articulo")
           + QStringLiteral(" and venta.status = 1") + QStringLiteral(" order by venta.fecha ASC");
    Recordset rs = gConexion.Execute(gSQL);
    if (rs.RecordCount() > 0) {
        CuantosArticulos = rs.RecordCount();
        TextoArticulos.clear();
        for (; !rs.Eof(); rs.MoveNext())
            TextoArticulos += QStringLiteral("\r\nArticulo: ") + rs.Fields("Articulo").texto() + QStringLiteral(" - ")
                              + rs.Fields("Cant").texto() + QStringLiteral(" X ") + rs.Fields("Precio").texto()
                              + QStringLiteral(" = ") + rs.Fields("Importe").texto();
    }
    rs.CloseRecordset();
}

void frmFrontVenta::globoSobreFila(int fila)
{
    if (fila < 0) return;
    const QString ticket = lsGridTurnos->texto(fila, 1);
    if (Dinero::inicial(ticket) <= Dinero()) return;
    if (fila == RenglonMostrado) return;
    GloboTicket->Destroy();
    DameArticulosTicket(ticket);
    const QString texto = QStringLiteral("Articulos Vendidos: ") + QString::number(CuantosArticulos)
                          + QStringLiteral("\r\nPara el Ticket: ") + ticket + QStringLiteral("\r\n") + TextoArticulos;
    RenglonMostrado = fila;
    GloboTicket->setTitulo(QStringLiteral("Ticket : ") + ticket);
    GloboTicket->setTexto(texto);
    GloboTicket->Crear(lsGridTurnos);
}

void frmFrontVenta::ChecaCierreFinTurno()
{
    gSQL = QStringLiteral("select * from turnos") + QStringLiteral(" where id_turno = ") + QString::number(gTurno);
    Recordset rs = gConexion.Execute(gSQL);
    if (rs.RecordCount() > 0) {
        FechaInicioTurno = rs.Fields("fechainicio").Value().toDateTime();
        const Campo cierre = rs.Fields("fechacierre");
        FechaFinTurno = cierre.esNulo() ? QDateTime::currentDateTime() : cierre.Value().toDateTime();
    }
    rs.CloseRecordset();
}

void frmFrontVenta::CerrarTurno()
{
    gSQL = QStringLiteral("update turnos") + QStringLiteral(" set ") + QStringLiteral(" fechacierre = '")
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("', ")
           + QStringLiteral(" abierto = '0', ") + QStringLiteral(" responsable = '") + Q(gUsuario) + u'\''
           + QStringLiteral(" where id_turno = ") + QString::number(gTurno);
    gConexion.Execute(gSQL).CloseRecordset();
}

void frmFrontVenta::Imprimir()
{
    ImprimeDetalle = 1;
    ChecaCierreFinTurno();
    Imprimir_ListView(*lsGridTurnos, {ImprimeDetalle, FechaInicioTurno, FechaFinTurno, FechaPrincipal->text()});
}

void frmFrontVenta::BotonCerrarTurno()
{
    if (gTurno == 0) return;
    if (VentaEnCurso::rehusa(QStringLiteral("cerrar el turno"))) return;
    LosTurnos(gTurno);
    if (gUsuario.isEmpty()) return;
    CerrarTurno();
    ChecaCierreFinTurno();
    ImprimeDetalle = 0;
    Imprimir_ListView(*lsGridTurnos, {ImprimeDetalle, FechaInicioTurno, FechaFinTurno, FechaPrincipal->text()});
    gTurno = 0;
    Salir();
}

void frmFrontVenta::Vender()
{
    if (abreVentas()) abreVentas()();
}

void frmFrontVenta::Gerencia()
{
    if (!gEsAdmin) {
        Mensajes::muestra(QStringLiteral("No tiene acceso. "), QMessageBox::Warning);
        return;
    }
    if (abreGerencia()) {
        abreGerencia()();
        cierraPantalla();
    }
}

void frmFrontVenta::Salir()
{
    if (MDIPrincipal *p = MDIPrincipal::instancia()) p->abre(new frmSalir, true, false);
    cierraPantalla();
}

void frmFrontVenta::cierraPantalla()
{
    GloboTicket->Destroy();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->close(); else close();
}
