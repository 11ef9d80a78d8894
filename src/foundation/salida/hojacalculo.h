#pragma once
// Spreadsheets: a sheet is first written as plain cells (texts, merged ranges,
// bold rows) and only rendered last, as an .xlsx file, so its content can be
// compared as text.
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class ListGrid;
class QProgressBar;
class QUrl;

class DocumentoHoja {
public:
    // Rows and columns count from 1, as a spreadsheet's do ("A1" is 1, 1).
    void ponCelda(int fila, int columna, const QString &texto);
    QString celda(int fila, int columna) const;
    // Merges columns desde..hasta of a row ("A1:F1" is une(1, 1, 6)).
    void une(int fila, int desde, int hasta);
    void negrita(int fila);
    int filas() const;
    int columnas() const;
    const QList<QPair<int, QPair<int, int>>> &uniones() const { return m_uniones; }
    const QList<int> &filasNegritas() const { return m_negritas; }
    // Widths in characters: the longest text of each column, a little more.
    int anchoColumna(int columna) const;

    // Writes the .xlsx (one worksheet, "Hoja1"). A text that is a plain decimal
    // number is written as a number, as a spreadsheet would read it, and so is an
    // amount written "#,##0.00", with that number format; every other text as text. False, with the reason, when the file could not be written.
    bool escribe(const QString &ruta, QString &error) const;

private:
    QMap<QPair<int, int>, QString> m_celdas;
    QList<QPair<int, QPair<int, int>>> m_uniones;
    QList<int> m_negritas;
};

struct ResultadoHoja {
    bool hecha = false;     // the sheet was written
    QString archivo;        // where
    bool abierta = false;   // and the desktop opened it
};

// The heading (rows 1 to 3, merged A to F), the grid's headers in bold on row
// 5 and every row of the grid from row 6 (hidden columns too), written as a new
// sheet in the documents folder of the settings under a name never used
// before, then opened with the desktop's spreadsheet application. The progress
// bar, when given, advances one step per row and is reset at the end. A failed
// write is told with its reason (critical icon) and gives hecha = false.
ResultadoHoja Exportar_Excel(const ListGrid &grid, QProgressBar *ProgressBar1, const QString &linea2, const QString &linea3);

// The sheet Exportar_Excel writes, before it is rendered; `filaHecha` is told each grid row written.
DocumentoHoja DocumentoExportacion(const ListGrid &grid, const QString &linea2, const QString &linea3,
                                   const std::function<void(int)> &filaHecha = {});

namespace Hojas {
// Opens a written sheet; the desktop's default application unless tests set their own.
void ponAbridor(std::function<bool(const QUrl &)> abridor);
// Tells a written sheet (" Datos exportados a Excel OK "), and where it is
// when the desktop could not open it; nothing for a sheet not written.
void avisaExportada(const ResultadoHoja &hoja);
}
