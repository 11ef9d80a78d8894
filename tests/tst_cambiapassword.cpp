/*
 * Drives the password-change form through the real login, the front sales screen and the users
 * catalog, checking both what the user sees and what lands in the huser and bitacora tables. Each
 * test seeds users with usuarios, logs in through entra, which types into the login form, and
 * fills the change form with llena. It then inspects the message boxes captured by
 * Prueba::Mensajero and reads the stored hash and flag back with entraCon and bandera. init
 * rebuilds the main window and program on emptied tables for every data row, and cleanup deletes
 * the window and restores the lock wait timeout that servidorOcupado lowers.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/datos/contrasenas.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/frmcambiapassword.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "management/frmusuarioscatalogo.h"
#include "shift/frmfrontventa.h"
#include "shift/frmlogin.h"
#include "shift/frmsalir.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>

using namespace PruebaVentas;

// Choosing a new password: forced after the login of a user who must, the
// user's own change from the front screen, and a temporary one given by an administrator.
class TstCambiaPassword : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cambioObligadoRechazado_data();
    void cambioObligadoRechazado();
    void cambioObligado();
    void cancelarCierraLaSesion_data();
    void cancelarCierraLaSesion();
    void cambioDesdeElFrente_data();
    void cambioDesdeElFrente();
    void restablecePorAdministrador_data();
    void restablecePorAdministrador();
    void servidorOcupado_data();
    void servidorOcupado();

private:
    // lupita123 (number 1, CAJA) with password `password`, flagged or not; root (2, ADMI,
    // password "secreto2"); shift 1 open.
    static void usuarios(const QString &password, bool cambiar);
    // True only when the hash stored for user 1 verifies against the given plain text, so a test
    // can tell which password is live without knowing the hash format.
    static bool entraCon(const QString &password)
    {
        return Contrasenas::verifica(Prueba::valor("select userpassword from huser where numero = 1"), password)
               == Contrasenas::Resultado::Coincide;
    }
    // Reads the must-change flag of user 1 as text, which the tests compare with "1" or "0".
    static QString bandera() { return Prueba::valor("select cambiarPassword from huser where numero = 1"); }
    // Reuses a login form that is already open, such as the one a logout returns to, or else opens
    // one; the password is typed key by key and submitted with Return, the way a user would.
    frmLogin *entra(const QString &usuario, const QString &password);
    // The current-password box exists only when users change their own password, so it is typed
    // into only when found; the forced and administrator forms have none.
    static void llena(frmCambiaPassword *f, const QString &actual, const QString &nueva, const QString &confirmacion);
    // First descendant of the main window of type T, or null; the tests use it to ask which
    // screens are open.
    template <typename T> T *pantalla() { return m_w->findChild<T *>(); }
    // Recreated in init for every data row and deleted in cleanup.
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
};

void TstCambiaPassword::initTestCase()
{
    // Builds the database once for the whole run; a non-empty text is the error and is shown if it
    // fails.
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstCambiaPassword::init()
{
    Prueba::limpiaTablas();
    // Waits for the main window to be active before any test types into it.
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
}

void TstCambiaPassword::cleanup()
{
    delete m_w;
    m_w = nullptr;
    // servidorOcupado lowers the lock wait on this connection to one second; it is put back here
    // so later tests do not inherit it.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT");
}

void TstCambiaPassword::usuarios(const QString &password, bool cambiar)
{
    // The must-change flag follows cambiar as 1 or 0, while root never has it set.
    Prueba::ejecuta(QString("insert into huser (numero, username, userpassword, nombre, nivel, totalaccesos, enSistema, borrado,"
                            " cambiarPassword) values (1, 'lupita123', '%1', 'Lupita', 'CAJA', 0, 0, 0, %2),"
                            " (2, 'root', '%3', 'Root', 'ADMI', 0, 0, 0, 0)")
                        .arg(Q(Contrasenas::hash(password)))
                        .arg(cambiar ? 1 : 0)
                        .arg(Q(Contrasenas::hash("secreto2"))));
    Prueba::ejecuta("insert into turnos (abierto, fechainicio) values ('1', '2026-12-13 08:00:00')");
}

frmLogin *TstCambiaPassword::entra(const QString &usuario, const QString &password)
{
    frmLogin *f = pantalla<frmLogin>();
    if (!f) f = m_p->abreLogin();
    caja(f, "txtUserName")->setText(usuario);
    QLineEdit *p = caja(f, "txtPassword");
    p->setFocus();
    QTest::keyClicks(p, password);
    QTest::keyClick(p, Qt::Key_Return);
    return f;
}

void TstCambiaPassword::llena(frmCambiaPassword *f, const QString &actual, const QString &nueva, const QString &confirmacion)
{
    if (QLineEdit *a = caja(f, "txtActual")) QTest::keyClicks(a, actual);
    QTest::keyClicks(caja(f, "txtNueva"), nueva);
    QTest::keyClicks(caja(f, "txtConfirma"), confirmacion);
}

void TstCambiaPassword::cambioObligadoRechazado_data()
{
    QTest::addColumn<QString>("nueva");
    QTest::addColumn<QString>("confirmacion");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("corta") << "corta12" << "corta12" << "La contraseña debe tener al menos 8 caracteres.";
    // The leading space and the capitals still hit the user-name rule: the new password is
    // compared trimmed and without regard to case, so it matches the confirmation and equals
    // lupita123.
    QTest::newRow("igual al nombre") << " Lupita123" << "Lupita123" << "La contraseña no puede ser igual al nombre de usuario.";
    QTest::newRow("no coinciden") << "secreto99" << "secreto98" << "La confirmación no es igual a la contraseña; escríbalas otra vez.";
    // Typing back the temporary password is refused as equal to the current one.
    QTest::newRow("la que le dieron") << "temporal1" << "temporal1" << "La contraseña nueva debe ser distinta de la actual.";
    // An empty password fails the length rule rather than a separate one.
    QTest::newRow("vacia") << "" << "" << "La contraseña debe tener al menos 8 caracteres.";
}

void TstCambiaPassword::cambioObligadoRechazado()
{
    QFETCH(QString, nueva);
    QFETCH(QString, confirmacion);
    QFETCH(QString, mensaje);
    usuarios("temporal1", true);
    Prueba::Mensajero msj;
    frmLogin *l = entra("lupita123", "temporal1");
    // The change comes before anything else; the login waits.
    auto *f = pantalla<frmCambiaPassword>();
    QVERIFY(f);
    // The login stays on screen but disabled while the change form is open.
    QVERIFY(!l->isEnabled());
    QVERIFY(!pantalla<frmFrontVenta>());
    // A forced change asks for no current password, since it was just typed at login.
    QVERIFY(!caja(f, "txtActual"));
    QVERIFY(msj.vistos.isEmpty());
    llena(f, {}, nueva, confirmacion);
    // Return in the confirmation box submits the form like the Accept button.
    QTest::keyClick(caja(f, "txtConfirma"), Qt::Key_Return);
    QCOMPARE(msj.textos(), QStringList{mensaje});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Warning);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Verificar"));
    // Nothing stored; the form stays as typed and nothing else opened.
    QCOMPARE(pantalla<frmCambiaPassword>(), f);
    // The rejected text is left as typed, leading space included.
    QCOMPARE(caja(f, "txtNueva")->text(), nueva);
    QVERIFY(entraCon("temporal1"));
    QCOMPARE(bandera(), QStringLiteral("1"));
    QVERIFY(!pantalla<frmFrontVenta>());
    // Only the login was logged; a rejected try writes no entry.
    QCOMPARE(Prueba::filas("select movimiento from bitacora"), QStringList{"Acceso al Sistema"});
}

void TstCambiaPassword::cambioObligado()
{
    usuarios("temporal1", true);
    Prueba::Mensajero msj;
    // Collects any exit codes the program asks for; it must stay empty, so neither the change nor
    // the later logout ends the program.
    Prueba::FinCapturado fin;
    QPointer<frmLogin> l = entra("lupita123", "temporal1");
    auto *f = pantalla<frmCambiaPassword>();
    QCOMPARE(f->windowTitle(), QStringLiteral("Cambiar contraseña"));
    // The surrounding spaces are dropped before comparing and storing, so this passes and
    // nueva-secreta becomes the password.
    llena(f, {}, "  nueva-secreta ", "nueva-secreta");
    boton(f, "cmdAceptar")->click();
    QCOMPARE(msj.textos(), QStringList{"Contraseña cambiada."});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Information);
    // Then the day starts as after any login.
    QTRY_VERIFY(!l);
    QTRY_VERIFY(!pantalla<frmCambiaPassword>());
    QVERIFY(pantalla<frmFrontVenta>());
    QCOMPARE(m_w->StatusBar1()->findChild<QLabel *>("Panel5")->text(), QStringLiteral("Usuario: lupita123"));
    QVERIFY(entraCon("nueva-secreta"));
    QVERIFY(!entraCon("temporal1"));
    QCOMPARE(bandera(), QStringLiteral("0"));
    QCOMPARE(Prueba::valor("select enSistema from huser where numero = 1"), QStringLiteral("1"));
    // The change is logged after the access, under the user's own name.
    QCOMPARE(Prueba::filas("select UserId, movimiento from bitacora order by id_bitacora"),
             QStringList({"lupita123|Acceso al Sistema", "lupita123|Cambio de contraseña"}));

    // The next login goes straight in.
    pantalla<frmFrontVenta>()->Salir();
    // The exit dialog's first option is chosen; the login that follows shows it leads back to the
    // login screen rather than ending the program.
    auto *s = pantalla<frmSalir>();
    s->findChild<QRadioButton *>("Option1_0")->click();
    s->findChild<QPushButton *>("OKButton")->click();
    // Cleared so only messages from the second login are counted.
    msj.vistos.clear();
    l = entra("lupita123", "nueva-secreta");
    QTRY_VERIFY(!l);
    // With the flag cleared, no message or change form appears.
    QVERIFY(msj.vistos.isEmpty());
    QVERIFY(!pantalla<frmCambiaPassword>());
    QVERIFY(pantalla<frmFrontVenta>());
    QVERIFY(fin.codigos.isEmpty());
}

void TstCambiaPassword::cancelarCierraLaSesion_data()
{
    QTest::addColumn<bool>("porLaVentana");
    QTest::newRow("boton cancelar") << false;
    QTest::newRow("cerrando la ventana") << true;
}

void TstCambiaPassword::cancelarCierraLaSesion()
{
    QFETCH(bool, porLaVentana);
    usuarios("temporal1", true);
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    frmLogin *l = entra("lupita123", "temporal1");
    auto *f = pantalla<frmCambiaPassword>();
    // The login has already marked the user as in the system before the change form shows.
    QCOMPARE(Prueba::valor("select enSistema from huser where numero = 1"), QStringLiteral("1"));
    // Closing the MDI frame that holds the form must act exactly like Cancel.
    if (porLaVentana) qobject_cast<QMdiSubWindow *>(f->parentWidget())->close();
    else boton(f, "cmdCancelar")->click();
    QTRY_VERIFY(!pantalla<frmCambiaPassword>());
    // Logged out: the mark cleared, back at the login, nothing changed.
    QCOMPARE(Prueba::valor("select concat_ws('|', enSistema, ifnull(marcaEquipo, '-'), cambiarPassword) from huser where numero = 1"),
             QStringLiteral("0|-|1"));
    QCOMPARE(pantalla<frmLogin>(), l);
    QVERIFY(l->isEnabled());
    // The password box is emptied for the next try.
    QCOMPARE(caja(l, "txtPassword")->text(), QString());
    QVERIFY(!pantalla<frmFrontVenta>());
    QVERIFY(entraCon("temporal1"));
    QVERIFY(msj.vistos.isEmpty());
    QVERIFY(fin.codigos.isEmpty());
    // The timer named timerLatido is no longer running after the logout.
    QVERIFY(!m_p->findChild<QTimer *>("timerLatido")->isActive());
    // The next try asks again.
    entra("lupita123", "temporal1");
    QVERIFY(pantalla<frmCambiaPassword>());
    QVERIFY(!pantalla<frmFrontVenta>());
}

void TstCambiaPassword::cambioDesdeElFrente_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("nueva");
    QTest::addColumn<QString>("confirmacion");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("correcta") << "secreto1" << "secreto77" << "secreto77" << "Contraseña cambiada.";
    QTest::newRow("actual equivocada") << "secreto9" << "secreto77" << "secreto77" << "La contraseña actual no es correcta.";
    // An empty current password is reported as wrong, not as missing.
    QTest::newRow("actual vacia") << "" << "secreto77" << "secreto77" << "La contraseña actual no es correcta.";
    QTest::newRow("corta") << "secreto1" << "1234567" << "1234567" << "La contraseña debe tener al menos 8 caracteres.";
    QTest::newRow("no coinciden") << "secreto1" << "secreto77" << "secreto78" << "La confirmación no es igual a la contraseña; escríbalas otra vez.";
    // Reusing the current password is refused even though it passes the other rules.
    QTest::newRow("la misma") << "secreto1" << "secreto1" << "secreto1" << "La contraseña nueva debe ser distinta de la actual.";
}

void TstCambiaPassword::cambioDesdeElFrente()
{
    QFETCH(QString, actual);
    QFETCH(QString, nueva);
    QFETCH(QString, confirmacion);
    QFETCH(QString, mensaje);
    usuarios("secreto1", false);
    Prueba::Mensajero msj;
    entra("lupita123", "secreto1");
    auto *frente = pantalla<frmFrontVenta>();
    QVERIFY(frente);
    QVERIFY(msj.vistos.isEmpty());
    QToolButton *b = boton(frente, "cmdCambiaPassword");
    QVERIFY(b && !b->icon().isNull());
    QCOMPARE(b->toolTip(), QStringLiteral("Cambiar contraseña"));
    b->click();
    QPointer<frmCambiaPassword> f = pantalla<frmCambiaPassword>();
    QVERIFY(f);
    // The front screen is disabled while the form is open and enabled again only after a
    // successful change.
    QVERIFY(!frente->isEnabled());
    llena(f, actual, nueva, confirmacion);
    boton(f, "cmdAceptar")->click();
    QCOMPARE(msj.textos(), QStringList{mensaje});
    // Every rejected row leaves the form open, the password as it was and no change entry in the
    // log.
    if (mensaje != "Contraseña cambiada.") {
        QVERIFY(f);
        QVERIFY(entraCon("secreto1"));
        QCOMPARE(Prueba::valor("select count(*) from bitacora where movimiento = 'Cambio de contraseña'"), QStringLiteral("0"));
        return;
    }
    QTRY_VERIFY(!f);
    QVERIFY(frente->isEnabled());
    QVERIFY(entraCon(nueva));
    QVERIFY(!entraCon("secreto1"));
    QCOMPARE(bandera(), QStringLiteral("0"));
    // Only the newest entry is checked, since the login wrote one before it.
    QCOMPARE(Prueba::filas("select UserId, movimiento from bitacora order by id_bitacora desc limit 1"),
             QStringList{"lupita123|Cambio de contraseña"});
}

void TstCambiaPassword::restablecePorAdministrador_data()
{
    QTest::addColumn<QString>("nueva");
    QTest::addColumn<QString>("confirmacion");
    QTest::addColumn<QString>("mensaje");
    // The success message names the target user, taken from the selected row.
    QTest::newRow("correcta") << "temporal9" << "temporal9" << "Contraseña temporal guardada. lupita123 deberá cambiarla al entrar.";
    QTest::newRow("no coinciden") << "temporal9" << "temporal8" << "La confirmación no es igual a la contraseña; escríbalas otra vez.";
    QTest::newRow("corta") << "temp" << "temp" << "La contraseña debe tener al menos 8 caracteres.";
    // The name rule ignores case, so the capitalised user name is refused too.
    QTest::newRow("igual al nombre") << "LUPITA123" << "LUPITA123" << "La contraseña no puede ser igual al nombre de usuario.";
}

void TstCambiaPassword::restablecePorAdministrador()
{
    QFETCH(QString, nueva);
    QFETCH(QString, confirmacion);
    QFETCH(QString, mensaje);
    usuarios("olvidada1", false);
    Sesion &s = m_p->sesion();
    // The session is set to the administrator directly, without a login, so the log holds no
    // access entry and stays empty when the change is refused.
    s.ponUsuario("root", "ADMI");
    auto *l = new frmUsuariosCatalogo(s);
    m_w->abre(l);
    QToolButton *b = boton(l, "cmdResetPassword");
    QVERIFY(b && !b->icon().isNull() && !b->toolTip().isEmpty());
    // Without a selected row nothing opens.
    b->click();
    QVERIFY(!pantalla<frmCambiaPassword>());
    // Selects the first grid row; the success text shows the target is lupita123.
    clicFila(l->lsGridUsuarios(), 0);
    b->click();
    QPointer<frmCambiaPassword> f = pantalla<frmCambiaPassword>();
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QStringLiteral("Restablecer contraseña"));
    QVERIFY(!caja(f, "txtActual"));
    // The catalog is disabled while the form is open.
    QVERIFY(!l->isEnabled());
    // Message capture starts only here, after the form has opened.
    Prueba::Mensajero msj;
    llena(f, {}, nueva, confirmacion);
    boton(f, "cmdAceptar")->click();
    QCOMPARE(msj.textos(), QStringList{mensaje});
    if (!mensaje.startsWith("Contraseña temporal")) {
        QVERIFY(f);
        QVERIFY(entraCon("olvidada1"));
        QCOMPARE(bandera(), QStringLiteral("0"));
        QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("0"));
        return;
    }
    QTRY_VERIFY(!f);
    QVERIFY(l->isEnabled());
    QVERIFY(entraCon("temporal9"));
    // A temporary password sets the must-change flag.
    QCOMPARE(bandera(), QStringLiteral("1"));
    // The entry is written under the administrator's name and names the target user.
    QCOMPARE(Prueba::filas("select UserId, movimiento from bitacora"), QStringList{"root|Contraseña temporal para lupita123"});
    // The list shows what it showed, no flag nor password among its columns.
    ListGrid *g = l->lsGridUsuarios();
    QCOMPARE(g->columnas(), 8);
    QCOMPARE(g->texto(0, 2), QString());

    // The user gets in with it, and is asked for a password of her own first.
    msj.vistos.clear();
    entra("lupita123", "temporal9");
    QVERIFY(pantalla<frmCambiaPassword>());
    QVERIFY(!pantalla<frmFrontVenta>());
}

void TstCambiaPassword::servidorOcupado_data()
{
    QTest::addColumn<bool>("temporal");
    QTest::newRow("cambio propio") << false;
    QTest::newRow("contraseña temporal") << true;
}

void TstCambiaPassword::servidorOcupado()
{
    QFETCH(bool, temporal);
    usuarios("secreto1", false);
    Sesion &s = m_p->sesion();
    s.ponUsuario(temporal ? "root" : "lupita123", temporal ? "ADMI" : "CAJA");
    // Built directly rather than through a screen: Temporal targets user 1, lupita123, while
    // Propia changes the session user's own password.
    auto *f = new frmCambiaPassword(temporal ? CambioPassword(s, CambioPassword::Tipo::Temporal, 1, "lupita123")
                                             : CambioPassword(s, CambioPassword::Tipo::Propia));
    m_w->abre(f);
    llena(f, "secreto1", "secreto77", "secreto77");
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    // Bounds how long this connection waits for a locked row to one second, so the save fails
    // quickly instead of hanging.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    {
        // Another till holds the user's row meanwhile.
        std::unique_ptr<Conexion> otra = Prueba::otraConexion();
        Transaccion tx(*otra);
        otra->Execute("select * from huser where numero = 1 for update");
        boton(f, "cmdAceptar")->click();
    }
    QCOMPARE(msj.vistos.size(), 1);
    // The lock failure reaches the user as one critical message carrying the server's code 1205;
    // the program is not ended, nothing is saved and the form stays open.
    QVERIFY2(msj.vistos[0].texto.contains("1205"), qPrintable(msj.vistos[0].texto));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Contraseña no guardada"));
    QVERIFY(fin.codigos.isEmpty());
    QVERIFY(entraCon("secreto1"));
    QCOMPARE(bandera(), QStringLiteral("0"));
    QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("0"));
    QVERIFY(f->isVisible());
}

int main(int argc, char **argv)
{
    // Widgets need the application object before any test runs.
    Aplicacion app(argc, argv);
    TstCambiaPassword t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_cambiapassword.moc"
