/*
 * A QTableView of text cells over a private table model, plus free functions that load it in one
 * pass. The model holds its rows in one of two forms. One is `celdas`, one flat row-major block.
 * The other is a shared FilasVista that builds a cell's text only when asked. Any change to a
 * single row first turns a shared vista into cells (materializa). Whole loads (CargaListView,
 * CargaFilas, CargaVista) fill the model between comienzaCarga and terminaCarga, so the view sees
 * a single reset. ListGrid checks indices, throwing out_of_range, before it reaches the model,
 * whose own methods assume valid rows and columns.
 */
#include "foundation/vista/listgrid.h"

#include "foundation/datos/basedatos.h"
#include "foundation/vista/controles.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QThreadPool>
#include <stdexcept>
#include <vector>

namespace {
// The message of every out_of_range that the index checks throw.
const char *const FueraDeLimites = "Índice fuera de los límites";
constexpr int TwipsPorPulgada = 1440;
// A column's default width: 1440 twips is one inch, 96 pixels at 96 dpi.
constexpr int AnchoPorDefectoTwips = 1440;
}

// Plain text cells, row after row in one block; the view asks only for what it paints.
class ModeloListGrid : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    QStringList encabezados;
    // Nonzero means the column is right-aligned; there is one entry per header, kept in step by
    // every method that adds or clears headers.
    std::vector<char> derecha;          // per column
    // Cells per row: one per column, and always room for the row's own text.
    int ancho = 1;
    // Cell (f, c) lives at f * ancho + c; the size is always a multiple of ancho while vista is
    // empty.
    std::vector<QString> celdas;
    // Rows a screen keeps, shown as they are: a cell's text is made when it is
    // asked for (painted, read), never for every row at a load.
    std::shared_ptr<const FilasVista> vista;

    // With vista set, the rows come from it; otherwise, e.g., 12 cells at ancho 3 are 4 rows.
    int nFilas() const { return vista ? vista->filas() : int(celdas.size() / size_t(ancho)); }

    // A flat table: no index has children.
    int rowCount(const QModelIndex &padre = {}) const override
    { return padre.isValid() ? 0 : nFilas(); }
    int columnCount(const QModelIndex &padre = {}) const override
    { return padre.isValid() ? 0 : int(encabezados.size()); }

    QVariant data(const QModelIndex &i, int rol) const override
    {
        if (!i.isValid()) return {};
        if (rol == Qt::DisplayRole) return celda(i.row(), i.column());
        if (rol == Qt::TextAlignmentRole) return int(alineacion(i.column()));
        return {};
    }

    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override
    {
        if (o != Qt::Horizontal || seccion < 0 || seccion >= encabezados.size()) return {};
        if (rol == Qt::DisplayRole) return encabezados.at(seccion);
        if (rol == Qt::TextAlignmentRole) return int(alineacion(seccion));
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &i) const override
    { return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags; }

    QString celda(int f, int c) const
    {
        // A column beyond the headers (column 0 of a list with no columns) reads as empty, because
        // the vista has no such column.
        if (vista) return c < int(encabezados.size()) ? vista->texto(f, c) : QString();
        // No bounds check here; ListGrid's revisaFila and revisaColumna come first.
        return celdas[size_t(f) * size_t(ancho) + size_t(c)];
    }

    // Rows about to change one by one: the kept rows become cells first.
    void materializa()
    {
        if (!vista) return;
        // The local copy keeps the rows alive while they are read. Once vista is empty, nFilas
        // counts celdas. The texts do not change, so the view needs no signal.
        const std::shared_ptr<const FilasVista> v = std::move(vista);
        vista.reset();
        celdas.clear();
        celdas.reserve(size_t(v->filas()) * size_t(ancho));
        for (int f = 0; f < v->filas(); ++f)
            for (int c = 0; c < ancho; ++c) celdas.push_back(c < int(encabezados.size()) ? v->texto(f, c) : QString());
    }

    Qt::Alignment alineacion(int c) const
    {
        // A column with no entry in derecha, such as column 0 of a headerless list, is
        // left-aligned.
        return (c < int(derecha.size()) && derecha[size_t(c)] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }

    void limpia()
    {
        beginResetModel();
        vacia();
        endResetModel();
    }

    void limpiaFilas()
    {
        // With no rows, beginRemoveRows would get last = -1, so nothing is announced.
        if (nFilas() == 0) return;
        beginRemoveRows({}, 0, nFilas() - 1);
        celdas.clear();
        vista.reset();
        endRemoveRows();
    }

    int agregaColumna(const QString &t)
    {
        // The rows must be cells before ancho can change below.
        materializa();
        const int c = int(encabezados.size());
        beginInsertColumns({}, c, c);
        encabezados << t;
        derecha.push_back(0);
        // ancho grows only when the headers outnumber it: the first column of a fresh list fits
        // the existing single cell. Example: ancho 2, 4 rows, a third column gives 12 slots, and
        // cell (f, k) moves to f * 3 + k.
        if (int(encabezados.size()) > ancho) {
            // Rare: columns added after rows; every row gets its new empty cell.
            const int nuevo = int(encabezados.size());
            std::vector<QString> otras(size_t(nFilas()) * size_t(nuevo));
            for (int f = 0; f < nFilas(); ++f)
                for (int k = 0; k < ancho; ++k)
                    otras[size_t(f) * size_t(nuevo) + size_t(k)] = std::move(celdas[size_t(f) * size_t(ancho) + size_t(k)]);
            celdas.swap(otras);
            ancho = nuevo;
        }
        endInsertColumns();
        return c;
    }

    int agregaFila(const QStringList &textos)
    {
        materializa();
        const int f = nFilas();
        beginInsertRows({}, f, f);
        for (const QString &t : textos) celdas.push_back(t);
        // Pads the row to ancho cells, e.g. one text at ancho 3 adds two empty cells.
        // ListGrid::agregaFila keeps the texts from outnumbering ancho.
        celdas.resize(size_t(f + 1) * size_t(ancho));
        endInsertRows();
        return f;
    }

    void quitaFila(int f)
    {
        materializa();
        beginRemoveRows({}, f, f);
        const auto inicio = celdas.begin() + ptrdiff_t(f) * ancho;
        // Takes out the row's ancho cells, so every later row shifts up by one.
        celdas.erase(inicio, inicio + ancho);
        endRemoveRows();
    }

    void ponTexto(int f, int c, const QString &t)
    {
        materializa();
        celdas[size_t(f) * size_t(ancho) + size_t(c)] = t;
        const QModelIndex i = index(f, c);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }

    void ponEncabezado(int c, const QString &t)
    {
        encabezados[c] = t;
        emit headerDataChanged(Qt::Horizontal, c, c);
    }

    void ponDerecha(int c, bool d)
    {
        derecha[size_t(c)] = d;
        emit headerDataChanged(Qt::Horizontal, c, c);
        // Every cell of the column repaints with the new alignment.
        if (nFilas() > 0) emit dataChanged(index(0, c), index(nFilas() - 1, c), {Qt::TextAlignmentRole});
    }

    // A whole load is one reset: the view lays out once, not once per row.
    void comienzaCarga()
    {
        // Must be followed by terminaCarga. In between, the loader writes the public fields
        // directly, and the view is told nothing until endResetModel.
        beginResetModel();
        vacia();
    }
    void terminaCarga() { endResetModel(); }

private:
    void vacia()
    {
        encabezados.clear();
        derecha.clear();
        celdas.clear();
        vista.reset();
        // Back to one cell per row, the least a row has.
        ancho = 1;
    }
};

ListGrid::ListGrid(QWidget *parent) : QTableView(parent), m_modelo(new ModeloListGrid(this))
{
    setModel(m_modelo);
    // Sets the view's flags once here; the loaders set them again before each load.
    ponVistaDetalle();
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSortingEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *h = horizontalHeader();
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setStretchLastSection(false);
    h->setHighlightSections(false);
    // A header click would select the whole column.
    h->setSectionsClickable(false);
    h->setSectionsMovable(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    // Any width a screen asks for is kept, down to one pixel.
    h->setMinimumSectionSize(0);
    h->setDefaultSectionSize(twipsAPixeles(AnchoPorDefectoTwips));
    // The viewport gets move events without a button held, which is what feeds ratonMovido.
    viewport()->setMouseTracking(true);
    // Rows are fixed at the font's height plus 4 pixels; changeEvent recomputes this when the font
    // changes.
    const int alto = fontMetrics().height() + 4;
    verticalHeader()->setMinimumSectionSize(alto);
    verticalHeader()->setDefaultSectionSize(alto);

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (i.isValid()) emit filaClic(i.row());
    });
    // Emits only when the selected row number differs from the last one reported. A reset, or a
    // removal above the selected row that renumbers it, is therefore reported as well as a change
    // of the selection itself.
    auto revisa = [this] {
        const int f = filaSeleccionada();
        if (f == m_ultimaSeleccion) return;
        m_ultimaSeleccion = f;
        emit seleccionCambiada(f);
    };
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, revisa);
    connect(m_modelo, &QAbstractItemModel::modelReset, this, revisa);
    connect(m_modelo, &QAbstractItemModel::rowsRemoved, this, revisa);
}

QSize ListGrid::sizeHint() const
{
    const QSize s = QTableView::sizeHint();
    // The preferred width only ever widens the table's own hint, never narrows it.
    return m_anchoPreferido > 0 ? QSize(qMax(s.width(), m_anchoPreferido), s.height()) : s;
}

ListGrid::~ListGrid() = default;

void ListGrid::ponVistaDetalle()
{
    horizontalHeader()->show();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void ListGrid::revisaColumna(int c) const
{
    if (c < 0 || c >= columnas()) throw std::out_of_range(FueraDeLimites);
}

void ListGrid::revisaFila(int f) const
{
    if (f < 0 || f >= filas()) throw std::out_of_range(FueraDeLimites);
}

void ListGrid::limpia() { m_modelo->limpia(); }

void ListGrid::limpiaFilas() { m_modelo->limpiaFilas(); }

int ListGrid::agregaColumna(const QString &encabezado, int anchoPixeles)
{
    const int c = m_modelo->agregaColumna(encabezado);
    ponAnchoColumna(c, anchoPixeles < 0 ? twipsAPixeles(AnchoPorDefectoTwips) : anchoPixeles);
    return c;
}

int ListGrid::agregaColumnaTwips(const QString &encabezado, int anchoTwips)
{
    return agregaColumna(encabezado, anchoTwips < 0 ? -1 : twipsAPixeles(anchoTwips));
}

int ListGrid::columnas() const { return m_modelo->columnCount(); }

QString ListGrid::encabezado(int c) const
{
    revisaColumna(c);
    return m_modelo->encabezados.at(c);
}

void ListGrid::ponEncabezado(int c, const QString &t)
{
    revisaColumna(c);
    m_modelo->ponEncabezado(c, t);
}

int ListGrid::agregaFila(const QStringList &textos)
{
    // A list with no columns still takes one text, its row's own: qMax(1, 0) is 1.
    if (textos.size() > qMax(1, columnas())) throw std::out_of_range(FueraDeLimites);
    return m_modelo->agregaFila(textos);
}

void ListGrid::quitaFila(int f)
{
    revisaFila(f);
    // The old list left no row selected after removing the selected one; the
    // view would select the next, and a second "remove" would take it too.
    QItemSelectionModel *sel = selectionModel();
    if (sel->isRowSelected(f, {}) || sel->currentIndex().row() == f) {
        sel->clearSelection();
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_modelo->quitaFila(f);
}

int ListGrid::filas() const { return m_modelo->rowCount(); }

QString ListGrid::texto(int f, int c) const
{
    revisaFila(f);
    // The row's own text exists even in a list without columns.
    if (c != 0) revisaColumna(c);
    return m_modelo->celda(f, c);
}

void ListGrid::ponTexto(int f, int c, const QString &t)
{
    revisaFila(f);
    if (c != 0) revisaColumna(c);
    m_modelo->ponTexto(f, c, t);
}

int ListGrid::filaSeleccionada() const
{
    const QModelIndexList sel = selectionModel()->selectedRows();
    // Single selection, so the first selected row is the only one.
    return sel.isEmpty() ? -1 : sel.first().row();
}

void ListGrid::ponFilaSeleccionada(int f)
{
    if (f == -1) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    revisaFila(f);
    // Rows together with ClearAndSelect selects the whole row and moves the current index there.
    selectionModel()->setCurrentIndex(m_modelo->index(f, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ListGrid::anchoColumna(int c) const
{
    revisaColumna(c);
    // A hidden column reads as 0, matching ponAnchoColumna, where 0 hides it.
    return isColumnHidden(c) ? 0 : columnWidth(c);
}

void ListGrid::ponAnchoColumna(int c, int px)
{
    revisaColumna(c);
    if (px < 0) throw std::invalid_argument("Valor de propiedad no válido");
    if (px == 0) {
        setColumnHidden(c, true);
        return;
    }
    // A column hidden by an earlier 0 shows again before its width is set.
    setColumnHidden(c, false);
    setColumnWidth(c, px);
}

// Goes through pixels, so values round. At 96 dpi, 1000 twips set gives 67 px, which reads back as
// 1005 twips.
int ListGrid::anchoColumnaTwips(int c) const { return pixelesATwips(anchoColumna(c)); }

void ListGrid::ponAnchoColumnaTwips(int c, int twips)
{
    revisaColumna(c);
    if (twips < 0) throw std::invalid_argument("Valor de propiedad no válido");
    ponAnchoColumna(c, twipsAPixeles(twips));
}

static double puntosPorPulgada(const QWidget *w)
{
    const int d = w->logicalDpiX();
    // A widget reporting no resolution is taken as 96 dpi.
    return d > 0 ? d : 96;
}

int ListGrid::twipsAPixeles(int twips) const
{
    // 1440 twips are 96 px at 96 dpi and 120 px at 120 dpi.
    return qRound(twips * puntosPorPulgada(this) / TwipsPorPulgada);
}

int ListGrid::pixelesATwips(int px) const
{
    return qRound(px * TwipsPorPulgada / puntosPorPulgada(this));
}

void ListGrid::alineaColumnaDerecha(int c, bool d)
{
    revisaColumna(c);
    m_modelo->ponDerecha(c, d);
}

bool ListGrid::columnaADerecha(int c) const
{
    revisaColumna(c);
    return m_modelo->derecha[size_t(c)];
}

int ListGrid::filaEnPunto(const QPoint &p) const
{
    // Points outside the viewport, on the headers or scroll bars, give -1; rowAt also gives -1
    // below the last row.
    if (!viewport()->rect().contains(p)) return -1;
    return rowAt(p.y());
}

int ListGrid::topeFila(int f) const
{
    revisaFila(f);
    // The viewport's y is its offset below the header and frame. rowViewportPosition goes negative
    // for rows scrolled above.
    return viewport()->y() + rowViewportPosition(f);
}

void ListGrid::ajustaAncho(int c, bool conEncabezado)
{
    revisaColumna(c);
    const QFontMetrics fm(font());
    int mayor = 0;
    // Reads every row through celda, so with a vista each cell's text is built here; the cost
    // grows with the row count.
    for (int f = 0; f < filas(); ++f) {
        const QString t = m_modelo->celda(f, c);
        if (!t.isEmpty()) mayor = qMax(mayor, fm.horizontalAdvance(t));
    }
    // The delegate's text margin on each side, and the grid line.
    const int margen = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Example: widest text 80 px and a margin of 3 give 80 + 6 + 1 = 87 px with grid lines shown.
    int ancho = mayor + 2 * margen + (showGrid() ? 1 : 0);
    setColumnHidden(c, false);
    // The header's own hint wins when it is wider than the cells.
    if (conEncabezado) ancho = qMax(ancho, horizontalHeader()->sectionSizeHint(c));
    setColumnWidth(c, ancho);
}

void ListGrid::keyPressEvent(QKeyEvent *e)
{
    // A handler of teclaPresionada may destroy the grid; the base handler runs only if it is still
    // alive.
    QPointer<ListGrid> yo(this);
    emit teclaPresionada(e->key(), e->text());
    if (yo) QTableView::keyPressEvent(e);
}

void ListGrid::mouseMoveEvent(QMouseEvent *e)
{
    // The base handler goes first, then the row under the pointer is reported, -1 off the rows.
    QTableView::mouseMoveEvent(e);
    const QPoint p = e->position().toPoint();
    emit ratonMovido(filaEnPunto(p), p);
}

void ListGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    QPointer<ListGrid> yo(this);
    QTableView::mouseDoubleClickEvent(e);
    // The base handler can already have run slots that delete the grid, so the signal is emitted
    // only if it survived.
    if (yo) emit dobleClic(filaEnPunto(e->position().toPoint()));
}

void ListGrid::changeEvent(QEvent *e)
{
    QTableView::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // Same row height rule as the constructor, so rows follow the new font.
        const int alto = fontMetrics().height() + 4;
        verticalHeader()->setMinimumSectionSize(alto);
        verticalHeader()->setDefaultSectionSize(alto);
    }
}

void CargaListView(ListGrid *grid, Recordset &rs)
{
    if (!grid) return;
    try {
        // A failure to set the view flags does not stop the load.
        grid->ponVistaDetalle();
    } catch (...) {
    }
    ModeloListGrid &m = *grid->m_modelo;
    m.comienzaCarga();
    struct Fin {
        ModeloListGrid &m;
        // Closes the model reset however the block is left, even if Eof or MoveNext throws outside
        // the inner catches.
        ~Fin() { m.terminaCarga(); }
    };
    {
        Fin fin{m};
        const int n = rs.FieldCount();
        const QStringList &nombres = rs.nombres();
        for (int i = 0; i < n; ++i) {
            try {
                m.encabezados << nombres.at(i);
                m.derecha.push_back(0);
            } catch (...) {
            }
        }
        const int columnas = int(m.encabezados.size());
        // At least one cell per row, even for a result with no fields.
        m.ancho = qMax(1, columnas);
        try {
            // A negative RecordCount (unknown) reserves nothing; the loop below grows the block as
            // needed.
            m.celdas.reserve(size_t(qMax(0, rs.RecordCount())) * size_t(m.ancho));
        } catch (...) {
        }
        while (!rs.Eof()) {
            try {
                const size_t inicio = m.celdas.size();
                // The row's cells are made before any field is read. A field that fails leaves an
                // empty cell, and the block stays a whole number of rows.
                m.celdas.resize(inicio + size_t(m.ancho));
                for (int i = 0; i < columnas; ++i) {
                    try {
                        m.celdas[inicio + size_t(i)] = rs.textoEn(i);
                    } catch (...) {
                    }
                }
            } catch (...) {
            }
            // Outside the try, so each pass moves on, even after a failed row.
            rs.MoveNext();
        }
    }
    // Every column is shown again, including one hidden by a width of 0, at the default width.
    const int ancho = grid->twipsAPixeles(AnchoPorDefectoTwips);
    for (int c = 0; c < grid->columnas(); ++c) {
        grid->setColumnHidden(c, false);
        grid->setColumnWidth(c, ancho);
    }
}

void AjustaColumna(ListGrid *grid, int columna, int modo)
{
    // Columns here count from 1, so 1 is the model's column 0. Null grids, out-of-range numbers
    // and unknown modes do nothing.
    if (!grid || columna < 1 || columna > grid->columnas()) return;
    if (modo != AnchoAlContenido && modo != AnchoAlContenidoYEncabezado) return;
    grid->ajustaAncho(columna - 1, modo == AnchoAlContenidoYEncabezado);
}

// A whole load: the headers, the rows `llena` puts in, every column shown at the default width.
void cargaCon(ListGrid *grid, const QStringList &encabezados, const std::function<void(ModeloListGrid &)> &llena)
{
    if (!grid) return;
    grid->ponVistaDetalle();
    ModeloListGrid &m = *grid->m_modelo;
    // A long list of rows is let go off the screen's thread: freeing 100,000 rows
    // would hold the next keystroke.
    std::shared_ptr<const FilasVista> anterior = m.vista;
    m.comienzaCarga();
    m.encabezados = encabezados;
    m.derecha.assign(size_t(encabezados.size()), 0);
    m.ancho = qMax(1, int(encabezados.size()));
    llena(m);
    m.terminaCarga();
    // A use count of 1 means no screen still shares the rows. Only lists above 10,000 rows are
    // freed on the thread pool; smaller ones are freed when this function returns.
    if (anterior && anterior.use_count() == 1 && anterior->filas() > 10000)
        QThreadPool::globalInstance()->start([v = std::move(anterior)]() mutable { v.reset(); });
    const int ancho = grid->twipsAPixeles(AnchoPorDefectoTwips);
    for (int c = 0; c < grid->columnas(); ++c) {
        grid->setColumnHidden(c, false);
        grid->setColumnWidth(c, ancho);
    }
}

void Ajustar_Ancho_Columna(ListGrid *grid, int modo)
{
    if (!grid) return;
    // Runs 1..columnas because AjustaColumna counts from 1.
    for (int c = 1; c <= grid->columnas(); ++c) AjustaColumna(grid, c, modo);
}

void CargaFilas(ListGrid *grid, const QStringList &encabezados, int filas,
                const std::function<QString(int fila, int columna)> &texto)
{
    cargaCon(grid, encabezados, [&](ModeloListGrid &m) {
        m.celdas.reserve(size_t(qMax(0, filas)) * size_t(m.ancho));
        for (int f = 0; f < filas; ++f)
            for (int c = 0; c < m.ancho; ++c) m.celdas.push_back(c < encabezados.size() ? texto(f, c) : QString());
    });
}

void CargaVista(ListGrid *grid, const QStringList &encabezados, std::shared_ptr<const FilasVista> filas)
{
    // The model takes the rows themselves; texts are asked for only when cells are painted or
    // read.
    cargaCon(grid, encabezados, [&](ModeloListGrid &m) { m.vista = std::move(filas); });
}

void MuestraEleccion(ListGrid *lista, const QStringList &encabezados, int filas,
                     const std::function<QString(int fila, int columna)> &texto)
{
    CargaFilas(lista, encabezados, filas, texto);
    // Only a list with at least two columns gets the name width; column 1 is set to 6000 twips.
    if (lista->columnas() >= 2) lista->ponAnchoColumnaTwips(1, 6000);
    lista->show();
    Controles::ajustaAlContenido(lista);
}

int TomaEleccion(ListGrid *lista)
{
    const int fila = lista->filaSeleccionada();
    // With nothing picked, the list stays shown and untouched.
    if (fila < 0) return -1;
    lista->hide();
    Controles::ajustaAlContenido(lista);
    return fila;
}
