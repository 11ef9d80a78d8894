/*
 * Builds spreadsheets from lists and writes them as .xlsx through libxlsxwriter. DocumentoHoja
 * keeps texts by 1-based row and column, plus maps marking a cell as amount or date, merged ranges
 * and bold rows. escribe turns each cell into a number, date or string. DocumentoExportacion fills
 * one from a ListGrid. Exportar_Excel builds it, reserves a fresh file name and writes it, then
 * opens it with the opener from Hojas::ponAbridor or else xdg-open.
 */
#include "foundation/salida/hojacalculo.h"

#include "foundation/datos/config.h"
#include "foundation/datos/dinero.h"
#include "foundation/datos/formatos.h"
#include "foundation/vista/listgrid.h"
#include "foundation/vista/mensajes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QRegularExpression>
#include <QUrl>
#include <xlsxwriter.h>

namespace {
std::function<bool(const QUrl &)> &abridor()
{
    // Empty until Hojas::ponAbridor sets it; while empty, Exportar_Excel falls back to xdg-open.
    static std::function<bool(const QUrl &)> a;
    return a;
}

enum class Numero { No, Plano, Monto };

// A number as a spreadsheet reads it: texts written exactly as plain decimals,
// and amounts as the lists show them ("#,##0.00"), which keep that look.
Numero comoNumero(const QString &t, double &valor)
{
    // 1,234.50 matches the amount form and, commas removed, becomes 1234.5 keeping its look; a
    // plain text is a number only if plano() gives it back character for character, so no shown
    // text changes.
    static const QRegularExpression monto(QStringLiteral("^-?\\d{1,3}(,\\d{3})*\\.\\d\\d$"));
    const bool esMonto = monto.match(t).hasMatch();
    const QString limpio = esMonto ? QString(t).remove(u',') : t;
    const auto d = Dinero::estricto(limpio);
    if (!d || (!esMonto && d->plano() != t)) return Numero::No;
    valor = double(d->unidades()) / Dinero::Escala;
    return esMonto ? Numero::Monto : Numero::Plano;
}
}

void DocumentoHoja::ponCelda(int fila, int columna, const QString &texto)
{
    // Each setter clears the other kinds, so the last call decides whether the cell is text,
    // amount or date.
    m_celdas[{fila, columna}] = texto;
    m_montos.remove({fila, columna});
    m_fechas.remove({fila, columna});
}

void DocumentoHoja::ponMonto(int fila, int columna, const Dinero &monto)
{
    // The formatted text is kept too, for the column width and for a merged range starting here.
    m_celdas[{fila, columna}] = monto.formato();
    m_montos[{fila, columna}] = double(monto.unidades()) / Dinero::Escala;
    m_fechas.remove({fila, columna});
}

void DocumentoHoja::ponFecha(int fila, int columna, const QDateTime &momento)
{
    m_celdas[{fila, columna}] = Formatos::fechaHora(momento);
    m_fechas[{fila, columna}] = momento;
    m_montos.remove({fila, columna});
}

QString DocumentoHoja::celda(int fila, int columna) const { return m_celdas.value({fila, columna}); }

void DocumentoHoja::une(int fila, int desde, int hasta) { m_uniones.append({fila, {desde, hasta}}); }

void DocumentoHoja::negrita(int fila)
{
    if (!m_negritas.contains(fila)) m_negritas.append(fila);
}

int DocumentoHoja::filas() const
{
    int n = 0;
    for (auto i = m_celdas.cbegin(); i != m_celdas.cend(); ++i) n = qMax(n, i.key().first);
    return n;
}

int DocumentoHoja::columnas() const
{
    int n = 0;
    for (auto i = m_celdas.cbegin(); i != m_celdas.cend(); ++i) n = qMax(n, i.key().second);
    return n;
}

int DocumentoHoja::anchoColumna(int columna) const
{
    // Longest text in code points plus 2, capped at 100: a column holding Total and 1,234.50 is 10
    // wide, an empty one 2.
    int ancho = 0;
    for (auto i = m_celdas.cbegin(); i != m_celdas.cend(); ++i) {
        if (i.key().second != columna) continue;
        // Merged heading cells spread over their range: they do not widen their first column.
        bool unida = false;
        for (const auto &u : m_uniones)
            if (u.first == i.key().first && u.second.first == columna && u.second.second > columna) unida = true;
        if (!unida) ancho = qMax(ancho, int(i.value().toUcs4().size()));
    }
    return qMin(ancho + 2, 100);
}

bool DocumentoHoja::escribe(const QString &ruta, QString &error) const
{
    const QByteArray archivo = QFile::encodeName(ruta);
    lxw_workbook *libro = workbook_new(archivo.constData());
    if (!libro) {
        error = QStringLiteral("No se pudo crear la hoja de cálculo ") + ruta + u'.';
        return false;
    }
    lxw_worksheet *hoja = workbook_add_worksheet(libro, "Hoja1");
    lxw_format *negrita = workbook_add_format(libro);
    format_set_bold(negrita);
    lxw_format *monto = workbook_add_format(libro);
    format_set_num_format(monto, "#,##0.00");
    lxw_format *montoNegrita = workbook_add_format(libro);
    format_set_num_format(montoNegrita, "#,##0.00");
    format_set_bold(montoNegrita);
    lxw_format *fecha = workbook_add_format(libro);
    format_set_num_format(fecha, "dd/mm/yy hh:mm:ss");
    for (int c = 1; c <= columnas(); ++c)
        worksheet_set_column(hoja, lxw_col_t(c - 1), lxw_col_t(c - 1), anchoColumna(c), nullptr);
    for (int f : m_negritas) worksheet_set_row(hoja, lxw_row_t(f - 1), LXW_DEF_ROW_HEIGHT, negrita);
    for (auto i = m_celdas.cbegin(); i != m_celdas.cend(); ++i) {
        // Rows and columns are 1-based here and 0-based in libxlsxwriter, hence each - 1.
        const lxw_row_t f = lxw_row_t(i.key().first - 1);
        const lxw_col_t c = lxw_col_t(i.key().second - 1);
        const bool enNegrita = m_negritas.contains(i.key().first);
        double valor = 0;
        bool unida = false;
        for (const auto &u : m_uniones)
            if (u.first == i.key().first && u.second.first == i.key().second) unida = true;
        // A cell that starts a merge is skipped; worksheet_merge_range below writes its text.
        if (unida) continue;
        // Types set by ponMonto or ponFecha take precedence over parsing the text.
        if (const auto m = m_montos.constFind(i.key()); m != m_montos.cend()) {
            worksheet_write_number(hoja, f, c, *m, enNegrita ? montoNegrita : monto);
            continue;
        }
        if (const auto d = m_fechas.constFind(i.key()); d != m_fechas.cend()) {
            const QDate dia = d->date();
            const QTime hora = d->time();
            // Only whole seconds reach the sheet; milliseconds are dropped.
            lxw_datetime momento{dia.year(), dia.month(), dia.day(), hora.hour(), hora.minute(), double(hora.second())};
            worksheet_write_datetime(hoja, f, c, &momento, fecha);
            continue;
        }
        switch (comoNumero(i.value(), valor)) {
        case Numero::Plano:
            worksheet_write_number(hoja, f, c, valor, enNegrita ? negrita : nullptr);
            break;
        case Numero::Monto:
            worksheet_write_number(hoja, f, c, valor, enNegrita ? montoNegrita : monto);
            break;
        case Numero::No:
            worksheet_write_string(hoja, f, c, i.value().toUtf8().constData(), enNegrita ? negrita : nullptr);
            break;
        }
    }
    for (const auto &u : m_uniones) {
        // A range shows its first cell's text, bold when its row is; an empty first cell gives an
        // empty string.
        const QByteArray texto = celda(u.first, u.second.first).toUtf8();
        worksheet_merge_range(hoja, lxw_row_t(u.first - 1), lxw_col_t(u.second.first - 1), lxw_row_t(u.first - 1),
                              lxw_col_t(u.second.second - 1), texto.constData(),
                              m_negritas.contains(u.first) ? negrita : nullptr);
    }
    // The file is written only here, so write errors surface only at close.
    const lxw_error e = workbook_close(libro);
    if (e != LXW_NO_ERROR) {
        error = QStringLiteral("No se pudo escribir la hoja de cálculo ") + ruta + QStringLiteral(": ")
                + QString::fromUtf8(lxw_strerror(e));
        return false;
    }
    return true;
}

DocumentoHoja DocumentoExportacion(const ListGrid &grid, const QString &linea2, const QString &linea3,
                                   const std::function<void(int)> &filaHecha, const FilasHoja &filas)
{
    DocumentoHoja h;
    h.ponCelda(1, 1, QStringLiteral("Quelvo - Sistema de Punto de Venta"));
    h.ponCelda(2, 1, linea2);
    h.ponCelda(3, 1, linea3);
    // Rows 1 to 3 hold the title and the two given lines, each merged over columns 1 to 6; row 4
    // stays empty, headings go in row 5 and grid row r in row r + 6.
    for (int f = 1; f <= 3; ++f) h.une(f, 1, 6);
    for (int c = 0; c < grid.columnas(); ++c) h.ponCelda(5, c + 1, grid.encabezado(c));
    h.negrita(5);
    for (int r = 0; r < grid.filas(); ++r) {
        for (int c = 0; c < grid.columnas(); ++c) {
            // Without filas.valor each cell is the grid's text, left to comoNumero; with it,
            // amounts and dates keep their types.
            if (!filas.valor) {
                h.ponCelda(r + 6, c + 1, grid.texto(r, c));
                continue;
            }
            const CeldaHoja v = filas.valor(r, c);
            if (const auto *m = std::get_if<Dinero>(&v)) h.ponMonto(r + 6, c + 1, *m);
            else if (const auto *d = std::get_if<QDateTime>(&v)) h.ponFecha(r + 6, c + 1, *d);
            else h.ponCelda(r + 6, c + 1, std::get<QString>(v));
        }
        // filaHecha gets the count of rows done, 1 after the first.
        if (filaHecha) filaHecha(r + 1);
    }
    return h;
}

namespace {
// The desktop's opener, detached: what it says does not reach the program's
// output, and it leaves no finished child behind.
bool abreConElSistema(const QString &archivo)
{
    QProcess p;
    p.setProgram(QStringLiteral("xdg-open"));
    p.setArguments({archivo});
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // Success means only that xdg-open started, not that the file opened.
    return p.startDetached();
}

// A name of its own in the folder, reserved before the sheet is written.
QString nombreNuevo(const QString &carpeta, const QString &nombre, QString &error)
{
    if (carpeta.isEmpty() || !QDir().mkpath(carpeta)) {
        error = QStringLiteral("No se pudo usar la carpeta de documentos ") + carpeta + u'.';
        return {};
    }
    const QString momento = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 100000; ++n) {
        // Names look like ventas-<time>-001.xlsx, the time to the second; NewOnly creates the file
        // only if absent, so a name taken between tries is never reused.
        const QString ruta = QDir(carpeta).filePath(QStringLiteral("%1-%2-%3.xlsx").arg(nombre, momento).arg(n, 3, 10, QLatin1Char('0')));
        QFile f(ruta);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return ruta;
        // An existing path, or a symlink to nothing, moves on to the next number; any other open
        // failure ends the search.
        if (!QFileInfo(ruta).exists() && !QFileInfo(ruta).isSymLink()) break;
    }
    error = QStringLiteral("No se pudo crear un archivo nuevo en la carpeta de documentos ") + carpeta + u'.';
    return {};
}
}

ResultadoHoja Exportar_Excel(const ListGrid &grid, QProgressBar *ProgressBar1, const QString &linea2, const QString &linea3,
                             const FilasHoja &filas)
{
    ResultadoHoja r;
    if (ProgressBar1) {
        // A maximum of at least 1 keeps an empty grid from turning the bar into a busy indicator,
        // which a 0 maximum shows.
        ProgressBar1->setMaximum(qMax(1, grid.filas()));
        ProgressBar1->setValue(0);
    }
    const DocumentoHoja hoja = DocumentoExportacion(
        grid, linea2, linea3, [ProgressBar1](int fila) { if (ProgressBar1) ProgressBar1->setValue(fila); }, filas);
    QString error;
    r.archivo = nombreNuevo(config().carpetaDocumentos, filas.nombre, error);
    if (!r.archivo.isEmpty() && !hoja.escribe(r.archivo, error)) {
        // A failed write also removes its reserved file, leaving no empty file behind.
        QFile::remove(r.archivo);
        r.archivo.clear();
    }
    if (ProgressBar1) ProgressBar1->setValue(0);
    if (r.archivo.isEmpty()) {
        Mensajes::critico(error);
        return r;
    }
    r.hecha = true;
    const QUrl url = QUrl::fromLocalFile(r.archivo);
    // hecha stays true even when nothing could open the file; abierta records that apart.
    r.abierta = abridor() ? abridor()(url) : abreConElSistema(r.archivo);
    return r;
}

namespace Hojas {
void ponAbridor(std::function<bool(const QUrl &)> a) { abridor() = std::move(a); }

void avisaExportada(const ResultadoHoja &hoja)
{
    if (!hoja.hecha) return;
    Mensajes::info(QStringLiteral(" Datos exportados a Excel OK "));
    // The path is shown only when opening failed, so the user can still find the saved file.
    if (!hoja.abierta) Mensajes::info(QStringLiteral("No se pudo abrir la hoja de cálculo; está guardada en:\n") + hoja.archivo);
}
}
