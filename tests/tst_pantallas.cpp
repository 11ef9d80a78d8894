/*
 * Checks that every screen of the program fits inside the main window's MDI area at 1366×768 and
 * 1024×768. Each data row pairs a display size with a scene, a lambda that drives a fresh Programa
 * into some state. caben opens the main window at that size, logs in as an administrator, runs the
 * scene, and asks fuera for every window or named control that sticks out. init fills the tables
 * with long names and many rows, so lists and grids are as large as they get. cleanup deletes the
 * main window so each row starts from nothing.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "inventory/frmaltaarticulo.h"
#include "inventory/frmarticulos.h"
#include "inventory/frmexistencias.h"
#include "inventory/frmrequisicion.h"
#include "management/frmreporteingresos.h"
#include "sales/frmventas.h"
#include "sales/pago.h"

#include <QAbstractScrollArea>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace PruebaVentas;

// Every screen, in the states it goes through, on a 1366×768 and a 1024×768
// display: each window, and each control it shows, lies inside the main
// window's area. A control in a list that scrolls may stand outside its list.
class TstPantallas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void caben_data();
    void caben();
    void laEleccionCerradaNoDejaHueco_data();
    void laEleccionCerradaNoDejaHueco();

private:
    QStringList fuera() const;
    // Created inside each test function and deleted by cleanup. m_p is the program opened on it,
    // which cleanup only forgets.
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
};

// The scenes: what is done on a fresh program before the windows are looked at.
using Escena = std::function<void(Programa *, MDIPrincipal *)>;
// Lets QTest keep an Escena in a data column and lets QFETCH read it back.
Q_DECLARE_METATYPE(Escena)

void TstPantallas::initTestCase()
{
    // An empty string means the database is ready; any other text is the error, which QVERIFY2
    // reports.
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstPantallas::init()
{
    // Each row starts from empty tables, then gets enough data to make lists scroll and long texts
    // widen their columns.
    Prueba::limpiaTablas();
    for (int i = 1; i <= 25; ++i) seccion(i, QStringLiteral("SECCION DE ARTICULOS NUMERO %1").arg(i));
    // The barcode pads i to four digits, so article 1 is 75010001 and article 40 is 75010040, the
    // codes the sales scenes scan. The section i % 25 + 1 spreads articles over all 25 sections:
    // article 24 goes to section 25 and article 25 to section 1.
    for (int i = 1; i <= 80; ++i)
        articulo(i, QStringLiteral("7501%1").arg(i, 4, 10, QLatin1Char('0')),
                 QStringLiteral("ARTICULO DE NOMBRE BASTANTE LARGO PARA LA LISTA %1").arg(i), "1234.5", "100", QString::number(i % 25 + 1));
    Prueba::ejecuta("update articulos set almacengeneral = 500");
    // Fifteen warehouses, enough rows to fill the warehouse picker opened in the transfer scenes.
    for (int i = 1; i <= 15; ++i)
        Prueba::ejecuta(QStringLiteral("insert into almacenes (id_almacen, almacen, eliminado) values (%1, 'ALMACEN NUMERO %1', 1)").arg(i));
    for (int i = 1; i <= 60; ++i) {
        // Sixty paid tickets on one day feed the income report. The minute is i % 60, padded to
        // two digits, so ticket 5 is at 10:05 and ticket 60 at 10:00.
        Prueba::ejecuta(QStringLiteral("insert into ticket (id_ticket, fecha, id_usuario, id_turno, pagada) values (%1, '2026-12-12 10:%2:00', 'ana', 7, 1)")
                            .arg(i)
                            .arg(i % 60, 2, 10, QLatin1Char('0')));
        // Each ticket gets an ARTICULOS charge and an EFECTIVO payment of the same amount, so it
        // balances.
        Prueba::ejecuta(QStringLiteral("insert into ticket_detalle (id_ticket, cuenta, cargo, abono, fecha) values "
                                       "(%1, 'ARTICULOS', 1234.5, 0, '2026-12-12 10:00:00'), (%1, 'EFECTIVO', 0, 1234.5, '2026-12-12 10:00:01')")
                            .arg(i));
    }
}

void TstPantallas::cleanup()
{
    // Deleting the main window takes every window of the row with it. m_p is only reset, because
    // the next row opens a new program on a new main window.
    delete m_w;
    m_w = nullptr;
    m_p = nullptr;
}

// Returns one line for each visible subwindow whose frame leaves the MDI viewport. It also returns
// one line for each named, visible control that leaves the part of its subwindow still inside the
// viewport. An empty list means everything fits.
QStringList TstPantallas::fuera() const
{
    QStringList r;
    // Subwindow geometry is in the viewport's coordinates, so rectangles compare directly against
    // this one.
    const QRect area = m_w->area()->viewport()->rect();
    for (QMdiSubWindow *sub : m_w->area()->subWindowList()) {
        if (!sub->isVisible()) continue;
        const QString pantalla = sub->widget()->objectName();
        if (!area.contains(sub->geometry()))
            r << QStringLiteral("%1: la ventana %2,%3 %4×%5").arg(pantalla).arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height());
        // Controls are measured against the visible part of their window only. A window hanging
        // out therefore reports itself and also every control in the part that hangs out.
        const QRect visible = sub->geometry().intersected(area);
        for (QWidget *w : sub->widget()->findChildren<QWidget *>()) {
            // Unnamed widgets and Qt's own qt_ children are skipped, so only the form's named
            // controls are judged.
            if (!w->isVisibleTo(sub) || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
            // Inside a list that scrolls, standing outside it is scrolling.
            bool enLista = false;
            // Walks up from the control toward the subwindow and stops at the first scroll area
            // whose viewport holds it. Because of w != s, the scroll area itself is still
            // measured.
            for (QWidget *p = w->parentWidget(); p && p != sub && !enLista; p = p->parentWidget())
                if (auto *s = qobject_cast<QAbstractScrollArea *>(p)) enLista = w != s && s->viewport()->isAncestorOf(w);
            if (enLista) continue;
            // The control's rectangle in viewport coordinates, found by mapping its top-left
            // corner through its parents.
            const QRect r2(w->mapTo(m_w->area()->viewport(), QPoint(0, 0)), w->size());
            if (!visible.contains(r2))
                r << QStringLiteral("%1/%2: %3,%4 %5×%6").arg(pantalla, w->objectName()).arg(r2.x()).arg(r2.y()).arg(r2.width()).arg(r2.height());
        }
    }
    return r;
}

// Builds rows as display size × scene: the 15 named scenes plus the 11 management screens opened
// bare. That gives 26 rows per size and 52 in all.
void TstPantallas::caben_data()
{
    QTest::addColumn<QSize>("pantalla");
    QTest::addColumn<Escena>("escena");
    // QMap keeps its keys sorted, so these rows come out in alphabetical order of their names.
    const QMap<QString, Escena> escenas{
        {"frente", [](Programa *p, MDIPrincipal *) { p->abreFrente(); }},
        {"login", [](Programa *p, MDIPrincipal *) { p->abreLogin(); }},
        {"salir", [](Programa *p, MDIPrincipal *) { p->abreFrente(); p->abreSalir(); }},
        {"gerencia", [](Programa *p, MDIPrincipal *) { p->abreGerencia(); }},
        {"ventas llenas", [](Programa *p, MDIPrincipal *) {
             p->abreFrente();
             frmVentas *v = p->abreVentas();
             // Forty scanned articles push the sale grid past its height. The search box then gets
             // ARTICULO, a word every article name contains.
             for (int i = 1; i <= 40; ++i) v->ChecaCodigoArticulo(QStringLiteral("7501%1").arg(i, 4, 10, QLatin1Char('0')));
             v->findChild<QLineEdit *>("txtBuscaArticulo")->setText("ARTICULO");
         }},
        {"forma de pago", [](Programa *p, MDIPrincipal *) {
             frmVentas *v = p->abreVentas();
             v->ChecaCodigoArticulo("75010001");
             // Pagar, with one line in the sale, opens the payment form that the next two scenes
             // then drive.
             v->Pagar();
         }},
        {"pago en efectivo", [](Programa *p, MDIPrincipal *w) {
             frmVentas *v = p->abreVentas();
             v->ChecaCodigoArticulo("75010001");
             v->Pagar();
             w->findChild<frmFormaDePago *>()->findChild<QPushButton *>("Command1")->click();
         }},
        {"pago con tarjeta", [](Programa *p, MDIPrincipal *w) {
             frmVentas *v = p->abreVentas();
             v->ChecaCodigoArticulo("75010001");
             v->Pagar();
             w->findChild<frmFormaDePago *>()->findChild<QPushButton *>("Command2")->click();
         }},
        {"traspaso, almacenes abiertos", [](Programa *p, MDIPrincipal *) {
             p->abreGerencia();
             // BuscaAlmacen opens the warehouse picker, which the 15 warehouses from init fill.
             qobject_cast<frmRequisicion *>(p->abreDesdeGerencia("frmRequisicion"))->BuscaAlmacen();
         }},
        {"traspaso, almacén elegido", [](Programa *p, MDIPrincipal *w) {
             p->abreGerencia();
             auto *r = qobject_cast<frmRequisicion *>(p->abreDesdeGerencia("frmRequisicion"));
             r->BuscaAlmacen();
             // Selecting row 0 before EligeAlmacen picks the first warehouse, as a click in the
             // list would.
             w->findChild<ListGrid *>("lsGridAlmacen")->ponFilaSeleccionada(0);
             r->EligeAlmacen();
         }},
        {"alta de artículo, secciones abiertas", [](Programa *p, MDIPrincipal *w) {
             p->abreGerencia();
             // Opens the article list; its add button then opens frmAltaArticulo, which is found
             // by type anywhere under the main window.
             p->abreDesdeGerencia("frmArticulos")->findChild<QToolButton *>("cmdAgregarArticulo")->click();
             w->findChild<frmAltaArticulo *>()->BuscaSeccionArticulos();
         }},
        {"alta de artículo, sección elegida", [](Programa *p, MDIPrincipal *w) {
             p->abreGerencia();
             p->abreDesdeGerencia("frmArticulos")->findChild<QToolButton *>("cmdAgregarArticulo")->click();
             auto *a = w->findChild<frmAltaArticulo *>();
             a->BuscaSeccionArticulos();
             a->findChild<ListGrid *>("lsGridSeccionArticulos")->ponFilaSeleccionada(0);
             a->EligeSeccion();
         }},
        {"existencias, secciones abiertas", [](Programa *p, MDIPrincipal *) {
             p->abreGerencia();
             qobject_cast<frmExistencias *>(p->abreDesdeGerencia("frmExistenciaTienda"))->BuscaSeccionArticulos();
         }},
        {"existencias de bodega, todas", [](Programa *p, MDIPrincipal *) {
             p->abreGerencia();
             qobject_cast<frmExistencias *>(p->abreDesdeGerencia("frmExistenciaBodega"))->Todos();
         }},
        {"reporte lleno", [](Programa *p, MDIPrincipal *) {
             p->abreGerencia();
             auto *r = qobject_cast<frmReporteIngresos *>(p->abreDesdeGerencia("frmReporteIngresos"));
             // The range spans the month that holds init's sixty tickets, so the report comes back
             // full.
             r->findChild<QDateEdit *>("dtFechaInicial")->setDate(QDate(2026, 12, 1));
             r->findChild<QDateEdit *>("dtFechaFinal")->setDate(QDate(2026, 12, 31));
             r->TraeIngresos();
         }},
    };
    const QStringList deGerencia{"frmArticulos", "frmAltaSeccionArticulos", "frmAltaAlmacenes", "frmEntradas", "frmRequisicion",
                                 "frmExistenciaTienda", "frmExistenciaBodega", "frmUsuariosCatalogo", "frmReporteIngresos",
                                 "frmImpresoraTicket", "frmSucursal"};
    // Each tag starts with the size, as in "1024x768 login", so the rows of both sizes stay
    // distinct.
    for (const QSize &s : {QSize(1366, 768), QSize(1024, 768)}) {
        const QString tam = QStringLiteral("%1x%2 ").arg(s.width()).arg(s.height());
        for (auto i = escenas.cbegin(); i != escenas.cend(); ++i) QTest::newRow(qPrintable(tam + i.key())) << s << i.value();
        for (const QString &g : deGerencia)
            QTest::newRow(qPrintable(tam + g)) << s << Escena([g](Programa *p, MDIPrincipal *) {
                p->abreGerencia();
                p->abreDesdeGerencia(g);
            });
    }
}

void TstPantallas::caben()
{
    QFETCH(QSize, pantalla);
    QFETCH(Escena, escena);
    Prueba::Mensajero msj;
    // Assigning m_w inside the check means cleanup still deletes the window if the wait fails.
    QVERIFY(QTest::qWaitForWindowExposed(m_w = Prueba::abrePrincipal(pantalla.width(), pantalla.height())));
    m_p = Prueba::abrePrograma(m_w);
    sesion(m_p->sesion(), "ana", "ADMI");
    escena(m_p, m_w);
    // Lets pending show and layout events run, so the geometry is final before it is measured.
    QCoreApplication::processEvents();
    // For a person to look at: QUELVO_CAPTURAS=folder keeps a picture of each scene.
    if (const QString carpeta = qEnvironmentVariable("QUELVO_CAPTURAS"); !carpeta.isEmpty())
        m_w->grab().save(carpeta + u'/' + QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_').replace(u',', QString()) + ".png");
    const QStringList f = fuera();
    // On failure, every offender is listed one per line.
    QVERIFY2(f.isEmpty(), qPrintable(f.join(u'\n')));
}

void TstPantallas::laEleccionCerradaNoDejaHueco_data()
{
    QTest::addColumn<QString>("pantalla");
    QTest::newRow("alta de artículo") << "frmAltaArticulo";
    QTest::newRow("traspaso a tienda") << "frmRequisicion";
}

// A picker grows its window while it is open, inside the area, and the window
// is back to its size once the pick closes it.
void TstPantallas::laEleccionCerradaNoDejaHueco()
{
    QFETCH(QString, pantalla);
    Prueba::Mensajero msj;
    QVERIFY(QTest::qWaitForWindowExposed(m_w = Prueba::abrePrincipal(1366, 768)));
    m_p = Prueba::abrePrograma(m_w);
    sesion(m_p->sesion(), "ana", "ADMI");
    m_p->abreGerencia();
    QWidget *w = nullptr;
    // abre opens the form's picker and elige confirms its selected row. They are set per form so
    // the checks below serve both rows.
    std::function<void()> abre, elige;
    ListGrid *lista = nullptr;
    if (pantalla == "frmAltaArticulo") {
        m_p->abreDesdeGerencia("frmArticulos")->findChild<QToolButton *>("cmdAgregarArticulo")->click();
        auto *a = m_w->findChild<frmAltaArticulo *>();
        w = a;
        lista = a->findChild<ListGrid *>("lsGridSeccionArticulos");
        abre = [a] { a->BuscaSeccionArticulos(); };
        elige = [a] { a->EligeSeccion(); };
    } else {
        auto *r = qobject_cast<frmRequisicion *>(m_p->abreDesdeGerencia("frmRequisicion"));
        w = r;
        lista = r->findChild<ListGrid *>("lsGridAlmacen");
        abre = [r] { r->BuscaAlmacen(); };
        elige = [r] { r->EligeAlmacen(); };
    }
    QVERIFY(w && lista);
    // The form's parent is its QMdiSubWindow. The frame is what grows, so sizes are read there.
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    // The size before the picker opens; it must come back exactly once the picker closes.
    const QSize antes = sub->size();
    abre();
    QVERIFY(lista->isVisible());
    // The picker must make the window strictly taller while keeping it inside the viewport, as the
    // next check requires.
    QVERIFY(sub->height() > antes.height());
    QVERIFY(m_w->area()->viewport()->rect().contains(sub->geometry()));
    // A row has to be selected for elige to have something to take.
    lista->ponFilaSeleccionada(0);
    elige();
    QVERIFY(lista->isHidden());
    QCOMPARE(sub->size(), antes);
    // Once the picker is closed, no control may stick out either.
    QVERIFY(fuera().isEmpty());
}

int main(int argc, char **argv)
{
    // The application object must exist before any widget. qExec then runs initTestCase, then
    // init, the test and cleanup for every row.
    Aplicacion app(argc, argv);
    TstPantallas t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_pantallas.moc"
