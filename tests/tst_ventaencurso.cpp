/*
 * Checks that a sale in progress on a sales screen (frmVentas) is never lost or doubled: the
 * VENDER button (Command6 on frmFrontVenta) and Programa::abreVentas bring back the existing
 * screen. Closing the shift, leaving and changing user are refused with a critical message while
 * the sale has lines, is saved but unpaid, or is a paid top-up still waiting for its phone number.
 * init opens a till for cashier ana through abreCaja, seeds a 15-peso article and a 50-peso top-up
 * in the TELCEL section, and opens the front screen. The tests expect shift 7. Receipts are
 * printed into a temporary folder that recibos() lists.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/datos/config.h"
#include "foundation/datos/contrasenas.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "sales/frmventas.h"
#include "sales/pago.h"
#include "sales/venta.h"
#include "shift/frmfrontventa.h"
#include "shift/frmlogin.h"
#include "shift/frmsalir.h"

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
    void abreVentasTraeLaVentaEnCurso();
    void entrarAbreFrenteYVenta();
    void rehusos_data();
    void rehusos();
    void ventaConservaCajero();

private:
    QList<frmVentas *> ventas() const { return m_p->ventas(); }
    frmFrontVenta *frente() const { return m_p->frente(); }
    template <typename T> T *forma() const { return PruebaVentas::forma<T>(m_w); }
    // Only printed tickets, sorted by file name, so two receipts always come back in the same
    // order.
    QStringList recibos() const { return QDir(m_impresiones.path()).entryList({"ticket*.txt"}, QDir::Files, QDir::Name); }
    // Returns an empty string when the file cannot be opened.
    QString textoDe(const QString &archivo) const;
    MDIPrincipal *m_w = nullptr;
    // Taken from abreCaja in init; cleanup only clears it, after the main window is deleted.
    Programa *m_p = nullptr;
    QTemporaryDir m_impresiones;
};

void TstVentaEnCurso::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // Set once, so every test prints into the same temporary folder.
    config().carpetaImpresion = m_impresiones.path();
}

void TstVentaEnCurso::init()
{
    QVERIFY(abreCaja(m_w, m_p, m_impresiones.path(), "ana", "CAJA"));
    articulo(1, "750100", "COCA 600", "15", "10");
    seccion(6, "TELCEL");
    // Article 2 belongs to section 6, TELCEL, which makes it a top-up.
    articulo(2, "T50", "TIEMPO AIRE TELCEL $50", "50", "9999", "6");
    m_p->abreFrente();
}

void TstVentaEnCurso::cleanup()
{
    delete m_w;
    m_w = nullptr;
    m_p = nullptr;
}

QString TstVentaEnCurso::textoDe(const QString &archivo) const
{
    QFile f(m_impresiones.path() + "/" + archivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void TstVentaEnCurso::venderTraeLaVentaAlFrente()
{
    Prueba::Mensajero msj;
    QPushButton *vender = frente()->findChild<QPushButton *>("Command6");
    vender->click();
    QCOMPARE(ventas().size(), 1);
    frmVentas *v = ventas()[0];
    escanea(v, "750100");
    // The front is made active first, so the next check shows VENDER raised the sales screen
    // again.
    m_w->area()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(frente()->parentWidget()));
    vender->click();
    QCOMPARE(ventas(), QList<frmVentas *>{v});
    QCOMPARE(m_w->area()->activeSubWindow()->widget(), v);
    QCOMPARE(v->lsGridDetalle()->filas(), 1);
    QCOMPARE(v->venta().numero(), 1LL);
    QVERIFY(msj.vistos.isEmpty());
    // A saved ticket not yet paid is still a sale in progress.
    boton(v, "cmdCobrar")->click();
    vender->click();
    QCOMPARE(ventas(), QList<frmVentas *>{v});
    QCOMPARE(v->venta().numero(), 1LL);
    // Paid and printed, it no longer holds the till: VENDER starts the next ticket.
    QPointer<frmVentas> pagada(v);
    pagaEnEfectivo(m_w, "15");
    QCOMPARE(msj.textos(), QStringList{"Se registro el pago"});
    vender->click();
    // Once paid, VENDER replaces the screen with a new one for ticket 2, and no further message
    // appears.
    QTRY_VERIFY(!pagada);
    QCOMPARE(ventas().size(), 1);
    QCOMPARE(ventas()[0]->venta().numero(), 2LL);
    QCOMPARE(msj.textos(), QStringList{"Se registro el pago"});
}

void TstVentaEnCurso::venderConPantallaVacia()
{
    Prueba::Mensajero msj;
    QPushButton *vender = frente()->findChild<QPushButton *>("Command6");
    vender->click();
    QPointer<frmVentas> primera(ventas()[0]);
    // Another till stores ticket 1 while this screen is still empty.
    Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario) values (1, '2026-12-12', 7, 'beto')");
    vender->click();
    // VENDER replaces the empty screen with one numbered 2, so the empty screen's number 1 is not
    // reused.
    QTRY_VERIFY(!primera);
    QCOMPARE(ventas().size(), 1);
    QCOMPARE(etiqueta(ventas()[0], "lblTicket")->text(), QStringLiteral("2"));
    QVERIFY(msj.vistos.isEmpty());
}

void TstVentaEnCurso::abreVentasTraeLaVentaEnCurso()
{
    Prueba::Mensajero msj;
    frmVentas *v = m_p->abreVentas();
    QCOMPARE(ventas(), QList<frmVentas *>{v});
    QCOMPARE(v->venta().numero(), 1LL);
    escanea(v, "750100");
    // A second call returns the screen that already holds a line instead of opening another.
    QCOMPARE(m_p->abreVentas(), v);
    QCOMPARE(ventas(), QList<frmVentas *>{v});
    QCOMPARE(v->lsGridDetalle()->filas(), 1);
    QVERIFY(msj.vistos.isEmpty());
}

void TstVentaEnCurso::entrarAbreFrenteYVenta()
{
    // A program just started: nobody logged in yet, shift 7 open in the database.
    delete m_w;
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
    Prueba::ejecuta("insert into huser (username, userpassword, nivel) values ('beto', '" + Q(Contrasenas::hash("y")) + "', 'CAJA')");
    // Ticket 30 already exists, so the first ticket after login is 31.
    Prueba::ejecuta("insert into ticket (id_ticket, fechaAfecta, id_turno, id_usuario) values (30, '2026-12-12', 7, 'x')");
    Prueba::Mensajero msj;
    frmLogin *login = m_p->abreLogin();
    entra(login, "beto", "y");
    QVERIFY(msj.vistos.isEmpty());
    QVERIFY(frente());
    QCOMPARE(m_p->sesion().turno(), 7LL);
    QCOMPARE(ventas().size(), 1);
    QCOMPARE(m_w->area()->activeSubWindow()->widget(), ventas()[0]);
    QCOMPARE(ventas()[0]->venta().numero(), 31LL);
    QCOMPARE(etiqueta(ventas()[0], "lblTicket")->text(), QStringLiteral("31"));
    // The cursor waits in the code box, ready for a scan.
    QVERIFY(caja(ventas()[0], "txtCodigo")->hasFocus());
}

void TstVentaEnCurso::rehusos_data()
{
    QTest::addColumn<QString>("accion");   // turnoFrente | turnoVentas | salirFrente | cambioUsuario
    QTest::addColumn<QString>("estado");   // lineas | guardada | recarga | pagada | vacia
    const QStringList acciones{"turnoFrente", "turnoVentas", "salirFrente", "cambioUsuario"};
    const QStringList estados{"lineas", "guardada", "recarga", "pagada", "vacia"};
    // Every action with every state of the sale, 20 rows in all.
    for (const QString &a : acciones)
        for (const QString &e : estados) QTest::newRow(qPrintable(a + " con venta " + e)) << a << e;
}

void TstVentaEnCurso::rehusos()
{
    QFETCH(QString, accion);
    QFETCH(QString, estado);
    Prueba::Mensajero msj;
    frmVentas *v = m_p->abreVentas();
    QPointer<frmVentas> vivo(v);
    if (estado == "recarga") {
        // A TELCEL top-up picked by name, paid in cash, waiting for its phone number.
        caja(v, "txtBuscaArticulo")->setText("TIEMPO AIRE");
        clicFila(v->lsGridArticulos(), 0);
        // Picking by name must land on the top-up, not on the other article.
        QVERIFY(v->venta().recargaTelcel());
        boton(v, "cmdCobrar")->click();
        pagaEnEfectivo(m_w, "50");
        QVERIFY(forma<frmNumeroRecarga>());
        // Paid, yet still held by the form that asks for the phone number.
        QCOMPARE(v->venta().estado(), Venta::Estado::Pagada);
    } else if (estado != "vacia") {
        escanea(v, "750100");
    }
    if (estado == "guardada") {
        boton(v, "cmdCobrar")->click();
        // Back from the payment chooser: saved, not paid.
        forma<frmFormaDePago>()->findChild<QToolButton *>("Image3")->click();
    } else if (estado == "pagada") {
        boton(v, "cmdCobrar")->click();
        pagaEnEfectivo(m_w, "15");
        QTRY_VERIFY(!vivo);
    }
    // 0 when the screen has already closed, as it has after a completed payment.
    const long long ticket = vivo ? v->venta().numero() : 0;
    // Messages from preparing the sale are dropped, so only the action's message is counted.
    msj.vistos.clear();
    frmVentas *pantallaVentas = ventas().value(0);
    // For a change of user the exit form is opened before the action; its first option is then
    // chosen and confirmed.
    frmSalir *salir = accion == "cambioUsuario" ? m_p->abreSalir() : nullptr;
    QPointer<frmFrontVenta> vivoFrente(frente());
    if (accion == "turnoFrente") {
        frente()->findChild<QPushButton *>("Command4")->click();
    } else if (accion == "turnoVentas") {
        auto *cerrar = pantallaVentas->findChild<QPushButton *>("Command4");
        // The phone form holds the sales screen: its button cannot be pressed, its action is refused all the same.
        if (cerrar->isEnabled()) cerrar->click();
        else pantallaVentas->CerrarTurno();
    } else if (accion == "salirFrente") {
        boton(frente(), "Image1")->click();
    } else {
        salir->findChild<QRadioButton *>("Option1_0")->click();
        salir->findChild<QPushButton *>("OKButton")->click();
    }
    const bool enCurso = estado == "lineas" || estado == "guardada" || estado == "recarga";
    if (enCurso) {
        QCOMPARE(msj.vistos.size(), 1);
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
        QVERIFY2(msj.vistos[0].texto.startsWith("Hay una venta en curso"), qPrintable(msj.vistos[0].texto));
        // The message ends with what was attempted: closing the shift, leaving or changing user.
        const QString para = accion.startsWith("turno") ? "cerrar el turno" : accion == "salirFrente" ? "salir" : "cambiar de usuario";
        QVERIFY2(msj.vistos[0].texto.endsWith("antes de " + para + "."), qPrintable(msj.vistos[0].texto));
        // Gives queued events time to run, so a screen wrongly scheduled to close would be gone
        // before the check.
        QTest::qWait(20);
        QVERIFY(vivo);
        // The sale comes to the front; a top-up's phone form above it, ready for the number.
        QWidget *alFrente = estado == "recarga" ? static_cast<QWidget *>(forma<frmNumeroRecarga>()) : v;
        QCOMPARE(m_w->area()->activeSubWindow()->widget(), alFrente);
        if (estado == "recarga") QVERIFY(forma<frmNumeroRecarga>()->findChild<QLineEdit *>("txtTelefono")->hasFocus());
        QCOMPARE(v->lsGridDetalle()->filas(), 1);
        QVERIFY(vivoFrente);
        QCOMPARE(m_p->sesion().turno(), 7LL);
        // The shift stays open in the database.
        QCOMPARE(Prueba::valor("select abierto from turnos"), QStringLiteral("1"));
        QVERIFY(!m_w->findChild<frmLogin *>());
        if (accion == "cambioUsuario") QVERIFY(forma<frmSalir>());
        else QVERIFY(!forma<frmSalir>());
        // Nothing was printed during the refused action.
        QVERIFY(QDir(m_impresiones.path()).entryList(QDir::Files).isEmpty());
        // VENDER brings the same sale back, without a word.
        frente()->findChild<QPushButton *>("Command6")->click();
        QCOMPARE(ventas(), QList<frmVentas *>{v});
        QCOMPARE(m_w->area()->activeSubWindow()->widget(), alFrente);
        // Still the single message from the refusal.
        QCOMPARE(msj.vistos.size(), 1);
        if (estado == "recarga") {
            // The tenth digit prints the top-up's two receipts and the next ticket opens.
            QTest::keyClicks(forma<frmNumeroRecarga>()->findChild<QLineEdit *>("txtTelefono"), "5512345678");
            const QStringList r = recibos();
            QCOMPARE(r.size(), 2);
            for (const QString &a : r) {
                // Both receipts carry the ticket number taken before the action and the phone
                // number.
                QVERIFY(textoDe(a).contains("Ticket # " + QString::number(ticket) + "\n"));
                QVERIFY(textoDe(a).contains(" Telefono:    5512345678"));
            }
            QTRY_VERIFY(!vivo);
            QCOMPARE(ventas().size(), 1);
            // The next ticket is numbered one past the top-up's.
            QCOMPARE(ventas()[0]->venta().numero(), ticket + 1);
            QCOMPARE(ventas()[0]->lsGridDetalle()->filas(), 0);
        }
    } else {
        // Nothing in progress: the sales screen closes and the action goes on.
        QVERIFY(msj.vistos.isEmpty());
        QTRY_VERIFY(!vivo);
        QVERIFY(ventas().isEmpty());
        if (accion.startsWith("turno")) {
            // Closing the shift from either screen marks it closed and clears the session's shift.
            QCOMPARE(Prueba::valor("select abierto from turnos"), QStringLiteral("0"));
            QCOMPARE(m_p->sesion().turno(), 0LL);
        }
        if (accion == "cambioUsuario") QTRY_VERIFY(forma<frmLogin>());
        else QVERIFY(forma<frmSalir>());
    }
}

void TstVentaEnCurso::ventaConservaCajero()
{
    Prueba::Mensajero msj;
    frmVentas *v = m_p->abreVentas();
    escanea(v, "750100");
    // The sale has a line, so closing the shift is refused with one message.
    frente()->findChild<QPushButton *>("Command4")->click();
    QCOMPARE(msj.vistos.size(), 1);
    // Another user in the session by then: the ticket keeps the cashier who opened it.
    m_p->sesion().ponUsuario("beto", "CAJA");
    boton(v, "cmdCobrar")->click();
    // Both the ticket and its sale lines still name ana, who opened the ticket, not beto.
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
