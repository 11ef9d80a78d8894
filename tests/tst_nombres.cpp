/*
 * Drives two name-list screens, the warehouses and the article sections, the way a user would:
 * through the management menu, its text prompts and its buttons. Each test's data comes from a
 * Pantalla row, so every check runs once per screen with that screen's widget names, messages and
 * table. The helpers put rows in the table, open the screen and read the table back by id, so what
 * the form shows can be compared with what the database holds. A Respuestas messenger answers each
 * prompt from a queue and records the prompts and dialogs. init empties the tables and opens a
 * fresh main window with an ADMI session for each test.
 */
#include "soporte.h"
#include "ventas_prueba.h"

#include "app/programa.h"
#include "foundation/vista/mdiprincipal.h"
#include "foundation/vista/protegido.h"
#include "inventory/frmaltaalmacenes.h"
#include "inventory/frmaltaseccionarticulos.h"
#include "management/frmgerencia.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

using namespace PruebaVentas;

// One screen of the shared design: its names, prompts, messages and table.
struct Pantalla {
    QString nombre, boton, titulo, lista; // boton: the management menu's button that opens it
    // Object names of the add, modify and delete tool buttons, looked up with boton().
    const char *agregar, *modificar, *borrar;
    // The two prompt texts, the warning for a missing name, and the confirmations shown after a
    // successful add or rename.
    QString preguntaAlta, preguntaModifica, falta, avisoAlta, avisoModifica;
    // Table, id column and name column; guardadas splices them straight into its SQL.
    QString tabla, id, campo;
    // When true, rows are written with an eliminado column and fila appends "|1".
    bool conBandera; // warehouses: only eliminado = 1 is listed
};
// Lets QTest::addColumn<Pantalla> and QFETCH carry the whole struct as one data column.
Q_DECLARE_METATYPE(Pantalla)

static const Pantalla Almacenes{"frmAltaAlmacenes", "Command3", "ALMACENES DE ARTICULOS E INSUMOS", "lsGridAlmacen",
                                "cmdAgregarAlmacen", "cmdModificarAlmacen", "cmdBorrarAlmacen",
                                "Dame el nombre del almacén.", "Dame el nombre del almacén.",
                                "Debe indicar el nombre del almacén!", "Almacen Registrado", "Almacen Modificado",
                                "almacenes", "id_almacen", "almacen", true};
// With conBandera false, inserta ignores eliminado, so a section stored as "BAJA" is still listed.
static const Pantalla Secciones{"frmAltaSeccionArticulos", "Command12", "SECCION DE ARTICULOS", "lsGridSeccionArticulos",
                                "cmdAgregarSeccion", "cmdModificarSeccion", "cmdBorrarSeccion",
                                "Dame el nombre de la Sección del Articulo.", "Dame el nombre de la sección.",
                                "Debe indicar el nombre de la sección!", "Sección Registrada",
                                "Sección del Articulo Modificada", "seccionarticulos", "id_seccionarticulos",
                                "seccionarticulos", false};

// The messenger, also keeping each text prompt and the answer it offered.
struct Respuestas : Prueba::Mensajero {
    // Parallel lists, one entry per text prompt: the question asked and the default the program
    // offered.
    QStringList preguntas, ofrecidas;
    Respuestas()
    {
        // Installed for the life of the test. Answers are taken from the front of textosRespuesta.
        // When the queue is empty the hook returns false, which the cancelled rows of
        // respuestaVacia use to stand for a dismissed prompt.
        Mensajes::ponGanchoTexto([this](const QString &pregunta, QString &respuesta) {
            preguntas << pregunta;
            // Recorded before respuesta is overwritten, so it holds what the program put in the
            // box.
            ofrecidas << respuesta;
            if (textosRespuesta.isEmpty()) return false;
            respuesta = textosRespuesta.takeFirst();
            return true;
        });
    }
};

// The sections and the warehouses: listing, adding and renaming names.
class TstNombres : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Each _data slot that only needs the screens reuses pantallas, giving one row per screen.
    void lista_data() { pantallas(); }
    void lista();
    void agrega_data() { pantallas(); }
    void agrega();
    void modifica_data();
    void modifica();
    void respuestaVacia_data();
    void respuestaVacia();
    void modificaSinFila_data() { pantallas(); }
    void modificaSinFila();
    void nombres_data();
    void nombres();
    void eliminarNoHaceNada_data() { pantallas(); }
    void eliminarNoHaceNada();
    void botonesSiguenFila_data();
    void botonesSiguenFila();
    void modificaConErrorTerminaCallado_data() { pantallas(); }
    void modificaConErrorTerminaCallado();

private:
    // Adds the "p" column and one row per screen, tagged by table name.
    static void pantallas();
    // As the user opens it: from the management menu, which then waits on it.
    frmNombres *abre(const Pantalla &p);
    // eliminado defaults to 1, the listed state for warehouses.
    static void inserta(const Pantalla &p, long long id, const QString &nombre, int eliminado = 1);
    // The table's rows: id|name (|eliminado for warehouses), by id.
    static QStringList guardadas(const Pantalla &p);
    static QString fila(const Pantalla &p, long long id, const QString &nombre)
    {
        // For example, id 3 and "C" give "3|C|1" for warehouses and "3|C" for sections, matching
        // guardadas' column order.
        return QString::number(id) + u'|' + nombre + (p.conBandera ? "|1" : "");
    }
    MDIPrincipal *m_w = nullptr;
    Programa *m_p = nullptr;
    // A QPointer, so abre opens the menu only when none is alive and reuses it otherwise.
    QPointer<frmGerencia> m_menu;
};

void TstNombres::initTestCase()
{
    // preparaBase returns an error text, empty on success.
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

void TstNombres::init()
{
    Prueba::limpiaTablas();
    // Every test gets its own 1400×900 main window, which must be active before the program is
    // opened in it.
    QVERIFY(QTest::qWaitForWindowActive(m_w = Prueba::abrePrincipal(1400, 900)));
    m_p = Prueba::abrePrograma(m_w);
    sesion(m_p->sesion(), "ana", "ADMI");
}

void TstNombres::cleanup()
{
    // Only the window is deleted; m_p is simply cleared.
    delete m_w;
    m_w = nullptr;
    m_p = nullptr;
}

void TstNombres::pantallas()
{
    QTest::addColumn<Pantalla>("p");
    for (const Pantalla &p : {Almacenes, Secciones}) QTest::newRow(qPrintable(p.tabla)) << p;
}

frmNombres *TstNombres::abre(const Pantalla &p)
{
    if (!m_menu) m_menu = m_p->abreGerencia();
    // After the click, the form is looked up among m_w's children by object name. Only a visible
    // one is returned, so a closed instance still awaiting deletion is skipped. Returns nullptr if
    // none is visible.
    m_menu->findChild<QPushButton *>(p.boton)->click();
    for (frmNombres *w : m_w->findChildren<frmNombres *>(p.nombre))
        if (w->isVisible()) return w;
    return nullptr;
}

void TstNombres::inserta(const Pantalla &p, long long id, const QString &nombre, int eliminado)
{
    // Warehouses are inserted by SQL so the eliminado flag can be set. Sections go through
    // seccion(), which takes an int id.
    if (p.conBandera)
        Prueba::ejecuta(QString("insert into almacenes (id_almacen, almacen, eliminado) values (%1, '%2', %3)")
                            .arg(id).arg(Q(nombre)).arg(eliminado));
    else
        seccion(int(id), nombre);
}

QStringList TstNombres::guardadas(const Pantalla &p)
{
    // For warehouses this reads "select id_almacen, almacen, eliminado from almacenes order by
    // id_almacen".
    return Prueba::filas("select " + p.id + ", " + p.campo + (p.conBandera ? ", eliminado" : "") + " from " + p.tabla
                         + " order by " + p.id);
}

void TstNombres::lista()
{
    QFETCH(Pantalla, p);
    // Rows go in as 3, 1, 4, 2, so an id-ordered list proves the screen sorts. Row 4 has eliminado
    // 0 and is hidden only for warehouses.
    inserta(p, 3, "C");
    inserta(p, 1, "A");
    inserta(p, 4, "BAJA", 0);
    inserta(p, 2, "B");
    frmNombres *w = abre(p);
    QCOMPARE(w->objectName(), p.nombre);
    QCOMPARE(w->findChild<QLabel *>("Label1")->text(), p.titulo);
    ListGrid *g = w->findChild<ListGrid *>(p.lista);
    QVERIFY(g);
    QCOMPARE(QStringList({g->encabezado(0), g->encabezado(1)}), QStringList({p.id, p.campo}));
    QStringList esperadas{"1|A", "2|B", "3|C"};
    if (!p.conBandera) esperadas << "4|BAJA";
    QCOMPARE(filas(g), esperadas);
    // The name column is 6000 twips wide.
    QCOMPARE(g->anchoColumnaTwips(1), 6000);
    QCOMPARE(boton(w, p.agregar)->toolTip(), QStringLiteral("Agregar"));
    QCOMPARE(boton(w, p.modificar)->toolTip(), QStringLiteral("Modificar"));
    QCOMPARE(boton(w, p.borrar)->toolTip(), QStringLiteral("Eliminar"));
}

void TstNombres::agrega()
{
    QFETCH(Pantalla, p);
    inserta(p, 1, "A");
    inserta(p, 2, "B");
    Respuestas r;
    r.textosRespuesta = QStringList{"Bodega Norte"};
    QPointer<frmNombres> w = abre(p);
    QVERIFY(!m_menu->isEnabled());
    boton(w, p.agregar)->click();
    QCOMPARE(r.preguntas, QStringList{p.preguntaAlta});
    // Adding offers an empty box.
    QCOMPARE(r.ofrecidas, QStringList{QString()});
    QCOMPARE(r.textos(), QStringList{p.avisoAlta});
    QCOMPARE(r.vistos[0].botones, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The new name gets id 3, one past the highest existing id.
    QCOMPARE(guardadas(p), QStringList({fila(p, 1, "A"), fila(p, 2, "B"), fila(p, 3, "Bodega Norte")}));
    // The form closes after saving; QTRY waits until the QPointer reads null.
    QTRY_VERIFY(!w);
    QVERIFY(m_menu->isEnabled());
    // Reopened, the new name is listed last.
    QCOMPARE(filas(abre(p)->lista()).last(), QStringLiteral("3|Bodega Norte"));
}

void TstNombres::modifica_data()
{
    QTest::addColumn<Pantalla>("p");
    QTest::addColumn<long long>("id");
    for (const Pantalla &p : {Almacenes, Secciones}) {
        // 40000 is above 32767, so the id must survive beyond a 16-bit signed range. The neighbour
        // 50000 checks that only the chosen row changes.
        QTest::newRow(qPrintable(p.tabla + " id 2")) << p << 2LL;
        QTest::newRow(qPrintable(p.tabla + " id 40000")) << p << 40000LL;
    }
}

void TstNombres::modifica()
{
    QFETCH(Pantalla, p);
    QFETCH(long long, id);
    inserta(p, 1, "A");
    inserta(p, id, "VIEJO");
    inserta(p, 50000, "Z");
    Respuestas r;
    r.textosRespuesta = QStringList{"NUEVO"};
    QPointer<frmNombres> w = abre(p);
    // Rows are listed by id, and 1 < id < 50000, so row 1 is the one holding VIEJO.
    clicFila(w->lista(), 1);
    boton(w, p.modificar)->click();
    QCOMPARE(r.preguntas, QStringList{p.preguntaModifica});
    // The current name is not offered.
    QCOMPARE(r.ofrecidas, QStringList{QString()});
    QCOMPARE(r.textos(), QStringList{p.avisoModifica});
    QCOMPARE(guardadas(p), QStringList({fila(p, 1, "A"), fila(p, id, "NUEVO"), fila(p, 50000, "Z")}));
    QTRY_VERIFY(!w);
    QVERIFY(m_menu->isEnabled());
}

void TstNombres::respuestaVacia_data()
{
    QTest::addColumn<Pantalla>("p");
    QTest::addColumn<bool>("agregar");
    QTest::addColumn<bool>("cancelada");
    for (const Pantalla &p : {Almacenes, Secciones})
        for (bool agregar : {true, false})
            for (bool cancelada : {false, true})
                QTest::newRow(qPrintable(p.tabla + (agregar ? " agregar" : " modificar") + (cancelada ? " cancelada" : " vacia")))
                    << p << agregar << cancelada;
}

void TstNombres::respuestaVacia()
{
    QFETCH(Pantalla, p);
    QFETCH(bool, agregar);
    QFETCH(bool, cancelada);
    inserta(p, 1, "A");
    Respuestas r;
    // For "vacia" rows the prompt gets an empty string. For "cancelada" rows nothing is queued, so
    // the hook reports a dismissal.
    if (!cancelada) r.textosRespuesta = QStringList{QString()};
    frmNombres *w = abre(p);
    // The same selection is made for add and modify, so only the button differs between rows.
    clicFila(w->lista(), 0);
    boton(w, agregar ? p.agregar : p.modificar)->click();
    QCOMPARE(r.preguntas.size(), 1);
    // Empty and cancelled answers both end in the missing-name warning. Nothing is stored, the
    // form stays open and the menu stays disabled.
    QCOMPARE(r.textos(), QStringList{p.falta});
    QCOMPARE(guardadas(p), QStringList{fila(p, 1, "A")});
    QVERIFY(w->isVisible());
    QVERIFY(!m_menu->isEnabled());
}

void TstNombres::modificaSinFila()
{
    QFETCH(Pantalla, p);
    inserta(p, 1, "A");
    Respuestas r;
    r.textosRespuesta = QStringList{"NUEVO"};
    frmNombres *w = abre(p);
    // The form opens with no row selected.
    QCOMPARE(w->lista()->filaSeleccionada(), -1);
    boton(w, p.modificar)->click();
    // The prompt is still asked, but with no target row no dialog follows and nothing is written.
    QCOMPARE(r.preguntas, QStringList{p.preguntaModifica});
    QVERIFY(r.vistos.isEmpty());
    QCOMPARE(guardadas(p), QStringList{fila(p, 1, "A")});
    QVERIFY(w->isVisible());
}

void TstNombres::nombres_data()
{
    QTest::addColumn<Pantalla>("p");
    QTest::addColumn<bool>("agregar");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("cabe");
    // Names with quotes, backslashes and accents must be stored verbatim. The 100-character rows
    // sit exactly at the limit and 101 is one past it. The four-byte UTF-8 sequence is a single
    // code point outside the basic plane, which takes two QChars, so 100 of them give length() 200
    // and must still fit.
    const QList<std::tuple<const char *, QString, bool>> casos{
        {"comillas y acentos", QStringLiteral("D'Ávila \"Ñandú\" \\n ''café'' C:\\"), true},
        {"100 caracteres", QString(100, QChar(0xF1)), true},
        {"100 fuera del plano basico", QString::fromUtf8("\xF0\x9F\x8D\xBA").repeated(100), true},
        {"101 caracteres", QString(101, QChar(0xF1)), false},
    };
    for (const Pantalla &p : {Almacenes, Secciones})
        for (bool agregar : {true, false})
            for (const auto &[caso, nombre, cabe] : casos)
                QTest::newRow(qPrintable(p.tabla + (agregar ? " agregar " : " modificar ") + caso))
                    << p << agregar << nombre << cabe;
}

void TstNombres::nombres()
{
    QFETCH(Pantalla, p);
    QFETCH(bool, agregar);
    QFETCH(QString, nombre);
    QFETCH(bool, cabe);
    inserta(p, 1, "A");
    Respuestas r;
    r.textosRespuesta = QStringList{nombre};
    QPointer<frmNombres> w = abre(p);
    clicFila(w->lista(), 0);
    boton(w, agregar ? p.agregar : p.modificar)->click();
    QCOMPARE(r.vistos.size(), 1);
    if (cabe) {
        QCOMPARE(r.vistos[0].texto, agregar ? p.avisoAlta : p.avisoModifica);
        // An add takes id 2. A rename changes row 1, the one selected at row 0.
        const QStringList esperadas = agregar ? QStringList{fila(p, 1, "A"), fila(p, 2, nombre)} : QStringList{fila(p, 1, nombre)};
        QCOMPARE(guardadas(p), esperadas);
        QTRY_VERIFY(!w);
    } else {
        // Said plainly, with the column's size; nothing cut and stored.
        QVERIFY2(r.vistos[0].texto != p.falta && r.vistos[0].texto.contains("100"), qPrintable(r.vistos[0].texto));
        QCOMPARE(guardadas(p), QStringList{fila(p, 1, "A")});
        QVERIFY(w->isVisible());
    }
}

void TstNombres::eliminarNoHaceNada()
{
    QFETCH(Pantalla, p);
    inserta(p, 1, "A");
    inserta(p, 2, "B");
    Respuestas r;
    frmNombres *w = abre(p);
    clicFila(w->lista(), 1);
    boton(w, p.borrar)->click();
    // The delete button asks nothing, shows nothing, and leaves both the table and the list as
    // they were.
    QVERIFY(r.preguntas.isEmpty());
    QVERIFY(r.vistos.isEmpty());
    QCOMPARE(guardadas(p), QStringList({fila(p, 1, "A"), fila(p, 2, "B")}));
    QCOMPARE(filas(w->lista()), QStringList({"1|A", "2|B"}));
    QVERIFY(w->isVisible());
}

void TstNombres::botonesSiguenFila_data()
{
    QTest::addColumn<Pantalla>("p");
    QTest::addColumn<int>("renglon");
    for (const Pantalla &p : {Almacenes, Secciones})
        for (int renglon : {0, 2}) QTest::newRow(qPrintable(p.tabla + " fila " + QString::number(renglon))) << p << renglon;
}

void TstNombres::botonesSiguenFila()
{
    QFETCH(Pantalla, p);
    QFETCH(int, renglon);
    // Ids 1 to 3 named N1 to N3, so rows 0 and 2 are the first and last.
    for (int id = 1; id <= 3; ++id) inserta(p, id, "N" + QString::number(id));
    frmNombres *w = abre(p);
    ListGrid *g = w->lista();
    QToolButton *borrar = boton(w, p.borrar), *modificar = boton(w, p.modificar), *agregar = boton(w, p.agregar);
    // Button positions are taken in w's coordinates, so the grid's and the buttons' positions
    // compare directly.
    const auto x = [w](QWidget *b) { return b->mapTo(w, QPoint()).x(); };
    const auto y = [w](QWidget *b) { return b->mapTo(w, QPoint()).y(); };
    // Captured before the click, so the last check proves the buttons only move vertically.
    const QList<int> columnas{x(borrar), x(modificar), x(agregar)};
    clicFila(g, renglon);
    // The delete button's top sits 500 twips below the top of the selected row. The other two
    // follow at least 480 twips apart.
    QCOMPARE(y(borrar), g->mapTo(w, QPoint(0, g->topeFila(renglon))).y() + g->twipsAPixeles(500));
    QVERIFY(y(modificar) >= y(borrar) + g->twipsAPixeles(480));
    QVERIFY(y(agregar) >= y(modificar) + g->twipsAPixeles(480));
    QCOMPARE(QList<int>({x(borrar), x(modificar), x(agregar)}), columnas);
}

void TstNombres::modificaConErrorTerminaCallado()
{
    QFETCH(Pantalla, p);
    inserta(p, 1, "A");
    // Another till holds the row: the rename waits a second and fails.
    std::unique_ptr<Conexion> otra = Prueba::otraConexion();
    otra->Execute("start transaction");
    // FOR UPDATE inside an open transaction keeps the row locked until the guard rolls back.
    otra->Execute("select * from " + p.tabla + " where " + p.id + " = 1 for update");
    // A one-second lock wait on this session makes the rename fail quickly rather than hang.
    Prueba::ejecuta("set session innodb_lock_wait_timeout = 1");
    // Releases the lock and restores the timeout even when a check returns early.
    const auto restaura = qScopeGuard([&] {
        otra->Execute("rollback");
        Prueba::ejecuta("set session innodb_lock_wait_timeout = default");
    });
    Respuestas r;
    Prueba::FinCapturado fin;
    r.textosRespuesta = QStringList{"NUEVO"};
    frmNombres *w = abre(p);
    clicFila(w->lista(), 0);
    boton(w, p.modificar)->click();
    // No dialog at all; the joined texts show in the failure output.
    QVERIFY2(r.vistos.isEmpty(), qPrintable(r.textos().join(" / ")));
    // The failure also must not end the program with any code.
    QVERIFY(fin.codigos.isEmpty());
    QCOMPARE(guardadas(p), QStringList{fila(p, 1, "A")});
    QVERIFY(w->isVisible());
}

int main(int argc, char **argv)
{
    // The application object must exist before the test object and its widgets.
    Aplicacion app(argc, argv);
    TstNombres t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_nombres.moc"
