#pragma once
// The takings by day and by month, with the articles of a ticket in a balloon
// and the list sent to a new spreadsheet.
#include "foundation/vista/formaayudante.h"
#include "management/reporteingresos.h"

class GloboTicket;
class ListGrid;
class QDateEdit;
class QProgressBar;
class Sesion;

class frmReporteIngresos : public FormaAyudante {
    Q_OBJECT
public:
    explicit frmReporteIngresos(Sesion &sesion, QWidget *parent = nullptr);

    // "Crear lista": the range's rows and totals, below what is listed already.
    void TraeIngresos();
    // "Exportar a Excel"; true when the sheet was written.
    bool ExportaExcel();

    ListGrid *lsGrid() const { return m_grid; }
    GloboTicket *globo() const { return m_globo; }
    ReporteIngresos &reporte() { return m_reporte; }
    // Wide enough for every column; the list scrolls where the area is narrower.
    QSize sizeHint() const override;

private:
    Sesion &m_sesion;
    ReporteIngresos m_reporte;
    QDateEdit *dtFechaInicial;
    QDateEdit *dtFechaFinal;
    QProgressBar *ProgressBar1;
    ListGrid *m_grid;
    QList<FilaIngresos> m_filas;   // the rows listed, as shown
    GloboTicket *m_globo;
    int m_anchoColumnas = 0;
};
