/*
 * Drives the receipt-printer screen, frmImpresoraTicket, inside the main MDI window against the
 * test database, and checks its thermal-printer settings. initTestCase prepares the database and
 * points the settings file at a temporary directory. Before each test, init empties the tables,
 * opens the main window and a Sesion, and installs a fixed printer list and current printer;
 * cleanup undoes each of these. Tests pick list entries with real mouse clicks and press buttons
 * found by object name. They then check the impresoraticket rows, Impresoras::actual() and the
 * session's impresoraTicket, while Prueba::Mensajero records each message box shown.
 */
#include "impresora_prueba.h"
#include "soporte.h"

#include "foundation/datos/config.h"
#include "foundation/datos/sesion.h"
#include "foundation/salida/escpos.h"
#include "foundation/salida/impresion.h"
#include "foundation/vista/fungen.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "management/frmimpresoraticket.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QListWidget>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

// The receipt printer's choice: the installed printers listed, a click picking
// one, "Guardar" storing it and making it the printer in use, "Salir" leaving.
class TstImpresoraTicket : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lista_data();
    void lista();
    void eligeGuardaYAplica_data();
    void eligeGuardaYAplica();
    void guardarSinClic();
    void rechazoDelServidor();
    void termicaComoEstaba();
    void imprimePrueba_data();
    void imprimePrueba();
    void guardaTermicaYLaUsa();
    void destinoQueNoSirve_data();
    void destinoQueNoSirve();

private:
    // The screen's thermal settings as a user sets them.
    static void ponTermica(frmImpresoraTicket *w, bool activa, const QString &destino, int papel, bool cajon)
    {
        w->findChild<QCheckBox *>("chkTermica")->setChecked(activa);
        // setEditText puts any text in the destination box, even text no list entry holds, so
        // invalid destinations reach the screen as typed.
        w->findChild<QComboBox *>("cboDestino")->setEditText(destino);
        QComboBox *p = w->findChild<QComboBox *>("cboPapel");
        // Paper is chosen by item data in millimetres, not by position; a width with no item gives
        // findData -1, which leaves no paper selected.
        p->setCurrentIndex(p->findData(papel));
        w->findChild<QCheckBox *>("chkCajon")->setChecked(cajon);
    }
    // Lives for the whole test case, so the XDG_CONFIG_HOME set in initTestCase and the printout
    // folder stay valid until the end.
    QTemporaryDir m_dir;
    // Settings as they were at start: cleanup restores config() from this, and tests compare
    // against it to prove nothing was saved.
    Config m_config;
    frmImpresoraTicket *abre();
    static void clic(frmImpresoraTicket *w, const QString &impresora);
    static QToolButton *boton(QWidget *w, const char *nombre) { return w->findChild<QToolButton *>(nombre); }
    static QStringList guardadas()
    {
        // Each row becomes "id|impresora|impresoraticket", e.g. "1|CUPON|TICKET", ordered by id so
        // comparisons do not depend on server order.
        return Prueba::filas("select id_impresora, impresora, impresoraticket from impresoraticket order by id_impresora");
    }
    static QStringList lista(const frmImpresoraTicket *w)
    {
        QStringList r;
        // Entry texts in display order, so the comparison also checks the order of the installed
        // printers.
        for (int i = 0; i < w->List1()->count(); ++i) r << w->List1()->item(i)->text();
        return r;
    }
    // Recreated by every init and deleted by cleanup, so each test starts with a fresh main
    // window.
    MDIPrincipal *m_w = nullptr;
    std::unique_ptr<Sesion> m_sesion;
};

// "Predeterminada" is also made the printer in use by init, so still seeing it after an action
// shows nothing was applied.
static const QStringList Instaladas{"Predeterminada", "TICKET", "EPSON TM-T20"};

void TstImpresoraTicket::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // The screen writes the settings file: this test's own, never the one other tests read.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    // Read after the environment change, so the saved copy is the configuration this test case
    // works on.
    m_config = config();
}

void TstImpresoraTicket::init()
{
    Prueba::limpiaTablas();
    // Waiting until the window is active lets the later simulated mouse clicks reach the list.
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1000, 700)));
    m_sesion = std::make_unique<Sesion>(Prueba::bd());
    Impresoras::ponListaPrueba(Instaladas);
    Impresoras::ponActual("Predeterminada");
}

void TstImpresoraTicket::cleanup()
{
    delete m_w;
    m_w = nullptr;
    m_sesion.reset();
    // nullopt ends the fixed list; cleanup then restores the settings and removes the file, so the
    // checks that no file exists start from none.
    Impresoras::ponListaPrueba(std::nullopt);
    Impresoras::ponActual(QString());
    config() = m_config;
    QFile::remove(Config::rutaArchivo());
}

frmImpresoraTicket *TstImpresoraTicket::abre()
{
    auto *w = new frmImpresoraTicket(*m_sesion);
    m_w->abre(w);
    return w;
}

void TstImpresoraTicket::clic(frmImpresoraTicket *w, const QString &impresora)
{
    QListWidget *l = w->List1();
    const QList<QListWidgetItem *> items = l->findItems(impresora, Qt::MatchExactly);
    // The name must match exactly one entry, otherwise which row gets clicked would be ambiguous.
    QVERIFY(items.size() == 1);
    // Clicking at the centre of the entry's rectangle on the viewport goes through the same mouse
    // path a user takes, so the list's click handling runs.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(items[0]).center());
}

void TstImpresoraTicket::lista_data()
{
    QTest::addColumn<QStringList>("instaladas");
    QTest::newRow("tres impresoras") << Instaladas;
    // With no printers installed the list must be empty, and opening the screen must still show no
    // message.
    QTest::newRow("sin impresoras") << QStringList{};
}

void TstImpresoraTicket::lista()
{
    QFETCH(QStringList, instaladas);
    Impresoras::ponListaPrueba(instaladas);
    Prueba::Mensajero msj;
    frmImpresoraTicket *w = abre();
    QCOMPARE(w->objectName(), QStringLiteral("frmImpresoraTicket"));
    QCOMPARE(w->List1()->objectName(), QStringLiteral("List1"));
    QCOMPARE(lista(w), instaladas);
    QCOMPARE(w->findChild<QLabel *>("Label1")->text(), QStringLiteral("Elegir Impresora."));
    QCOMPARE(boton(w, "Image2")->toolTip(), QStringLiteral("Guardar"));
    QCOMPARE(boton(w, "Image1")->toolTip(), QStringLiteral("Salir"));
    QVERIFY(msj.vistos.isEmpty());
}

void TstImpresoraTicket::eligeGuardaYAplica_data()
{
    QTest::addColumn<QString>("antes"); // the rows before, as insert values; empty: none
    QTest::newRow("fila 1 con otra impresora") << "(1, 'CUPON', 'TICKET')";
    // The same name again changes no row, and must not be taken for a missing row.
    QTest::newRow("fila 1 con la misma impresora") << "(1, 'CUPON', 'EPSON TM-T20')";
    // Without row 1 there would be nothing to update: the row is created.
    QTest::newRow("sin filas") << "";
}

void TstImpresoraTicket::eligeGuardaYAplica()
{
    QFETCH(QString, antes);
    if (!antes.isEmpty()) Prueba::ejecuta("insert into impresoraticket (id_impresora, impresora, impresoraticket) values " + antes);
    // The session starts on a different name, so the click's effect on impresoraTicket is visible.
    m_sesion->impresoraTicket = "TICKET";
    const QStringList guardadasAntes = guardadas();
    Prueba::Mensajero msj;
    QPointer<frmImpresoraTicket> w = abre();
    clic(w, "EPSON TM-T20");
    // A click changes only the till's name: nothing stored, the printer in use stays.
    QCOMPARE(m_sesion->impresoraTicket, QStringLiteral("EPSON TM-T20"));
    QCOMPARE(guardadas(), guardadasAntes);
    QCOMPARE(Impresoras::actual(), QStringLiteral("Predeterminada"));

    boton(w, "Image2")->click();
    QCOMPARE(msj.textos(), QStringList{"Impresora guardada"});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Information);
    // Every row case ends with the same row: the existing CUPON is kept, and when no row existed
    // the save creates row 1 with CUPON as well.
    QCOMPARE(guardadas(), QStringList{"1|CUPON|EPSON TM-T20"});
    QCOMPARE(Impresoras::actual(), QStringLiteral("EPSON TM-T20"));
    QCOMPARE(m_sesion->impresoraTicket, QStringLiteral("EPSON TM-T20"));
    // The form is destroyed after a successful save, possibly later, so the QPointer is polled
    // until it turns null.
    QTRY_VERIFY(!w);
}

void TstImpresoraTicket::guardarSinClic()
{
    Prueba::ejecuta("insert into impresoraticket (id_impresora, impresora, impresoraticket) values (1, 'CUPON', 'TICKET')");
    TraeImpresoraTicket(*m_sesion);
    // Whatever the look-up did to the printer in use is reset, so the later check shows that the
    // save applied TICKET.
    Impresoras::ponActual("Predeterminada");
    Prueba::Mensajero msj;

    // Without a click, the name the last look-up brought is stored.
    QPointer<frmImpresoraTicket> w = abre();
    boton(w, "Image2")->click();
    QTRY_VERIFY(!w);
    QCOMPARE(guardadas(), QStringList{"1|CUPON|TICKET"});
    QCOMPARE(Impresoras::actual(), QStringLiteral("TICKET"));

    // "Salir" after a click stores nothing and keeps the printer in use...
    msj.vistos.clear();
    // The same QPointer is reused; it became null when the previous form went away.
    w = abre();
    clic(w, "EPSON TM-T20");
    boton(w, "Image1")->click();
    QTRY_VERIFY(!w);
    QVERIFY(msj.vistos.isEmpty());
    QCOMPARE(guardadas(), QStringList{"1|CUPON|TICKET"});
    QCOMPARE(Impresoras::actual(), QStringLiteral("TICKET"));

    // ...but a later save without a click stores the entry clicked then.
    w = abre();
    boton(w, "Image2")->click();
    QTRY_VERIFY(!w);
    QCOMPARE(msj.textos(), QStringList{"Impresora guardada"});
    QCOMPARE(guardadas(), QStringList{"1|CUPON|EPSON TM-T20"});
    QCOMPARE(Impresoras::actual(), QStringLiteral("EPSON TM-T20"));
}

void TstImpresoraTicket::rechazoDelServidor()
{
    Prueba::ejecuta("insert into impresoraticket (id_impresora, impresora, impresoraticket) values (1, 'CUPON', 'TICKET')");
    m_sesion->impresoraTicket = "TICKET";
    // Another till holds the row: the update waits a second and fails.
    std::unique_ptr<Conexion> otra = Prueba::otraConexion();
    otra->Execute("start transaction");
    otra->Execute("select * from impresoraticket where id_impresora = 1 for update");
    // With a one-second lock wait the update fails quickly instead of stalling the test.
    Prueba::ejecuta("set session innodb_lock_wait_timeout = 1");
    // The guard rolls back and restores the timeout even when a failed check returns early from
    // the test.
    const auto restaura = qScopeGuard([&] {
        otra->Execute("rollback");
        Prueba::ejecuta("set session innodb_lock_wait_timeout = default");
    });
    Prueba::Mensajero msj;
    // Records any request to end the program; none must come, because the failure is only
    // reported.
    Prueba::FinCapturado fin;
    frmImpresoraTicket *w = abre();
    clic(w, "EPSON TM-T20");
    boton(w, "Image2")->click();
    QCOMPARE(msj.vistos.size(), 1);
    QVERIFY2(msj.vistos[0].texto.contains("Error 1205"), qPrintable(msj.vistos[0].texto));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QVERIFY(fin.codigos.isEmpty());
    QCOMPARE(Impresoras::actual(), QStringLiteral("Predeterminada"));
    // After the failure the form stays open so the user can try again.
    QVERIFY(w->isVisible());
    // The lock is released before the rows are read, so guardadas does not wait on it.
    otra->Execute("rollback");
    QCOMPARE(guardadas(), QStringList{"1|CUPON|TICKET"});
}

int main(int argc, char **argv)
{
    // The application object must exist before any widget the tests create.
    Aplicacion app(argc, argv);
    TstImpresoraTicket t;
    return QTest::qExec(&t, argc, argv);
}
// The thermal section shows the settings in force, and offers the CUPS queues.
void TstImpresoraTicket::termicaComoEstaba()
{
    config().escpos = true;
    config().destinoEscpos = "192.168.1.50:9100";
    config().papelMm = 58;
    config().cajon = true;
    frmImpresoraTicket *w = abre();
    QVERIFY(w->findChild<QCheckBox *>("chkTermica")->isChecked());
    QComboBox *destino = w->findChild<QComboBox *>("cboDestino");
    QCOMPARE(destino->currentText(), QStringLiteral("192.168.1.50:9100"));
    QStringList colas;
    for (int i = 0; i < destino->count(); ++i) colas << destino->itemText(i);
    // The destination list offers each installed printer with a "cups:" prefix, while the edit
    // text keeps the saved destination.
    QCOMPARE(colas, QStringList({"cups:Predeterminada", "cups:TICKET", "cups:EPSON TM-T20"}));
    QCOMPARE(w->findChild<QComboBox *>("cboPapel")->currentData().toInt(), 58);
    QVERIFY(w->findChild<QCheckBox *>("chkCajon")->isChecked());
    QCOMPARE(w->findChild<QPushButton *>("cmdPrueba")->text(), QStringLiteral("Imprimir prueba"));
}

void TstImpresoraTicket::imprimePrueba_data()
{
    QTest::addColumn<int>("papel");
    QTest::addColumn<bool>("cajon");
    QTest::addColumn<QString>("regla");
    // The ruler has one digit per column: 48 for 80 mm paper and 32 for 58 mm.
    QTest::newRow("80 mm") << 80 << false << "123456789012345678901234567890123456789012345678";
    QTest::newRow("58 mm con cajón") << 58 << true << "12345678901234567890123456789012";
}

// The slip goes to the printer as the screen sets it, saved or not: the code
// page's letters, the roll's columns, the cut, and the drawer when it is on.
void TstImpresoraTicket::imprimePrueba()
{
    QFETCH(int, papel);
    QFETCH(bool, cajon);
    QFETCH(QString, regla);
    // The test receiver is given a fixed reply; its destino() is the text the screen is told to
    // print to.
    ImpresoraDeRed impresora(QByteArray("\x12\x12\x12", 3));
    Prueba::Mensajero msj;
    frmImpresoraTicket *w = abre();
    // The settings are only set on the screen, never saved, before the test page is printed.
    ponTermica(w, true, impresora.destino(), papel, cajon);
    w->findChild<QPushButton *>("cmdPrueba")->click();
    const QByteArray b = impresora.recibido();
    // The whole output must equal the rendered test page; the checks that follow name the parts it
    // has to contain.
    QCOMPARE(b, EscPos::documento(EscPos::hojaDePrueba(papel), papel, cajon));
    QVERIFY(EscPos::hojaDePrueba(papel).lineasTexto().contains(regla));
    QVERIFY(b.contains(EscPos::codifica("ñ Ñ á é í ó ú ü ¿ ¡ $ 1,234.50")));
    QVERIFY(b.contains(EscPos::codifica(regla)));
    QVERIFY(b.endsWith(QByteArray("\x1DV\x42\x03", 4)));
    // The byte pair checked here appears exactly when the drawer box was ticked.
    QCOMPARE(b.contains(QByteArray("\x1Bp", 2)), cajon);
    QCOMPARE(msj.vistos.size(), 1);
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Information);
    // Trying is not saving.
    QCOMPARE(config().destinoEscpos, m_config.destinoEscpos);
    // The settings file is still absent, so printing a test page wrote nothing.
    QVERIFY(!QFile::exists(Config::rutaArchivo()));
}

// Saved settings are in the file and in force at once: the next printout goes
// to the thermal printer, and the printout folder keeps a copy.
void TstImpresoraTicket::guardaTermicaYLaUsa()
{
    ImpresoraDeRed impresora(QByteArray("\x12\x12\x12", 3));
    // Printout copies go inside the temporary directory.
    config().carpetaImpresion = m_dir.filePath("impresiones");
    Prueba::Mensajero msj;
    frmImpresoraTicket *w = abre();
    ponTermica(w, true, impresora.destino(), 58, true);
    w->findChild<QPushButton *>("cmdGuardarTermica")->click();
    QCOMPARE(msj.textos(), QStringList{"Ajustes de la impresora térmica guardados."});
    const Config leida = Config::carga();
    QVERIFY(leida.escpos);
    QCOMPARE(leida.destinoEscpos, impresora.destino());
    QCOMPARE(leida.papelMm, 58);
    QVERIFY(leida.cajon);
    // The file must be readable and writable by its owner only, with no group or other
    // permissions.
    QCOMPARE(QFile::permissions(Config::rutaArchivo()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // A ticket printed the ordinary way now follows the saved settings: 58 mm paper with the
    // drawer.
    DocumentoImpresion d("ticket");
    d.imprime("Ticket # 9");
    d.ponCajon(true);
    const QStringList copia = d.fin();
    QCOMPARE(impresora.recibido(), EscPos::documento(d, 58, true));
    // The copy comes back as three paths, and the first lies in the printout folder.
    QCOMPARE(copia.size(), 3);
    QVERIFY(copia[0].startsWith(config().carpetaImpresion));
    // Printing the ticket adds no message; the only one is the save confirmation.
    QCOMPARE(msj.vistos.size(), 1);
}

void TstImpresoraTicket::destinoQueNoSirve_data()
{
    QTest::addColumn<QString>("destino");
    QTest::addColumn<QString>("motivo");
    // Each case gives a destination that saving must refuse, with the text the message has to
    // contain.
    QTest::newRow("vacío") << "" << "falta el destino";
    QTest::newRow("sin puerto") << "192.168.1.50" << "no es cups:COLA";
    QTest::newRow("puerto fuera de rango") << "impresora:70000" << "no es cups:COLA";
    QTest::newRow("cola sin nombre") << "cups:" << "falta el nombre de la cola";
}

// A destination that cannot be used is said; the file and the settings stay.
void TstImpresoraTicket::destinoQueNoSirve()
{
    QFETCH(QString, destino);
    QFETCH(QString, motivo);
    Prueba::Mensajero msj;
    frmImpresoraTicket *w = abre();
    ponTermica(w, true, destino, 80, false);
    w->findChild<QPushButton *>("cmdGuardarTermica")->click();
    QCOMPARE(msj.vistos.size(), 1);
    QVERIFY2(msj.vistos[0].texto.contains(motivo), qPrintable(msj.vistos[0].texto));
    // A refused destination writes no file and leaves the settings as they were at start.
    QVERIFY(!QFile::exists(Config::rutaArchivo()));
    QCOMPARE(config().escpos, m_config.escpos);
    QCOMPARE(config().destinoEscpos, m_config.destinoEscpos);
}

#include "tst_impresoraticket.moc"
