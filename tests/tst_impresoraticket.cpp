#include "soporte.h"

#include "foundation/datos/sesion.h"
#include "foundation/vista/fungen.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "management/frmimpresoraticket.h"

#include <QLabel>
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

private:
    frmImpresoraTicket *abre();
    static void clic(frmImpresoraTicket *w, const QString &impresora);
    static QToolButton *boton(QWidget *w, const char *nombre) { return w->findChild<QToolButton *>(nombre); }
    static QStringList guardadas()
    {
        return Prueba::filas("select id_impresora, impresora, impresoraticket from impresoraticket order by id_impresora");
    }
    static QStringList lista(const frmImpresoraTicket *w)
    {
        QStringList r;
        for (int i = 0; i < w->List1()->count(); ++i) r << w->List1()->item(i)->text();
        return r;
    }
    MDIPrincipal *m_w = nullptr;
    std::unique_ptr<Sesion> m_sesion;
};

static const QStringList Instaladas{"Predeterminada", "TICKET", "EPSON TM-T20"};

void TstImpresoraTicket::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstImpresoraTicket::init()
{
    Prueba::limpiaTablas();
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
    Impresoras::ponListaPrueba(std::nullopt);
    Impresoras::ponActual(QString());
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
    QVERIFY(items.size() == 1);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(items[0]).center());
}

void TstImpresoraTicket::lista_data()
{
    QTest::addColumn<QStringList>("instaladas");
    QTest::newRow("tres impresoras") << Instaladas;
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
    QCOMPARE(guardadas(), QStringList{"1|CUPON|EPSON TM-T20"});
    QCOMPARE(Impresoras::actual(), QStringLiteral("EPSON TM-T20"));
    QCOMPARE(m_sesion->impresoraTicket, QStringLiteral("EPSON TM-T20"));
    QTRY_VERIFY(!w);
}

void TstImpresoraTicket::guardarSinClic()
{
    Prueba::ejecuta("insert into impresoraticket (id_impresora, impresora, impresoraticket) values (1, 'CUPON', 'TICKET')");
    TraeImpresoraTicket(*m_sesion);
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
    Prueba::ejecuta("set session innodb_lock_wait_timeout = 1");
    const auto restaura = qScopeGuard([&] {
        otra->Execute("rollback");
        Prueba::ejecuta("set session innodb_lock_wait_timeout = default");
    });
    Prueba::Mensajero msj;
    Prueba::FinCapturado fin;
    frmImpresoraTicket *w = abre();
    clic(w, "EPSON TM-T20");
    boton(w, "Image2")->click();
    QCOMPARE(msj.vistos.size(), 1);
    QVERIFY2(msj.vistos[0].texto.contains("Error 1205"), qPrintable(msj.vistos[0].texto));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QVERIFY(fin.codigos.isEmpty());
    QCOMPARE(Impresoras::actual(), QStringLiteral("Predeterminada"));
    QVERIFY(w->isVisible());
    otra->Execute("rollback");
    QCOMPARE(guardadas(), QStringList{"1|CUPON|TICKET"});
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstImpresoraTicket t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_impresoraticket.moc"
