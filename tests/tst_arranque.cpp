/*
 * Tests the start-up path against a database of its own. The cases cover the main window refusing
 * to close, the centring of opened screens, the splash and the branch it puts in the session, the
 * receipt-printer choice, and how unhandled errors and failed connections end the program. init()
 * gives each test emptied tables, a new 1000x700 MDIPrincipal and a new Sesion over Prueba::bd().
 * cleanup() deletes the window and removes any test printer list. Tests that expect an end use
 * Prueba::FinCapturado to check the exit code without the process quitting, and Prueba::Mensajero
 * to read and answer the message boxes.
 */
#include "soporte.h"

#include "app/frmsplash.h"
#include "app/programa.h"
#include "foundation/datos/config.h"
#include "foundation/datos/fin.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/fungen.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

class TstArranque : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cierreRechazado();
    void centraForma();
    void splashMuestraSucursalYVersion();
    void splashSinSucursal();
    void splashTerminaUnaVez_data();
    void splashTerminaUnaVez();
    void impresoraPorNombreExacto_data();
    void impresoraPorNombreExacto();
    void errorNoManejado();
    void errorDesdeUnEvento();
    void sinConexion();
    void datosEnBlancoNoAbren();
    void consultaDeArranqueFallida_data();
    void consultaDeArranqueFallida();

private:
    // A splash over the test's session; its end is counted as the login it opens.
    frmSplash *abreSplash();
    MDIPrincipal *m_w = nullptr;
    std::unique_ptr<Sesion> m_sesion;
    // Counts frmSplash::terminado signals, so a test can tell one end of the splash from a
    // duplicate one.
    int m_logins = 0;
};

frmSplash *TstArranque::abreSplash()
{
    auto *s = new frmSplash(*m_sesion);
    // Counting the signal, rather than watching the splash close, is what reveals a second end.
    connect(s, &frmSplash::terminado, this, [this] { ++m_logins; });
    m_w->abre(s);
    return s;
}

void TstArranque::initTestCase()
{
    // Runs once per binary. Failing here skips every test, since none of them has a database.
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstArranque::init()
{
    // Emptied before every test, so rows that one test inserts into sucursales or impresoraticket
    // never reach the next.
    Prueba::limpiaTablas();
    m_w = new MDIPrincipal;
    m_w->resize(1000, 700);
    m_w->show();
    // A new Sesion for each test, so a branch or printer set by one test does not carry over.
    m_sesion = std::make_unique<Sesion>(Prueba::bd());
    m_logins = 0;
}

void TstArranque::cleanup()
{
    delete m_w;
    m_w = nullptr;
    // std::nullopt drops the printer list that impresoraPorNombreExacto installs.
    Impresoras::ponListaPrueba(std::nullopt);
}

void TstArranque::cierreRechazado()
{
    Prueba::Mensajero msj;
    auto *forma = new QWidget;
    forma->setObjectName("frmAlguna");
    m_w->abre(forma);
    // close() returns false while a screen such as frmAlguna is open. The window and the screen
    // both stay, and one "No puede cerrar" box is shown.
    QVERIFY(!m_w->close());
    QCOMPARE(msj.textos(), QStringList{"No puede cerrar el sistema desde aqui!"});
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Punto de Quelvo"));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::NoIcon);
    QVERIFY(m_w->isVisible());
    QVERIFY(m_w->findChild<QWidget *>("frmAlguna"));
    QVERIFY(!(m_w->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(m_w->StatusBar1()->isHidden());
    QCOMPARE(m_w->StatusBar1()->objectName(), QStringLiteral("StatusBar1"));
}

void TstArranque::centraForma()
{
    auto *forma = new QWidget;
    forma->setFixedSize(300, 200);
    QMdiSubWindow *sub = m_w->abre(forma);
    const QSize dentro = m_w->area()->viewport()->size();
    // Integer division inside the viewport. For example, a 998-pixel viewport and a 310-pixel
    // subwindow give x = (998 - 310) / 2 = 344.
    QCOMPARE(sub->x(), (dentro.width() - sub->width()) / 2);
    QCOMPARE(sub->y(), (dentro.height() - sub->height()) / 2);
    QCOMPARE(m_w->area()->subWindowList().size(), 1);
}

void TstArranque::splashMuestraSucursalYVersion()
{
    // The rows go in out of id order. The session must take Centro (id 3, the lower id) over Norte
    // (id 7), together with its address.
    Prueba::ejecuta("insert into sucursales (id_sucursal, sucursal, domicilio) values (7, 'Norte', 'Calle 2'), (3, 'Centro', 'Calle 1')");
    Prueba::Mensajero msj;
    frmSplash *s = abreSplash();
    QCOMPARE(m_sesion->sucursal(), QStringLiteral("Centro"));
    QCOMPARE(m_sesion->domicilio(), QStringLiteral("Calle 1"));
    QCOMPARE(s->findChild<QLabel *>("lblVersion")->text(), QStringLiteral("Versión 1.4.1"));
    QCOMPARE(s->findChild<QLabel *>("Label1")->text(), QStringLiteral("-Quelvo-"));
    QCOMPARE(s->findChild<QLabel *>("Label2")->text(), QStringLiteral("  Software Quelvo  "));
    QCOMPARE(m_sesion->leyendaTienda, config().leyendaTienda);
    QVERIFY(msj.vistos.isEmpty());
}

void TstArranque::splashSinSucursal()
{
    Prueba::Mensajero msj;
    // A branch set before the splash must be cleared when sucursales has no row, not kept.
    m_sesion->ponSucursal("vieja", "Calle vieja");
    frmSplash *s = abreSplash();
    QCOMPARE(msj.textos(), QStringList{"Verifique, no esta configurada la sucursal, avise al supervisor!"});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Punto de Quelvo"));
    QCOMPARE(m_sesion->sucursal(), QString());
    // Even after the error, termina() ends the splash exactly once, so the login still opens.
    s->termina();
    QCOMPARE(m_logins, 1);
}

void TstArranque::splashTerminaUnaVez_data()
{
    QTest::addColumn<QString>("como");
    QTest::newRow("reloj") << "reloj";
    QTest::newRow("clic") << "clic";
    QTest::newRow("enter") << "enter";
    QTest::newRow("cierre de ventana") << "cierre";
}

void TstArranque::splashTerminaUnaVez()
{
    QFETCH(QString, como);
    Prueba::ejecuta("insert into sucursales (id_sucursal, sucursal) values (1, 'Centro')");
    frmSplash *s = abreSplash();
    QPointer<frmSplash> vivo(s);
    auto *reloj = s->findChild<QTimer *>("Timer1");
    // The 5 s timer is already running when the splash opens, and a key other than Return leaves
    // it alone.
    QCOMPARE(reloj->interval(), 5000);
    QVERIFY(reloj->isActive());
    QTest::keyClick(s, Qt::Key_A); // other keys do nothing
    QCOMPARE(m_logins, 0);
    // A 20 ms interval with a 100 ms wait lets the timer fire within the test instead of after 5
    // s.
    if (como == "reloj") { reloj->setInterval(20); reloj->start(); QTest::qWait(100); }
    else if (como == "clic") QTest::mouseClick(s, Qt::LeftButton);
    else if (como == "enter") QTest::keyClick(s, Qt::Key_Return);
    else s->parentWidget()->close();
    // The extra 50 ms wait catches a second terminado, for example from the timer firing after the
    // splash already ended another way.
    QTRY_VERIFY(!vivo);
    QCOMPARE(m_logins, 1);
    QTest::qWait(50);
    QCOMPARE(m_logins, 1);
}

void TstArranque::impresoraPorNombreExacto_data()
{
    QTest::addColumn<QString>("guardada");
    QTest::addColumn<QString>("esperada");
    // Only an exact, case-sensitive match between the stored CUPON printer and an installed name
    // switches printers. "ticket" against "TICKET" keeps Predeterminada.
    QTest::newRow("igual") << "TICKET" << "TICKET";
    QTest::newRow("otra letra") << "ticket" << "Predeterminada";
    QTest::newRow("no instalada") << "EPSON" << "Predeterminada";
    QTest::newRow("sin fila CUPON") << "" << "Predeterminada";
}

void TstArranque::impresoraPorNombreExacto()
{
    QFETCH(QString, guardada);
    QFETCH(QString, esperada);
    Impresoras::ponListaPrueba(QStringList{"Predeterminada", "TICKET", "Otra"});
    Impresoras::ponActual("Predeterminada");
    // "previa" shows what TraeImpresoraTicket does with the session field. It takes the stored
    // text, even a printer that is not installed (EPSON), and keeps the old value only when there
    // is no CUPON row.
    m_sesion->impresoraTicket = "previa";
    if (!guardada.isEmpty())
        Prueba::ejecuta("insert into impresoraticket (id_impresora, impresora, impresoraticket) values (1, 'CUPON', '" + Q(guardada) + "')");
    TraeImpresoraTicket(*m_sesion);
    QCOMPARE(Impresoras::actual(), esperada);
    QCOMPARE(m_sesion->impresoraTicket, guardada.isEmpty() ? QStringLiteral("previa") : guardada);
}

void TstArranque::errorNoManejado()
{
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    // Selecting from a missing table throws inside protegido(). Expected is one Critical box
    // starting "Error 1146" that names the table, then one recorded end with code 1.
    protegido([] { Prueba::bd().Execute("select * from no_existe"); });
    QCOMPARE(msj.vistos.size(), 1);
    QVERIFY2(msj.vistos[0].texto.startsWith("Error 1146\n"), qPrintable(msj.vistos[0].texto));
    QVERIFY(msj.vistos[0].texto.contains("no_existe"));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QCOMPARE(fin.codigos, QList<int>{1});
}

void TstArranque::errorDesdeUnEvento()
{
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    int antes = 0;
    const int accion = Fin::alTerminar([&] { ++antes; });
    // It counts on this test's stack: later ends must not run it.
    auto quita = qScopeGuard([accion] { Fin::quita(accion); });
    // A handler that forgot protegido(): the application still catches it.
    QTimer::singleShot(0, m_w, [] { throw ErrorBD(1205, "Lock wait timeout exceeded"); });
    // QTRY_COMPARE spins the event loop so the singleShot runs. The action registered with
    // alTerminar must run exactly once on that end.
    QTRY_COMPARE(fin.codigos, QList<int>{1});
    QCOMPARE(msj.textos(), QStringList{"Error 1205\nLock wait timeout exceeded"});
    QCOMPARE(antes, 1);
}

void TstArranque::sinConexion()
{
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    Config &c = config();
    const Config guardada = c;
    // Port 1 with no socket points the connection where no server is expected, so ConectaBase
    // takes its failure path.
    c.puerto = 1;
    c.socket.clear();
    c.correoSoporte = "ayuda@tienda.mx";
    Conexion otra;
    const bool sigue = ConectaBase(otra, "127.0.0.1", c.baseDatos, c.usuario, c.password);
    // Restored before the checks, because a failing QVERIFY returns at once and would leave later
    // tests with the broken settings.
    c = guardada;
    QVERIFY(!sigue);
    QCOMPARE(fin.codigos, QList<int>{1});
    QCOMPARE(msj.vistos.size(), 1);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Sin Conexión a la Red"));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    // Compared line by line. The blank lines and the trailing space after "sistema." are part of
    // the expected text.
    QCOMPARE(msj.vistos[0].texto.split('\n'), QStringList({
        "No tiene conexión a la red Internet/Intranet,",
        "ó el servidor de la base de datos está detenido.",
        "",
        "Por favor verifique ó de aviso al administrador del sistema. ",
        "correo electronico:ayuda@tienda.mx",
        "",
        "Se cerrará el sistema."}));
}

void TstArranque::datosEnBlancoNoAbren()
{
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    Conexion otra;
    // A blank database name ("  ") returns true without opening a connection. Nothing is shown and
    // nothing ends.
    QVERIFY(ConectaBase(otra, "127.0.0.1", "  ", "root", "kumo"));
    QVERIFY(msj.vistos.isEmpty());
    QVERIFY(fin.codigos.isEmpty());
    QVERIFY(!otra.abierta());
}

void TstArranque::consultaDeArranqueFallida_data()
{
    QTest::addColumn<QString>("tabla");
    QTest::newRow("impresora") << "impresoraticket";
    QTest::newRow("sucursal") << "sucursales";
}

void TstArranque::consultaDeArranqueFallida()
{
    QFETCH(QString, tabla);
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    // Moving the table away makes the start-up query fail with 1146. The guard renames it back
    // even when a check fails, because later rows of this test need the table.
    Prueba::ejecuta("RENAME TABLE " + tabla + " TO " + tabla + "_fuera");
    auto regresa = qScopeGuard([tabla] { Prueba::ejecuta("RENAME TABLE " + tabla + "_fuera TO " + tabla); });
    auto *p = Prueba::abrePrograma(m_w);
    // inicia() returns false, and no splash is left in the window afterwards.
    QVERIFY(!p->inicia());
    // Said like any other error no screen handles, then the one end.
    QCOMPARE(msj.vistos.size(), 1);
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QVERIFY2(msj.vistos[0].texto.startsWith("Error 1146\n"), qPrintable(msj.vistos[0].texto));
    QVERIFY2(msj.vistos[0].texto.contains(tabla), qPrintable(msj.vistos[0].texto));
    QCOMPARE(fin.codigos, QList<int>{1});
    // The failed start opens no frmSplash, so no login follows the error.
    QVERIFY(!m_w->findChild<frmSplash *>());
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstArranque t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_arranque.moc"
