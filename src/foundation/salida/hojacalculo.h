#pragma once
// Spreadsheets: a sheet is first written as plain cells (texts, merged ranges,
// bold rows) and only rendered last, as an .xlsx file, so its content can be
// compared as text.
#include "foundation/datos/dinero.h"

#include <QDateTime>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <variant>

class ListGrid;
class QProgressBar;
class QUrl;

class DocumentoHoja {
public:
    // Rows and columns count from 1, as a spreadsheet's do ("A1" is 1, 1).
    void ponCelda(int fila, int columna, const QString &texto);
    // An amount: a number in the "#,##0.00" format (its text reads so).
    void ponMonto(int fila, int columna, const Dinero &monto);
    // A date and time: a date cell (its text reads as the lists show it).
    void ponFecha(int fila, int columna, const QDateTime &momento);
    QString celda(int fila, int columna) const;
    // Whether the cell is written as an amount or as a date.
    bool esMonto(int fila, int columna) const { return m_montos.contains({fila, columna}); }
    bool esFecha(int fila, int columna) const { return m_fechas.contains({fila, columna}); }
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
    QMap<QPair<int, int>, double> m_montos;
    QMap<QPair<int, int>, QDateTime> m_fechas;
    QList<QPair<int, QPair<int, int>>> m_uniones;
    QList<int> m_negritas;
};

struct ResultadoHoja {
    bool hecha = false;     // the sheet was written
    QString archivo;        // where
    bool abierta = false;   // and the desktop opened it
};

// A listed row's cell as a sheet takes it: the list's text (a number when it
// is written as one), an amount, or a date.
using CeldaHoja = std::variant<QString, Dinero, QDateTime>;
// The rows a list keeps, for a sheet of their amounts and dates; the file's
// name starts with `nombre` ("Entrada-12"), then the moment and a number.
struct FilasHoja {
    QString nombre = QStringLiteral("Quelvo");
    std::function<CeldaHoja(int fila, int columna)> valor; // none: the list's texts
};

// The heading (rows 1 to 3, merged A to F), the grid's headers in bold on row
// 5 and every row of the grid from row 6 (hidden columns too), written as a new
// sheet in the documents folder of the settings under a name never used
// before, then opened with the desktop's spreadsheet application. The progress
// bar, when given, advances one step per row and is reset at the end. A failed
// write is told with its reason (critical icon) and gives hecha = false.
ResultadoHoja Exportar_Excel(const ListGrid &grid, QProgressBar *ProgressBar1, const QString &linea2, const QString &linea3,
                             const FilasHoja &filas = {});

// The sheet Exportar_Excel writes, before it is rendered; `filaHecha` is told each grid row written.
DocumentoHoja DocumentoExportacion(const ListGrid &grid, const QString &linea2, const QString &linea3,
                                   const std::function<void(int)> &filaHecha = {}, const FilasHoja &filas = {});

namespace Hojas {
// Opens a written sheet; the desktop's default application unless tests set their own.
void ponAbridor(std::function<bool(const QUrl &)> abridor);
// Tells a written sheet (" Datos exportados a Excel OK "), and where it is
// when the desktop could not open it; nothing for a sheet not written.
void avisaExportada(const ResultadoHoja &hoja);
}
