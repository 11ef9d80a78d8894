/*
 * Tests ListGrid, the table widget screens use, together with the functions that fill and size it:
 * CargaListView fills it from a database result, CargaFilas from a screen's own rows, and
 * AjustaColumna and Ajustar_Ancho_Columna fit column widths. The last three cases check
 * Sesion::GuardaBitacora writing to the bitacora table. Grids are built in memory and filled
 * either by llenaGrid or from a query. Cases that depend on painted geometry, the mouse or keys
 * first show the grid through muestra. Cells are read back through texto and encabezado, and
 * selection changes are counted on the seleccionCambiada signal.
 */
#include "soporte.h"

#include "foundation/datos/sesion.h"
#include "foundation/vista/listgrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// The whole article catalogue, as its screen asks for it.
static const QString Catalogo = QStringLiteral(
    "select  articulos.id_articulo, articulos.articulo AS Articulo, articulos.preciopublico AS Precio,"
    " seccionarticulos.seccionarticulos as Seccion from articulos"
    " Left Join seccionarticulos On articulos.seccion = seccionarticulos.id_seccionarticulos"
    " order by articulos.articulo");

// The cases are grouped as follows: loading from queries, editing rows and columns, widths and
// alignment, fitting to content, positions and input events, and the log written through Sesion.
class TstListGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void filasDeLaPantalla();

    void cargaCatalogo();
    void nulosEnMedioDeLaFila();
    void recargaReemplazaColumnasYFilas();
    void encabezadosConAlias();
    void textoDeValores_data();
    void textoDeValores();
    void sinFilasSoloEncabezados();
    void cargaQuitaLaSeleccion();

    void agregaModificaQuitaFilas();
    void columnaAgregadaConFilas();
    void filaYColumnaInexistentes_data();
    void filaYColumnaInexistentes();
    void quitarLaFilaSeleccionadaLaDeselecciona();
    void seleccionPorCodigo();
    void anchoCeroOculta();
    void twips_data();
    void twips();
    void alineacionDerecha();

    void ajustaColumnaFueraDeRango_data();
    void ajustaColumnaFueraDeRango();
    void ajustaAlContenido();
    void ajustarTodasLasColumnas();

    void filaEnPuntoYTopeFila();
    void filaEnPuntoTrasDesplazar();
    void senalesDelRaton();
    void teclas();

    void bitacoraUnaFila();
    void bitacoraLarga();
    void bitacoraFallaSinAtrapar();

private:
    static void llenaGrid(ListGrid &g, int filas, int columnas = 3);
    static void muestra(ListGrid &g, int ancho = 400, int alto = 300);
};

void TstListGrid::initTestCase()
{
    // preparaBase returns an error text, which is empty on success; a failure here stops the whole
    // run with that text, since every case needs the schema.
    const QString e = Prueba::preparaBase();
    QVERIFY2(e.isEmpty(), qPrintable(e));
}

// Runs before every case, so rows inserted by one case never show up in the next, and the expected
// ids can start at 1.
void TstListGrid::init() { Prueba::limpiaTablas(); }

// Rebuilds g with 80-pixel columns named C1, C2 and so on, and rows whose cells read
// f<row>c<column>, both counted from zero, so a text tells which cell it came from; row 2, column
// 0 holds f2c0.
void TstListGrid::llenaGrid(ListGrid &g, int filas, int columnas)
{
    g.limpia();
    for (int c = 0; c < columnas; ++c) g.agregaColumna(QStringLiteral("C%1").arg(c + 1), 80);
    for (int f = 0; f < filas; ++f) {
        QStringList t;
        for (int c = 0; c < columnas; ++c) t << QStringLiteral("f%1c%2").arg(f).arg(c);
        g.agregaFila(t);
    }
}

void TstListGrid::muestra(ListGrid &g, int ancho, int alto)
{
    // Geometry such as visualRect, viewport positions and topeFila only holds once the widget is
    // laid out and exposed on screen, so the cases that use it call this first.
    g.resize(ancho, alto);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
}

// Reads row f through texto, one string per column, so a comparison covers every column the grid
// has.
static QStringList fila(const ListGrid &g, int f)
{
    QStringList r;
    for (int c = 0; c < g.columnas(); ++c) r << g.texto(f, c);
    return r;
}

static QStringList encabezados(const ListGrid &g)
{
    QStringList r;
    for (int c = 0; c < g.columnas(); ++c) r << g.encabezado(c);
    return r;
}

void TstListGrid::cargaCatalogo()
{
    Prueba::ejecuta("insert into seccionarticulos (seccionarticulos) values ('BOTANAS'), ('TELCEL')");
    Prueba::ejecuta("insert into articulos (id_articulo, codigo, articulo, preciopublico, seccion) values "
                    "(0, '750', 'Sabritas', '15.5', 1), (0, '751', 'Recarga 50', '50', 2), "
                    "(0, '752', 'Agua', '9.9', NULL), (0, '753', 'Chicle', '1.25', 9)");
    Recordset rs = Prueba::bd().Execute(Catalogo);
    ListGrid g;
    CargaListView(&g, rs);
    // The four articles, inserted with id 0, come out with ids 1 to 4 in insert order; the query
    // orders by name, so the rows are Agua, Chicle, Recarga 50, Sabritas.
    QCOMPARE(encabezados(g), QStringList({"id_articulo", "Articulo", "Precio", "Seccion"}));
    QCOMPARE(g.filas(), 4);
    // Agua has a null section and Chicle points to section 9, which does not exist, so the left
    // join gives both a null that shows as an empty cell.
    QCOMPARE(fila(g, 0), QStringList({"3", "Agua", "9.9", ""}));
    QCOMPARE(fila(g, 1), QStringList({"4", "Chicle", "1.25", ""}));
    QCOMPARE(fila(g, 2), QStringList({"2", "Recarga 50", "50", "TELCEL"}));
    QCOMPARE(fila(g, 3), QStringList({"1", "Sabritas", "15.5", "BOTANAS"}));
    // The caller still owns the result: at its end, not closed.
    QVERIFY(rs.Eof());
    QCOMPARE(rs.RecordCount(), 4);
    // Every column starts at the default width of one inch.
    for (int c = 0; c < g.columnas(); ++c) QCOMPARE(g.anchoColumnaTwips(c), 1440);
}

void TstListGrid::nulosEnMedioDeLaFila()
{
    Prueba::ejecuta("insert into articulos (id_articulo, codigo, articulo, preciopublico, seccion, existencia) values "
                    "(0, NULL, 'Pan', '3', NULL, '4.5'), (0, '77', NULL, '8', '2', '1')");
    Recordset rs = Prueba::bd().Execute("select id_articulo, codigo, articulo, seccion, existencia from articulos order by id_articulo");
    ListGrid g;
    CargaListView(&g, rs);
    QCOMPARE(g.columnas(), 5);
    // The nulls sit first, in the middle and last; each becomes an empty cell without shifting the
    // later cells, so Pan's existencia of 4.5 still lands in column 4.
    QCOMPARE(fila(g, 0), QStringList({"1", "", "Pan", "", "4.5"}));
    QCOMPARE(fila(g, 1), QStringList({"2", "77", "", "2", "1"}));
}

void TstListGrid::recargaReemplazaColumnasYFilas()
{
    Prueba::ejecuta("insert into seccionarticulos (seccionarticulos) values ('A'), ('B'), ('C')");
    Prueba::ejecuta("insert into almacenes (almacen, eliminado) values ('Bodega', 1)");
    ListGrid g;
    Recordset rs1 = Prueba::bd().Execute("select * from seccionarticulos order by id_seccionarticulos");
    CargaListView(&g, rs1);
    QCOMPARE(g.columnas(), 2);
    QCOMPARE(g.filas(), 3);
    // What a screen did to the old columns must not stick to the new ones.
    g.ponAnchoColumna(0, 0);
    g.ponAnchoColumnaTwips(1, 6000);
    g.alineaColumnaDerecha(1);

    Recordset rs2 = Prueba::bd().Execute("select almacen, eliminado, id_almacen from almacenes");
    // The new query has different columns in a different order. The headers must be its names, and
    // each column must be back to 1440 twips, shown and left-aligned.
    CargaListView(&g, rs2);
    QCOMPARE(encabezados(g), QStringList({"almacen", "eliminado", "id_almacen"}));
    QCOMPARE(g.filas(), 1);
    QCOMPARE(fila(g, 0), QStringList({"Bodega", "1", "1"}));
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(g.anchoColumnaTwips(c), 1440);
        QVERIFY(!g.isColumnHidden(c));
        QVERIFY(!g.columnaADerecha(c));
    }
}

void TstListGrid::encabezadosConAlias()
{
    Prueba::ejecuta("insert into ticket (fechaAfecta, id_turno, id_usuario) values ('2026-12-01', '3', 'ana')");
    Recordset rs = Prueba::bd().Execute("select ticket.ID_TICKET AS TICKET, id_usuario as Cajero, fechaAfecta AS fecha_AFECTA, "
                                     "id_turno from ticket");
    ListGrid g;
    CargaListView(&g, rs);
    // Headers are the aliases exactly as written, in upper, mixed or lower case, and the unaliased
    // id_turno keeps its own name.
    QCOMPARE(encabezados(g), QStringList({"TICKET", "Cajero", "fecha_AFECTA", "id_turno"}));
    QCOMPARE(fila(g, 0), QStringList({"1", "ana", "2026-12-01", "3"}));
}

void TstListGrid::textoDeValores_data()
{
    QTest::addColumn<QString>("cargo");
    QTest::addColumn<QString>("fecha");
    QTest::addColumn<QString>("textoCargo");
    QTest::addColumn<QString>("textoFecha");
    // Each row gives the stored texts and then the expected cell texts. Trailing zeros of the
    // amount are dropped (-3.50 shows -3.5), no thousands separator is added, and the date-times
    // show as stored; 30.3 must read exactly 30.3.
    QTest::newRow("decimal sin ceros") << "12.5" << "2026-12-01 08:05:09" << "12.5" << "2026-12-01 08:05:09";
    QTest::newRow("entero") << "30" << "2026-01-31 23:59:59" << "30" << "2026-01-31 23:59:59";
    QTest::newRow("sin separador de miles") << "1234567.1234" << "2026-06-15 00:00:00" << "1234567.1234" << "2026-06-15 00:00:00";
    QTest::newRow("negativo") << "-3.50" << "2026-02-28 12:00:01" << "-3.5" << "2026-02-28 12:00:01";
    QTest::newRow("cero") << "0" << "2026-03-01 10:10:10" << "0" << "2026-03-01 10:10:10";
    QTest::newRow("decimal 30.3") << "30.3" << "2026-03-01 10:10:10" << "30.3" << "2026-03-01 10:10:10";
}

void TstListGrid::textoDeValores()
{
    QFETCH(QString, cargo);
    QFETCH(QString, fecha);
    QFETCH(QString, textoCargo);
    QFETCH(QString, textoFecha);
    Prueba::ejecuta(QStringLiteral("insert into ticket_detalle (id_ticket, cuenta, cargo, fecha) values (7, 'ARTICULOS', '%1', '%2')")
                        .arg(cargo, fecha));
    Recordset rs = Prueba::bd().Execute("select cargo as CARGO, fecha as FECHA, id_ticket from ticket_detalle");
    ListGrid g;
    CargaListView(&g, rs);
    QCOMPARE(fila(g, 0), QStringList({textoCargo, textoFecha, "7"}));
}

void TstListGrid::sinFilasSoloEncabezados()
{
    ListGrid g;
    // The grid starts with five rows and three columns. An empty result must drop them all and
    // still set the query's four headers, in both the widget's counts and its model's.
    llenaGrid(g, 5);
    Recordset rs = Prueba::bd().Execute(Catalogo);
    CargaListView(&g, rs);
    QCOMPARE(encabezados(g), QStringList({"id_articulo", "Articulo", "Precio", "Seccion"}));
    QCOMPARE(g.filas(), 0);
    QCOMPARE(g.model()->rowCount(), 0);
    QCOMPARE(g.model()->columnCount(), 4);
}

void TstListGrid::cargaQuitaLaSeleccion()
{
    Prueba::ejecuta("insert into seccionarticulos (seccionarticulos) values ('A'), ('B')");
    ListGrid g;
    llenaGrid(g, 4);
    g.ponFilaSeleccionada(3);
    // The spy starts after the earlier selection, so only the change made by CargaListView is
    // counted: exactly one, reporting -1.
    QSignalSpy cambios(&g, &ListGrid::seleccionCambiada);
    Recordset rs = Prueba::bd().Execute("select * from seccionarticulos");
    CargaListView(&g, rs);
    QCOMPARE(g.filaSeleccionada(), -1);
    QCOMPARE(cambios.size(), 1);
    QCOMPARE(cambios.at(0).at(0).toInt(), -1);
}

void TstListGrid::agregaModificaQuitaFilas()
{
    ListGrid g;
    g.agregaColumna("Nombre");
    g.agregaColumnaTwips("Precio", 1500);
    g.agregaColumna("Cantidad", 60);
    QCOMPARE(g.columnas(), 3);
    // agregaFila returns the new row's index: 0, 1, then 2.
    QCOMPARE(g.agregaFila({"Sabritas", "15.5", "1"}), 0);
    // A row with fewer texts than columns is accepted and padded.
    QCOMPARE(g.agregaFila({"Agua"}), 1);
    QCOMPARE(g.agregaFila({"Pan", "3", "2"}), 2);
    QCOMPARE(g.filas(), 3);
    // Cells not given are empty and can be written later.
    QCOMPARE(fila(g, 1), QStringList({"Agua", "", ""}));
    g.ponTexto(1, 2, "4");
    g.ponTexto(1, 1, "9.9");
    QCOMPARE(fila(g, 1), QStringList({"Agua", "9.9", "4"}));
    g.ponTexto(0, 0, "Sabritas grandes");
    // The text set by ponTexto is read from the model as well, which is what the view displays.
    QCOMPARE(g.model()->data(g.model()->index(0, 0)).toString(), QStringLiteral("Sabritas grandes"));

    g.quitaFila(1);
    QCOMPARE(g.filas(), 2);
    QCOMPARE(fila(g, 0), QStringList({"Sabritas grandes", "15.5", "1"}));
    QCOMPARE(fila(g, 1), QStringList({"Pan", "3", "2"}));
    g.ponEncabezado(2, "Cant.");
    QCOMPARE(g.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Cant."));

    // Clearing rows keeps the columns and their widths.
    g.limpiaFilas();
    QCOMPARE(g.filas(), 0);
    QCOMPARE(g.columnas(), 3);
    // Column 2 keeps the 60 pixels it was added with.
    QCOMPARE(g.anchoColumna(2), 60);
    g.limpia();
    QCOMPARE(g.columnas(), 0);
    QCOMPARE(g.filas(), 0);
    // A list without columns still keeps a row's own text.
    g.agregaFila({"solo"});
    QCOMPARE(g.texto(0, 0), QStringLiteral("solo"));
}

void TstListGrid::columnaAgregadaConFilas()
{
    ListGrid g;
    // A row added before any column exists keeps its text as column 0 once columns appear.
    g.agregaFila({"sin columnas"});
    g.agregaColumna("Uno");
    g.agregaColumna("Dos");
    g.agregaFila({"a", "b"});
    g.agregaColumna("Tres");
    // Every row keeps its cells in their columns and gets the new one empty.
    QCOMPARE(fila(g, 0), QStringList({"sin columnas", "", ""}));
    QCOMPARE(fila(g, 1), QStringList({"a", "b", ""}));
    g.ponTexto(0, 2, "c");
    g.agregaFila({"d", "e", "f"});
    QCOMPARE(fila(g, 0), QStringList({"sin columnas", "", "c"}));
    QCOMPARE(fila(g, 2), QStringList({"d", "e", "f"}));
    g.quitaFila(0);
    QCOMPARE(fila(g, 0), QStringList({"a", "b", ""}));
    QCOMPARE(fila(g, 1), QStringList({"d", "e", "f"}));
}

void TstListGrid::filaYColumnaInexistentes_data()
{
    QTest::addColumn<int>("fila");
    QTest::addColumn<int>("columna");
    // Rows -1 and 2 lie outside a two-row grid; columns -1 and 3 lie outside its three columns.
    QTest::newRow("sin fila seleccionada") << -1 << 0;
    QTest::newRow("fila tras la última") << 2 << 0;
    QTest::newRow("columna negativa") << 0 << -1;
    QTest::newRow("columna tras la última") << 0 << 3;
}

void TstListGrid::filaYColumnaInexistentes()
{
    QFETCH(int, fila);
    QFETCH(int, columna);
    ListGrid g;
    llenaGrid(g, 2);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.texto(fila, columna));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.ponTexto(fila, columna, "x"));
    // quitaFila takes only a row, so it is tried only in the cases whose bad index is the row; in
    // the column cases row 0 is valid and would really be removed.
    if (columna == 0) QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.quitaFila(fila));
    QCOMPARE(g.filas(), 2);
    // A row with four texts for three columns is refused as a whole, and the row count stays at 2.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.agregaFila({"a", "b", "c", "d"}));
    QCOMPARE(g.filas(), 2);
}

void TstListGrid::quitarLaFilaSeleccionadaLaDeselecciona()
{
    ListGrid g;
    llenaGrid(g, 3);
    g.ponFilaSeleccionada(1);
    QSignalSpy cambios(&g, &ListGrid::seleccionCambiada);
    // The rows are f0, f1 and f2; removing the selected f1 clears the selection and sends one
    // change, with -1.
    g.quitaFila(1);
    QCOMPARE(g.filaSeleccionada(), -1);
    QCOMPARE(cambios.size(), 1);
    QCOMPARE(cambios.at(0).at(0).toInt(), -1);

    // Removing a row above the selected one moves the selection with its row.
    g.ponFilaSeleccionada(1);
    cambios.clear();
    g.quitaFila(0);
    QCOMPARE(g.filaSeleccionada(), 0);
    QCOMPARE(g.texto(0, 0), QStringLiteral("f2c0"));
    QCOMPARE(cambios.size(), 1);
    QCOMPARE(cambios.at(0).at(0).toInt(), 0);
}

void TstListGrid::seleccionPorCodigo()
{
    ListGrid g;
    llenaGrid(g, 5);
    QCOMPARE(g.filaSeleccionada(), -1);
    QSignalSpy cambios(&g, &ListGrid::seleccionCambiada);
    g.ponFilaSeleccionada(3);
    QCOMPARE(g.filaSeleccionada(), 3);
    // The whole row, and only that row.
    QCOMPARE(g.selectionModel()->selectedIndexes().size(), 3);
    g.ponFilaSeleccionada(1);
    QCOMPARE(g.filaSeleccionada(), 1);
    QCOMPARE(g.selectionModel()->selectedRows().size(), 1);
    g.ponFilaSeleccionada(-1);
    QCOMPARE(g.filaSeleccionada(), -1);
    // Three calls make three changes, so the spy holds 3, 1 and -1; row 5 lies past the five rows
    // and throws.
    QCOMPARE(cambios.size(), 3);
    QCOMPARE(cambios.at(2).at(0).toInt(), -1);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.ponFilaSeleccionada(5));
}

void TstListGrid::anchoCeroOculta()
{
    ListGrid g;
    llenaGrid(g, 2);
    muestra(g);
    // Width 0 means hidden, and both width readers then report 0 rather than the width the column
    // had before.
    g.ponAnchoColumna(1, 0);
    QVERIFY(g.isColumnHidden(1));
    QCOMPARE(g.anchoColumna(1), 0);
    QCOMPARE(g.anchoColumnaTwips(1), 0);
    // Hidden cells are still there for the code.
    QCOMPARE(g.texto(1, 1), QStringLiteral("f1c1"));
    // Nothing of the hidden column is painted: the next column starts where it would have.
    QCOMPARE(g.columnViewportPosition(2), g.columnViewportPosition(0) + g.anchoColumna(0));
    g.ponAnchoColumnaTwips(1, 0);
    QVERIFY(g.isColumnHidden(1));
    g.ponAnchoColumna(1, 50);
    // Any positive width shows the column again.
    QVERIFY(!g.isColumnHidden(1));
    QCOMPARE(g.anchoColumna(1), 50);
    // A negative width is refused with invalid_argument rather than treated as hiding.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, g.ponAnchoColumna(1, -2));
}

void TstListGrid::twips_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixeles");
    // At 96 dpi one pixel is 15 twips (1440 per inch). Pixels are rounded to the nearest: 1000
    // twips is 66.7 pixels and becomes 67, while 2100 twips is exactly 140.
    QTest::newRow("un pixel") << 15 << 1;
    QTest::newRow("una pulgada") << 1440 << 96;
    QTest::newRow("articulo") << 6000 << 400;
    QTest::newRow("precio") << 1500 << 100;
    QTest::newRow("redondeo hacia arriba") << 1000 << 67;
    QTest::newRow("redondeo hacia abajo") << 2100 << 140;
}

void TstListGrid::twips()
{
    QFETCH(int, twips);
    QFETCH(int, pixeles);
    ListGrid g;
    // The expected pixel counts hold only at 96 dpi, so on other screens the case is skipped
    // rather than failed.
    if (g.logicalDpiX() != 96) QSKIP("La pantalla de prueba no está a 96 ppp.");
    llenaGrid(g, 1);
    g.ponAnchoColumnaTwips(1, twips);
    QCOMPARE(g.anchoColumna(1), pixeles);
    // The width is kept in pixels, so twips are read back as pixels times 15: setting 1000 twips
    // reads back 67 × 15 = 1005.
    QCOMPARE(g.anchoColumnaTwips(1), pixeles * 15);
    QCOMPARE(g.twipsAPixeles(twips), pixeles);
    g.agregaColumnaTwips("Nueva", twips);
    // llenaGrid made three columns, so the new one is column 3, converted the same way.
    QCOMPARE(g.anchoColumna(3), pixeles);
}

void TstListGrid::alineacionDerecha()
{
    ListGrid g;
    llenaGrid(g, 2);
    // Alignment is read from the model's TextAlignmentRole for cells and from its header data for
    // the header, which is what the view paints with.
    const auto alineacion = [&](int f, int c) {
        return Qt::Alignment(g.model()->data(g.model()->index(f, c), Qt::TextAlignmentRole).toInt());
    };
    const auto alineacionEncabezado = [&](int c) {
        return Qt::Alignment(g.model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    };
    QVERIFY(alineacion(0, 2) & Qt::AlignLeft);
    g.alineaColumnaDerecha(2);
    QVERIFY(g.columnaADerecha(2));
    QVERIFY(alineacion(0, 2) & Qt::AlignRight);
    QVERIFY(alineacion(1, 2) & Qt::AlignRight);
    QVERIFY(alineacionEncabezado(2) & Qt::AlignRight);
    // Only column 2 changed; column 1 stays left.
    QVERIFY(alineacion(1, 1) & Qt::AlignLeft);
    // Rows added later follow their column.
    g.agregaFila({"x", "y", "z"});
    QVERIFY(alineacion(2, 2) & Qt::AlignRight);
    g.alineaColumnaDerecha(2, false);
    // Passing false puts the whole column back to the left, including rows added while it was
    // right-aligned.
    QVERIFY(alineacion(2, 2) & Qt::AlignLeft);
}

void TstListGrid::ajustaColumnaFueraDeRango_data()
{
    QTest::addColumn<int>("columna");
    QTest::addColumn<int>("modo");
    // AjustaColumna numbers columns from 1, so 0, 4 and -1 all lie outside this three-column grid,
    // and -3 is an unknown mode.
    QTest::newRow("columna 0") << 0 << -1;
    QTest::newRow("columna 0, con encabezado") << 0 << -2;
    QTest::newRow("tras la última") << 4 << -1;
    QTest::newRow("tras la última, con encabezado") << 4 << -2;
    QTest::newRow("negativa") << -1 << -2;
    QTest::newRow("modo desconocido") << 2 << -3;
}

void TstListGrid::ajustaColumnaFueraDeRango()
{
    QFETCH(int, columna);
    QFETCH(int, modo);
    ListGrid g;
    g.agregaColumna("Uno", 30);
    g.agregaColumna("Dos", 0);
    g.agregaColumna("Tres", 45);
    g.agregaFila({"un texto bastante largo para la columna", "otro texto largo", "y otro más"});
    AjustaColumna(&g, columna, modo);
    // Each case must leave every width as it was set, including the 0 of the hidden second column.
    QCOMPARE(g.anchoColumna(0), 30);
    QCOMPARE(g.anchoColumna(1), 0);
    QCOMPARE(g.anchoColumna(2), 45);
    // A null grid must be tolerated without throwing.
    AjustaColumna(nullptr, 1, -1);
}

void TstListGrid::ajustaAlContenido()
{
    ListGrid g;
    const QString encabezadoLargo = QStringLiteral("Un encabezado mucho más largo que las celdas");
    const QString celdaLarga = QStringLiteral("Papas fritas con chile y limón 45 g");
    g.agregaColumna(encabezadoLargo, 20);
    g.agregaColumna("C", 20);
    g.agregaFila({"uno", celdaLarga});
    g.agregaFila({"dos", "corto"});
    // Shown so that font metrics and visualRect match the painted grid.
    muestra(g, 900, 200);
    const QFontMetrics fm(g.font());
    const QFontMetrics fmEncabezado(g.horizontalHeader()->font());

    // Column 2 (1-based): the widest cell decides, and it fits whole.
    AjustaColumna(&g, 2, AnchoAlContenido);
    const int anchoCelda = g.anchoColumna(1);
    QVERIFY2(anchoCelda > fm.horizontalAdvance(celdaLarga), qPrintable(QString::number(anchoCelda)));
    // The fitted width goes past the text's advance by some padding, but by less than 20 pixels.
    QVERIFY(anchoCelda < fm.horizontalAdvance(celdaLarga) + 20);
    // The grid shows the text without cutting it.
    const QRect celda = g.visualRect(g.model()->index(0, 1));
    QVERIFY(celda.width() >= fm.horizontalAdvance(celdaLarga));

    // Column 1: cells only ignores the long header; with the header it fits the header.
    AjustaColumna(&g, 1, AnchoAlContenido);
    const int soloCeldas = g.anchoColumna(0);
    QVERIFY(soloCeldas < fmEncabezado.horizontalAdvance(encabezadoLargo));
    QVERIFY(soloCeldas >= fm.horizontalAdvance("dos"));
    AjustaColumna(&g, 1, AnchoAlContenidoYEncabezado);
    QVERIFY(g.anchoColumna(0) > fmEncabezado.horizontalAdvance(encabezadoLargo));
    // Fitting to the header allows up to 40 pixels beyond the header's advance, because the header
    // font may differ from the cell font.
    QVERIFY(g.anchoColumna(0) < fmEncabezado.horizontalAdvance(encabezadoLargo) + 40);
    // With the header too, a cell wider than its header still wins.
    AjustaColumna(&g, 2, AnchoAlContenidoYEncabezado);
    // The long cell of column 2 is wider than its one-letter header C, so both modes give the same
    // width.
    QCOMPARE(g.anchoColumna(1), anchoCelda);
}

void TstListGrid::ajustarTodasLasColumnas()
{
    Prueba::ejecuta("insert into ticket_detalle (id_ticket, cuenta, concepto, cargo) values "
                    "(12, 'ARTICULOS', 'Venta de mostrador con nombre largo', '1234.5')");
    Recordset rs = Prueba::bd().Execute("select fecha AS FECHA, id_ticket as TICKET, cargo as ABONO, concepto as CONCEPTO "
                                     "from ticket_detalle");
    ListGrid g;
    CargaListView(&g, rs);
    // Column 1 is hidden first. Fitting every column with its header must size it too, so
    // afterwards each column, the hidden one included, is wider than both its cell and its header.
    g.ponAnchoColumna(1, 0);
    Ajustar_Ancho_Columna(&g, AnchoAlContenidoYEncabezado);
    const QFontMetrics fm(g.font());
    const QFontMetrics fmEncabezado(g.horizontalHeader()->font());
    for (int c = 0; c < g.columnas(); ++c) {
        QVERIFY(g.anchoColumna(c) > fm.horizontalAdvance(g.texto(0, c)));
        QVERIFY(g.anchoColumna(c) > fmEncabezado.horizontalAdvance(g.encabezado(c)));
    }
    // The long CONCEPTO text makes column 3 wider than TICKET.
    QVERIFY(g.anchoColumna(3) > g.anchoColumna(1));
}

void TstListGrid::filaEnPuntoYTopeFila()
{
    ListGrid g;
    llenaGrid(g, 5);
    muestra(g, 400, 400);
    // topeFila answers in grid coordinates, offset by the viewport's y (at least the header's
    // height), while filaEnPunto takes viewport coordinates; subtracting vy converts one into the
    // other.
    const int vy = g.viewport()->y();
    QVERIFY(vy >= g.horizontalHeader()->height());
    QCOMPARE(g.topeFila(0), vy);
    const int alto = g.topeFila(1) - g.topeFila(0);
    QVERIFY(alto > 0);
    for (int f = 0; f < 5; ++f) {
        // All rows have the same height, so row f starts at vy + f × alto, and both its first and
        // its last pixel line map to f.
        QCOMPARE(g.topeFila(f), vy + f * alto);
        const int y = g.topeFila(f) - vy;
        QCOMPARE(g.filaEnPunto(QPoint(3, y)), f);
        QCOMPARE(g.filaEnPunto(QPoint(3, y + alto - 1)), f);
        // The whole row answers, also right of the last column.
        QCOMPARE(g.filaEnPunto(QPoint(g.viewport()->width() - 2, y + 1)), f);
    }
    // Below the fifth row, above the viewport and left of it, each point gives -1; topeFila(5)
    // lies past the last row and throws.
    QCOMPARE(g.filaEnPunto(QPoint(3, 5 * alto + 2)), -1);
    QCOMPARE(g.filaEnPunto(QPoint(3, -1)), -1);
    QCOMPARE(g.filaEnPunto(QPoint(-1, 2)), -1);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.topeFila(5));
}

void TstListGrid::filaEnPuntoTrasDesplazar()
{
    ListGrid g;
    llenaGrid(g, 200);
    muestra(g, 300, 200);
    g.verticalScrollBar()->setValue(50);
    // After scrolling, rows above the view get negative tops, and filaEnPunto counts from the
    // first visible row, not from row 0.
    QVERIFY(g.topeFila(0) < 0);
    const int primera = g.filaEnPunto(QPoint(3, 1));
    QVERIFY(primera >= 50);
    QVERIFY(g.topeFila(primera) <= g.viewport()->y() + 1);
    // One pixel inside the top of the row two further down must still map to primera + 2.
    QCOMPARE(g.filaEnPunto(QPoint(3, g.topeFila(primera + 2) - g.viewport()->y() + 1)), primera + 2);
}

void TstListGrid::senalesDelRaton()
{
    ListGrid g;
    llenaGrid(g, 3);
    muestra(g, 400, 300);
    QSignalSpy clics(&g, &ListGrid::filaClic);
    QSignalSpy dobles(&g, &ListGrid::dobleClic);
    QSignalSpy cambios(&g, &ListGrid::seleccionCambiada);
    QSignalSpy movimientos(&g, &ListGrid::ratonMovido);
    // Converts topeFila to viewport coordinates and goes 3 pixels into the row, at x 20 inside the
    // first column.
    const auto centroFila = [&](int f) { return QPoint(20, g.topeFila(f) - g.viewport()->y() + 3); };

    // A left click selects the row and sends filaClic and one seleccionCambiada, both with row 2.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centroFila(2));
    QCOMPARE(g.filaSeleccionada(), 2);
    QCOMPARE(clics.size(), 1);
    QCOMPARE(clics.at(0).at(0).toInt(), 2);
    QCOMPARE(cambios.size(), 1);
    QCOMPARE(cambios.at(0).at(0).toInt(), 2);

    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, centroFila(1));
    QVERIFY(!dobles.isEmpty());
    QCOMPARE(dobles.last().at(0).toInt(), 1);
    QCOMPARE(g.filaSeleccionada(), 1);
    // The double click selects row 1 and must open no editor, which would show up as a QLineEdit
    // child.
    QCOMPARE(g.findChild<QLineEdit *>(), nullptr);

    // Below the rows: no row click, and a double click tells it is off the rows.
    clics.clear();
    const QPoint vacio(20, g.viewport()->height() - 3);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, vacio);
    QVERIFY(clics.isEmpty());
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, vacio);
    QCOMPARE(dobles.last().at(0).toInt(), -1);

    // A move with no button pressed sends ratonMovido with the row under the point and the point
    // itself, in viewport coordinates.
    QMouseEvent mueve(QEvent::MouseMove, centroFila(0), g.viewport()->mapToGlobal(centroFila(0)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &mueve);
    QCOMPARE(movimientos.size(), 1);
    QCOMPARE(movimientos.at(0).at(0).toInt(), 0);
    QCOMPARE(movimientos.at(0).at(1).toPoint(), centroFila(0));
    QMouseEvent fuera(QEvent::MouseMove, vacio, g.viewport()->mapToGlobal(vacio), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &fuera);
    QCOMPARE(movimientos.size(), 2);
    QCOMPARE(movimientos.at(1).at(0).toInt(), -1);
}

void TstListGrid::teclas()
{
    ListGrid g;
    llenaGrid(g, 3);
    muestra(g);
    // The grid needs focus for keyClick to reach it, and a selected row for Down to move from.
    g.setFocus();
    g.ponFilaSeleccionada(0);
    QSignalSpy teclas(&g, &ListGrid::teclaPresionada);
    QSignalSpy cambios(&g, &ListGrid::seleccionCambiada);
    QTest::keyClick(&g, Qt::Key_Down);
    QCOMPARE(teclas.size(), 1);
    QCOMPARE(teclas.at(0).at(0).toInt(), int(Qt::Key_Down));
    QCOMPARE(g.filaSeleccionada(), 1);
    QCOMPARE(cambios.size(), 1);
    QTest::keyClick(&g, Qt::Key_A);
    QCOMPARE(teclas.size(), 2);
    // teclaPresionada carries the key code first and the typed text second.
    QCOMPARE(teclas.at(1).at(1).toString(), QStringLiteral("a"));
    // No in-place editing, whatever is typed.
    QTest::keyClick(&g, Qt::Key_F2);
    QTest::keyClick(&g, Qt::Key_Return);
    QCOMPARE(g.findChild<QLineEdit *>(), nullptr);
    QCOMPARE(g.texto(1, 0), QStringLiteral("f1c0"));
}

void TstListGrid::bitacoraUnaFila()
{
    Sesion s(Prueba::bd());
    s.ponUsuario(QStringLiteral("O'Hara"), QStringLiteral("CAJA"));
    const QString texto = QStringLiteral("El usuario intento Modificar Precio del Articulo 'caro' \\ \"x\"");
    // The apostrophe in the user's name and the quotes and backslash in the text must be stored
    // unchanged, and fecha must be the current time.
    s.GuardaBitacora(texto);
    QCOMPARE(Prueba::filas("select UserId, movimiento from bitacora"), QStringList({"O'Hara|" + texto}));
    QCOMPARE(Prueba::valor("select count(*) from bitacora where fecha >= now() - interval 1 minute"), QStringLiteral("1"));
}

void TstListGrid::bitacoraLarga()
{
    Sesion s(Prueba::bd());
    s.ponUsuario(QString(60, u'ñ'), QStringLiteral("CAJA"));
    // A text longer than the column never costs the work it records: it is kept cut to it.
    // A 4-byte character counts as one and is never split.
    s.GuardaBitacora(QString(250, u'x') + QStringLiteral("ñan😀ú☕ y más"));
    // Here the name of 60 ñ is stored as its first 50. The text keeps 250 x followed by ñ, a, n, 😀
    // and ú, which is 255 characters, although 😀 takes two UTF-16 units in QString.
    QCOMPARE(Prueba::filas("select UserId, movimiento from bitacora"),
             QStringList({QString(50, u'ñ') + "|" + QString(250, u'x') + QStringLiteral("ñan😀ú")}));
}

void TstListGrid::bitacoraFallaSinAtrapar()
{
    Sesion s(Prueba::bd());
    s.ponUsuario(QStringLiteral("ana"), QStringLiteral("CAJA"));
    // A row the server refuses reaches the caller.
    Prueba::ejecuta("alter table bitacora add constraint solo_corto check (char_length(movimiento) < 5)");
    bool fallo = false;
    try {
        s.GuardaBitacora(QStringLiteral("movimiento"));
    } catch (const ErrorBD &) {
        fallo = true;
    }
    // The constraint is dropped before QVERIFY, because a failing QVERIFY returns at once and
    // would leave it in place for later cases.
    Prueba::ejecuta("alter table bitacora drop constraint solo_corto");
    QVERIFY(fallo);
    // The refused row leaves nothing behind in the table.
    QCOMPARE(Prueba::valor("select count(*) from bitacora"), QStringLiteral("0"));
}

// A list shows the rows a screen keeps: their cells as the screen words them,
// unmoved when the screen's own list changes later, and turned into cells when
// a row is added or changed afterwards.
void TstListGrid::filasDeLaPantalla()
{
    struct Fila {
        long long id;
        QString nombre;
    };
    QList<Fila> filas{{7, "AGUA"}, {3, "PAN"}, {9, "LECHE"}};
    ListGrid g;
    // CargaFilas asks the lambda for each cell by row and column index: column 0 gives the id as
    // text, any other column the name.
    CargaFilas(&g, {"id", "nombre"}, filas, [](const Fila &f, int c) { return c == 0 ? QString::number(f.id) : f.nombre; });
    QCOMPARE(g.filas(), 3);
    QCOMPARE(g.columnas(), 2);
    QCOMPARE(g.encabezado(1), QStringLiteral("nombre"));
    QCOMPARE(g.texto(1, 0), QStringLiteral("3"));
    QCOMPARE(g.texto(2, 1), QStringLiteral("LECHE"));
    QCOMPARE(g.model()->data(g.model()->index(0, 1)).toString(), QStringLiteral("AGUA"));
    filas[0].nombre = "CAMBIADA";
    filas.clear();
    // Changing the source list and then clearing it leaves row 0 reading AGUA.
    QCOMPARE(g.texto(0, 1), QStringLiteral("AGUA"));
    // Rows loaded this way accept agregaFila, ponTexto and quitaFila like any others: PAN at row 1
    // is rewritten and QUESO lands at row 3.
    g.agregaFila({"12", "QUESO"});
    g.ponTexto(1, 1, "PAN BLANCO");
    QCOMPARE(g.filas(), 4);
    QCOMPARE(g.texto(3, 1), QStringLiteral("QUESO"));
    QCOMPARE(g.texto(1, 1), QStringLiteral("PAN BLANCO"));
    QCOMPARE(g.texto(2, 0), QStringLiteral("9"));
    g.quitaFila(0);
    QCOMPARE(g.texto(0, 1), QStringLiteral("PAN BLANCO"));
    g.limpiaFilas();
    QCOMPARE(g.filas(), 0);
}

// QTEST_MAIN builds the application object the widgets need, then runs every case.
QTEST_MAIN(TstListGrid)
#include "tst_listgrid.moc"
