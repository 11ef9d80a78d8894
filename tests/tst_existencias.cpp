/*
 * Qt Test suite for the two stock screens, the shop one and the general warehouse one, which are
 * opened from the management menu. Before each test, init clears the tables and loads three
 * sections and the 26 articles of catalogo(), inserted in reverse order. Each test then opens a
 * screen through Programa and compares its grid, or its printout, with what catalogo() predicts
 * for that screen's stock column. The data column "pantalla" indexes kPantallas in every
 * data-driven test. A fresh Mensajero records each message box, and printouts land in a temporary
 * folder that is emptied per test.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/datos/config.h"
#include "foundation/salida/impresion.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "inventory/frmexistencias.h"
#include "management/frmgerencia.h"

#include <QDir>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace PruebaVentas;

// The stock listings of the shop and of the general warehouse: the first 20,
// the section filter, the whole catalogue and the printout.
class TstExistencias : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void primeras20_data();
    void primeras20();
    void filtrar_data();
    void filtrar();
    void todos_data();
    void todos();
    void impresion_data();
    void impresion();
    void cierreHabilitaMenu_data();
    void cierreHabilitaMenu();
    void noCambiaDatos_data();
    void noCambiaDatos();

private:
    frmExistencias *abre(int pantalla);
    void filtra(frmExistencias *f, const QString &seccion);
    void pantallas();
    // Owned here: cleanup deletes it, and only nulls m_p.
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
    // Recreated in init, so every test starts with no recorded messages.
    std::unique_ptr<Prueba::Mensajero> m_msj;
    // Its path is set as the print folder once in initTestCase.
    QTemporaryDir m_impresiones;
};

namespace {

struct Pantalla {
    const char *nombre, *boton, *titulo, *encabezado, *alcance;
    bool bodega;
};
// Index 0 is the shop and 1 is the warehouse, matching the rows of pantallas() and the p loops of
// the _data functions.
const Pantalla kPantallas[] = {
    {"frmExistenciaTienda", "Existencia en Tienda", "EXISTENCIA DE ARTICULOS EN TIENDA", "Existencias de Articulos TIENDA", "", false},
    {"frmExistenciaBodega", "Existencia en Bodega", "EXISTENCIA DE ARTICULOS BODEGA", "Existencias de Articulos BODEGA", "ALMACEN GENERAL", true},
};

// Stocks are kept as text so grids and printouts compare verbatim, for example "1.5" or "2.25".
struct Articulo {
    long long id;
    QString nombre, tienda, bodega, seccion;
};

// The catalogue, already in name order (ids are not).
QList<Articulo> catalogo()
{
    // Name order gives AGUA, BOLILLO, COCA, JUGO, RECARGA, SURTIDO 01 to 20, then ZANAHORIA: 26
    // articles in all.
    QList<Articulo> r = {
        {2, "AGUA NATURAL", "12", "0", "NULL"},
        {3, "BOLILLO", "1.5", "30", "99"}, // its section has no row
        {1, "COCA 600", "48", "120", "2"},
        {4, "JUGO", "6", "2.25", "2"},
        {40001, "RECARGA 100", "0", "7", "40000"},
    };
    // For n=1 this gives id 29, "SURTIDO 01", shop stock "1" and warehouse stock "101". Zero
    // padding keeps text order equal to numeric order.
    for (int n = 1; n <= 20; ++n)
        r << Articulo{30 - n, QString("SURTIDO %1").arg(n, 2, 10, QChar('0')), QString::number(n), QString::number(100 + n), "NULL"};
    // The first 20 by name are the five above plus SURTIDO 01 to 15, so ZANAHORIA shows only in
    // the full catalogue.
    r << Articulo{5, "ZANAHORIA", "3", "4", "NULL"};
    return r;
}

// Builds rows in the "id|name|stock" form of the grid rows, e.g. COCA 600 gives "1|COCA 600|48"
// for the shop and "1|COCA 600|120" for the warehouse.
QStringList filasDe(const QList<Articulo> &as, bool bodega)
{
    QStringList r;
    for (const Articulo &a : as) r << QString("%1|%2|%3").arg(a.id).arg(a.nombre, bodega ? a.bodega : a.tienda);
    return r;
}

// Keeps name order. "2" gives COCA 600 and JUGO, "5" gives nothing, and "40000" gives RECARGA 100.
QList<Articulo> deSeccion(const QString &seccion)
{
    QList<Articulo> r;
    for (const Articulo &a : catalogo())
        if (a.seccion == seccion) r << a;
    return r;
}

// Every row of every table: what the screens must leave as it was.
QStringList foto()
{
    // Each table name is followed by its rows, so any changed row in any table makes two snapshots
    // differ.
    QStringList r;
    for (const QString &t : Prueba::filas("SHOW TABLES"))
        r << t << Prueba::filas("select * from `" + t + "`");
    return r;
}

const QString kSeparador(32, '=');
const QString kFecha = "<fecha>";

// The date-time heading line must read as now (dd/MM/yy HH:mm:ss); it is replaced by a mark.
bool quitaFecha(QStringList &lineas, const QDateTime &antes, const QDateTime &despues)
{
    if (lineas.size() < 5) return false;
    const QString l = lineas[4];
    if (!QRegularExpression("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(l).hasMatch()) return false;
    bool ahora = false;
    // Every second from one before antes to one after despues is tried, so a print that straddles
    // a second boundary still matches.
    for (QDateTime t = antes.addSecs(-1); t <= despues.addSecs(1); t = t.addSecs(1))
        ahora = ahora || t.toString("dd/MM/yy HH:mm:ss") == l;
    // The mark is put in even on a mismatch, so the later whole-list comparison still reports the
    // other lines.
    lineas[4] = kFecha;
    return ahora;
}

// The expected printout: name at column 0, stock right-aligned in 10 characters
// from column 18 (90 points), "Existencias" where the name's 6000 of 8880 twips end.
QStringList esperada(const Pantalla &p, const QString &alcance, const QList<Articulo> &as)
{
    QStringList r = {"Abarrotes", "Centro", p.encabezado, alcance, kFecha, "", kSeparador,
                     "Articulo                   Existencias", kSeparador};
    // The name is padded to 18 characters and the stock is right-aligned in 10, e.g. "COCA 600"
    // plus 10 spaces plus "        48".
    for (const Articulo &a : as) r << a.nombre.leftJustified(18) + QString("%1").arg(p.bodega ? a.bodega : a.tienda, 10);
    r << "" << kSeparador << "" << "Quelvo";
    return r;
}

}

void TstExistencias::initTestCase()
{
    // preparaBase returns an error text, empty on success.
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
    QVERIFY(m_impresiones.isValid());
    config().carpetaImpresion = m_impresiones.path();
}

void TstExistencias::init()
{
    // Every test and data row starts from empty tables.
    Prueba::limpiaTablas();
    m_msj = std::make_unique<Prueba::Mensajero>();
    // The window must become active before the screens are driven.
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
    // ADMI lets abreGerencia open the management menu.
    sesion(m_p->sesion(), "ana", "ADMI");
    // Section 5 gets no articles, 40000 exercises a large id, and 99 (BOLILLO's) is never created.
    seccion(2, "BEBIDAS");
    seccion(5, "VACIA");
    seccion(40000, "TELCEL");
    // Inserted backwards so that neither insertion nor id order is name order.
    const QList<Articulo> as = catalogo();
    for (auto a = as.crbegin(); a != as.crend(); ++a) {
        // The helper gets only the shop stock, so the warehouse stock is written by the update
        // below.
        articulo(a->id, "C" + QString::number(a->id), a->nombre, "10", a->tienda, a->seccion);
        Prueba::ejecuta(QString("update articulos set almacengeneral = '%1' where id_articulo = %2").arg(a->bodega).arg(a->id));
    }
    // Emptied and recreated so impresion finds exactly one file of each kind.
    QDir(m_impresiones.path()).removeRecursively();
    QDir().mkpath(m_impresiones.path());
}

void TstExistencias::cleanup()
{
    // Deleting the main window also disposes of the screens opened in it.
    delete m_w;
    m_w = nullptr;
    m_p = nullptr;
    m_msj.reset();
}

void TstExistencias::pantallas()
{
    QTest::addColumn<int>("pantalla");
    QTest::newRow("tienda") << 0;
    QTest::newRow("bodega") << 1;
}

frmExistencias *TstExistencias::abre(int pantalla)
{
    // The screens are reached only through management, so it opens first. qobject_cast yields null
    // for any other form, which primeras20 checks.
    m_p->abreGerencia();
    return qobject_cast<frmExistencias *>(m_p->abreDesdeGerencia(kPantallas[pantalla].nombre));
}

// "Filtrar", then a click on the section's row of the chooser.
void TstExistencias::filtra(frmExistencias *f, const QString &seccion)
{
    // Command1 is "Filtrar", which shows the section chooser.
    f->findChild<QPushButton *>("Command1")->click();
    ListGrid *s = f->findChild<ListGrid *>("lsGridSeccionArticulos");
    // Matches on column 1, the section name, and clicks the first matching row.
    for (int i = 0; i < s->filas(); ++i)
        if (s->texto(i, 1) == seccion) return clicFila(s, i);
    QFAIL(qPrintable("no section " + seccion));
}

void TstExistencias::primeras20_data() { pantallas(); }

void TstExistencias::primeras20()
{
    QFETCH(int, pantalla);
    const Pantalla &p = kPantallas[pantalla];
    frmExistencias *f = abre(pantalla);
    QVERIFY(f);
    QCOMPARE(f->objectName(), QString(p.nombre));
    QCOMPARE(etiqueta(f, "Label1")->text(), QString(p.titulo));
    // The management menu stays disabled while the screen is open; cierreHabilitaMenu checks it
    // comes back.
    QVERIFY(!m_w->findChild<frmGerencia *>()->isEnabled());
    ListGrid *g = f->lsGridArticulos();
    QCOMPARE(QStringList({g->encabezado(0), g->encabezado(1), g->encabezado(2)}),
             QStringList({"id_articulo", "Articulo", "Existencias"}));
    // 20 of 26 by name, the unsectioned ones included, with this screen's stock.
    QCOMPARE(filas(g), filasDe(catalogo().mid(0, 20), p.bodega));
    QCOMPARE(QList<int>({g->anchoColumnaTwips(0), g->anchoColumnaTwips(1), g->anchoColumnaTwips(2)}),
             QList<int>({1440, 6000, 1440}));
    QVERIFY(g->columnaADerecha(2));
    // On opening, the shop screen has an empty scope and the warehouse one reads "ALMACEN
    // GENERAL".
    QCOMPARE(f->seccionListada(), QString(p.alcance));
    // The chooser, the wait frame and the section box start hidden or empty.
    QVERIFY(f->findChild<ListGrid *>("lsGridSeccionArticulos")->isHidden());
    QVERIFY(f->findChild<QWidget *>("Frame8")->isHidden());
    QCOMPARE(caja(f, "txtSeccionArticulos")->text(), QString());
    QVERIFY(m_msj->vistos.isEmpty());
}

void TstExistencias::filtrar_data()
{
    QTest::addColumn<int>("pantalla");
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("id");
    // Three rows per screen; id is the section id as written in catalogo().
    for (int p = 0; p < 2; ++p) {
        const QString s = p ? "bodega: " : "tienda: ";
        QTest::newRow(qPrintable(s + "con dos articulos")) << p << "BEBIDAS" << "2";
        QTest::newRow(qPrintable(s + "vacia")) << p << "VACIA" << "5";
        QTest::newRow(qPrintable(s + "id 40000")) << p << "TELCEL" << "40000";
    }
}

void TstExistencias::filtrar()
{
    QFETCH(int, pantalla);
    QFETCH(QString, seccion);
    QFETCH(QString, id);
    frmExistencias *f = abre(pantalla);
    ListGrid *s = f->findChild<ListGrid *>("lsGridSeccionArticulos");
    f->findChild<QPushButton *>("Command1")->click();
    QVERIFY(s->isVisible());
    // The chooser lists every section as "id|name" in id order, including the empty one.
    QCOMPARE(filas(s), QStringList({"2|BEBIDAS", "5|VACIA", "40000|TELCEL"}));
    QCOMPARE(s->anchoColumnaTwips(1), 6000);
    // The window grows for the chooser: the list and the buttons below keep their room.
    QTRY_VERIFY(f->lsGridArticulos()->height() >= f->lsGridArticulos()->minimumHeight());
    QVERIFY(f->findChild<QToolButton *>("Image1")->geometry().top() >= f->lsGridArticulos()->geometry().bottom());
    // A click that picks no row chooses nothing.
    s->ponFilaSeleccionada(-1);
    emit s->filaClic(0);
    QVERIFY(s->isVisible());
    // Still the 20 rows from opening: nothing was filtered.
    QCOMPARE(f->lsGridArticulos()->filas(), 20);
    filtra(f, seccion);
    QVERIFY(s->isHidden());
    QCOMPARE(caja(f, "txtSeccionArticulos")->text(), seccion);
    // For VACIA this is no rows at all; for TELCEL it is the single row of id 40001.
    QCOMPARE(filas(f->lsGridArticulos()), filasDe(deSeccion(id), kPantallas[pantalla].bodega));
    QCOMPARE(f->lsGridArticulos()->columnas(), 3);
    QCOMPARE(f->seccionListada(), seccion);
    QVERIFY(m_msj->vistos.isEmpty());
}

void TstExistencias::todos_data() { pantallas(); }

void TstExistencias::todos()
{
    QFETCH(int, pantalla);
    frmExistencias *f = abre(pantalla);
    QWidget *espera = f->findChild<QWidget *>("Frame8");
    QCOMPARE(etiqueta(espera, "lblEspere")->text(), QStringLiteral("Espere un momento ......"));
    // Filtering first leaves one row, so the count taken while the question is up shows whether
    // the catalogue was already read.
    filtra(f, "TELCEL");
    bool visible = false;
    int filasDurante = -1;
    // Runs when a message box appears, recording the wait frame and the grid at that moment.
    m_msj->alVer = [&](const Mensaje &) {
        visible = espera->isVisible();
        filasDurante = f->lsGridArticulos()->filas();
    };
    f->findChild<QPushButton *>("Command2")->click();
    QCOMPARE(m_msj->textos(), QStringList{"Consultar todo el catálogo?"});
    QCOMPARE(m_msj->vistos[0].icono, QMessageBox::Information);
    QCOMPARE(m_msj->vistos[0].botones, QMessageBox::Ok);
    // The notice is up while the question waits; the catalogue is read after it.
    QVERIFY(visible);
    QCOMPARE(filasDurante, 1);
    QVERIFY(espera->isHidden());
    // All 26 articles in name order, including ZANAHORIA.
    QCOMPARE(filas(f->lsGridArticulos()), filasDe(catalogo(), kPantallas[pantalla].bodega));
    QVERIFY(f->lsGridArticulos()->columnaADerecha(2));
    QCOMPARE(f->lsGridArticulos()->anchoColumnaTwips(1), 6000);
    QCOMPARE(f->seccionListada(), QStringLiteral("ALMACEN GENERAL"));
}

void TstExistencias::impresion_data()
{
    QTest::addColumn<int>("pantalla");
    QTest::addColumn<QString>("soloIds");  // the catalogue cut down to these; empty: all of it
    QTest::addColumn<QString>("seccion");  // chosen with "Filtrar"
    QTest::addColumn<bool>("todos");       // then "Todos"
    QTest::addColumn<QString>("alcance");
    QTest::addColumn<QStringList>("nombres");
    const QList<Articulo> as = catalogo();
    auto nombres = [](const QList<Articulo> &l) {
        QStringList r;
        for (const Articulo &a : l) r << a.nombre;
        return r;
    };
    for (int p = 0; p < 2; ++p) {
        const QString s = p ? "bodega: " : "tienda: ";
        // Opening gives the first 20 names and the screen's own scope line.
        QTest::newRow(qPrintable(s + "al abrir")) << p << "" << "" << false << QString(kPantallas[p].alcance)
                                                 << nombres(as.mid(0, 20));
        // An empty section prints the headings and closings with no article lines.
        QTest::newRow(qPrintable(s + "seccion vacia")) << p << "" << "VACIA" << false << "VACIA" << QStringList();
        QTest::newRow(qPrintable(s + "seccion 40000")) << p << "" << "TELCEL" << false << "TELCEL"
                                                      << QStringList{"RECARGA 100"};
        QTest::newRow(qPrintable(s + "todos tras filtro")) << p << "" << "BEBIDAS" << true << "ALMACEN GENERAL"
                                                          << nombres(as);
        // Keeping only ids 2 and 3 shows that both the unsectioned article and the one whose
        // section has no row are printed.
        QTest::newRow(qPrintable(s + "articulo sin seccion")) << p << "2,3" << "" << false << QString(kPantallas[p].alcance)
                                                             << QStringList{"AGUA NATURAL", "BOLILLO"};
    }
}

void TstExistencias::impresion()
{
    QFETCH(int, pantalla);
    QFETCH(QString, soloIds);
    QFETCH(QString, seccion);
    QFETCH(bool, todos);
    QFETCH(QString, alcance);
    QFETCH(QStringList, nombres);
    const Pantalla &p = kPantallas[pantalla];
    // Deleted before opening, so the screen reads the reduced table.
    if (!soloIds.isEmpty()) Prueba::ejecuta("delete from articulos where id_articulo not in (" + soloIds + ")");
    QList<Articulo> as;
    // Expected articles follow the order of nombres, looked up by name.
    for (const QString &n : nombres)
        for (const Articulo &a : catalogo())
            if (a.nombre == n) as << a;
    const QStringList esperadas = esperada(p, alcance, as);

    frmExistencias *f = abre(pantalla);
    if (!seccion.isEmpty()) filtra(f, seccion);
    if (todos) f->findChild<QPushButton *>("Command2")->click();
    m_msj->vistos.clear();

    const QDateTime antes = QDateTime::currentDateTime();
    const DocumentoImpresion doc = f->DocumentoListado();
    QStringList lineas = doc.lineasTexto();
    QVERIFY2(quitaFecha(lineas, antes, QDateTime::currentDateTime()), qPrintable(lineas.value(4)));
    QCOMPARE(lineas, esperadas);
    // Placed in points: headers by their share, names at 0, stock at 90 in a field of 10.
    QCOMPARE(doc.unidad(), DocumentoImpresion::Unidad::Puntos);
    const auto &ls = doc.lineas();
    // Of 205 printable points: 6000/8880 of them is 139, 1440/8880 adds 33.
    QCOMPARE(ls[7].elementos.size(), 3);
    QCOMPARE(ls[7].elementos[1].x, 139.0);
    QCOMPARE(ls[7].elementos[2].x, 172.0);
    // Article lines start at index 9, after the nine heading lines, one per article.
    for (int i = 9; i < 9 + as.size(); ++i) {
        const auto &e = ls[i].elementos;
        QCOMPARE(e.size(), 2);
        QVERIFY(!e[0].sigue && e[0].x == 0 && e[0].unidad == DocumentoImpresion::Unidad::Puntos);
        QVERIFY(!e[1].sigue && e[1].x == 90 && e[1].unidad == DocumentoImpresion::Unidad::Puntos);
        QCOMPARE(e[1].texto.size(), 10);
    }
    // Heading and closing blocks bold, the rest plain; all FontA11 at 8.5.
    for (int i = 0; i < ls.size(); ++i)
        for (const auto &e : ls[i].elementos)
            QCOMPARE(e.fuente, (FuenteImpresion{"FontA11", 8.5, i < 6 || i >= ls.size() - 3}));

    // The print button writes the same printout, then confirms.
    const QDateTime antesBoton = QDateTime::currentDateTime();
    // Image1 is the print button.
    boton(f, "Image1")->click();
    QCOMPARE(m_msj->textos(), QStringList{"Impresión OK"});
    QCOMPARE(m_msj->vistos[0].icono, QMessageBox::NoIcon);
    QCOMPARE(m_msj->vistos[0].botones, QMessageBox::Ok);
    const QDir dir(m_impresiones.path());
    QCOMPARE(dir.entryList({"existencias*.pdf"}).size(), 1);
    const QStringList txt = dir.entryList({"existencias*.txt"});
    QCOMPARE(txt.size(), 1);
    QFile archivo(dir.filePath(txt[0]));
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    QString contenido = QString::fromUtf8(archivo.readAll());
    // The file ends in a newline; chopping it stops split from adding an empty last line.
    QVERIFY(contenido.endsWith('\n'));
    contenido.chop(1);
    QStringList impresas = contenido.split('\n');
    QVERIFY2(quitaFecha(impresas, antesBoton, QDateTime::currentDateTime()), qPrintable(impresas.value(4)));
    QCOMPARE(impresas, esperadas);
}

void TstExistencias::cierreHabilitaMenu_data() { pantallas(); }

void TstExistencias::cierreHabilitaMenu()
{
    QFETCH(int, pantalla);
    // The QPointer turns null once the form is destroyed.
    QPointer<frmExistencias> f = abre(pantalla);
    frmGerencia *g = m_w->findChild<frmGerencia *>();
    QVERIFY(!g->isEnabled());
    // Closed from its window frame rather than its own button.
    qobject_cast<QMdiSubWindow *>(f->parentWidget())->close();
    QVERIFY(g->isEnabled());
    // Deletion may be deferred, hence the wait.
    QTRY_VERIFY(!f);
}

void TstExistencias::noCambiaDatos_data() { pantallas(); }

void TstExistencias::noCambiaDatos()
{
    QFETCH(int, pantalla);
    // Snapshot of every table before any action.
    const QStringList antes = foto();
    QPointer<frmExistencias> f = abre(pantalla);
    filtra(f, "BEBIDAS");
    boton(f, "Image1")->click();
    f->findChild<QPushButton *>("Command2")->click();
    boton(f, "Image1")->click();
    // Image3 closes the screen.
    boton(f, "Image3")->click();
    QTRY_VERIFY(!f);
    QCOMPARE(m_msj->textos(), QStringList({"Impresión OK", "Consultar todo el catálogo?", "Impresión OK"}));
    QCOMPARE(foto(), antes);
}

int main(int argc, char **argv)
{
    // The Aplicacion object must exist before any widget is made; qExec then runs each slot for
    // each data row.
    Aplicacion app(argc, argv);
    TstExistencias t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_existencias.moc"
