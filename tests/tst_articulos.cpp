/*
 * Drives the article catalogue screens, reached through the management menu, on a database of the
 * test's own. init() empties the tables, opens a 1400x900 main window with the program, signs in a
 * session and seeds two sections and four articles, so every test starts from the same rows. Each
 * test opens frmArticulos through abreLista(), acts through buttons, keys and row selection,
 * answers boxes with Prueba::Mensajero, and checks both the screens and the stored rows. Some
 * tests use a second connection, standing for another till, that locks or deletes a row while a
 * screen is working on it.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/datos/config.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "inventory/frmaltaarticulo.h"
#include "inventory/frmarticulos.h"
#include "inventory/frmmodificaarticulo.h"
#include "management/frmgerencia.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>

using namespace PruebaVentas;

// The article catalogue: the list and its search, adding, changing and deleting articles.
class TstArticulos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lista();
    void busqueda_data();
    void busqueda();
    void botonesSiguenLaFila();
    void alta_data();
    void alta();
    void altaRechazada_data();
    void altaRechazada();
    void modifica_data();
    void modifica();
    void modificaSinId();
    void sinFilaNoHaceNada();
    void elimina();
    void eliminaRehusada();
    void borradoMientrasSeEdita();

private:
    frmArticulos *abreLista();
    // Finds a T anywhere in the main window, or null when none is open. Tests use this to check
    // that a form closed or never opened.
    template <typename T> T *forma() { return m_w->findChild<T *>(); }
    static void teclea(QWidget *f, const char *nombre, const QString &texto)
    {
        caja(f, nombre)->setText(texto);
    }
    // Searches column 0 for the id text, returning -1 when no row holds it.
    static int filaDe(ListGrid *g, const QString &id)
    {
        for (int i = 0; i < g->filas(); ++i)
            if (g->texto(i, 0) == id) return i;
        return -1;
    }
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
};

void TstArticulos::initTestCase()
{
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstArticulos::init()
{
    Prueba::limpiaTablas();
    // Waits until the window is active so the key and mouse events sent later reach its widgets.
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
    sesion(m_p->sesion(), "ana", "ADMI");
    seccion(2, "BEBIDAS");
    seccion(40000, "TELCEL");
    // Article 2 has a NULL section and article 3 has section 99, which has no row. lista() and
    // modifica() check how both show. 40001 sits in section 40000.
    articulo(1, "750100", "COCA 600", "18.50", "48", "2");
    articulo(2, "750200", "AGUA", "9", "12", "NULL");
    articulo(3, "750300", "ZANAHORIA", "7.25", "1", "99");
    articulo(40001, "T100", "RECARGA 100", "100", "0", "40000");
}

void TstArticulos::cleanup()
{
    delete m_w;
    m_w = nullptr;
    // eliminaRehusada lowers the lock wait on bd() to 1 s. bd() is shared by every test, so the
    // default is restored here.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT");
}

frmArticulos *TstArticulos::abreLista()
{
    // The menu has to be open first, since the list is opened from it. The cast gives null if
    // something other than frmArticulos comes back.
    m_p->abreGerencia();
    return qobject_cast<frmArticulos *>(m_p->abreDesdeGerencia("frmArticulos"));
}

void TstArticulos::lista()
{
    frmArticulos *l = abreLista();
    QVERIFY(l);
    QCOMPARE(etiqueta(l, "Label1")->text(), QStringLiteral("CATALOGO DE ARTICULOS"));
    QCOMPARE(caja(l, "txtBusca")->toolTip(), QStringLiteral("Busqueda por Platillo"));
    ListGrid *g = l->lsGridArticulos();
    QStringList encabezados;
    for (int c = 0; c < g->columnas(); ++c) encabezados << g->encabezado(c);
    QCOMPARE(encabezados, QStringList({"id_articulo", "Articulo", "Precio", "Seccion"}));
    // By name; an article without a section or with a section that is gone shows none.
    QCOMPARE(filas(g), QStringList({"2|AGUA|9|", "1|COCA 600|18.5|BEBIDAS", "40001|RECARGA 100|100|TELCEL",
                                    "3|ZANAHORIA|7.25|"}));
    // Column 1 is 6000 twips wide, converted to pixels by the grid's own twipsAPixeles, and the
    // price column is right-aligned.
    QCOMPARE(g->anchoColumna(1), g->twipsAPixeles(6000));
    QVERIFY(g->columnaADerecha(2));
    for (const char *b : {"cmdAgregarArticulo", "cmdModificarArticulo", "cmdBorrarArticulo", "Image3"}) {
        QVERIFY2(boton(l, b) && !boton(l, b)->icon().isNull(), b);
        QVERIFY2(!boton(l, b)->toolTip().isEmpty(), b);
    }
    QCOMPARE(boton(l, "cmdAgregarArticulo")->toolTip(), QStringLiteral("Agregar"));
    QCOMPARE(boton(l, "cmdModificarArticulo")->toolTip(), QStringLiteral("Modificar"));
    QCOMPARE(boton(l, "cmdBorrarArticulo")->toolTip(), QStringLiteral("Eliminar"));
}

void TstArticulos::busqueda_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("letra por letra") << "co" << QStringList{"1"};
    QTest::newRow("sin distinguir mayusculas") << "agu" << QStringList{"2"};
    // Surrounding blanks are trimmed, and matching ignores case ("agu" finds AGUA).
    QTest::newRow("blancos alrededor") << "  recarga " << QStringList{"40001"};
    // A quote and a backslash are matched as plain characters: o'b finds O'BRIEN PAN (id 4), and
    // a\b finds CA\BA (id 5). busqueda() adds both rows itself.
    QTest::newRow("comilla") << "o'b" << QStringList{"4"};
    QTest::newRow("diagonal") << "a\\b" << QStringList{"5"};
    QTest::newRow("nada") << "xyz" << QStringList{};
    // The empty box gives all six rows by name: AGUA (2), CA\BA (5), COCA 600 (1), O'BRIEN PAN
    // (4), RECARGA 100 (40001), ZANAHORIA (3).
    QTest::newRow("caja vaciada: todo el catalogo") << "" << QStringList({"2", "5", "1", "4", "40001", "3"});
}

void TstArticulos::busqueda()
{
    QFETCH(QString, tecleado);
    QFETCH(QStringList, ids);
    articulo(4, "X4", "O'BRIEN PAN", "9");
    articulo(5, "X5", "CA\\BA", "9");
    Prueba::Mensajero msj;
    frmArticulos *l = abreLista();
    QLineEdit *t = caja(l, "txtBusca");
    // Every keystroke searches; a box emptied again shows the whole catalogue.
    QTest::keyClicks(t, tecleado.isEmpty() ? QString("zz") : tecleado);
    // For the empty case, "zz" is typed first to reach zero rows. Two backspaces then empty the
    // box, so the last keystroke is what brings the whole catalogue back.
    if (tecleado.isEmpty()) {
        QCOMPARE(l->lsGridArticulos()->filas(), 0);
        QTest::keyClick(t, Qt::Key_Backspace);
        QTest::keyClick(t, Qt::Key_Backspace);
    }
    QStringList r;
    for (int i = 0; i < l->lsGridArticulos()->filas(); ++i) r << l->lsGridArticulos()->texto(i, 0);
    QCOMPARE(r, ids);
    QVERIFY(msj.vistos.isEmpty());
}

void TstArticulos::botonesSiguenLaFila()
{
    frmArticulos *l = abreLista();
    ListGrid *g = l->lsGridArticulos();
    QToolButton *b = boton(l, "cmdBorrarArticulo"), *m = boton(l, "cmdModificarArticulo"), *a = boton(l, "cmdAgregarArticulo");
    clicFila(g, 1);
    const int tope = g->mapTo(l, QPoint(0, g->topeFila(1))).y();
    // The delete button's top is 700 twips below the selected row's top. The modify button is at
    // least 480 twips further down, and the add button one more equal step, all in one column.
    QCOMPARE(b->mapTo(l, QPoint(0, 0)).y(), tope + g->twipsAPixeles(700));
    QVERIFY(m->y() - b->y() >= g->twipsAPixeles(480));
    QCOMPARE(a->y() - m->y(), m->y() - b->y());
    QCOMPARE(b->x(), a->x());
}

void TstArticulos::alta_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<int>("seccion");     // picker row to click; -1: none chosen
    QTest::addColumn<QString>("guardado"); // the stored row
    QTest::newRow("con seccion") << "7501" << "PEPSI 600" << "17.5" << 1 << "7501|PEPSI 600|17.5|40000";
    // With no section chosen, the row stores section 0.
    QTest::newRow("sin seccion") << "7502" << "AGUA 1 LT" << "12" << -1 << "7502|AGUA 1 LT|12|0";
    // Quotes, backslashes and accented letters are stored as typed. The price "  21.75 " is
    // trimmed to 21.75.
    QTest::newRow("textos tal cual") << "O'B\\1" << "JALAPEÑO \"LA COSTEÑA\" 'rojo'" << "  21.75 " << -1
                                     << "O'B\\1|JALAPEÑO \"LA COSTEÑA\" 'rojo'|21.75|0";
    // An empty code is stored empty. A 150-character name and the four-decimal price 0.0001 are
    // kept exactly.
    QTest::newRow("nombre de 150") << "" << QString(150, 'N') << "0.0001" << -1 << "|" + QString(150, 'N') + "|0.0001|0";
    // 999999.99 is accepted, while 1000000 is rejected in altaRechazada. Picker row 0 is BEBIDAS,
    // so section 2 is stored.
    QTest::newRow("precio maximo") << "M" << "TELEVISOR" << "999999.99" << 0 << "M|TELEVISOR|999999.99|2";
}

void TstArticulos::alta()
{
    QFETCH(QString, codigo);
    QFETCH(QString, nombre);
    QFETCH(QString, precio);
    QFETCH(int, seccion);
    QFETCH(QString, guardado);
    Prueba::Mensajero msj;
    frmArticulos *l = abreLista();
    boton(l, "cmdAgregarArticulo")->click();
    auto *f = forma<frmAltaArticulo>();
    QVERIFY(f);
    QPointer<frmAltaArticulo> vivo(f);
    QCOMPARE(etiqueta(f, "Label1")->text(), QStringLiteral("ALTA DEL ARTICULO"));
    // The list waits for the form.
    QVERIFY(!l->isEnabled());
    ListGrid *picker = f->findChild<ListGrid *>("lsGridSeccionArticulos");
    // The section picker stays hidden until Command1 is clicked.
    QVERIFY(picker->isHidden());
    teclea(f, "txtCodigo", codigo);
    teclea(f, "txtArticulo", nombre);
    teclea(f, "txtPrecioPublico", precio);
    if (seccion >= 0) {
        f->findChild<QPushButton *>("Command1")->click();
        QVERIFY(picker->isVisible());
        // The picker lists sections as id|name. Clicking a row hides it, puts the name in the box
        // and the id in seccionTag(), which is what gets stored: row 1 stores 40000.
        QCOMPARE(filas(picker), QStringList({"2|BEBIDAS", "40000|TELCEL"}));
        clicFila(picker, seccion);
        QVERIFY(picker->isHidden());
        QCOMPARE(caja(f, "txtSeccionArticulos")->text(), picker->texto(seccion, 1));
        QCOMPARE(f->seccionTag(), picker->texto(seccion, 0));
    }
    boton(f, "Image2")->click();
    QCOMPARE(msj.textos(), QStringList{"Articulo Registrado"});
    QCOMPARE(msj.vistos[0].botones, QMessageBox::Ok);
    // QTRY waits for the form's deferred deletion after the success box.
    QTRY_VERIFY(!vivo);
    QVERIFY(l->isEnabled());
    // The seeded ids go up to 40001, so the only row above it is the new one.
    QCOMPARE(Prueba::filas("select codigo, articulo, preciopublico, seccion from articulos where id_articulo > 40001"),
             QStringList{guardado});
    // The list shows the new article.
    const QString id = Prueba::valor("select max(id_articulo) from articulos");
    QVERIFY(filaDe(l->lsGridArticulos(), id) >= 0);
    // After adding, the list's idArticulo() is 0.
    QCOMPARE(l->idArticulo(), 0LL);
}

void TstArticulos::altaRechazada_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("campo");  // the field the message names
    // Rejected prices: comma decimal, letters, empty, zero, negative, one million, five decimals
    // and sixty digits. Each message names Precio Público.
    QTest::newRow("coma decimal") << "1" << "A" << "12,50" << "Precio Público";
    QTest::newRow("letras") << "1" << "A" << "abc" << "Precio Público";
    QTest::newRow("vacio") << "1" << "A" << "" << "Precio Público";
    QTest::newRow("cero") << "1" << "A" << "0" << "Precio Público";
    QTest::newRow("negativo") << "1" << "A" << "-5" << "Precio Público";
    QTest::newRow("un millon") << "1" << "A" << "1000000" << "Precio Público";
    QTest::newRow("cinco decimales") << "1" << "A" << "1.23456" << "Precio Público";
    QTest::newRow("sesenta digitos") << "1" << "A" << QString(60, '9') << "Precio Público";
    // A 200-character name names Articulo (150 passes in alta), and a 51-character code names
    // Código.
    QTest::newRow("nombre de 200") << "1" << QString(200, 'x') << "10" << "Articulo";
    QTest::newRow("codigo de 51") << QString(51, '7') << "A" << "10" << "Código";
}

void TstArticulos::altaRechazada()
{
    QFETCH(QString, codigo);
    QFETCH(QString, nombre);
    QFETCH(QString, precio);
    QFETCH(QString, campo);
    Prueba::Mensajero msj;
    frmArticulos *l = abreLista();
    boton(l, "cmdAgregarArticulo")->click();
    auto *f = forma<frmAltaArticulo>();
    teclea(f, "txtCodigo", codigo);
    teclea(f, "txtArticulo", nombre);
    teclea(f, "txtPrecioPublico", precio);
    boton(f, "Image2")->click();
    QCOMPARE(msj.vistos.size(), 1);
    // Each message starts with "Verifique el " followed by the field's name, under the title
    // Verificar with a Warning icon.
    QVERIFY2(msj.vistos[0].texto.startsWith("Verifique el " + campo), qPrintable(msj.vistos[0].texto));
    QCOMPARE(msj.vistos[0].titulo, QStringLiteral("Verificar"));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Warning);
    // Nothing stored; the form stays with what was typed.
    QCOMPARE(Prueba::valor("select count(*) from articulos"), QStringLiteral("4"));
    QVERIFY(forma<frmAltaArticulo>());
    // What was typed stays in the form, and the list stays disabled behind it.
    QCOMPARE(caja(f, "txtPrecioPublico")->text(), precio);
    QCOMPARE(caja(f, "txtArticulo")->text(), nombre);
    QVERIFY(!l->isEnabled());
}

void TstArticulos::modifica_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("seccionVista");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("guardada");  // the section stored when none is chosen
    QTest::newRow("con seccion") << "1" << "BEBIDAS" << "2" << "2";
    // A NULL section shows no name and tag "0". Section 99, which has no row, shows no name and an
    // empty tag. Saving without choosing stores 0 in both cases.
    QTest::newRow("seccion nula") << "2" << "" << "0" << "0";
    QTest::newRow("seccion sin fila") << "3" << "" << "" << "0";
    QTest::newRow("ids de 40000") << "40001" << "TELCEL" << "40000" << "40000";
}

void TstArticulos::modifica()
{
    QFETCH(QString, id);
    QFETCH(QString, seccionVista);
    QFETCH(QString, tag);
    QFETCH(QString, guardada);
    Prueba::Mensajero msj;
    frmArticulos *l = abreLista();
    // The row is found by id because the list is ordered by name, not by id.
    l->lsGridArticulos()->ponFilaSeleccionada(filaDe(l->lsGridArticulos(), id));
    boton(l, "cmdModificarArticulo")->click();
    auto *f = forma<frmModificaArticulo>();
    QVERIFY(f);
    QPointer<frmModificaArticulo> vivo(f);
    // The list and the form both hold the selected id.
    QCOMPARE(l->idArticulo(), id.toLongLong());
    QCOMPARE(f->idArticulo(), id.toLongLong());
    QCOMPARE(etiqueta(f, "Label1")->text(), QStringLiteral("MODIFICAR ARTICULO"));
    QCOMPARE(caja(f, "txtSeccionArticulos")->text(), seccionVista);
    QCOMPARE(f->seccionTag(), tag);
    QVERIFY(!l->isEnabled());
    const QString antes = Prueba::valor("select articulo from articulos where id_articulo = " + id);
    // The form starts with the name currently stored for that id.
    QCOMPARE(caja(f, "txtArticulo")->text(), antes);
    teclea(f, "txtPrecioPublico", "33.3");
    teclea(f, "txtArticulo", antes + " NUEVO");
    boton(f, "Image2")->click();
    QCOMPARE(msj.textos(), QStringList{"Articulo Modificado"});
    QTRY_VERIFY(!vivo);
    QVERIFY(l->isEnabled());
    QCOMPARE(Prueba::filas("select articulo, preciopublico, seccion from articulos where id_articulo = " + id),
             QStringList{antes + " NUEVO|33.3|" + guardada});
    // The list row shows the new name without being reopened.
    QCOMPARE(l->lsGridArticulos()->texto(filaDe(l->lsGridArticulos(), id), 1), antes + " NUEVO");
}

void TstArticulos::modificaSinId()
{
    Prueba::Mensajero msj;
    frmArticulos *l = abreLista();
    // A row the list did not load (no article behind it).
    const int fila = l->lsGridArticulos()->agregaFila({QString()});
    l->lsGridArticulos()->ponFilaSeleccionada(fila);
    boton(l, "cmdModificarArticulo")->click();
    // A row with an empty id gets a Critical box, and no form opens.
    QCOMPARE(msj.textos(), QStringList{"No hay articulos que modificar."});
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QVERIFY(!forma<frmModificaArticulo>());
}

void TstArticulos::sinFilaNoHaceNada()
{
    Prueba::Mensajero msj;
    frmArticulos *l = abreLista();
    l->lsGridArticulos()->ponFilaSeleccionada(-1);
    // With no row selected, Modificar() and Eliminar() return quietly: no box, no form, nothing
    // deleted.
    l->Modificar();
    l->Eliminar();
    QVERIFY(msj.vistos.isEmpty());
    QVERIFY(!forma<frmModificaArticulo>());
    QCOMPARE(Prueba::valor("select count(*) from articulos"), QStringLiteral("4"));
    QVERIFY(l->isVisible());
}

void TstArticulos::elimina()
{
    Prueba::Mensajero msj;
    frmArticulos *l = abreLista();
    QPointer<frmArticulos> vivo(l);
    const QString pregunta = "Eliminar el articulo puede afectar la información del sistema, sea cuidadoso con esta opción, "
                             "verifique que realmente desea ELIMINAR, NO PUEDE DESHACER ESTA ACCION.";
    l->lsGridArticulos()->ponFilaSeleccionada(filaDe(l->lsGridArticulos(), "40001"));
    // Answering No to the confirmation leaves all four articles.
    msj.respuestas << QMessageBox::No;
    boton(l, "cmdBorrarArticulo")->click();
    QCOMPARE(msj.textos(), QStringList{pregunta});
    QCOMPARE(msj.vistos[0].botones, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(Prueba::valor("select count(*) from articulos"), QStringLiteral("4"));
    msj.vistos.clear();
    msj.respuestas << QMessageBox::Yes;
    boton(l, "cmdBorrarArticulo")->click();
    // Yes gives three boxes in order: the question, "Comando guardado", then an Information box
    // "Articulo eliminado".
    QCOMPARE(msj.textos(), QStringList({pregunta, "Comando guardado", "Articulo eliminado"}));
    QCOMPARE(msj.vistos[2].icono, QMessageBox::Information);
    QCOMPARE(Prueba::filas("select id_articulo from articulos order by id_articulo"), QStringList({"1", "2", "3"}));
    // The delete also writes one ecomando row holding the deleted id and comando 3.
    QCOMPARE(Prueba::filas("select id_articulo, comando from ecomando"), QStringList{"40001|3"});
    // The list closes: the user is back at the menu, which is usable again.
    QTRY_VERIFY(!vivo);
    QVERIFY(m_w->findChild<frmGerencia *>()->isEnabled());
}

void TstArticulos::eliminaRehusada()
{
    Prueba::Mensajero msj;
    frmArticulos *l = abreLista();
    l->lsGridArticulos()->ponFilaSeleccionada(filaDe(l->lsGridArticulos(), "1"));
    // bd() waits at most 1 s for a row lock, so the delete fails with 1205 in about a second.
    Prueba::bd().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    std::unique_ptr<Conexion> otra = Prueba::otraConexion();
    {
        // Another till is selling the article right now.
        Transaccion venta(*otra);
        // Article 1 stays locked by the other connection while the delete click runs, inside
        // venta's scope.
        otra->Execute("select * from articulos where id_articulo = 1 for update");
        msj.respuestas << QMessageBox::Yes;
        boton(l, "cmdBorrarArticulo")->click();
    }
    // Two boxes: the confirmation, then "Articulo no eliminado" carrying error 1205.
    QCOMPARE(msj.vistos.size(), 2);
    QCOMPARE(msj.vistos[1].titulo, QStringLiteral("Articulo no eliminado"));
    QVERIFY(msj.vistos[1].texto.contains("1205"));
    // Neither the delete nor the command row stayed.
    QCOMPARE(Prueba::valor("select count(*) from articulos where id_articulo = 1"), QStringLiteral("1"));
    QCOMPARE(Prueba::valor("select count(*) from ecomando"), QStringLiteral("0"));
    // The list stays open after the refused delete.
    QVERIFY(m_w->findChild<frmArticulos *>());
}

void TstArticulos::borradoMientrasSeEdita()
{
    Prueba::Mensajero msj;
    frmArticulos *l = abreLista();
    l->lsGridArticulos()->ponFilaSeleccionada(filaDe(l->lsGridArticulos(), "2"));
    boton(l, "cmdModificarArticulo")->click();
    auto *f = forma<frmModificaArticulo>();
    QPointer<frmModificaArticulo> vivo(f);
    // Another connection deletes article 2 after the form loaded it, as another till would.
    Prueba::otraConexion()->Execute("delete from articulos where id_articulo = 2");
    boton(f, "Image2")->click();
    QCOMPARE(msj.vistos.size(), 1);
    // Saving shows one Critical box starting "El articulo ya no existe". The form then closes, and
    // the list drops row 2 as well.
    QVERIFY2(msj.vistos[0].texto.startsWith("El articulo ya no existe"), qPrintable(msj.vistos[0].texto));
    QCOMPARE(msj.vistos[0].icono, QMessageBox::Critical);
    QTRY_VERIFY(!vivo);
    QCOMPARE(Prueba::valor("select count(*) from articulos where id_articulo = 2"), QStringLiteral("0"));
    QCOMPARE(filaDe(l->lsGridArticulos(), "2"), -1);
}

int main(int argc, char **argv)
{
    Aplicacion app(argc, argv);
    TstArticulos t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_articulos.moc"
