/*
 * Drives the login form, the shift start and the exit dialog through the real main window and a
 * test database, then checks both the screens and the rows they leave behind. Each test starts
 * from emptied tables and a fresh main window, with the branch and store legend set on the
 * session, and cleanup deletes that window. Rows are seeded with the file-level usuario helper and
 * direct inserts into turnos. abreLogin then opens the form, and teclea types into it with
 * keystrokes. Messages and program-end codes are captured around each action so every refusal,
 * notice and exit can be compared.
 */
#include "soporte.h"

#include "app/programa.h"
#include "foundation/datos/contrasenas.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "sales/frmventas.h"
#include "shift/frmfrontventa.h"
#include "shift/frmlogin.h"
#include "shift/frmsalir.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

// Login, joining or opening the shift, and the ways out.
class TstLogin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sinTurnoAbierto();
    void turnosAbiertos_data();
    void turnosAbiertos();
    void acceso_data();
    void acceso();
    void registraElAcceso();
    void barraDeEstado_data();
    void barraDeEstado();
    void faltaPassword();
    void cancelar();
    void salir();
    void cambiarUsuario();
    void cambioCierraLasPantallas();
    void cambioTrasCerrarTurno();
    void salirSinElegirNoSeCierra();
    void errorTrasLoginLiberaAlUsuario();

private:
    frmLogin *abreLogin();
    void teclea(frmLogin *f, const QString &usuario, const QString &password);
    // First child of type T anywhere under the main window, or null; the tests use it to tell
    // which screens are open after an action.
    template <typename T> T *pantalla() { return m_w->findChild<T *>(); }
    Sesion &sesion() { return m_p->sesion(); }
    // Recreated by init for every test and deleted by cleanup.
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
};

// Inserts one huser row. guardada, accesos and enSistema may be the literal "NULL" to store SQL
// NULL instead of a quoted value. Texts pass through Q, while accesos, enSistema and borrado are
// spliced as given, so they must be digits or "NULL", and borrado is always quoted. For example,
// usuario("ana", h) stores ana with password h, level CAJA, zero accesses, not in the system and
// not deleted.
static void usuario(const QString &nombre, const QString &guardada, const QString &nivel = "CAJA",
                    const QString &enSistema = "0", const QString &borrado = "0", const QString &accesos = "0")
{
    Prueba::ejecuta("insert into huser (username, userpassword, nombre, nivel, totalaccesos, enSistema, borrado) values ('"
                    + Q(nombre) + "', " + (guardada == "NULL" ? QString("NULL") : "'" + Q(guardada) + "'") + ", 'Nombre', '" + Q(nivel) + "', "
                    + (accesos == "NULL" ? QString("NULL") : "'" + accesos + "'") + ", "
                    + (enSistema == "NULL" ? QString("NULL") : "'" + enSistema + "'") + ", '" + borrado + "')");
}

void TstLogin::initTestCase()
{
    // preparaBase returns an error text, empty on success, and that text becomes the failure
    // message.
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstLogin::init()
{
    // Tables are emptied before every test, so rows from one case never reach the next.
    Prueba::limpiaTablas();
    // The window must be active before keystrokes are sent, since teclea checks where the focus
    // lands.
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1200, 800)));
    m_p = Prueba::abrePrograma(m_w);
    // The branch and legend set here are what panels 2 and 9 of the status bar show in
    // barraDeEstado.
    sesion().ponSucursal("Centro", "Calle 1");
    sesion().leyendaTienda = "Abarrotes";
}

void TstLogin::cleanup()
{
    delete m_w;
    m_w = nullptr;
}

frmLogin *TstLogin::abreLogin() { return m_p->abreLogin(); }

// Types the user name and presses Return. It then requires focus to have moved to the password box
// before typing the password and pressing Return again. If focus did not move, the QVERIFY records
// a failure and the password is never typed.
void TstLogin::teclea(frmLogin *f, const QString &usuario, const QString &password)
{
    auto *u = f->findChild<QLineEdit *>("txtUserName");
    auto *p = f->findChild<QLineEdit *>("txtPassword");
    u->setFocus();
    QTest::keyClicks(u, usuario);
    QTest::keyClick(u, Qt::Key_Return);
    QVERIFY(p->hasFocus());
    QTest::keyClicks(p, password);
    QTest::keyClick(p, Qt::Key_Return);
}

void TstLogin::sinTurnoAbierto()
{
    // Only a closed shift exists, so opening the login must first report that none is open and
    // then open a new one.
    Prueba::ejecuta("insert into turnos (abierto, fechainicio, fechacierre) values ('0', '2026-12-12 08:00:00', '2026-12-12 20:00:00')");
    Prueba::Mensajero msj;
    frmLogin *f = abreLogin();
    QVERIFY(f);
    // The critical notice about the missing shift comes before the information that one was
    // opened.
    QCOMPARE(msj.textos(), QStringList({"No hay turno abierto", "Turno abierto"}));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QCOMPARE(msj.vistos[1].icono, QMessageBox::Information);
    // The new shift takes id 2 after the closed row 1, and it is the only open one.
    QCOMPARE(Prueba::filas("select id_turno, abierto from turnos where abierto = 1"), QStringList{"2|1"});
    QCOMPARE(f->findChild<QLabel *>("lblTurno")->text(), QStringLiteral("2"));
    QCOMPARE(sesion().turno(), 2LL);
}

void TstLogin::turnosAbiertos_data()
{
    QTest::addColumn<QString>("abiertos");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("uno") << "5" << "5";
    // With shifts 3 and 4 both open, the login shows 3.
    QTest::newRow("dos: el primero") << "3,4" << "3";
}

void TstLogin::turnosAbiertos()
{
    QFETCH(QString, abiertos);
    QFETCH(QString, esperado);
    for (const QString &id : abiertos.split(','))
        Prueba::ejecuta("insert into turnos (id_turno, abierto, fechainicio) values ('" + id + "', '1', '2026-12-13 08:00:00')");
    Prueba::Mensajero msj;
    frmLogin *f = abreLogin();
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(f->findChild<QLabel *>("lblTurno")->text(), esperado);
    // No shift is created when one is already open: the row count stays at the number of ids
    // inserted.
    QCOMPARE(Prueba::valor("select count(*) from turnos"), QString::number(abiertos.split(',').size()));
}

void TstLogin::acceso_data()
{
    QTest::addColumn<QStringList>("filas");    // user|stored password|level|enSistema|borrado, each
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("resultado");    // entra | denegado | falta | ensistema
    // One hash of "secreta" serves every row; "Secreta" differs only in case and must still be
    // refused.
    const QString h = Contrasenas::hash("secreta");
    QTest::newRow("hash correcto") << QStringList{"ana|" + h + "|CAJA|0|0"} << "ana" << "secreta" << "entra";
    QTest::newRow("password incorrecto") << QStringList{"ana|" + h + "|CAJA|0|0"} << "ana" << "Secreta" << "denegado";
    QTest::newRow("usuario inexistente") << QStringList{"ana|" + h + "|CAJA|0|0"} << "beto" << "secreta" << "denegado";
    QTest::newRow("password vacio") << QStringList{"ana|" + h + "|CAJA|0|0"} << "ana" << "" << "falta";
    // Empty typed passwords are refused even where the stored password is empty or NULL.
    QTest::newRow("password vacio contra uno guardado vacio") << QStringList{"ana||CAJA|0|0"} << "ana" << "" << "falta";
    QTest::newRow("password vacio contra uno guardado nulo") << QStringList{"ana|NULL|CAJA|0|0"} << "ana" << "" << "falta";
    QTest::newRow("usuario borrado") << QStringList{"ana|" + h + "|CAJA|0|1"} << "ana" << "secreta" << "denegado";
    QTest::newRow("ya en sistema") << QStringList{"ana|" + h + "|CAJA|1|0"} << "ana" << "secreta" << "ensistema";
    // A NULL enSistema counts as not logged in.
    QTest::newRow("enSistema nulo") << QStringList{"ana|" + h + "|CAJA|NULL|0"} << "ana" << "secreta" << "entra";
    // A stored plain-text password containing a quote and a backslash still lets its user in; the
    // "entra" branch then checks that it was replaced by a hash.
    QTest::newRow("texto claro antiguo") << QStringList{"ana|vieja' \\clave|CAJA|0|0"} << "ana" << "vieja' \\clave" << "entra";
    QTest::newRow("texto claro equivocado") << QStringList{"ana|vieja|CAJA|0|0"} << "ana" << "viejo" << "denegado";
    QTest::newRow("inyeccion en el nombre") << QStringList{"ana|" + h + "|CAJA|0|0"} << "' OR '1'='1" << "' OR '1'='1" << "denegado";
    QTest::newRow("apostrofo en el nombre") << QStringList{"O'Brien|" + h + "|CAJA|0|0"} << "O'Brien" << "secreta" << "entra";
    // Two rows named ana: the deleted ADMI one is ignored and the live one, with password "otra",
    // lets her in.
    QTest::newRow("repetido: el borrado no cuenta")
        << QStringList{"ana|" + h + "|ADMI|0|1", "ana|" + Contrasenas::hash("otra") + "|CAJA|0|0"} << "ana" << "otra" << "entra";
}

void TstLogin::acceso()
{
    QFETCH(QStringList, filas);
    QFETCH(QString, nombre);
    QFETCH(QString, password);
    QFETCH(QString, resultado);
    for (const QString &f : filas) {
        const QStringList c = f.split('|');
        // Fields go in the order user, stored password, level, enSistema, borrado; totalaccesos
        // keeps the helper's default "0".
        usuario(c[0], c[1], c[2], c[3], c[4]);
    }
    // An open shift 1 lets the login form get past the shift check and on to the user check.
    Prueba::ejecuta("insert into turnos (abierto, fechainicio) values ('1', '2026-12-13 08:00:00')");
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    frmLogin *f = abreLogin();
    // The QPointer becomes null once the form is destroyed, so it tells whether a login closed the
    // form.
    QPointer<frmLogin> vivo(f);
    teclea(f, nombre, password);
    if (resultado == "entra") {
        QVERIFY(msj.vistos.isEmpty());
        QVERIFY(fin.codigos.isEmpty());
        // The form may go away only after events are processed, so the check waits for it.
        QTRY_VERIFY(!vivo);
        QVERIFY(pantalla<frmFrontVenta>());
        QCOMPARE(sesion().usuario(), nombre);
        QCOMPARE(sesion().turno(), 1LL);
        // Whatever the row stored, the row now marked in the system holds a hash that verifies
        // against the typed password. For the plain-text row this shows the stored value was
        // rewritten as a hash.
        const QString guardada = Prueba::valor("select userpassword from huser where enSistema = 1 and borrado = 0");
        QVERIFY2(Contrasenas::esHash(guardada), qPrintable(guardada));
        QCOMPARE(Contrasenas::verifica(guardada, password), Contrasenas::Resultado::Coincide);
    } else if (resultado == "falta") {
        // Answered before any look-up; nobody is let in, whatever the row stores.
        QCOMPARE(msj.textos(), QStringList{"Falta Password"});
        QCOMPARE(msj.vistos[0].icono, QMessageBox::NoIcon);
        QVERIFY(vivo);
        QVERIFY(f->findChild<QLineEdit *>("txtPassword")->hasFocus());
        QVERIFY(fin.codigos.isEmpty());
        QCOMPARE(Prueba::valor("select count(*) from huser where enSistema = 1"), QStringLiteral("0"));
        QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("0"));
        // verificaUsuario refuses the empty password too, including against an empty or NULL
        // stored one.
        QVERIFY(!Contrasenas::verificaUsuario(Prueba::bd(), nombre, password));
    } else if (resultado == "denegado") {
        QCOMPARE(msj.textos(), QStringList{"Nombre de usuario o contraseña invalidos, intenta otra vez."});
        QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Acceso Denegado"));
        QCOMPARE(msj.vistos[0].icono, QMessageBox::NoIcon);
        QVERIFY(vivo);
        // After a refusal the password box is emptied and focus returns to the user name for
        // another try.
        QCOMPARE(f->findChild<QLineEdit *>("txtPassword")->text(), QString());
        QVERIFY(f->findChild<QLineEdit *>("txtUserName")->hasFocus());
        QVERIFY(fin.codigos.isEmpty());
        QCOMPARE(Prueba::valor("select count(*) from huser where enSistema = 1"), QStringLiteral("0"));
        QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("0"));
    } else {
        QCOMPARE(msj.textos(), QStringList{"Usuario en sistema, no puede tener acceso"});
        QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Acceso Denegado"));
        // A user already in the system ends the program with code 1 rather than leaving the form
        // open.
        QCOMPARE(fin.codigos, QList<int>{1});
        QVERIFY(!pantalla<frmFrontVenta>());
        // The user already logged in elsewhere keeps the mark.
        QCOMPARE(Prueba::valor("select enSistema from huser"), QStringLiteral("1"));
    }
}

void TstLogin::registraElAcceso()
{
    // ana starts with a NULL access count and beto with 41.
    usuario("ana", Contrasenas::hash("x"), "CAJA", "0", "0", "NULL");
    usuario("beto", Contrasenas::hash("y"), "CAJA", "0", "0", "41");
    Prueba::ejecuta("insert into turnos (abierto, fechainicio) values ('1', '2026-12-13 08:00:00')");
    Prueba::Mensajero msj;
    teclea(abreLogin(), "ana", "x");
    // The NULL count becomes 1 on ana's login. Only the user who logged in changes: beto keeps 41
    // and stays out.
    QCOMPARE(Prueba::filas("select username, totalaccesos, enSistema from huser order by numero"),
             QStringList({"ana|1|1", "beto|41|0"}));
    // One audit row is written for the access, and its date is filled in.
    QCOMPARE(Prueba::filas("select UserId, movimiento from bitacora"), QStringList{"ana|Acceso al Sistema"});
    QVERIFY(!Prueba::valor("select fecha from bitacora").isEmpty());
}

void TstLogin::barraDeEstado_data()
{
    QTest::addColumn<QString>("nivel");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("panel6");
    // Only the exact level "ADMI" is an administrator and shows as "Administrador".
    QTest::newRow("administrador") << "ADMI" << true << "Nivel: Administrador";
    QTest::newRow("cajero") << "CAJA" << false << "Nivel: CAJA";
    // The level comparison is case-sensitive: "admi" is not an administrator, and panel 6 shows
    // the raw level.
    QTest::newRow("admi en minusculas") << "admi" << false << "Nivel: admi";
}

void TstLogin::barraDeEstado()
{
    QFETCH(QString, nivel);
    QFETCH(bool, admin);
    QFETCH(QString, panel6);
    usuario("ana", Contrasenas::hash("x"), nivel);
    // Shift id 12 lets panel 7 be checked as "TURNO: 12".
    Prueba::ejecuta("insert into turnos (id_turno, abierto, fechainicio) values (12, '1', '2026-12-13 08:00:00')");
    QStatusBar *barra = m_w->StatusBar1();
    // The status bar stays hidden until someone logs in.
    QVERIFY(barra->isHidden());
    Prueba::Mensajero msj;
    teclea(abreLogin(), "ana", "x");
    QCOMPARE(sesion().esAdmin(), admin);
    QCOMPARE(sesion().nivel(), nivel);
    QVERIFY(barra->isVisible());
    auto panel = [&](int n) { return barra->findChild<QLabel *>(QStringLiteral("Panel%1").arg(n))->text(); };
    QCOMPARE(panel(1), QStringLiteral(" Sistema Quelvo 1.4.1 "));
    QCOMPARE(panel(2), QStringLiteral("Abarrotes - Centro"));
    // Panel 3 holds today's date in the system locale's short format, and panel 4 a clock time.
    QCOMPARE(panel(3), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    QVERIFY(QTime::fromString(panel(4), "HH:mm:ss").isValid());
    QCOMPARE(panel(5), QStringLiteral("Usuario: ana"));
    QCOMPARE(panel(6), panel6);
    QCOMPARE(panel(7), QStringLiteral("TURNO: 12"));
    QCOMPARE(panel(9), QStringLiteral("Abarrotes"));
    auto *frente = pantalla<frmFrontVenta>();
    // Frame2 and Command2 on the front screen are shown only to an administrator, and Image3 only
    // to everyone else.
    QCOMPARE(frente->findChild<QWidget *>("Frame2")->isVisible(), admin);
    QCOMPARE(frente->findChild<QWidget *>("Command2")->isVisible(), admin);
    QCOMPARE(frente->findChild<QWidget *>("Image3")->isVisible(), !admin);
}

void TstLogin::faltaPassword()
{
    Prueba::ejecuta("insert into turnos (abierto, fechainicio) values ('1', '2026-12-13 08:00:00')");
    Prueba::Mensajero msj;
    frmLogin *f = abreLogin();
    auto *u = f->findChild<QLineEdit *>("txtUserName");
    auto *p = f->findChild<QLineEdit *>("txtPassword");
    QTest::keyClicks(u, "ana");
    QTest::keyClick(u, Qt::Key_Return);
    QVERIFY(p->hasFocus());
    // Tabbing out of the empty password box warns and keeps the focus in it.
    QTest::keyClick(p, Qt::Key_Tab);
    QCOMPARE(msj.textos(), QStringList{"Falta Password"});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::NoIcon);
    QVERIFY(p->hasFocus());
    // With a password typed, leaving the box says nothing.
    QTest::keyClicks(p, "x");
    QTest::keyClick(p, Qt::Key_Tab);
    // Still one message: only the first, empty exit warned.
    QCOMPARE(msj.vistos.size(), 1);
}

void TstLogin::cancelar()
{
    Prueba::ejecuta("insert into turnos (abierto, fechainicio) values ('1', '2026-12-13 08:00:00')");
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    frmLogin *f = abreLogin();
    auto *c = f->findChild<QToolButton *>("cmdCancel");
    // The cancel button carries an icon and a tooltip.
    QVERIFY(!c->icon().isNull());
    QVERIFY(!c->toolTip().isEmpty());
    c->click();
    // Cancelling ends the program with code 0 and shows no message.
    QCOMPARE(fin.codigos, QList<int>{0});
    QVERIFY(msj.vistos.isEmpty());
}

void TstLogin::salir()
{
    usuario("ana", Contrasenas::hash("x"));
    Prueba::ejecuta("insert into turnos (abierto, fechainicio) values ('1', '2026-12-13 08:00:00')");
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    teclea(abreLogin(), "ana", "x");
    // Image1 on the front screen leaves it and opens the exit dialog.
    pantalla<frmFrontVenta>()->findChild<QToolButton *>("Image1")->click();
    QTRY_VERIFY(!pantalla<frmFrontVenta>());
    auto *s = pantalla<frmSalir>();
    QVERIFY(s);
    // Leaving the program is the option selected by default.
    QVERIFY(s->findChild<QRadioButton *>("Option1_1")->isChecked());
    QCOMPARE(s->findChild<QRadioButton *>("Option1_0")->text(), QStringLiteral("   Cerrar sesión y entrar con otro usuario"));
    QCOMPARE(s->findChild<QRadioButton *>("Option1_1")->text(), QStringLiteral("   Salir de Quelvo"));
    s->findChild<QPushButton *>("OKButton")->click();
    QCOMPARE(msj.textos(), QStringList{"Usuario ana ha salido del sistema."});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Information);
    // After the goodbye notice the program ends with code 0.
    QCOMPARE(fin.codigos, QList<int>{0});
    // The mark goes, and with it the till it named.
    QCOMPARE(Prueba::valor("select concat_ws('|', enSistema, ifnull(marcaEquipo, '-'), ifnull(marcaProceso, '-'),"
                           " ifnull(marcaLatido, '-')) from huser"),
             QStringLiteral("0|-|-|-"));
    // The shift stays open for the next login.
    QCOMPARE(Prueba::valor("select abierto from turnos"), QStringLiteral("1"));
}

void TstLogin::cambiarUsuario()
{
    usuario("ana", Contrasenas::hash("x"));
    usuario("beto", Contrasenas::hash("y"));
    Prueba::ejecuta("insert into turnos (abierto, fechainicio) values ('1', '2026-12-13 08:00:00')");
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    teclea(abreLogin(), "ana", "x");
    // Salir is called directly here instead of through the Image1 button.
    pantalla<frmFrontVenta>()->Salir();
    auto *s = pantalla<frmSalir>();
    // Option1_0 is the choice to close the session and log in as another user.
    s->findChild<QRadioButton *>("Option1_0")->click();
    s->findChild<QPushButton *>("OKButton")->click();
    // Changing user does not end the program.
    QVERIFY(fin.codigos.isEmpty());
    // The status bar is hidden again and its panels are removed until the next login.
    QVERIFY(m_w->StatusBar1()->isHidden());
    QVERIFY(m_w->StatusBar1()->findChildren<QLabel *>().isEmpty());
    QTRY_VERIFY(!pantalla<frmSalir>());
    frmLogin *f = pantalla<frmLogin>();
    QVERIFY(f);
    // ana's mark is cleared before beto logs in.
    QCOMPARE(Prueba::valor("select enSistema from huser where username = 'ana'"), QStringLiteral("0"));
    teclea(f, "beto", "y");
    QCOMPARE(sesion().usuario(), QStringLiteral("beto"));
    QCOMPARE(sesion().turno(), 1LL);
    // beto joins shift 1: no new shift is opened.
    QCOMPARE(Prueba::valor("select count(*) from turnos"), QStringLiteral("1"));
    QCOMPARE(m_w->StatusBar1()->findChild<QLabel *>("Panel5")->text(), QStringLiteral("Usuario: beto"));
    QVERIFY(msj.vistos.isEmpty());
}

// An administrator leaves management screens open and hands the till over: the
// next user finds none of them.
void TstLogin::cambioCierraLasPantallas()
{
    usuario("ana", Contrasenas::hash("x"), "ADMI");
    usuario("beto", Contrasenas::hash("y"));
    Prueba::ejecuta("insert into turnos (abierto, fechainicio) values ('1', '2026-12-13 08:00:00')");
    Prueba::Mensajero msj;
    teclea(abreLogin(), "ana", "x");
    // Opens the management menu and, from it, two more screens, each watched through a QPointer.
    QPointer<QWidget> gerencia(reinterpret_cast<QWidget *>(m_p->abreGerencia()));
    QPointer<QWidget> reporte = m_p->abreDesdeGerencia("frmReporteIngresos");
    QPointer<QWidget> impresora = m_p->abreDesdeGerencia("frmImpresoraTicket");
    QVERIFY(gerencia && reporte && impresora);
    auto *s = m_p->abreSalir();
    s->findChild<QRadioButton *>("Option1_0")->click();
    s->findChild<QPushButton *>("OKButton")->click();
    // Sorted class names of the widgets held by the MDI subwindows, skipping subwindows without
    // one.
    auto abiertas = [this] {
        QStringList r;
        for (QMdiSubWindow *sub : m_w->area()->subWindowList())
            if (sub->widget()) r << sub->widget()->metaObject()->className();
        r.sort();
        return r;
    };
    // After the change, the login form is the only screen left.
    QTRY_VERIFY2(abiertas() == QStringList{"frmLogin"}, qPrintable(abiertas().join(", ")));
    // Every watched screen has been destroyed, and exactly one login form exists.
    QTRY_VERIFY(!reporte && !impresora && !gerencia && m_w->findChildren<frmLogin *>().size() == 1);
    teclea(pantalla<frmLogin>(), "beto", "y");
    QCOMPARE(sesion().usuario(), QStringLiteral("beto"));
    // The cashier beto gets the front screen and the sales screen, and nothing of the
    // administrator's.
    QCOMPARE(abiertas(), QStringList({"frmFrontVenta", "frmVentas"}));
    // The screens of the menu open anew for whoever asks next.
    QVERIFY(m_p->abreDesdeGerencia("frmReporteIngresos") != nullptr);
}

void TstLogin::cambioTrasCerrarTurno()
{
    usuario("ana", Contrasenas::hash("x"), "ADMI");
    Prueba::ejecuta("insert into turnos (abierto, fechainicio) values ('1', '2026-12-13 08:00:00')");
    Prueba::Mensajero msj;
    teclea(abreLogin(), "ana", "x");
    // Command4 closes the shift, which sets the session's shift to 0 and brings up the exit
    // dialog.
    pantalla<frmFrontVenta>()->findChild<QPushButton *>("Command4")->click();
    QCOMPARE(sesion().turno(), 0LL);
    auto *s = pantalla<frmSalir>();
    QVERIFY(s);
    s->findChild<QRadioButton *>("Option1_0")->click();
    // Messages from closing the shift are dropped, so only those raised by changing user are
    // compared.
    msj.vistos.clear();
    s->findChild<QPushButton *>("OKButton")->click();
    // With no open shift left, the next login opens shift 2, and closed shift 1 stays closed.
    QCOMPARE(msj.textos(), QStringList({"No hay turno abierto", "Turno abierto"}));
    QCOMPARE(Prueba::filas("select id_turno, abierto from turnos order by id_turno"), QStringList({"1|0", "2|1"}));
    QCOMPARE(sesion().turno(), 2LL);
}

void TstLogin::salirSinElegirNoSeCierra()
{
    // The exit dialog's subwindow has no close button and refuses close(), so it stays until an
    // option is taken.
    frmSalir *s = m_p->abreSalir();
    auto *sub = qobject_cast<QMdiSubWindow *>(s->parentWidget());
    QVERIFY(!(sub->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!sub->close());
    QVERIFY(pantalla<frmSalir>());
}

void TstLogin::errorTrasLoginLiberaAlUsuario()
{
    usuario("ana", Contrasenas::hash("x"));
    Prueba::ejecuta("insert into turnos (abierto, fechainicio) values ('1', '2026-12-13 08:00:00')");
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    teclea(abreLogin(), "ana", "x");
    QCOMPARE(Prueba::valor("select enSistema from huser"), QStringLiteral("1"));
    // protegido catches a database deadlock error thrown after login. It ends the program with
    // code 1 and clears ana's enSistema, so she is not left marked.
    protegido([] { throw ErrorBD(1213, "Deadlock found when trying to get lock"); });
    QCOMPARE(fin.codigos, QList<int>{1});
    QCOMPARE(Prueba::valor("select enSistema from huser"), QStringLiteral("0"));
}

int main(int argc, char **argv)
{
    // The application object must exist before the test object, and qExec then runs each private
    // slot with init and cleanup around it.
    Aplicacion app(argc, argv);
    TstLogin t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_login.moc"
