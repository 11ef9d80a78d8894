/*
 * Exercises the user screens, the list (frmUsuariosCatalogo) and the new-user form (frmUsuarios),
 * together with the Usuarios logic behind them, against the test database. Every test starts from
 * emptied tables, a fresh main window and a session held by the administrator ana (init). It then
 * seeds huser rows through usuario() and opens the list with abreLista and the form with abreAlta.
 * It clicks the real widgets and checks the boxes caught by Prueba::Mensajero and the rows left in
 * huser. The two concurrency tests go through enDosCajas, where two tills on their own connections
 * compete for the same user rows. cleanup drops the window and session and restores the lock wait
 * timeout that servidorOcupado shortens.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "foundation/datos/contrasenas.h"
#include "foundation/datos/sesion.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "management/frmusuarios.h"
#include "management/frmusuarioscatalogo.h"
#include "management/usuarios.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>

using namespace PruebaVentas;

// The system's users: the list, adding a user and marking one deleted.
class TstUsuarios : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lista();
    void botonesSiguenLaFila_data();
    void botonesSiguenLaFila();
    void formaDeAlta();
    void alta_data();
    void alta();
    void altaRechazada_data();
    void altaRechazada();
    void borra_data();
    void borra();
    void borraSinFila();
    void servidorOcupado_data();
    void servidorOcupado();
    void dosCajasAgreganElMismoNombre();
    void dosCajasBorranDosAdministradores();

private:
    // A user row; every one carries the same stored password hash.
    void usuario(long long numero, const QString &nombre, const QString &nivel, int borrado = 0);
    // Opens the list in the main window, bound to the test's session, so it acts as ana the
    // administrator.
    frmUsuariosCatalogo *abreLista();
    // The new-user form, opened from the list's button.
    frmUsuarios *abreAlta(frmUsuariosCatalogo *l);
    // The level is chosen with findText, so a level not in the combo, such as "", leaves the index
    // at -1 and no level selected.
    static void llena(frmUsuarios *f, const QString &usuario, const QString &password, const QString &confirmacion,
                      const QString &nivel, const QString &nombre);
    // Looks up a user's row by the numero shown in column 0, scanning every row; returns -1 when
    // the user is not listed.
    static int filaDe(const ListGrid *g, long long numero)
    {
        for (int i = 0; i < g->filas(); ++i)
            if (g->texto(i, 0) == QString::number(numero)) return i;
        return -1;
    }
    // Each user as numero|borrado, by numero.
    static QStringList borrados() { return Prueba::filas("select numero, borrado from huser order by numero"); }
    // Runs the work on two tills at once, each on its own connection with the
    // cashier zoe logged in; their answers sorted, or the error one of them met.
    static QStringList enDosCajas(const std::function<QString(Usuarios &, int)> &trabajo);
    // Created in init and deleted in cleanup, so each test gets its own main window.
    MDIPrincipal *m_w = nullptr;
    // Works on Prueba::bd(), the same connection the test reads and locks through; reset in
    // cleanup after the window is gone.
    std::unique_ptr<Sesion> m_sesion;
    // Computed once in initTestCase and written into every seeded row; any of them would log in
    // with secreto123.
    QString m_hash;
};

void TstUsuarios::initTestCase()
{
    // An empty string means the test database is ready; anything else is the reason it is not.
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    m_hash = Contrasenas::hash("secreto123");
}

void TstUsuarios::init()
{
    // Tables are emptied before the window opens, so nothing a previous test stored shows up in
    // the new list.
    Prueba::limpiaTablas();
    // Waits for the window to be active, since tests below check focus, geometry and the active
    // subwindow.
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_sesion = std::make_unique<Sesion>(Prueba::bd());
    m_sesion->ponUsuario("ana", "ADMI");
}

void TstUsuarios::cleanup()
{
    delete m_w;
    m_w = nullptr;
    m_sesion.reset();
    // servidorOcupado lowers the wait to one second on this shared connection; putting it back
    // keeps later tests from failing on ordinary lock waits.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT");
}

void TstUsuarios::usuario(long long numero, const QString &nombre, const QString &nivel, int borrado)
{
    // totalaccesos is 3 and enSistema 0 for every seeded row; the full name is always "Nombre de "
    // plus the username, which lista's expected rows rely on.
    Prueba::ejecuta(QString("insert into huser (numero, username, userpassword, nombre, nivel, totalaccesos, enSistema, borrado) "
                            "values (%1, '%2', '%3', 'Nombre de %2', '%4', 3, 0, %5)")
                        .arg(numero)
                        .arg(Q(nombre), Q(m_hash), Q(nivel))
                        .arg(borrado));
}

frmUsuariosCatalogo *TstUsuarios::abreLista()
{
    auto *l = new frmUsuariosCatalogo(*m_sesion);
    m_w->abre(l);
    return l;
}

frmUsuarios *TstUsuarios::abreAlta(frmUsuariosCatalogo *l)
{
    boton(l, "cmdAgregarUsuario")->click();
    // The form is taken from the list rather than searched for, so tests can also check that the
    // list keeps pointing at the same form.
    return l->alta();
}

void TstUsuarios::llena(frmUsuarios *f, const QString &usuario, const QString &password, const QString &confirmacion,
                        const QString &nivel, const QString &nombre)
{
    caja(f, "txtUserName")->setText(usuario);
    caja(f, "txtPassword")->setText(password);
    caja(f, "txtPasswordCon")->setText(confirmacion);
    auto *nivelCombo = f->findChild<QComboBox *>("Combo1");
    nivelCombo->setCurrentIndex(nivelCombo->findText(nivel));
    caja(f, "txtNombre")->setText(nombre);
}

void TstUsuarios::lista()
{
    usuario(1, "zoe", "CAJA");
    usuario(2, "ana", "ADMI");
    // Two rows named beto, one deleted, show that deleted users stay listed and that rows are
    // ordered by username, not by numero.
    usuario(3, "beto", "ADMI", 1);
    usuario(4, "beto", "CAJA");
    // A NULL totalaccesos must come out as an empty cell, as in the third expected row.
    Prueba::ejecuta("update huser set totalaccesos = NULL, enSistema = 1 where numero = 4");
    frmUsuariosCatalogo *l = abreLista();
    QCOMPARE(l->objectName(), QStringLiteral("frmUsuariosCatalogo"));
    QCOMPARE(etiqueta(l, "Label1")->text(), QStringLiteral("Usuarios del Sistema"));
    ListGrid *g = l->lsGridUsuarios();
    QCOMPARE(g->objectName(), QStringLiteral("lsGridUsuarios"));
    QStringList encabezados;
    for (int c = 0; c < g->columnas(); ++c) encabezados << g->encabezado(c);
    QCOMPARE(encabezados,
             QStringList({"numero", "username", "userpassword", "nombre", "nivel", "totalaccesos", "enSistema", "borrado"}));
    // By name, deleted users included; no password nor hash reaches the screen.
    QCOMPARE(filas(g), QStringList({"2|ana||Nombre de ana|ADMI|3|0|0", "3|beto||Nombre de beto|ADMI|3|0|1",
                                    "4|beto||Nombre de beto|CAJA||1|0", "1|zoe||Nombre de zoe|CAJA|3|0|0"}));
    // Column 2 holds userpassword; width 0 hides it, on top of its cells being blank.
    QCOMPARE(g->anchoColumna(2), 0);
    QCOMPARE(g->anchoColumna(4), g->twipsAPixeles(2700));
    // Each tool button is a square 480 twips on a side, converted by the grid's own factor.
    const int lado = g->twipsAPixeles(480);
    for (auto [nombre, tip] : {std::pair{"cmdAgregarUsuario", "Agregar"}, {"cmdBorrarUsuario", "Eliminar"},
                               {"cmdResetPassword", "Restablecer contraseña"},
                               {"cmdLiberaUsuario", "Liberar usuario que quedó en el sistema"}}) {
        QToolButton *b = boton(l, nombre);
        QVERIFY2(b && !b->icon().isNull(), nombre);
        QCOMPARE(b->toolTip(), QString::fromUtf8(tip));
        QCOMPARE(b->size(), QSize(lado, lado));
    }
    QVERIFY(boton(l, "Image3") && !boton(l, "Image3")->icon().isNull());
    // The QPointer becomes null once the list is destroyed; QTRY_VERIFY keeps polling because the
    // deletion may come later in the event loop.
    QPointer<frmUsuariosCatalogo> vivo(l);
    boton(l, "Image3")->click();
    QTRY_VERIFY(!vivo);
}

void TstUsuarios::botonesSiguenLaFila_data()
{
    // The buttons are checked against the first and the third row, so they must move with the
    // selection and not sit at a fixed place.
    QTest::addColumn<int>("renglon");
    QTest::newRow("primera") << 0;
    QTest::newRow("tercera") << 2;
}

void TstUsuarios::botonesSiguenLaFila()
{
    QFETCH(int, renglon);
    for (int n = 1; n <= 4; ++n) usuario(n, "u" + QString::number(n), "CAJA");
    frmUsuariosCatalogo *l = abreLista();
    ListGrid *g = l->lsGridUsuarios();
    QToolButton *borrar = boton(l, "cmdBorrarUsuario"), *agregar = boton(l, "cmdAgregarUsuario");
    const auto y = [l](QWidget *w) { return w->mapTo(l, QPoint()).y(); };
    const int columna = borrar->mapTo(l, QPoint()).x();
    clicFila(g, renglon);
    // The delete button's top sits 1000 twips below the top of the clicked row, both measured in
    // the list's coordinates.
    QCOMPARE(y(borrar), g->mapTo(l, QPoint(0, g->topeFila(renglon))).y() + g->twipsAPixeles(1000));
    // At least one button height below, so the two buttons never overlap.
    QVERIFY(y(agregar) >= y(borrar) + g->twipsAPixeles(480));
    // The password and freeing buttons follow under them, in the same column.
    QVERIFY(y(boton(l, "cmdResetPassword")) >= y(agregar) + g->twipsAPixeles(480));
    QVERIFY(y(boton(l, "cmdLiberaUsuario")) >= y(boton(l, "cmdResetPassword")) + g->twipsAPixeles(480));
    // All four buttons line up on the delete button's x.
    for (const char *b : {"cmdBorrarUsuario", "cmdAgregarUsuario", "cmdResetPassword", "cmdLiberaUsuario"})
        QCOMPARE(boton(l, b)->mapTo(l, QPoint()).x(), columna);
}

void TstUsuarios::formaDeAlta()
{
    usuario(1, "ana", "ADMI");
    frmUsuariosCatalogo *l = abreLista();
    QPointer<frmUsuarios> f = abreAlta(l);
    QVERIFY(f);
    QCOMPARE(f->objectName(), QStringLiteral("frmUsuarios"));
    QCOMPARE(etiqueta(f, "Label1")->text(), QStringLiteral("Alta de Usuarios"));
    QStringList rotulos;
    for (const char *n : {"Label2", "Label3", "Label4", "Label5", "Label6"}) rotulos << etiqueta(f, n)->text();
    QCOMPARE(rotulos, QStringList({"Usuario", "Contraseña", "Confirmar Contraseña", "Nivel de Seguridad:", "Nombre Completo:"}));
    QCOMPARE(caja(f, "txtPassword")->echoMode(), QLineEdit::Password);
    QCOMPARE(caja(f, "txtPasswordCon")->echoMode(), QLineEdit::Password);
    auto *nivel = f->findChild<QComboBox *>("Combo1");
    QVERIFY(!nivel->isEditable());
    QCOMPARE(QStringList({nivel->itemText(0), nivel->itemText(1)}), QStringList({"ADMI", "CAJA"}));
    QCOMPARE(nivel->count(), 2);
    // No level is preselected, so a new user never gets one without a choice.
    QCOMPARE(nivel->currentIndex(), -1);
    QCOMPARE(boton(f, "Image2")->toolTip(), QStringLiteral("Guardar"));
    QCOMPARE(boton(f, "Image1")->toolTip(), QStringLiteral("Salir"));
    // Centred in the main window; the list stays usable.
    auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
    QVERIFY(sub);
    const QPoint c = sub->geometry().center(), a = m_w->area()->viewport()->rect().center();
    // A tolerance of one pixel allows for rounding when an odd size is halved.
    QVERIFY2(qAbs(c.x() - a.x()) <= 1 && qAbs(c.y() - a.y()) <= 1, qPrintable(QString("%1,%2").arg(c.x()).arg(c.y())));
    QVERIFY(l->isEnabled());
    // A second click brings the same form back to the front.
    m_w->area()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(l->parentWidget()));
    QCOMPARE(abreAlta(l), f.data());
    // Exactly one form exists, so the second click opened no new one.
    QCOMPARE(m_w->findChildren<frmUsuarios *>().size(), 1);
    QCOMPARE(m_w->area()->activeSubWindow(), sub);
    // Salir stores nothing.
    Prueba::Mensajero msj;
    llena(f, "pepe", "secreto123", "secreto123", "CAJA", "Pepe");
    boton(f, "Image1")->click();
    QTRY_VERIFY(!f);
    QVERIFY(msj.vistos.isEmpty());
    // Only the seeded ana row is in huser after Salir.
    QCOMPARE(Prueba::valor("select count(*) from huser"), QStringLiteral("1"));
    // A new form opens after it; closing the list closes it too.
    f = abreAlta(l);
    QVERIFY(f);
    QPointer<frmUsuariosCatalogo> lista(l);
    boton(l, "Image3")->click();
    QTRY_VERIFY(!lista);
    QTRY_VERIFY(!f);
}

void TstUsuarios::alta_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmacion");
    QTest::addColumn<QString>("nivel");
    QTest::addColumn<QString>("nombre");
    // Fields joined with "|"; totalaccesos, enSistema and borrado are always 0 for a new user.
    QTest::addColumn<QString>("guardado");  // username|nombre|nivel|totalaccesos|enSistema|borrado
    QTest::addColumn<QString>("clave");     // the password that logs in
    QTest::newRow("cajero") << "lulu" << "secreto123" << "secreto123" << "CAJA" << "Lucía López"
                            << "lulu|Lucía López|CAJA|0|0|0" << "secreto123";
    // The password is trimmed before it is compared with the confirmation, so "  secreto 123 "
    // matches "secreto 123"; the inner blank is kept.
    QTest::newRow("blancos alrededor") << "  lulu  " << "  secreto 123 " << "secreto 123" << "ADMI" << "  Lucía López "
                                       << "lulu|Lucía López|ADMI|0|0|0" << "secreto 123";
    // Quotes and backslashes must be stored as typed, both in the username and in the full name.
    QTest::newRow("comillas y diagonales") << "o'brien\\" << "pa'ss\\word" << "pa'ss\\word" << "CAJA"
                                           << "D'Ávila \"Ñandú\" \\n" << "o'brien\\|D'Ávila \"Ñandú\" \\n|CAJA|0|0|0"
                                           << "pa'ss\\word";
    // Eight characters is the shortest accepted password, and an empty full name is stored as
    // empty.
    QTest::newRow("ocho caracteres, sin nombre completo") << "lulu" << "12345678" << "12345678" << "CAJA" << ""
                                                          << "lulu||CAJA|0|0|0" << "12345678";
    // The name of a deleted user can be given again.
    QTest::newRow("nombre de un usuario borrado") << "memo" << "secreto123" << "secreto123" << "CAJA" << "Memo"
                                                  << "memo|Memo|CAJA|0|0|0" << "secreto123";
    // 50 copies of one two-byte character fill the username, and 100 characters that each take
    // four UTF-8 bytes and two UTF-16 units fill the full name, so the limits count characters,
    // not QString units or bytes.
    const QString u50(50, QChar(0xF1)), n100 = QString::fromUtf8("\xF0\x9F\x8D\xBA").repeated(100);
    QTest::newRow("textos al tope de su columna") << u50 << "secreto123" << "secreto123" << "ADMI" << n100
                                                  << u50 + "|" + n100 + "|ADMI|0|0|0" << "secreto123";
}

void TstUsuarios::alta()
{
    QFETCH(QString, usuario);
    QFETCH(QString, password);
    QFETCH(QString, confirmacion);
    QFETCH(QString, nivel);
    QFETCH(QString, nombre);
    QFETCH(QString, guardado);
    QFETCH(QString, clave);
    // Row 1 is a live administrator and row 2 a deleted memo, so the new user is always the one
    // row with numero above 2.
    this->usuario(1, "ana", "ADMI");
    this->usuario(2, "memo", "CAJA", 1);
    Prueba::Mensajero msj;
    frmUsuariosCatalogo *l = abreLista();
    QPointer<frmUsuarios> f = abreAlta(l);
    llena(f, usuario, password, confirmacion, nivel, nombre);
    boton(f, "Image2")->click();
    // Exactly one message, the confirmation, and no warning before it.
    QCOMPARE(msj.textos(), QStringList{"Usuario agregado al sistema"});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Information);
    QTRY_VERIFY(!f);
    QCOMPARE(Prueba::filas("select username, nombre, nivel, totalaccesos, enSistema, borrado from huser where numero > 2"),
             QStringList{guardado});
    // Stored as a hash of the trimmed password, which logs the user in.
    const QString guardada = Prueba::valor("select userpassword from huser where numero > 2");
    QVERIFY2(Contrasenas::esHash(guardada), qPrintable(guardada));
    QCOMPARE(Contrasenas::verifica(guardada, clave), Contrasenas::Resultado::Coincide);
    const QString nuevo = Prueba::valor("select numero from huser where numero > 2");
    // Login goes by the trimmed username, the same name that was stored.
    const auto entra = Contrasenas::verificaUsuario(Prueba::bd(), usuario.trimmed(), clave);
    QVERIFY(entra);
    QCOMPARE(QString::number(entra->numero), nuevo);
    // The administrator knows it: it is a first password, changed at the first login.
    QVERIFY(entra->cambiarPassword);
    // The list shows the new user at once, without the password.
    ListGrid *g = l->lsGridUsuarios();
    const int fila = filaDe(g, nuevo.toLongLong());
    QVERIFY(fila >= 0);
    QCOMPARE(g->texto(fila, 1), guardado.section('|', 0, 0));
    QCOMPARE(g->texto(fila, 2), QString());
    QCOMPARE(g->anchoColumna(2), 0);
    // Three rows: ana, the deleted memo and the new user.
    QCOMPARE(g->filas(), 3);
}

void TstUsuarios::altaRechazada_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmacion");
    QTest::addColumn<QString>("nivel");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("mensaje");  // how the message starts
    const QString ok = "secreto123";
    QTest::newRow("usuario vacio") << "" << ok << ok << "CAJA" << "X" << "Escriba el nombre de usuario.";
    QTest::newRow("usuario en blanco") << "   " << ok << ok << "CAJA" << "X" << "Escriba el nombre de usuario.";
    // A username one character over the limit of 50.
    QTest::newRow("usuario de 51") << QString(51, 'u') << ok << ok << "CAJA" << "X"
                                   << "Verifique el Usuario: tiene 51 caracteres y caben 50.";
    QTest::newRow("contraseña de 7") << "lulu" << "siete12" << "siete12" << "CAJA" << "X"
                                     << "La contraseña debe tener al menos 8 caracteres.";
    QTest::newRow("7 sin los blancos") << "lulu" << "  siete12  " << "  siete12  " << "CAJA" << "X"
                                       << "La contraseña debe tener al menos 8 caracteres.";
    QTest::newRow("contraseña vacia") << "lulu" << "" << "" << "CAJA" << "X" << "La contraseña debe tener al menos 8 caracteres.";
    QTest::newRow("contraseña igual al usuario") << "lupita123" << "lupita123" << "lupita123" << "CAJA" << "X"
                                                 << "La contraseña no puede ser igual al nombre de usuario.";
    // The check trims both values and ignores case: " Lupita123" and "lupita123 " count as equal.
    QTest::newRow("igual salvo mayusculas y blancos") << " Lupita123" << "lupita123 " << "lupita123" << "CAJA" << "X"
                                                      << "La contraseña no puede ser igual al nombre de usuario.";
    QTest::newRow("confirmacion distinta") << "lulu" << ok << "secreto124" << "CAJA" << "X"
                                           << "La confirmación no es igual a la contraseña";
    QTest::newRow("confirmacion vacia") << "lulu" << ok << "" << "CAJA" << "X" << "La confirmación no es igual a la contraseña";
    // An empty level matches no combo entry, so the form has no level to store.
    QTest::newRow("sin nivel") << "lulu" << ok << ok << "" << "X" << "Elija el Nivel de Seguridad: ADMI o CAJA.";
    QTest::newRow("nombre completo de 101") << "lulu" << ok << ok << "CAJA" << QString(101, 'n')
                                            << "Verifique el Nombre Completo: tiene 101 caracteres y caben 100.";
    QTest::newRow("usuario existente") << "pepe" << ok << ok << "CAJA" << "X" << "Ya existe el usuario pepe";
    // The message repeats the trimmed name as typed, PEPE, even though the stored row is pepe.
    QTest::newRow("existente salvo mayusculas y blancos") << " PEPE  " << ok << ok << "ADMI" << "X" << "Ya existe el usuario PEPE";
}

void TstUsuarios::altaRechazada()
{
    QFETCH(QString, usuario);
    QFETCH(QString, password);
    QFETCH(QString, confirmacion);
    QFETCH(QString, nivel);
    QFETCH(QString, nombre);
    QFETCH(QString, mensaje);
    // A live pepe and a deleted pepe; the live row alone is what makes the name taken.
    this->usuario(1, "pepe", "CAJA");
    this->usuario(2, "pepe", "ADMI", 1);
    Prueba::Mensajero msj;
    frmUsuariosCatalogo *l = abreLista();
    frmUsuarios *f = abreAlta(l);
    llena(f, usuario, password, confirmacion, nivel, nombre);
    boton(f, "Image2")->click();
    QCOMPARE(msj.vistos.size(), 1);
    QVERIFY2(msj.vistos[0].texto.startsWith(mensaje), qPrintable(msj.vistos[0].texto));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Warning);
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Verificar"));
    // Nothing stored; the form stays as typed.
    QCOMPARE(Prueba::valor("select count(*) from huser"), QStringLiteral("2"));
    // The list still refers to the same open form, so the user can correct it and save again.
    QCOMPARE(l->alta(), f);
    QVERIFY(f->isVisible());
    QCOMPARE(caja(f, "txtUserName")->text(), usuario);
    QCOMPARE(caja(f, "txtPassword")->text(), password);
    QCOMPARE(l->lsGridUsuarios()->filas(), 2);
}

void TstUsuarios::borra_data()
{
    // Users: 1 ana ADMI (logged in here), 2 root ADMI, 3 zoe CAJA, 4 ana ADMI deleted.
    QTest::addColumn<QString>("antes");     // a change to those rows first
    QTest::addColumn<long long>("numero");  // the row clicked
    QTest::addColumn<QString>("motivo");    // how the refusal starts; empty: deleted
    // Rows listed as numero, the state to prepare with SQL (empty for none), and the refusal
    // expected (empty when the deletion goes through).
    QTest::newRow("cajero") << "" << 3LL << "";
    QTest::newRow("administrador con otro vigente") << "" << 2LL << "";
    // Row 4 carries the session's username but is already deleted, so it is not taken as the
    // session's user and the deletion goes through.
    QTest::newRow("fila borrada con el nombre de la sesion") << "" << 4LL << "";
    QTest::newRow("el usuario de la sesion") << "" << 1LL << "No puede borrar al usuario ana";
    // Neither a deleted administrator nor a level in other letters counts.
    QTest::newRow("el ultimo administrador")
        << "update huser set nivel = 'admi' where numero = 1" << 2LL << "No puede borrar al último administrador";
    // With root deleted, ana is both the last administrator and the session's user; the session
    // rule is the one reported.
    QTest::newRow("el ultimo, que es el de la sesion")
        << "update huser set borrado = 1 where numero = 2" << 1LL << "No puede borrar al usuario ana";
}

void TstUsuarios::borra()
{
    QFETCH(QString, antes);
    QFETCH(long long, numero);
    QFETCH(QString, motivo);
    usuario(1, "ana", "ADMI");
    usuario(2, "root", "ADMI");
    usuario(3, "zoe", "CAJA");
    usuario(4, "ana", "ADMI", 1);
    if (!antes.isEmpty()) Prueba::ejecuta(antes);
    const QStringList previos = borrados();
    Prueba::Mensajero msj;
    frmUsuariosCatalogo *l = abreLista();
    ListGrid *g = l->lsGridUsuarios();
    clicFila(g, filaDe(g, numero));
    boton(l, "cmdBorrarUsuario")->click();
    QCOMPARE(msj.vistos.size(), 1);
    if (motivo.isEmpty()) {
        // Deleted without a question; the row stays listed, now deleted.
        QCOMPARE(msj.vistos[0].texto, QStringLiteral("Usuario Borrado"));
        QCOMPARE(msj.vistos[0].icono, QMessageBox::NoIcon);
        QCOMPARE(msj.vistos[0].botones, QMessageBox::StandardButtons(QMessageBox::Ok));
        QStringList esperados = previos;
        // borrados() is ordered by numero and the rows are 1 to 4, so numero minus one is the
        // clicked row's index; for row 4 the entry was already "4|1".
        esperados[int(numero) - 1] = QString::number(numero) + "|1";
        QCOMPARE(borrados(), esperados);
        QCOMPARE(g->filas(), 4);
        // Column 7 holds borrado.
        QCOMPARE(g->texto(filaDe(g, numero), 7), QStringLiteral("1"));
    } else {
        QVERIFY2(msj.vistos[0].texto.startsWith(motivo), qPrintable(msj.vistos[0].texto));
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
        QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Usuario no borrado"));
        QCOMPARE(borrados(), previos);
        QCOMPARE(g->texto(filaDe(g, numero), 7), QStringLiteral("0"));
    }
    QVERIFY(l->isVisible());
}

void TstUsuarios::borraSinFila()
{
    usuario(1, "root", "ADMI");
    usuario(2, "zoe", "CAJA");
    Prueba::Mensajero msj;
    frmUsuariosCatalogo *l = abreLista();
    // No row is selected when the list opens.
    QCOMPARE(l->lsGridUsuarios()->filaSeleccionada(), -1);
    boton(l, "cmdBorrarUsuario")->click();
    // Without a selected row the delete button shows nothing and changes nothing.
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(borrados(), QStringList({"1|0", "2|0"}));
    QVERIFY(l->isVisible());
}

void TstUsuarios::servidorOcupado_data()
{
    QTest::addColumn<bool>("agregar");
    QTest::newRow("alta") << true;
    QTest::newRow("borrado") << false;
}

void TstUsuarios::servidorOcupado()
{
    QFETCH(bool, agregar);
    usuario(1, "ana", "ADMI");
    usuario(2, "zoe", "CAJA");
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    frmUsuariosCatalogo *l = abreLista();
    frmUsuarios *f = agregar ? abreAlta(l) : nullptr;
    if (f) llena(f, "lulu", "secreto123", "secreto123", "CAJA", "Lucía");
    else clicFila(l->lsGridUsuarios(), filaDe(l->lsGridUsuarios(), 2));
    // Only this connection, the one the session writes through, waits one second for a lock, so
    // the blocked statement fails quickly with error 1205.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    {
        // Another till holds every user row meanwhile.
        std::unique_ptr<Conexion> otra = Prueba::otraConexion();
        Transaccion tx(*otra);
        otra->Execute("select * from huser for update");
        boton(f ? static_cast<QWidget *>(f) : l, f ? "Image2" : "cmdBorrarUsuario")->click();
    }
    // Said, and nothing changed; the program goes on.
    QCOMPARE(msj.vistos.size(), 1);
    QVERIFY2(msj.vistos[0].texto.contains("1205"), qPrintable(msj.vistos[0].texto));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QCOMPARE(msj.vistos[0].titulo, agregar ? QStringLiteral("Usuario no guardado") : QStringLiteral("Usuario no borrado"));
    // No exit code was captured, so the failure did not end the program.
    QVERIFY(fin.codigos.isEmpty());
    QCOMPARE(borrados(), QStringList({"1|0", "2|0"}));
    QVERIFY(l->isVisible());
    if (f) QVERIFY(f->isVisible());
}

QStringList TstUsuarios::enDosCajas(const std::function<QString(Usuarios &, int)> &trabajo)
{
    // Indexed by n, 0 or 1, the till each call of trabajo runs for.
    QString respuestas[2];
    const QString error = Prueba::aLaVez("select * from huser for update", [&](Conexion &c, int n) {
        Sesion s(c);
        s.ponUsuario("zoe", "CAJA");
        Usuarios u(s);
        respuestas[n] = trabajo(u, n);
    });
    // A failure in either till is returned as one entry starting with "error: ".
    if (!error.isEmpty()) return {"error: " + error};
    QStringList r{respuestas[0], respuestas[1]};
    // Sorting makes the result independent of which till got the lock first.
    r.sort();
    return r;
}

void TstUsuarios::dosCajasAgreganElMismoNombre()
{
    usuario(1, "ana", "ADMI");
    const QStringList dichas = enDosCajas([](Usuarios &u, int n) {
        // Both tills add pepe, one as CAJA and the other as ADMI.
        return u.AgregaUsuario({"pepe", "secreto123", "secreto123", n ? "ADMI" : "CAJA", "Pepe"});
    });
    // The name was stored once; the other till was told it exists.
    QCOMPARE(dichas, QStringList({"", "Ya existe el usuario pepe; escriba otro nombre de usuario."}));
    QCOMPARE(Prueba::valor("select count(*) from huser where username = 'pepe'"), QStringLiteral("1"));
}

void TstUsuarios::dosCajasBorranDosAdministradores()
{
    usuario(1, "ana", "ADMI");
    usuario(2, "root", "ADMI");
    usuario(3, "zoe", "CAJA");
    // Each till deletes a different administrator at the same time.
    const QStringList dichas = enDosCajas([](Usuarios &u, int n) { return u.BorraUsuario(n + 1); });
    QCOMPARE(dichas.size(), 2);
    QCOMPARE(dichas[0], QString());
    QVERIFY2(dichas[1].startsWith("No puede borrar al último administrador"), qPrintable(dichas[1]));
    // One administrator is always left, whichever till was second.
    QCOMPARE(Prueba::valor("select count(*) from huser where nivel = 'ADMI' and borrado = 0"), QStringLiteral("1"));
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstUsuarios t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_usuarios.moc"
