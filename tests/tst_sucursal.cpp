/*
 * Exercises the branch form with Qt Test: each test starts from emptied tables and a fresh main
 * window and program, opens frmSucursal inside that window, types into its boxes by object name
 * and clicks accept or cancel. Each check reads three things: the message boxes recorded by
 * Prueba::Mensajero, the sucursales rows read back as pipe-joined strings, and the session's
 * branch name and address. An empty branch name in the session makes accept register a new row,
 * and a set name makes it update one. Data-driven tests cover number parsing, field limits,
 * refusals from the database server, and how the new name reaches the status bar, the open screens
 * and a printed receipt.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/salida/impresion.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "management/frmgerencia.h"
#include "management/frmsucursal.h"
#include "sales/recibo.h"
#include "shift/barraestado.h"
#include "shift/frmfrontventa.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>

using namespace PruebaVentas;

// The branch screen: showing the branch record, registering it, changing it,
// and the till's branch following at once wherever it is shown.
class TstSucursal : public QObject {
    Q_OBJECT
private slots:
    // Runs once for the whole run; any non-empty text from Prueba::preparaBase fails it before any
    // test touches the tables.
    void initTestCase();
    void init();
    void cleanup();
    void vaciaRegistraYLuegoActualiza();
    void muestraPrimeraFilaYCancelar();
    void numeros_data();
    void numeros();
    void actualiza_data();
    void actualiza();
    void campos_data();
    void campos();
    void rechazoDelServidor_data();
    void rechazoDelServidor();
    void todoSigueALaSucursal_data();
    void todoSigueALaSucursal();

private:
    frmSucursal *abre();
    // Rows come back sorted by id so comparisons do not depend on insert order; a NULL ip reads as
    // an empty last field, as in "3|Centro|Calle 1|".
    static QStringList guardadas()
    {
        return Prueba::filas("select id_sucursal, sucursal, domicilio, ip_sucursal from sucursales order by id_sucursal");
    }
    // Types the boxes the way the user does; a null text leaves its box alone.
    static void escribe(frmSucursal *w, const QString &numero, const QString &nombre, const QString &domicilio = {},
                        const QString &ip = {});
    // Valid only between init and cleanup, since m_p is set in init.
    Sesion &sesion() { return m_p->sesion(); }
    // Created in init and deleted in cleanup; m_p is only cleared there, not deleted.
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
};

void TstSucursal::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstSucursal::init()
{
    Prueba::limpiaTablas();
    // Waits for the window to become active so later clicks and focus-dependent widgets behave as
    // with a user.
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
}

void TstSucursal::cleanup()
{
    delete m_w;
    m_w = nullptr;
    m_p = nullptr;
}

frmSucursal *TstSucursal::abre()
{
    // The form is built on the program's session, so what it saves goes to that session and the
    // form reads its starting mode from it.
    auto *w = new frmSucursal(sesion());
    m_w->abre(w);
    return w;
}

void TstSucursal::escribe(frmSucursal *w, const QString &numero, const QString &nombre, const QString &domicilio,
                          const QString &ip)
{
    // Pairs each box's object name with its text; a default-constructed QString ({}) is null and
    // is skipped, so the box keeps whatever the form loaded.
    const std::pair<const char *, QString> cajas[] = {
        {"txtSucursalNumero", numero}, {"txtSucursal", nombre}, {"txtDomicilio", domicilio}, {"txtIPSucursal", ip}};
    for (const auto &[nombreCaja, texto] : cajas)
        if (!texto.isNull()) caja(w, nombreCaja)->setText(texto);
}

void TstSucursal::vaciaRegistraYLuegoActualiza()
{
    // An empty name puts the form in registration mode for the first accept.
    sesion().ponSucursal("", "");
    Prueba::Mensajero msj;
    QPointer<frmSucursal> w = abre();
    // Opening with no branch name warns at once, and every box starts empty.
    QCOMPARE(msj.textos(), QStringList{"No hay sucursal configurada, por favor verifique que sean los mismos datos que en el sistema Web"});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    for (const char *n : {"txtSucursalNumero", "txtSucursal", "txtDomicilio", "txtIPSucursal"}) QCOMPARE(caja(w, n)->text(), QString());

    // Clears the opening warning so that index 0 below is the reply to the accept.
    msj.vistos.clear();
    escribe(w, "7", "Sucursal Norte", "Calle 2", "10.0.0.7");
    boton(w, "cmdAceptar")->click();
    QCOMPARE(msj.textos(), QStringList{"Sucursal Registrada"});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::NoIcon);
    QCOMPARE(msj.vistos[0].botones, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(guardadas(), QStringList{"7|Sucursal Norte|Calle 2|10.0.0.7"});
    QCOMPARE(sesion().sucursal(), QStringLiteral("Sucursal Norte"));
    QCOMPARE(sesion().domicilio(), QStringLiteral("Calle 2"));
    // After registering, the form stays open; after the update below it closes, which QTRY_VERIFY
    // waits for because the QPointer only becomes null once the form is deleted.
    QVERIFY(w->isVisible());

    // The till has a branch name now: the second press changes the same row.
    msj.vistos.clear();
    // The number box keeps 7, so the update targets the row just registered.
    escribe(w, {}, "Sucursal Sur", "Calle 3", "10.0.0.8");
    boton(w, "cmdAceptar")->click();
    QCOMPARE(msj.textos(), QStringList{"Sucursal actualizada, verifique en sistema web los datos"});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Information);
    QCOMPARE(guardadas(), QStringList{"7|Sucursal Sur|Calle 3|10.0.0.8"});
    QCOMPARE(sesion().sucursal(), QStringLiteral("Sucursal Sur"));
    QCOMPARE(sesion().domicilio(), QStringLiteral("Calle 3"));
    QTRY_VERIFY(!w);
}

void TstSucursal::muestraPrimeraFilaYCancelar()
{
    // Id 40000 is inserted first and id 3 second, yet the form shows id 3, and its NULL ip appears
    // as an empty box.
    Prueba::ejecuta("insert into sucursales (id_sucursal, sucursal, domicilio, ip_sucursal) values "
                    "(40000, 'Norte', 'Calle 2', '10.0.0.2'), (3, 'Centro', 'Calle 1', NULL)");
    sesion().ponSucursal("Centro", "Calle 1");
    Prueba::Mensajero msj;
    // A branch that is already set opens without any message.
    QPointer<frmSucursal> w = abre();
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(w->objectName(), QStringLiteral("frmSucursal"));
    QCOMPARE(etiqueta(w, "Label1")->text(), QStringLiteral("Configuración Sucursal"));
    auto *tab = w->findChild<QTabWidget *>();
    QCOMPARE(tab->count(), 1);
    QCOMPARE(tab->tabText(0), QStringLiteral("Sucursal"));
    QCOMPARE(QStringList({caja(w, "txtSucursalNumero")->text(), caja(w, "txtSucursal")->text(), caja(w, "txtDomicilio")->text(),
                          caja(w, "txtIPSucursal")->text()}),
             QStringList({"3", "Centro", "Calle 1", ""}));
    // Collects, in box order, the text of each label whose buddy is that box, so this checks both
    // the titles and the label-to-box pairing.
    QStringList titulos;
    for (const char *n : {"txtSucursalNumero", "txtSucursal", "txtDomicilio", "txtIPSucursal"})
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->buddy() == caja(w, n)) titulos << l->text();
    QCOMPARE(titulos, QStringList({"Sucursal #", "Sucursal", "Domicilio", "IP Sucursal"}));

    // Cancelling stores nothing, whatever the boxes hold.
    escribe(w, "3", "Otro", "Otra calle", "1.1.1.1");
    boton(w, "cmdCancelar")->click();
    QTRY_VERIFY(!w);
    QVERIFY(msj.vistos.isEmpty());
    // Both rows are exactly as inserted, so cancelling wrote nothing.
    QCOMPARE(guardadas(), QStringList({"3|Centro|Calle 1|", "40000|Norte|Calle 2|10.0.0.2"}));
    QCOMPARE(sesion().sucursal(), QStringLiteral("Centro"));
}

void TstSucursal::numeros_data()
{
    QTest::addColumn<bool>("registrar");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("guardado"); // the id stored; empty: refused
    // Refused: trailing letters, empty or blank text, any decimal point (even 7.0), exponents,
    // values outside the 32-bit signed range (2147483648 is one past the maximum), a non-ASCII
    // digit, and huge numbers. Accepted: both range ends, surrounding spaces, which are trimmed,
    // and leading zeros, which are dropped.
    const QList<std::pair<QString, QString>> casos{
        {"7abc", ""},
        {"", ""},
        {"   ", ""},
        {"1.5", ""},
        {"7.0", ""},
        {"1e3", ""},
        {"2147483648", ""},
        {"-2147483649", ""},
        {"99999999999999999999", ""},
        {QString::fromUtf8("\xD9\xA7"), ""}, // an Arabic-Indic seven
        {"40000", "40000"},
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {" 7 ", "7"},
        {"007", "7"},
    };
    // Each case runs twice, once registering and once updating, under names such as "actualizar
    // '007'".
    for (bool registrar : {true, false})
        for (const auto &[texto, guardado] : casos)
            QTest::newRow(qPrintable((registrar ? "registrar '" : "actualizar '") + texto + "'")) << registrar << texto << guardado;
}

void TstSucursal::numeros()
{
    QFETCH(bool, registrar);
    QFETCH(QString, texto);
    QFETCH(QString, guardado);
    // To update, the branch the number names is there (branch 7 when the number is refused).
    const QString id = guardado.isEmpty() ? "7" : guardado;
    if (!registrar) {
        Prueba::ejecuta("insert into sucursales (id_sucursal, sucursal, domicilio, ip_sucursal) values (" + id
                        + ", 'Centro', 'Calle 1', '10.0.0.1')");
        sesion().ponSucursal("Centro", "Calle 1");
    } else {
        sesion().ponSucursal("", "");
    }
    const QStringList antes = guardadas();
    Prueba::Mensajero msj;
    QPointer<frmSucursal> w = abre();
    // Drops the warning that registration mode shows on opening, so only the accept's reply is
    // counted.
    msj.vistos.clear();
    escribe(w, texto, "Nuevo", "Calle 9", "10.0.0.9");
    boton(w, "cmdAceptar")->click();
    // Each accept gives exactly one message, whether refused or stored.
    QCOMPARE(msj.vistos.size(), 1);
    if (guardado.isEmpty()) {
        QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Verificar"));
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Warning);
        QVERIFY2(msj.vistos[0].texto.contains("Sucursal #"), qPrintable(msj.vistos[0].texto));
        QCOMPARE(guardadas(), antes);
        // A refused registration leaves the session name empty; a refused update keeps "Centro".
        QCOMPARE(sesion().sucursal(), registrar ? QString() : QStringLiteral("Centro"));
        QVERIFY(w && w->isVisible());
    } else {
        QCOMPARE(msj.vistos[0].texto, registrar ? QStringLiteral("Sucursal Registrada")
                                                : QStringLiteral("Sucursal actualizada, verifique en sistema web los datos"));
        QCOMPARE(guardadas(), QStringList{guardado + "|Nuevo|Calle 9|10.0.0.9"});
        QCOMPARE(sesion().sucursal(), QStringLiteral("Nuevo"));
    }
}

void TstSucursal::actualiza_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QStringList>("esperadas"); // equal to the rows before: nothing stored
    // Both rows as inserted by actualiza; a row list equal to this means nothing was written.
    const QStringList antes{"1|Centro|Calle 1|10.0.0.1", "3|Norte|Calle 3|10.0.0.3"};
    // Saving what is stored changes no row, and is no missing branch.
    QTest::newRow("mismos datos") << "1" << "Centro" << antes;
    // Only the number and name are retyped, so row 3 also takes the address and ip that the form
    // loaded from row 1.
    QTest::newRow("otra sucursal") << "3" << "Sur" << QStringList{antes[0], "3|Sur|Calle 1|10.0.0.1"};
    // No row has id 5, so the update changes nothing and says so.
    QTest::newRow("sin sucursal con ese numero") << "5" << "Sur" << antes;
}

void TstSucursal::actualiza()
{
    QFETCH(QString, numero);
    QFETCH(QString, nombre);
    QFETCH(QStringList, esperadas);
    Prueba::ejecuta("insert into sucursales (id_sucursal, sucursal, domicilio, ip_sucursal) values "
                    "(1, 'Centro', 'Calle 1', '10.0.0.1'), (3, 'Norte', 'Calle 3', '10.0.0.3')");
    sesion().ponSucursal("Centro", "Calle 1");
    // Counts sucursalCambiada so the failing case can prove the session never announced a change.
    QSignalSpy cambios(&sesion(), &Sesion::sucursalCambiada);
    Prueba::Mensajero msj;
    QPointer<frmSucursal> w = abre();
    escribe(w, numero, nombre);
    boton(w, "cmdAceptar")->click();
    QCOMPARE(msj.vistos.size(), 1);
    QCOMPARE(guardadas(), esperadas);
    // Numbers 1 and 3 exist and the update closes the form; number 5 keeps it open.
    if (numero != "5") {
        QCOMPARE(msj.vistos[0].texto, QStringLiteral("Sucursal actualizada, verifique en sistema web los datos"));
        QCOMPARE(sesion().sucursal(), nombre);
        QTRY_VERIFY(!w);
    } else {
        // Said, and the till keeps the branch it had.
        QCOMPARE(msj.vistos[0].texto, QStringLiteral("No hay sucursal con el número 5; no se actualizó nada."));
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
        QCOMPARE(sesion().sucursal(), QStringLiteral("Centro"));
        QCOMPARE(cambios.size(), 0);
        QVERIFY(w->isVisible());
    }
}

void TstSucursal::campos_data()
{
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("cabe");
    QTest::addColumn<QString>("aviso"); // part of the refusal
    // Quotes, backslashes, accents and leading or trailing spaces are expected back unchanged in
    // the database and the session, so these boxes are stored without trimming or escaping.
    const QString raro = QStringLiteral(" D'Ávila \"Ñandú\" \\n ''café'' C:\\ ");
    const QString beer = QString::fromUtf8("\xF0\x9F\x8D\xBA");
    QTest::newRow("nombre con comillas y blancos") << "txtSucursal" << raro << true << "";
    QTest::newRow("domicilio con comillas y blancos") << "txtDomicilio" << raro << true << "";
    QTest::newRow("ip con comillas") << "txtIPSucursal" << QStringLiteral("10.0.0.1 'b'\\") << true << "";
    QTest::newRow("nombre de 100") << "txtSucursal" << beer.repeated(100) << true << "";
    // Limits are counted in characters: 100 for the name, 255 for the address and 50 for the ip;
    // one past each is refused with a message giving both counts.
    QTest::newRow("nombre de 101") << "txtSucursal" << QString(101, QChar(0xF1)) << false << "la Sucursal: tiene 101 caracteres y caben 100";
    QTest::newRow("domicilio de 255") << "txtDomicilio" << QString(255, QChar(0xF1)) << true << "";
    QTest::newRow("domicilio de 256") << "txtDomicilio" << QString(256, u'x') << false << "el Domicilio: tiene 256 caracteres y caben 255";
    QTest::newRow("ip de 50") << "txtIPSucursal" << QString(50, u'1') << true << "";
    QTest::newRow("ip de 51") << "txtIPSucursal" << QString(51, u'1') << false << "la IP Sucursal: tiene 51 caracteres y caben 50";
    // The till tells a registration from an update by its branch name.
    QTest::newRow("nombre vacio") << "txtSucursal" << "" << false << "escriba el nombre de la sucursal";
    QTest::newRow("nombre en blanco") << "txtSucursal" << "   " << false << "escriba el nombre de la sucursal";
}

void TstSucursal::campos()
{
    QFETCH(QString, caja);
    QFETCH(QString, texto);
    QFETCH(bool, cabe);
    QFETCH(QString, aviso);
    Prueba::ejecuta("insert into sucursales (id_sucursal, sucursal, domicilio, ip_sucursal) values (1, 'Centro', 'Calle 1', '10.0.0.1')");
    sesion().ponSucursal("Centro", "Calle 1");
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    QPointer<frmSucursal> w = abre();
    // Qualified because the fetched QString named caja hides the helper function of the same name.
    PruebaVentas::caja(w, qPrintable(caja))->setText(texto);
    boton(w, "cmdAceptar")->click();
    QCOMPARE(msj.vistos.size(), 1);
    // No end codes may be recorded, even for refused input.
    QVERIFY(fin.codigos.isEmpty());
    const QStringList fila = Prueba::filas("select sucursal, domicilio, ip_sucursal from sucursales");
    if (cabe) {
        QStringList esperada{"Centro", "Calle 1", "10.0.0.1"};
        esperada[caja == "txtSucursal" ? 0 : caja == "txtDomicilio" ? 1 : 2] = texto;
        QCOMPARE(fila, QStringList{esperada.join(u'|')});
        QCOMPARE(sesion().sucursal(), esperada[0]);
        QCOMPARE(sesion().domicilio(), esperada[1]);
    } else {
        QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Verificar"));
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Warning);
        QVERIFY2(msj.vistos[0].texto.contains(aviso), qPrintable(msj.vistos[0].texto));
        // A refusal leaves the row and the session as they were, and keeps the form open.
        QCOMPARE(fila, QStringList{"Centro|Calle 1|10.0.0.1"});
        QCOMPARE(sesion().sucursal(), QStringLiteral("Centro"));
        QVERIFY(w->isVisible());
    }
}

void TstSucursal::rechazoDelServidor_data()
{
    QTest::addColumn<bool>("bloqueada");
    QTest::addColumn<QString>("aviso");
    // The till has no branch name but the table has the branch: registering it again.
    QTest::newRow("numero ya registrado") << false << "Ya hay una sucursal con el número 7; no se registró.";
    // Another till holds the row: the update waits a second and fails.
    QTest::newRow("fila bloqueada") << true << "Error 1205";
}

void TstSucursal::rechazoDelServidor()
{
    QFETCH(bool, bloqueada);
    QFETCH(QString, aviso);
    Prueba::ejecuta("insert into sucursales (id_sucursal, sucursal, domicilio, ip_sucursal) values (7, 'Centro', 'Calle 1', '10.0.0.1')");
    // With an empty name the accept tries to insert id 7, which already exists; with "Centro" it
    // updates the row.
    sesion().ponSucursal(bloqueada ? "Centro" : "", "");
    std::unique_ptr<Conexion> otra = Prueba::otraConexion();
    if (bloqueada) {
        // The second connection's open transaction holds row 7 with select for update, and this
        // session's InnoDB lock wait is cut to one second, so the update ends quickly with MySQL
        // error 1205.
        otra->Execute("start transaction");
        otra->Execute("select * from sucursales where id_sucursal = 7 for update");
        Prueba::ejecuta("set session innodb_lock_wait_timeout = 1");
    }
    // Runs on every exit, including an early return from a failed QCOMPARE, so the lock is
    // released and the timeout restored before the next test.
    const auto restaura = qScopeGuard([&] {
        otra->Execute("rollback");
        Prueba::ejecuta("set session innodb_lock_wait_timeout = default");
    });
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    QPointer<frmSucursal> w = abre();
    escribe(w, {}, "Nuevo", "Calle 9");
    boton(w, "cmdAceptar")->click();
    QCOMPARE(msj.vistos.size(), 1);
    QVERIFY2(msj.vistos[0].texto.contains(aviso), qPrintable(msj.vistos[0].texto));
    // Both refusals show a critical message and leave the row, the session name and the open form
    // unchanged.
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QVERIFY(fin.codigos.isEmpty());
    QCOMPARE(guardadas(), QStringList{"7|Centro|Calle 1|10.0.0.1"});
    QCOMPARE(sesion().sucursal(), bloqueada ? QStringLiteral("Centro") : QString());
    QVERIFY(w->isVisible());
}

void TstSucursal::todoSigueALaSucursal_data()
{
    QTest::addColumn<bool>("registrar");
    QTest::newRow("registrar") << true;
    QTest::newRow("actualizar") << false;
}

void TstSucursal::todoSigueALaSucursal()
{
    QFETCH(bool, registrar);
    // Sets up a logged-in session so the screens below open as they do after a login.
    PruebaVentas::sesion(sesion(), "ana", "ADMI");
    if (registrar) sesion().ponSucursal("", "");
    else Prueba::ejecuta("insert into sucursales (id_sucursal, sucursal, domicilio, ip_sucursal) values (1, 'Centro', 'Av. Revolución 12', '')");
    // What a login shows: the status bar, the front screen, a sales screen; and the management menu.
    LlenaBarraEstado(m_w->StatusBar1(), sesion());
    frmFrontVenta *frente = m_p->abreFrente();
    frmVentas *ventas = m_p->abreVentas();
    frmGerencia *menu = m_p->abreGerencia();
    QVERIFY(frente && ventas && menu);
    QLabel *barra = m_w->StatusBar1()->findChild<QLabel *>("Panel2");
    // Panel2 shows a fixed prefix followed by the session's current branch name.
    QCOMPARE(barra->text(), QStringLiteral("Abarrotes - ") + sesion().sucursal());

    Prueba::Mensajero msj;
    frmSucursal *w = abre();
    escribe(w, "1", "Sucursal Nueva", "Calle Nueva 5");
    boton(w, "cmdAceptar")->click();
    // Uses last() because registration mode adds a warning when the form opens.
    QCOMPARE(msj.vistos.last().texto, registrar ? QStringLiteral("Sucursal Registrada")
                                                : QStringLiteral("Sucursal actualizada, verifique en sistema web los datos"));
    // The status bar and all three already-open screens show the new name without being reopened.
    QCOMPARE(barra->text(), QStringLiteral("Abarrotes - Sucursal Nueva"));
    QCOMPARE(etiqueta(frente, "lblSucursal")->text(), QStringLiteral("Sucursal Nueva"));
    QCOMPARE(etiqueta(ventas, "lblSucursal")->text(), QStringLiteral("Sucursal Nueva"));
    QCOMPARE(etiqueta(menu, "lblSucursal")->text(), QStringLiteral("Sucursal Nueva"));
    // Printouts read the till's branch when they print.
    Venta venta(sesion());
    // The receipt is built after the change from a sale on the same session, so it must carry the
    // new name and address.
    const QStringList recibo = DocumentoRecibo(venta, {}).lineasTexto();
    // Each text must appear exactly once in the receipt lines.
    QVERIFY2(recibo.filter("Sucursal Nueva").size() == 1, qPrintable(recibo.join('\n')));
    QVERIFY2(recibo.filter("Calle Nueva 5").size() == 1, qPrintable(recibo.join('\n')));
}

int main(int argc, char **argv)
{
    // The application object is created before the test object and lives for the whole qExec run.
    Aplicacion app(argc, argv);
    TstSucursal t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_sucursal.moc"
