/*
 * Qt Test suite that drives the sales screen through its quantity keypad, price keypad, supervisor
 * authorisation form and line removal, checking grid rows, the total label, recorded message boxes
 * and database rows. Before each test, init clears the tables, opens a new main window and
 * program, and creates article 1 (code 750100, price 15). ventaCon then scans that code to build
 * lines. Data-driven slots pair a _data table with the test of the same name: an empty expected
 * value means the input must be refused with the row's message, as captured by a
 * Prueba::Mensajero. Closing is checked through QPointer, which turns null once a form is deleted.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/datos/contrasenas.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "sales/frmaccesscambiaprecio.h"
#include "sales/frmventas.h"
#include "sales/teclados.h"

#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace PruebaVentas;

// Quantity and price keypads, the supervisor's authorisation and removing lines.
class TstTeclados : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls initTestCase once, then init before and cleanup after every test function; each
    // _data slot supplies the rows for the slot with the same name.
    void initTestCase();
    void init();
    void cleanup();
    void cantidad_data();
    void cantidad();
    void teclas();
    void precio_data();
    void precio();
    void sinLineaNoAbre();
    void totalMaximo();
    void quienAutoriza_data();
    void quienAutoriza();
    void autorizacion_data();
    void autorizacion();
    void supervisorAbreElTecladoDeLaLinea();
    void faltaPassword();
    void cancelarAutorizacion();
    void tecladoQuedaAlFrente();
    void ventasNoCierraConTecladoAbierto();
    void borrar();
    void borrarSinLinea();

private:
    // A sales screen with one line of article 1 (price 15) per scan, the given row selected.
    frmVentas *ventaCon(int lineas, int seleccionada = 0);
    // Returns the first descendant of the main window of type T, or nullptr when none is open;
    // tests use a null result to check that a form closed or never opened.
    template <typename T> T *forma() { return m_w->findChild<T *>(); }
    // Clears the named box and then types with real key clicks, so the box handles key events
    // exactly as it would for a user.
    static void teclea(QWidget *f, const char *caja, const QString &texto);
    // Closes the MDI subwindow that holds the form; the form's parent must be a QMdiSubWindow,
    // otherwise the cast yields null.
    static void cierra(QWidget *f) { qobject_cast<QMdiSubWindow *>(f->parentWidget())->close(); }
    // cleanup deletes m_w and only clears m_p.
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
};

void TstTeclados::initTestCase()
{
    // A non-empty string is the setup error; it fails the run before any test starts.
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstTeclados::init()
{
    Prueba::limpiaTablas();
    // The main window must become active before the program is opened in it; otherwise the test
    // fails here.
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
    sesion(m_p->sesion());
    articulo(1, "750100", "COCA 600", "15", "10");
}

void TstTeclados::cleanup()
{
    // Deleting the main window also deletes every form opened inside it, so no keypad or sales
    // screen carries over into the next test.
    delete m_w;
    m_w = nullptr;
    m_p = nullptr;
}

frmVentas *TstTeclados::ventaCon(int lineas, int seleccionada)
{
    // Each scan of 750100 adds its own line; for example, ventaCon(2, 1) gives two lines at 15, a
    // total of $ 30.00, and row 1 selected.
    frmVentas *v = m_p->abreVentas();
    for (int i = 0; i < lineas; ++i) escanea(v, "750100");
    // With no lines there is no row to click, so the selection is left alone.
    if (lineas) clicFila(v->lsGridDetalle(), seleccionada);
    return v;
}

void TstTeclados::teclea(QWidget *f, const char *nombre, const QString &texto)
{
    QLineEdit *t = caja(f, nombre);
    t->clear();
    QTest::keyClicks(t, texto);
}

void TstTeclados::cantidad_data()
{
    QTest::addColumn<QString>("tecleado");
    // Worked examples, where the selected line is re-quantified and the other line adds 15: 2.5 ×
    // 15 = 37.5 plus 15 gives $ 52.50; 1.2345 × 15 = 18.5175, and 33.5175 shows as $ 33.52; 9999 ×
    // 15 = 149985, and adding 15 gives $ 150,000.00.
    QTest::addColumn<QString>("cantidad");   // "" = refused with `mensaje`
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("mensaje");
    const QString cero = "Verifique, debe ser mayor a 0 la cantidad";
    const QString tope = "Verifique, la cantidad no puede ser mayor a 9,999";
    QTest::newRow("3") << "3" << "3" << "45" << "$ 60.00" << "";
    QTest::newRow("2.5") << "2.5" << "2.5" << "37.5" << "$ 52.50" << "";
    QTest::newRow("1") << "1" << "1" << "15" << "$ 30.00" << "";
    QTest::newRow("con blancos") << " 4 " << "4" << "60" << "$ 75.00" << "";
    QTest::newRow("9999") << "9999" << "9999" << "149985" << "$ 150,000.00" << "";
    // Values below 1 and non-numeric text get the same message as zero; sixty nines also get it,
    // while 14 digits get the maximum message.
    QTest::newRow("0.5") << "0.5" << "" << "" << "" << cero;
    QTest::newRow("0") << "0" << "" << "" << "" << cero;
    QTest::newRow("vacio") << "" << "" << "" << "" << cero;
    QTest::newRow("letras") << "abc" << "" << "" << "" << cero;
    QTest::newRow("numero y letras") << "2x" << "" << "" << "" << cero;
    QTest::newRow("dos puntos") << "1..5" << "" << "" << "" << cero;
    QTest::newRow("negativo") << "-3" << "" << "" << "" << cero;
    QTest::newRow("sesenta digitos") << QString(60, '9') << "" << "" << "" << cero;
    QTest::newRow("cinco decimales") << "1.23456" << "" << "" << "" << "Verifique, escriba cuatro decimales a lo más";
    QTest::newRow("cuatro decimales") << "1.2345" << "1.2345" << "18.5175" << "$ 33.52" << "";
    QTest::newRow("10000") << "10000" << "" << "" << "" << tope;
    QTest::newRow("catorce digitos") << "99999999999999" << "" << "" << "" << tope;
    // A 13-digit barcode typed into the quantity box is refused as over 9,999 rather than being
    // read as a scan.
    QTest::newRow("codigo escaneado") << "7501055300075" << "" << "" << "" << tope;
}

void TstTeclados::cantidad()
{
    QFETCH(QString, tecleado);
    QFETCH(QString, cantidad);
    QFETCH(QString, importe);
    QFETCH(QString, total);
    QFETCH(QString, mensaje);
    Prueba::Mensajero msj;
    // Two lines with the second selected, so a change must touch only row 1 and leave row 0 as it
    // was.
    frmVentas *v = ventaCon(2, 1);
    QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("$ 30.00"));
    boton(v, "cmdCantidad")->click();
    auto *t = forma<frmDameCantidad>();
    QVERIFY(t);
    // QPointer becomes null only when the keypad is deleted, so the later QTRY_VERIFY(!vivo) waits
    // for destruction, not just hiding.
    QPointer<frmDameCantidad> vivo(t);
    QCOMPARE(etiqueta(t, "Label1")->text(), QStringLiteral("Cantidad de Artículos"));
    QCOMPARE(t->findChild<QGroupBox *>("FrameCheque")->title(), QStringLiteral("Cantidad"));
    QVERIFY(!v->isEnabled());
    // While the keypad is open, the sales screen and each of its action buttons are disabled.
    for (const char *b : {"cmdBorrar", "cmdCantidad", "cmdPrecio", "cmdCobrar", "Image1"}) QVERIFY2(!boton(v, b)->isEnabled(), b);
    // The keypad is for the selected line, which stays as it was until a value is confirmed.
    QCOMPARE(t->fila(), 1);
    QCOMPARE(v->venta().lineas()[1].celdas(), QStringList({"COCA 600", "1", "15", "1", "15", "0", "10"}));
    teclea(t, "txtCantidad", tecleado);
    // Image2 is the confirm button; in the refused case the keypad stays open with its warning.
    boton(t, "Image2")->click();
    // The untouched first line, which is expected as row 0 in both branches.
    const QStringList otra{"COCA 600|1|15|1|15|0|10"};
    if (!cantidad.isEmpty()) {
        QVERIFY(msj.vistos.isEmpty());
        QTRY_VERIFY(!vivo);
        QCOMPARE(filas(v->lsGridDetalle()), otra + QStringList{"COCA 600|1|15|" + cantidad + "|" + importe + "|0|10"});
        QCOMPARE(etiqueta(v, "lblTotal")->text(), total);
    } else {
        QCOMPARE(msj.textos(), QStringList{mensaje});
        QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Verificar"));
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Warning);
        QVERIFY(vivo);
        QVERIFY(!v->isEnabled());
        QCOMPARE(v->venta().lineas()[1].cantidad.plano(), QStringLiteral("1"));
        // Leaving (Esc, as the back picture) without a confirmed value keeps line and total as they were.
        QTest::keyClick(t->findChild<QLineEdit *>(), Qt::Key_Escape);
        QTRY_VERIFY(!vivo);
        QCOMPARE(filas(v->lsGridDetalle()), otra + otra);
        QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("$ 30.00"));
    }
    // Both branches leave the sales screen enabled again once the keypad is gone.
    QVERIFY(v->isEnabled());
    // The label shows the sale's own total, all of it still owed.
    QCOMPARE(v->venta().total().formatoPesos(), etiqueta(v, "lblTotal")->text());
    QCOMPARE(v->venta().saldo().plano(), v->venta().total().plano());
}

void TstTeclados::teclas()
{
    frmVentas *v = ventaCon(1);
    boton(v, "cmdCantidad")->click();
    auto *t = forma<frmDameCantidad>();
    // cmdNumero_0 to cmdNumero_9 are the digits and cmdNumero_10 the decimal point; each key needs
    // an icon, a tooltip of its character and at least 60 × 60 pixels.
    for (int i = 0; i <= 10; ++i) {
        QToolButton *b = boton(t, qPrintable(QString("cmdNumero_%1").arg(i)));
        QVERIFY(b);
        QVERIFY(!b->icon().isNull());
        QCOMPARE(b->toolTip(), i == 10 ? QString(".") : QString::number(i));
        QVERIFY(b->width() >= 60 && b->height() >= 60);
    }
    boton(t, "cmdNumero_1")->click();
    boton(t, "cmdNumero_10")->click();
    boton(t, "cmdNumero_5")->click();
    QCOMPARE(caja(t, "txtCantidad")->text(), QStringLiteral("1.5"));
    // The keyboard goes on where the keys left off; Enter confirms.
    QVERIFY(caja(t, "txtCantidad")->hasFocus());
    // The typed 0 makes the box read 1.50; the grid later shows 1.5, and the amount 1.5 × 15 =
    // 22.5.
    QTest::keyClick(caja(t, "txtCantidad"), Qt::Key_0);
    QPointer<frmDameCantidad> vivo(t);
    QTest::keyClick(caja(t, "txtCantidad"), Qt::Key_Return);
    QTRY_VERIFY(!vivo);
    QCOMPARE(v->lsGridDetalle()->texto(0, ColDetalle::Cant), QStringLiteral("1.5"));
    QCOMPARE(v->lsGridDetalle()->texto(0, ColDetalle::Importe), QStringLiteral("22.5"));
}

void TstTeclados::precio_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("precio");   // "" = refused with `mensaje`
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("mensaje");
    const QString cero = "Verifique, debe ser mayor a 0 el precio";
    QTest::newRow("12.5 por 2") << "12.5" << "12.5" << "25" << "$ 40.00" << "";
    QTest::newRow("999,999.99 por 2") << "999999.99" << "999999.99" << "1999999.98" << "$ 2,000,014.98" << "";
    QTest::newRow("0.5") << "0.5" << "" << "" << "$ 45.00" << cero;
    QTest::newRow("letras") << "doce" << "" << "" << "$ 45.00" << cero;
    QTest::newRow("cinco decimales") << "12.34567" << "" << "" << "$ 45.00" << "Verifique, escriba cuatro decimales a lo más";
    QTest::newRow("un millon") << "1000000" << "" << "" << "$ 45.00" << "Verifique, el precio no puede ser mayor a 999,999.99";
}

void TstTeclados::precio()
{
    QFETCH(QString, tecleado);
    QFETCH(QString, precio);
    QFETCH(QString, importe);
    QFETCH(QString, total);
    QFETCH(QString, mensaje);
    // Level ADMIN makes cmdPrecio open the price keypad directly, without the authorisation form.
    m_p->sesion().ponUsuario("ana", "ADMIN");
    Prueba::Mensajero msj;
    frmVentas *v = ventaCon(2, 0);
    // The line to re-price has 2 units.
    boton(v, "cmdCantidad")->click();
    teclea(forma<frmDameCantidad>(), "txtCantidad", "2");
    boton(forma<frmDameCantidad>(), "Image2")->click();
    // The quantity keypad must be gone before cmdPrecio is pressed, since the sales screen stays
    // disabled while it is open.
    QTRY_VERIFY(!forma<frmDameCantidad>());
    QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("$ 45.00"));
    boton(v, "cmdPrecio")->click();
    QVERIFY(!forma<frmAccessCambiaPrecio>());
    auto *t = forma<frmDamePrecio>();
    QVERIFY(t);
    QPointer<frmDamePrecio> vivo(t);
    QCOMPARE(etiqueta(t, "Label1")->text(), QStringLiteral("Precio para articulo"));
    QCOMPARE(t->findChild<QGroupBox *>("FrameCheque")->title(), QStringLiteral("Precio"));
    QVERIFY(caja(t, "txtPrecio"));
    QCOMPARE(t->fila(), 0);
    QCOMPARE(v->venta().lineas()[0].celdas(), QStringList({"COCA 600", "1", "15", "2", "30", "0", "10"}));
    QVERIFY(!v->isEnabled());
    teclea(t, "txtPrecio", tecleado);
    boton(t, "Image2")->click();
    if (precio.isEmpty()) {
        QCOMPARE(msj.textos(), QStringList{mensaje});
        QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Verificar"));
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Warning);
        QVERIFY(vivo);
        // A refused price leaves the keypad open, so the test closes its subwindow and then checks
        // that price 15 and amount 30 are untouched.
        cierra(t);
        QTRY_VERIFY(!vivo);
        QCOMPARE(v->lsGridDetalle()->texto(0, ColDetalle::Precio), QStringLiteral("15"));
        QCOMPARE(v->lsGridDetalle()->texto(0, ColDetalle::Importe), QStringLiteral("30"));
    } else {
        QTRY_VERIFY(!vivo);
        QVERIFY(msj.vistos.isEmpty());
        QCOMPARE(filas(v->lsGridDetalle())[0], "COCA 600|1|" + precio + "|2|" + importe + "|0|10");
    }
    QCOMPARE(etiqueta(v, "lblTotal")->text(), total);
    QVERIFY(v->isEnabled());
}

void TstTeclados::totalMaximo()
{
    m_p->sesion().ponUsuario("ana", "ADMIN");
    // Article 2's price alone makes any scan of it pass the sale limit.
    articulo(2, "750200", "PANTALLA", "9999999.99", "5");
    Prueba::Mensajero msj;
    frmVentas *v = ventaCon(1);
    // 9,999 units at 999,999.99 each: both values are taken, the total they make is not.
    boton(v, "cmdCantidad")->click();
    teclea(forma<frmDameCantidad>(), "txtCantidad", "9999");
    boton(forma<frmDameCantidad>(), "Image2")->click();
    QTRY_VERIFY(!forma<frmDameCantidad>());
    // 9999 × 15 = 149985, which is still under the limit of 9,999,999.99.
    QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("$ 149,985.00"));
    clicFila(v->lsGridDetalle(), 0);
    boton(v, "cmdPrecio")->click();
    teclea(forma<frmDamePrecio>(), "txtPrecio", "999999.99");
    boton(forma<frmDamePrecio>(), "Image2")->click();
    // 9999 × 999999.99 = 9,998,999,900.01, far above the limit, so the change is refused and the
    // line keeps price 15.
    const QString tope = "Verifique, el total de la venta no puede ser mayor a 9,999,999.99; la línea no se agregó ni se cambió.";
    QCOMPARE(msj.textos(), QStringList{tope});
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Verificar"));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Warning);
    QCOMPARE(filas(v->lsGridDetalle()), QStringList{"COCA 600|1|15|9999|149985|0|10"});
    QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("$ 149,985.00"));
    // A scan that would pass the limit adds nothing either.
    msj.vistos.clear();
    escanea(v, "750200");
    QCOMPARE(msj.textos(), QStringList{tope});
    // 149985 + 9999999.99 would exceed the limit, so the scan adds no second line.
    QCOMPARE(v->venta().lineas().size(), 1);
    QCOMPARE(v->venta().total().plano(), QStringLiteral("149985"));
    // The sale saves what it shows.
    boton(v, "cmdCobrar")->click();
    // Charging stores the values shown, one ticket_detalle row and one venta row, not the refused
    // price.
    QCOMPARE(Prueba::filas("select cargo from ticket_detalle"), QStringList{"149985"});
    QCOMPARE(Prueba::filas("select cantidad, precio from venta"), QStringList{"9999|15"});
}

void TstTeclados::sinLineaNoAbre()
{
    m_p->sesion().ponUsuario("ana", "ADMIN");
    frmVentas *v = ventaCon(2);
    // With no row selected, the buttons are disabled, and calling the slots directly must also
    // open nothing; the methods check the selection themselves.
    v->lsGridDetalle()->ponFilaSeleccionada(-1);
    for (const char *b : {"cmdCantidad", "cmdPrecio", "cmdBorrar"}) QVERIFY2(!boton(v, b)->isEnabled(), b);
    v->Cantidad();
    v->Precio();
    v->Borrar();
    QVERIFY(!forma<frmTeclado>());
    QVERIFY(!forma<frmAccessCambiaPrecio>());
    QVERIFY(v->isEnabled());
    QCOMPARE(v->lsGridDetalle()->filas(), 2);
}

void TstTeclados::quienAutoriza_data()
{
    QTest::addColumn<QString>("nivel");
    QTest::addColumn<bool>("directo");
    // Only the exact text ADMIN skips the supervisor: ADMI, CAJA and lowercase admin all go
    // through the authorisation form.
    QTest::newRow("ADMIN: directo al teclado") << "ADMIN" << true;
    QTest::newRow("ADMI: pide supervisor") << "ADMI" << false;
    QTest::newRow("CAJA: pide supervisor") << "CAJA" << false;
    QTest::newRow("admin en minusculas: pide supervisor") << "admin" << false;
}

void TstTeclados::quienAutoriza()
{
    QFETCH(QString, nivel);
    QFETCH(bool, directo);
    m_p->sesion().ponUsuario("ana", nivel);
    frmVentas *v = ventaCon(1);
    boton(v, "cmdPrecio")->click();
    QCOMPARE(forma<frmDamePrecio>() != nullptr, directo);
    QCOMPARE(forma<frmAccessCambiaPrecio>() != nullptr, !directo);
    // Either form counts as open: the sales screen stays disabled in both cases.
    QVERIFY(!v->isEnabled());
}

void TstTeclados::autorizacion_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("password");
    // Outcomes: autoriza opens the price keypad; supervisor refuses and logs a row in bitacora;
    // denegado refuses without logging; falta asks for the password; cambiar refuses until the
    // user picks a new password.
    QTest::addColumn<QString>("resultado");   // autoriza | supervisor | denegado | falta | cambiar
    QTest::newRow("supervisor") << "sup" << "clave'\\" << "autoriza";
    // The first data's admin/admin, or a password an administrator just gave.
    QTest::newRow("supervisor que debe cambiar su contraseña") << "nuevo" << "temporal1" << "cambiar";
    QTest::newRow("supervisor con clave antigua") << "viejo" << "antigua" << "autoriza";
    QTest::newRow("el propio cajero") << "ana" << "cajera" << "supervisor";
    // A huser row at level ADMIN gets the same refusal as the cashier; among these rows, only ADMI
    // rows authorise.
    QTest::newRow("nivel ADMIN de cinco letras") << "cinco" << "cinco" << "supervisor";
    QTest::newRow("password equivocado") << "sup" << "Clave'\\" << "denegado";
    QTest::newRow("usuario inexistente") << "nadie" << "clave'\\" << "denegado";
    QTest::newRow("supervisor borrado") << "baja" << "baja" << "denegado";
    QTest::newRow("inyeccion") << "' OR '1'='1" << "' OR '1'='1" << "denegado";
    // An empty password never matches a stored empty or NULL one; it is treated as a missing
    // password instead.
    QTest::newRow("vacio contra uno guardado vacio") << "sinclave" << "" << "falta";
    QTest::newRow("vacio contra uno guardado nulo") << "nula" << "" << "falta";
}

void TstTeclados::autorizacion()
{
    QFETCH(QString, usuario);
    QFETCH(QString, password);
    QFETCH(QString, resultado);
    // Adds a huser row with the given stored password, level, borrado flag and cambiarPassword
    // flag; name is fixed to N.
    auto alta = [](const QString &u, const QString &guardada, const QString &nivel, int borrado = 0, int cambiar = 0) {
        // The word NULL is spliced unquoted, so the column is stored as SQL NULL; any other value
        // is quoted as a string.
        const QString clave = guardada == "NULL" ? QString("NULL") : "'" + Q(guardada) + "'";
        Prueba::ejecuta(QString("insert into huser (username, userpassword, nombre, nivel, borrado, cambiarPassword) "
                                "values ('%1', %2, 'N', '%3', %4, %5)")
                            .arg(Q(u), clave, nivel)
                            .arg(borrado)
                            .arg(cambiar));
    };
    alta("sup", Contrasenas::hash("clave'\\"), "ADMI");
    // Stored in clear text rather than as Contrasenas::hash, to cover older rows.
    alta("viejo", "antigua", "ADMI");
    alta("ana", Contrasenas::hash("cajera"), "CAJA");
    alta("cinco", Contrasenas::hash("cinco"), "ADMIN");
    alta("baja", Contrasenas::hash("baja"), "ADMI", 1);
    alta("nuevo", Contrasenas::hash("temporal1"), "ADMI", 0, 1);
    // Supervisors of older rows, without a password.
    alta("sinclave", "", "ADMI");
    alta("nula", "NULL", "ADMI");
    Prueba::Mensajero msj;
    frmVentas *v = ventaCon(1);
    boton(v, "cmdPrecio")->click();
    auto *a = forma<frmAccessCambiaPrecio>();
    QVERIFY(a);
    QPointer<frmAccessCambiaPrecio> vivo(a);
    QCOMPARE(a->findChild<QPushButton *>("cmdOK")->text(), QStringLiteral("Validar"));
    QCOMPARE(a->findChild<QPushButton *>("cmdCancel")->text(), QStringLiteral("Cancelar"));
    QCOMPARE(etiqueta(a, "lblLabels_0")->text(), QStringLiteral("&Nombre de Usuario:"));
    QCOMPARE(etiqueta(a, "lblLabels_1")->text(), QStringLiteral("&Contraseña:"));
    QLineEdit *u = caja(a, "txtUserName"), *p = caja(a, "txtPassword");
    QCOMPARE(p->echoMode(), QLineEdit::Password);
    u->setFocus();
    QTest::keyClicks(u, usuario);
    // Enter in the user box moves focus to the password box, and Enter there validates.
    QTest::keyClick(u, Qt::Key_Return);
    QVERIFY(p->hasFocus());
    QTest::keyClicks(p, password);
    QTest::keyClick(p, Qt::Key_Return);
    if (resultado == "autoriza") {
        QVERIFY(msj.vistos.isEmpty());
        QTRY_VERIFY(!vivo);
        QVERIFY(forma<frmDamePrecio>());
        QVERIFY(!v->isEnabled());
        // A successful authorisation writes nothing to bitacora.
        QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("0"));
        // An old clear-text password is stored as a hash once it is used.
        QVERIFY(Contrasenas::esHash(Prueba::valor("select userpassword from huser where username = '" + Q(usuario) + "'")));
    } else if (resultado == "supervisor") {
        QCOMPARE(msj.textos(), QStringList{"Requiere de acceso de supervisor, este intento será guardado en la Bitacora."});
        QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
        // Exactly one bitacora row is expected, with UserId ana, both for the cashier's own login
        // and for the ADMIN-level row.
        QCOMPARE(Prueba::filas("select UserId, movimiento from bitacora"),
                 QStringList{"ana|El usuario intento Modificar Precio del Articulo"});
        QVERIFY(vivo);
        QVERIFY(!forma<frmDamePrecio>());
        QVERIFY(!v->isEnabled());
    } else if (resultado == "cambiar") {
        QCOMPARE(msj.textos(), QStringList{"El usuario nuevo debe cambiar su contraseña antes de autorizar: que entre al sistema "
                                           "con ella y elija una nueva."});
        QVERIFY(vivo);
        QVERIFY(!forma<frmDamePrecio>());
        // The password box is emptied and the line's price stays 15.
        QCOMPARE(p->text(), QString());
        QCOMPARE(v->lsGridDetalle()->texto(0, ColDetalle::Precio), QStringLiteral("15"));
    } else if (resultado == "falta") {
        QCOMPARE(msj.textos(), QStringList{"Falta Password"});
        QVERIFY(vivo);
        // Focus stays in the password box, and nothing is logged.
        QVERIFY(p->hasFocus());
        QVERIFY(!forma<frmDamePrecio>());
        QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("0"));
    } else {
        QCOMPARE(msj.textos(), QStringList{"Nombre de usuario o contraseña invalidos, intenta otra vez."});
        QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Acceso Denegado"));
        QVERIFY(vivo);
        // Denial empties the password and puts focus back in the user box with its text selected,
        // ready to be retyped.
        QCOMPARE(p->text(), QString());
        QVERIFY(u->hasFocus());
        QCOMPARE(u->selectedText(), usuario);
        QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("0"));
        QVERIFY(!forma<frmDamePrecio>());
    }
}

void TstTeclados::supervisorAbreElTecladoDeLaLinea()
{
    // Only username, password and level are given; the other huser columns take their table
    // defaults.
    Prueba::ejecuta("insert into huser (username, userpassword, nivel) values ('sup', '" + Q(Contrasenas::hash("x")) + "', 'ADMI')");
    Prueba::Mensajero msj;
    frmVentas *v = ventaCon(3, 1);
    // The selected line has 3 units.
    boton(v, "cmdCantidad")->click();
    teclea(forma<frmDameCantidad>(), "txtCantidad", "3");
    boton(forma<frmDameCantidad>(), "Image2")->click();
    QTRY_VERIFY(!forma<frmDameCantidad>());
    // Three lines with the middle one at 3 units: 15 + 45 + 15 = $ 75.00.
    QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("$ 75.00"));
    boton(v, "cmdPrecio")->click();
    auto *a = forma<frmAccessCambiaPrecio>();
    teclea(a, "txtUserName", "sup");
    teclea(a, "txtPassword", "x");
    a->findChild<QPushButton *>("cmdOK")->click();
    QTRY_VERIFY(!forma<frmAccessCambiaPrecio>());
    auto *t = forma<frmDamePrecio>();
    QVERIFY(t);
    // After authorisation, the price keypad is opened for the line that was selected before, with
    // its quantity of 3 still in place.
    QCOMPARE(t->fila(), 1);
    QCOMPARE(v->venta().lineas()[1].cantidad.plano(), QStringLiteral("3"));
    QVERIFY(!v->isEnabled());
    teclea(t, "txtPrecio", "10");
    boton(t, "Image2")->click();
    QTRY_VERIFY(!forma<frmDamePrecio>());
    // Price 10 × 3 units = 30, so the total becomes 15 + 30 + 15 = $ 60.00.
    QCOMPARE(filas(v->lsGridDetalle()), QStringList({"COCA 600|1|15|1|15|0|10", "COCA 600|1|10|3|30|0|10",
                                                     "COCA 600|1|15|1|15|0|10"}));
    QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("$ 60.00"));
    QVERIFY(v->isEnabled());
    QVERIFY(msj.vistos.isEmpty());
}

void TstTeclados::faltaPassword()
{
    Prueba::Mensajero msj;
    frmVentas *v = ventaCon(1);
    boton(v, "cmdPrecio")->click();
    auto *a = forma<frmAccessCambiaPrecio>();
    QLineEdit *u = caja(a, "txtUserName"), *p = caja(a, "txtPassword");
    QTest::keyClicks(u, "sup");
    QTest::keyClick(u, Qt::Key_Return);
    // Enter on an empty password shows a plain Ok box with no icon, and focus stays in the
    // password box.
    QTest::keyClick(p, Qt::Key_Return);
    QCOMPARE(msj.textos(), QStringList{"Falta Password"});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::NoIcon);
    QCOMPARE(msj.vistos[0].botones, QMessageBox::Ok);
    QVERIFY(p->hasFocus());
    // Tabbing out of the empty password repeats the message, and focus stays; an empty password
    // cannot be left.
    QTest::keyClick(p, Qt::Key_Tab);
    QCOMPARE(msj.textos(), QStringList({"Falta Password", "Falta Password"}));
    QVERIFY(p->hasFocus());
    QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("0"));
}

void TstTeclados::cancelarAutorizacion()
{
    frmVentas *v = ventaCon(1);
    boton(v, "cmdPrecio")->click();
    auto *a = forma<frmAccessCambiaPrecio>();
    QPointer<frmAccessCambiaPrecio> vivo(a);
    QVERIFY(!v->isEnabled());
    // Cancelling closes the form, re-enables the sales screen, opens no keypad and leaves the
    // total at 15.
    a->findChild<QPushButton *>("cmdCancel")->click();
    QTRY_VERIFY(!vivo);
    QVERIFY(v->isEnabled());
    QVERIFY(!forma<frmDamePrecio>());
    QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("$ 15.00"));
}

void TstTeclados::tecladoQuedaAlFrente()
{
    frmVentas *v = ventaCon(1);
    boton(v, "cmdCantidad")->click();
    auto *t = forma<frmDameCantidad>();
    auto *subTeclado = qobject_cast<QMdiSubWindow *>(t->parentWidget());
    auto *subVentas = qobject_cast<QMdiSubWindow *>(v->parentWidget());
    // A click on the disabled sales screen brings its window up, but never over the keypad.
    m_w->area()->setActiveSubWindow(subVentas);
    QCoreApplication::processEvents();
    const auto pila = m_w->area()->subWindowList(QMdiArea::StackingOrder);
    // In StackingOrder the topmost window comes last, so a higher index for the keypad means it is
    // still in front.
    QVERIFY(pila.indexOf(subTeclado) > pila.indexOf(subVentas));
}

void TstTeclados::ventasNoCierraConTecladoAbierto()
{
    Prueba::Mensajero msj;
    frmVentas *v = ventaCon(1);
    boton(v, "cmdCantidad")->click();
    // close() returns false because the sales window refuses to close while the keypad is open; no
    // message is shown and the line stays.
    QVERIFY(!qobject_cast<QMdiSubWindow *>(v->parentWidget())->close());
    QVERIFY(forma<frmDameCantidad>());
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(v->lsGridDetalle()->filas(), 1);
}

void TstTeclados::borrar()
{
    Prueba::Mensajero msj;
    // Article 2 at price 10 sits between two lines of article 1.
    articulo(2, "750200", "PAN", "10", "5");
    frmVentas *v = m_p->abreVentas();
    escanea(v, "750100");
    escanea(v, "750200");
    escanea(v, "750100");
    clicFila(v->lsGridDetalle(), 1);
    boton(v, "cmdCantidad")->click();
    teclea(forma<frmDameCantidad>(), "txtCantidad", "3");
    boton(forma<frmDameCantidad>(), "Image2")->click();
    QTRY_VERIFY(!forma<frmDameCantidad>());
    // The middle line at 3 × 10 = 30 gives 15 + 30 + 15 = $ 60.00.
    QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("$ 60.00"));
    clicFila(v->lsGridDetalle(), 1);
    boton(v, "cmdBorrar")->click();
    // Removal asks for no confirmation.
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(filas(v->lsGridDetalle()), QStringList({"COCA 600|1|15|1|15|0|10", "COCA 600|1|15|1|15|0|10"}));
    QCOMPARE(etiqueta(v, "lblTotal")->text(), QStringLiteral("$ 30.00"));
    // The amount in words follows the new total of 30.
    QCOMPARE(etiqueta(v, "lblMuchoMoney")->text(), QStringLiteral("( TREINTA PESOS 00/100 M.N. )"));
    // The removed line leaves nothing selected: a second press removes nothing.
    QCOMPARE(v->lsGridDetalle()->filaSeleccionada(), -1);
    v->Borrar();
    QCOMPARE(v->lsGridDetalle()->filas(), 2);
    // Removing lines saves nothing to the venta table.
    QCOMPARE(Prueba::valor("select count(*) from venta"), QStringLiteral("0"));
}

void TstTeclados::borrarSinLinea()
{
    frmVentas *v = m_p->abreVentas();
    // Removing from an empty sale is a no-op: no rows, no lines, a total of 0.
    v->Borrar();
    QCOMPARE(v->lsGridDetalle()->filas(), 0);
    QVERIFY(v->venta().lineas().isEmpty());
    QCOMPARE(v->venta().total().plano(), QStringLiteral("0"));
}

int main(int argc, char **argv)
{
    // The Aplicacion instance must exist before the test object's widgets are created. qExec runs
    // the slots, and the generated moc file is included at the end because the Q_OBJECT class is
    // declared in this source file.
    Aplicacion app(argc, argv);
    TstTeclados t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_teclados.moc"
