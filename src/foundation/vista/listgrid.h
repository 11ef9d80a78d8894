#pragma once
// The list grid every screen uses: rows of text cells under a row of column
// headers, whole-row selection, grid lines, no in-place editing. The first
// cell of a row is the row's own text; the others are its sub-items.
//
// Rows and columns count from 0 here (column 0 is the row's text). Only
// AjustaColumna keeps the 1-based column numbers of the old procedure.
// A row or column that does not exist is an error (std::out_of_range), the way
// the old list refused it: handlers that read "the selected row" with none
// selected fail there.
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>

class QLineEdit;
class ModeloListGrid;

// Rows a screen keeps, as a list shows them: how many, and each cell's text.
class FilasVista {
public:
    virtual ~FilasVista() = default;
    virtual int filas() const = 0;
    virtual QString texto(int fila, int columna) const = 0;
};
class Recordset;

class ListGrid : public QTableView {
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);
    ~ListGrid() override;

    // The width the list asks for when there is room (its columns shown whole);
    // on a smaller display it takes less and scrolls.
    void ponAnchoPreferido(int pixeles) { m_anchoPreferido = pixeles; updateGeometry(); }
    QSize sizeHint() const override;

    // Headers shown, whole rows selected one at a time, grid lines, no editing.
    // The grid starts this way; the loader asks for it again.
    void ponVistaDetalle();

    // Removes every row and every column.
    void limpia();
    // Removes every row; the columns stay.
    void limpiaFilas();

    // Adds a column at the end; a negative width takes the default (1440 twips).
    // Returns the new column's index.
    int agregaColumna(const QString &encabezado, int anchoPixeles = -1);
    int agregaColumnaTwips(const QString &encabezado, int anchoTwips);
    int columnas() const;
    QString encabezado(int columna) const;
    void ponEncabezado(int columna, const QString &texto);

    // Adds a row at the end: the first text is the row's own, the rest its
    // sub-items in column order; cells not given are empty. More texts than
    // columns is an error (a row's own text is always allowed). Returns the row.
    int agregaFila(const QStringList &textos);
    void quitaFila(int fila);
    int filas() const;
    QString texto(int fila, int columna) const;
    void ponTexto(int fila, int columna, const QString &texto);

    // -1 when no row is selected; ponFilaSeleccionada(-1) leaves none selected.
    int filaSeleccionada() const;
    void ponFilaSeleccionada(int fila);

    // Widths; 0 hides the column (and a hidden column reads back as 0).
    int anchoColumna(int columna) const;
    void ponAnchoColumna(int columna, int pixeles);
    int anchoColumnaTwips(int columna) const;
    void ponAnchoColumnaTwips(int columna, int twips);
    int twipsAPixeles(int twips) const;     // at this grid's screen resolution
    int pixelesATwips(int pixeles) const;

    // Cells and header of the column aligned right (amounts) or left.
    void alineaColumnaDerecha(int columna, bool derecha = true);
    bool columnaADerecha(int columna) const;

    // Fits the column to its widest cell text, or to the widest of cells and header.
    void ajustaAncho(int columna, bool conEncabezado);

    // Row under a point of the viewport (the area below the headers), -1 none.
    int filaEnPunto(const QPoint &puntoViewport) const;
    // Top edge of a row in the grid's own coordinates (headers included), pixels;
    // rows scrolled out of sight give positions outside the grid.
    int topeFila(int fila) const;

signals:
    // A click with the mouse on a row (not on the empty area below the rows).
    void filaClic(int fila);
    // A double click anywhere on the list; fila is -1 off the rows.
    void dobleClic(int fila);
    // The selected row changed by mouse, keys or code; -1 none.
    void seleccionCambiada(int fila);
    // A key pressed while the grid has the focus (before the grid moves on it).
    void teclaPresionada(int tecla, const QString &texto);
    // The pointer moved over the list; fila is -1 off the rows.
    void ratonMovido(int fila, const QPoint &puntoViewport);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    friend void CargaListView(ListGrid *grid, Recordset &rs);
    friend void cargaCon(ListGrid *grid, const QStringList &encabezados, const std::function<void(ModeloListGrid &)> &llena);
    void revisaColumna(int columna) const;
    void revisaFila(int fila) const;
    ModeloListGrid *m_modelo;
    int m_ultimaSeleccion = -1;

private:
    int m_anchoPreferido = 0;
};

// Fills the grid with a result: one column per field headed by its name or
// alias, one row per record from the current one to the end; NULL is an empty
// cell. The result is left at its end, open. A failing step is skipped.
void CargaListView(ListGrid *grid, Recordset &rs);

// Shows rows the screen keeps (a list of its own structs): one column per
// header, `filas` rows, each cell as `texto(fila, columna)` gives it; loaded as
// CargaListView loads a result. The screen reads its own rows back, never the cells.
void CargaFilas(ListGrid *grid, const QStringList &encabezados, int filas,
                const std::function<QString(int fila, int columna)> &texto);

// Shows the rows themselves: the list shares them with the screen (a QList is
// copied only when one side changes it) and makes a cell's text only when it
// is painted or read, so a list of 100,000 rows loads at once. Adding, removing
// or changing a row afterwards turns the rows into cells first.
void CargaVista(ListGrid *grid, const QStringList &encabezados, std::shared_ptr<const FilasVista> filas);
template <class Fila, class Texto>
void CargaFilas(ListGrid *grid, const QStringList &encabezados, QList<Fila> filas, Texto texto)
{
    struct Vista : FilasVista {
        QList<Fila> f;
        Texto t;
        Vista(QList<Fila> filas, Texto texto) : f(std::move(filas)), t(std::move(texto)) {}
        int filas() const override { return int(f.size()); }
        QString texto(int fila, int columna) const override { return t(f.at(fila), columna); }
    };
    CargaVista(grid, encabezados, std::make_shared<Vista>(std::move(filas), std::move(texto)));
}

// A picker: a hidden list of ids and names that a click fills and shows.
// Muestra loads it (the name column 6000 twips wide) and shows it; Toma, on a
// click, hides it again and gives the picked row (-1, with nothing changed, when
// none is picked): the screen takes the id and the name from its own rows.
void MuestraEleccion(ListGrid *lista, const QStringList &encabezados, int filas,
                     const std::function<QString(int fila, int columna)> &texto);
int TomaEleccion(ListGrid *lista);

// The old list view's automatic widths.
constexpr int AnchoAlContenido = -1;               // widest cell text
constexpr int AnchoAlContenidoYEncabezado = -2;    // widest of cells and header
// Fits every column.
void Ajustar_Ancho_Columna(ListGrid *grid, int modo);
// Fits column 1..columnas(); any other number, or another mode, changes nothing.
void AjustaColumna(ListGrid *grid, int columna, int modo);
