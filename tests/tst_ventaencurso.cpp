#include "soporte.h"
#include "ventas_prueba.h"

#include "foundation/config.h"
#include "foundation/contrasenas.h"
#include "foundation/fin.h"
#include "foundation/mdiprincipal.h"
#include "sales/frmventas.h"
#include "sales/pago.h"
#include "shift/frmfrontventa.h"
#include "shift/frmlogin.h"
#include "shift/frmsalir.h"
#include "shift/pantallas.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace PruebaVentas;

// A sale in progress is never left behind: VENDER brings it back, and closing
// the shift, leaving and switching users wait until it is finished.
class TstVentaEnCurso : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void venderTraeLaVentaAlFrente();
    void venderConPantallaVacia();
    void loginAbreLaVenta();
    void entrarAbreFrenteYVenta();
    void rehusos_data();
    void rehusos();
    void ventaConservaTurnoYCajero();

private:
    QList<frmVentas *> ventas();
    frmFrontVenta *frente() { return m_w->findChild<frmFrontVenta *>(); }
    MDIPrincipal *m_w = nullptr;
    QTemporaryDir m_impresiones;
};

void TstVentaEnCurso::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    config().carpetaImpresion = m_impresiones.path();
    ConectaPantallas();
}

void TstVentaEnCurso::init()
{
    Prueba::limpiaTablas();
    sesion();
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    articulo(1, "750100", "COCA 600", "15", "10");
    m_w->abre(new frmFrontVenta);
    QDir(m_impresiones.path()).removeRecursively();
    QDir().mkpath(m_impresiones.path());
}

void TstVentaEnCurso::cleanup()
{
    delete m_w;
    m_w = nullptr;
}

QList<frmVentas *> TstVentaEnCurso::ventas()
{
    QList<frmVentas *> r;
    for (QMdiSubWindow *s : m_w->area()->subWindowList())
        if (auto *v = qobject_cast<frmVentas *>(s->widget()); v && !v->cerrada()) r << v;
    return r;
}

void TstVentaEnCurso::venderTraeLaVentaAlFrente()
{
    Prueba::Mensajero msj;
    QPushButton *vender = frente()->findChild<QPushButton *>("Command6");
    vender->click();
    QCOMPARE(ventas().size(), 1);
    frmVentas *v = ventas()[0];
    escanea(v, "750100");
    m_w->area()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(frente()->parentWidget()));
    vender->click();
    QCOMPARE(ventas(), QList<frmVentas *>{v});
    QCOMPARE(m_w->area()->activeSubWindow()->widget(), v);
    QCOMPARE(v->lsGridDetalle()->filas(), 1);
    QCOMPARE(gTicket, 1LL);
    QVERIFY(msj.vistos.isEmpty());
    // A saved ticket not yet paid is still a sale in progress.
    boton(v, "cmdCobrar")->click();
    vender->click();
    QCOMPARE(ventas(), QList<frmVentas *>{v});
    QCOMPARE(gTicket, 1LL);
    // Paid, it no longer holds the till: VENDER starts the next ticket.
    Prueba::ejecuta("update ticket set pagada = 1 where id_ticket = 1");
    vender->click();
    QCOMPARE(ventas().size(), 1);
    QVERIFY(ventas()[0] != v);
    QCOMPARE(gTicket, 2LL);
    QVERIFY(msj.vistos.isEmpty());
}

void TstVentaEnCurso::venderConPantallaVacia()
{
    QPushButton *vender = frente()->findChild<QPushButton *>("Command6");
    vender->click();
    QPointer<frmVentas> primera(ventas()[0]);
    Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario) values (1, '2026-12-12', 7, 'beto')");
    vender->click();
    QTRY_VERIFY(!primera);
    QCOMPARE(ventas().size(), 1);
    QCOMPARE(etiqueta(ventas()[0], "lblTicket")->text(), QStringLiteral("2"));
}

void TstVentaEnCurso::loginAbreLaVenta()
{
    gTicket = 55;
    frmLogin::abreVentas()();
    QCOMPARE(ventas().size(), 1);
    QCOMPARE(gTicket, 1LL);
    escanea(ventas()[0], "750100");
    frmLogin::abreVentas()();
    QCOMPARE(ventas().size(), 1);
    QCOMPARE(ventas()[0]->lsGridDetalle()->filas(), 1);
}

void TstVentaEnCurso::entrarAbreFrenteYVenta()
{
    delete m_w;
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    Prueba::ejecuta("insert into huser (username, userpassword, nivel) values ('beto', '" + Q(Contrasenas::hash("y")) + "', 'CAJA')");
    Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario) values (30, '2026-12-12', 7, 'x')");
    Prueba::Mensajero msj;
    gTicket = 12;
    MDIPrincipal::abreLogin()();
    auto *login = m_w->findChild<frmLogin *>();
    QLineEdit *u = caja(login, "txtUserName"), *p = caja(login, "txtPassword");
    QTest::keyClicks(u, "beto");
    QTest::keyClick(u, Qt::Key_Return);
    QTest::keyClicks(p, "y");
    QTest::keyClick(p, Qt::Key_Return);
    QVERIFY(msj.vistos.isEmpty());
    QVERIFY(frente());
    QCOMPARE(ventas().size(), 1);
    QCOMPARE(m_w->area()->activeSubWindow()->widget(), ventas()[0]);
    QCOMPARE(gTicket, 31LL);
    QCOMPARE(etiqueta(ventas()[0], "lblTicket")->text(), QStringLiteral("31"));
    QVERIFY(caja(ventas()[0], "txtCodigo")->hasFocus());
}

void TstVentaEnCurso::rehusos_data()
{
    QTest::addColumn<QString>("accion");   // turnoFrente | turnoVentas | salirFrente | cambioUsuario
    QTest::addColumn<QString>("estado");   // lineas | guardada | pagada | vacia
    const QStringList acciones{"turnoFrente", "turnoVentas", "salirFrente", "cambioUsuario"};
    for (const QString &a : acciones)
        for (const QString &e : {QString("lineas"), QString("guardada"), QString("pagada"), QString("vacia")})
            QTest::newRow(qPrintable(a + " con venta " + e)) << a << e;
}

void TstVentaEnCurso::rehusos()
{
    QFETCH(QString, accion);
    QFETCH(QString, estado);
    Prueba::Mensajero msj;
    frmVentas *v = frmVentas::abreVenta();
    QPointer<frmVentas> vivo(v);
    if (estado != "vacia") escanea(v, "750100");
    if (estado == "guardada" || estado == "pagada") {
        boton(v, "cmdCobrar")->click();
        // Back from the payment chooser: saved, not paid.
        if (auto *forma = m_w->findChild<frmFormaDePago *>()) forma->Regresar();
    }
    if (estado == "pagada") Prueba::ejecuta("update ticket set pagada = 1");
    frmSalir *salir = nullptr;
    if (accion == "cambioUsuario") {
        salir = new frmSalir;
        m_w->abre(salir, true, false);
    }
    QPointer<frmFrontVenta> vivoFrente(frente());
    if (accion == "turnoFrente") frente()->findChild<QPushButton *>("Command4")->click();
    else if (accion == "turnoVentas") v->findChild<QPushButton *>("Command4")->click();
    else if (accion == "salirFrente") boton(frente(), "Image1")->click();
    else {
        salir->findChild<QRadioButton *>("Option1_0")->click();
        salir->findChild<QPushButton *>("OKButton")->click();
    }
    const bool enCurso = estado == "lineas" || estado == "guardada";
    if (enCurso) {
        QCOMPARE(msj.vistos.size(), 1);
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
        QVERIFY2(msj.vistos[0].texto.startsWith("Hay una venta en curso"), qPrintable(msj.vistos[0].texto));
        const QString para = accion.startsWith("turno") ? "cerrar el turno" : accion == "salirFrente" ? "salir" : "cambiar de usuario";
        QVERIFY2(msj.vistos[0].texto.endsWith("antes de " + para + "."), qPrintable(msj.vistos[0].texto));
        QTest::qWait(20);
        QVERIFY(vivo);
        QCOMPARE(m_w->area()->activeSubWindow()->widget(), v);
        QCOMPARE(v->lsGridDetalle()->filas(), 1);
        QVERIFY(vivoFrente);
        QCOMPARE(gTurno, 7LL);
        QCOMPARE(Prueba::valor("select abierto from turnos"), QStringLiteral("1"));
        QVERIFY(!m_w->findChild<frmLogin *>());
        if (accion == "cambioUsuario") QVERIFY(m_w->findChild<frmSalir *>());
        else QVERIFY(!m_w->findChild<frmSalir *>());
        QVERIFY(QDir(m_impresiones.path()).entryList(QDir::Files).isEmpty());
    } else {
        // Nothing in progress: the sales screen closes and the action goes on.
        QVERIFY(msj.vistos.isEmpty());
        QTRY_VERIFY(!vivo);
        QVERIFY(ventas().isEmpty());
        if (accion.startsWith("turno")) {
            QCOMPARE(Prueba::valor("select abierto from turnos"), QStringLiteral("0"));
            QCOMPARE(gTurno, 0LL);
        }
        if (accion == "cambioUsuario") QTRY_VERIFY(m_w->findChild<frmLogin *>());
        else QVERIFY(m_w->findChild<frmSalir *>());
    }
}

void TstVentaEnCurso::ventaConservaTurnoYCajero()
{
    Prueba::Mensajero msj;
    frmVentas *v = frmVentas::abreVenta();
    escanea(v, "750100");
    frente()->findChild<QPushButton *>("Command4")->click();
    QCOMPARE(msj.vistos.size(), 1);
    // Whatever the shared values say by then, the ticket keeps its shift and cashier.
    gTurno = 8;
    gUsuario = "beto";
    boton(v, "cmdCobrar")->click();
    QCOMPARE(Prueba::filas("select id_ticket, id_turno, id_usuario from ticket"), QStringList{"1|7|ana"});
    QCOMPARE(Prueba::filas("select id_ticket, usuario from venta"), QStringList{"1|ana"});
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstVentaEnCurso t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_ventaencurso.moc"
