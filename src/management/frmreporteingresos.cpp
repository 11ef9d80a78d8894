/*
 * Builds the takings report: two date pickers, a grid, a progress bar and a balloon that shows a
 * ticket's articles. TraeIngresos asks ReporteIngresos for the range and appends each row both to
 * the grid and to m_filas. This keeps grid row i and m_filas[i] the same record, which the
 * balloon's ticket lookup and the export callback depend on. ExportaExcel hands the grid to
 * Exportar_Excel with a title from the session's store and branch, a subtitle with both dates, a
 * file name built from ISO dates, and a callback that turns cells into typed values. The close
 * button destroys the balloon before closing the form.
 */
#include "management/frmreporteingresos.h"

#include "foundation/datos/sesion.h"
#include "foundation/salida/hojacalculo.h"
#include "foundation/vista/controles.h"
#include "foundation/vista/globoticket.h"
#include "foundation/vista/iconos.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/protegido.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// One grid column: its header, whether it aligns right, and its width in twips.
struct Columna {
    const char *encabezado;
    bool derecha;
    int twips;
};
// The order is fixed: the export callback treats column 0 as the date and columns 4 to 7 as
// amounts by position.
const Columna Columnas[] = {{"FECHA", false, 3528},      {"TICKET", true, 1764},    {"USUARIO", false, 2540},
                            {"TURNO", false, 2540},      {"ARTICULOS", true, 2646}, {"TOTINGRESOS", true, 2540},
                            {"EFECTIVO", true, 2540},    {"TARJETAS", false, 2540}};

// "13-diciembre-2026": two-digit day, the month's full name in Mexican Spanish, four-digit year.
QString fechaLarga(const QDate &d) { return QLocale(QLocale::Spanish, QLocale::Mexico).toString(d, QStringLiteral("dd-MMMM-yyyy")); }

// Both pickers start on today's date, so a fresh screen covers a single day.
QDateEdit *selectorFecha(QWidget *padre, const char *nombre)
{
    auto *d = new QDateEdit(QDate::currentDate(), padre);
    d->setObjectName(QLatin1String(nombre));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}
}

frmReporteIngresos::frmReporteIngresos(Sesion &sesion, QWidget *parent)
    : FormaAyudante(parent), m_sesion(sesion), m_reporte(sesion.conexion())
{
    setObjectName(QStringLiteral("frmReporteIngresos"));
    setWindowTitle(QStringLiteral("REPORTE DE INGRESOS"));
    QLabel *Label1 = Controles::etiqueta(this, "Label1", QStringLiteral("REPORTE DE INGRESOS"), 14, true);
    QLabel *Label2 = Controles::etiqueta(this, "Label2", QStringLiteral("  Software Quelvo  "), 9);
    auto *Frame1 = new QGroupBox(QStringLiteral("Fecha inicial"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    dtFechaInicial = selectorFecha(Frame1, "dtFechaInicial");
    (new QVBoxLayout(Frame1))->addWidget(dtFechaInicial);
    auto *Frame2 = new QGroupBox(QStringLiteral("Fecha final"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    dtFechaFinal = selectorFecha(Frame2, "dtFechaFinal");
    (new QVBoxLayout(Frame2))->addWidget(dtFechaFinal);
    auto *cmdCreaLista = new QPushButton(QStringLiteral("Crear lista"), this);
    cmdCreaLista->setObjectName(QStringLiteral("cmdCreaLista"));
    auto *cmdToExcel = new QPushButton(QStringLiteral("Exportar a Excel"), this);
    cmdToExcel->setObjectName(QStringLiteral("cmdToExcel"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("lsGrid"));
    // Sums the column widths. For these eight columns that is 3528 + 1764 + 2646 + 5 × 2540 =
    // 20638 twips, converted once to pixels for sizeHint.
    int ancho = 0;
    for (const Columna &c : Columnas) {
        const int i = m_grid->agregaColumnaTwips(QLatin1String(c.encabezado), c.twips);
        m_grid->alineaColumnaDerecha(i, c.derecha);
        ancho += c.twips;
    }
    m_anchoColumnas = m_grid->twipsAPixeles(ancho);
    m_grid->setMinimumSize(640, 360);
    QToolButton *Image1 = Controles::botonImagen(this, "Image1", Iconos::salir(), QStringLiteral("Cerrar"), 40);

    auto *titulo = new QHBoxLayout;
    titulo->addWidget(Label1);
    titulo->addStretch();
    titulo->addWidget(Label2);
    auto *fechas = new QHBoxLayout;
    fechas->addWidget(Frame1);
    fechas->addWidget(Frame2);
    fechas->addWidget(cmdCreaLista, 0, Qt::AlignBottom);
    fechas->addWidget(cmdToExcel, 0, Qt::AlignBottom);
    fechas->addStretch();
    auto *abajo = new QHBoxLayout;
    abajo->addWidget(ProgressBar1, 1);
    abajo->addStretch(1);
    abajo->addWidget(Image1);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 12, 16, 12);
    lay->addLayout(titulo);
    lay->addLayout(fechas);
    lay->addWidget(m_grid, 1);
    lay->addLayout(abajo);

    m_globo = new GloboTicket(sesion.conexion(), m_grid,
                              [this](int fila) { return fila < m_filas.size() ? m_filas.at(fila).ticket.toLongLong() : 0; }, this);
    connect(cmdCreaLista, &QPushButton::clicked, this, [this] { protegido([this] { TraeIngresos(); }); });
    connect(cmdToExcel, &QPushButton::clicked, this, [this] { protegido([this] { ExportaExcel(); }); });
    connect(Image1, &QToolButton::clicked, this, [this] {
        // The balloon is destroyed before the form closes.
        m_globo->Destroy();
        Controles::cierraVentana(this);
    });
}

QSize frmReporteIngresos::sizeHint() const
{
    const QSize s = FormaAyudante::sizeHint();
    // Takes the wider of the layout's own hint and the column width plus 24 and 32 pixels; the
    // height comes from the layout.
    return {qMax(s.width(), m_anchoColumnas + 24 + 32), s.height()};
}

void frmReporteIngresos::TraeIngresos()
{
    const QList<FilaIngresos> filas = m_reporte.TraeIngresos(dtFechaInicial->date(), dtFechaFinal->date());
    // Each look adds its rows below the ones already listed, and they are kept as shown.
    for (const FilaIngresos &f : filas) {
        // Grid and m_filas grow together, so each row index points to the same record in both.
        m_grid->agregaFila(f.celdas());
        m_filas.append(f);
    }
}

bool frmReporteIngresos::ExportaExcel()
{
    const ResultadoHoja hoja = Exportar_Excel(
        *m_grid, ProgressBar1, QStringLiteral("REPORTE DE ") + m_sesion.tiendaYSucursal(),
        QStringLiteral("DEL ") + fechaLarga(dtFechaInicial->date()) + QStringLiteral(" AL ") + fechaLarga(dtFechaFinal->date()),
        {QStringLiteral("Reporte-ingresos-") + dtFechaInicial->date().toString(Qt::ISODate) + QStringLiteral("-al-")
             + dtFechaFinal->date().toString(Qt::ISODate),
         [this](int fila, int columna) -> CeldaHoja {
             // Assumes the grid's rows line up with m_filas as TraeIngresos built them.
             const FilaIngresos &f = m_filas.at(fila);
             // A valid date is exported as a date value, not as the text shown.
             if (columna == 0 && f.fecha.isValid()) return f.fecha;
             // Columns from 4 onwards take the amount at position column − 4, for example column 6
             // takes montos[2], f.efectivo. When that amount is absent, the shown cell text is
             // used.
             const std::optional<Dinero> montos[] = {f.articulos, f.articulos, f.efectivo, f.tarjeta};
             if (columna >= 4 && montos[columna - 4]) return *montos[columna - 4];
             return f.celdas().at(columna);
         }});
    // Tells the user the outcome; the return value reports whether the sheet was written.
    Hojas::avisaExportada(hoja);
    return hoja.hecha;
}
