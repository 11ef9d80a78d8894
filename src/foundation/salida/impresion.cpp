#include "foundation/salida/impresion.h"

#include "foundation/salida/escpos.h"

#include "foundation/datos/config.h"
#include "foundation/vista/fungen.h"
#include "foundation/vista/mensajes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

#include <cups/cups.h>

QString AlineaDerecha(int n, const QString &texto)
{
    const QString limpio = texto.trimmed();
    const int blancos = n - int(texto.size());
    if (blancos <= 0) return limpio;
    return QString(blancos, u' ') + limpio;
}

namespace {

// The roll is 80 mm (227 points) wide; about 72 mm of it is printed. Whole
// points, because PDF page geometry is kept in whole points.
constexpr int kRolloPt = 227;
constexpr int kMargenPt = 11;
constexpr double kAnchoImprimiblePt = kRolloPt - 2 * kMargenPt;
constexpr double kPuntosPorCaracter = 72.0 / 12.0;
const QString kSustituta = QStringLiteral("DejaVu Sans Mono");

// Font measures per point of size, so geometry does not depend on the device.
struct Medidas {
    QString familia;
    double celda = 0.602;   // advance of one character
    double linea = 1.164;   // line spacing
    double ascenso = 0.928;
};

const Medidas &medidas(const FuenteImpresion &f)
{
    static QHash<QString, Medidas> cache;
    const QString clave = f.nombre + (f.negrita ? QStringLiteral("|n") : QStringLiteral("|"));
    auto it = cache.find(clave);
    if (it != cache.end()) return *it;
    Medidas m;
    m.familia = kSustituta;
    // Without a GUI application there is no font database: the substitute's own measures stand.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The printer's device fonts exist only inside its driver; use them when the system offers them.
        if (QFontDatabase::hasFamily(f.nombre) && QFontDatabase::isFixedPitch(f.nombre))
            m.familia = f.nombre;
        QFont q(m.familia);
        q.setStyleHint(QFont::TypeWriter);
        q.setHintingPreference(QFont::PreferNoHinting);
        q.setBold(f.negrita);
        q.setPixelSize(1000);
        QFontMetricsF fm(q);
        m.celda = fm.horizontalAdvance(QStringLiteral("MMMMMMMMMM")) / 10.0 / 1000.0;
        m.linea = fm.lineSpacing() / 1000.0;
        m.ascenso = fm.ascent() / 1000.0;
    }
    return *cache.insert(clave, m);
}

double celdaPt(const FuenteImpresion &f) { return medidas(f).celda * f.tamano; }

int finVisible(const QList<DocumentoImpresion::Colocado> &linea)
{
    int fin = 0;
    for (const auto &c : linea) {
        int n = int(c.texto.size());
        while (n > 0 && c.texto.at(n - 1).isSpace()) --n;
        if (n > 0) fin = std::max(fin, c.columna + n);
    }
    return fin;
}

// Geometry of one line on paper, in points.
struct LineaPapel {
    double escala = 1;   // applied to the size of every font of the line
    double celda = 0;    // width of a column
    double alto = 0;
    double ascenso = 0;
};

struct Papel {
    double celdaCuerpo = 0;
    QList<LineaPapel> lineas;
    double alto = 0;
};

// Columns stay columns on paper: the body font shrinks so the widest line fits
// the width; a larger font keeps its ratio to the body and shrinks further
// only when its own line would not fit.
Papel midePapel(const DocumentoImpresion &doc, const QList<QList<DocumentoImpresion::Colocado>> &disp, double anchoPt)
{
    Papel papel;
    const double celdaNominal = celdaPt(doc.fuenteCuerpo());
    // Lines in a larger font fit by themselves below; they do not shrink the body.
    int masAncha = 0;
    for (const auto &l : disp) {
        bool grande = false;
        for (const auto &c : l) grande = grande || celdaPt(c.fuente) > celdaNominal * 1.001;
        if (!grande) masAncha = std::max(masAncha, finVisible(l));
    }
    double k = 1;
    if (masAncha > 0 && masAncha * celdaNominal > anchoPt) k = anchoPt / (masAncha * celdaNominal);
    papel.celdaCuerpo = celdaNominal * k;

    for (int i = 0; i < disp.size(); ++i) {
        const auto &l = disp.at(i);
        LineaPapel lp;
        double celda = papel.celdaCuerpo;
        for (const auto &c : l) celda = std::max(celda, celdaPt(c.fuente) * k);
        double escala = k;
        const int fin = finVisible(l);
        if (fin > 0 && fin * celda > anchoPt) {
            const double f = anchoPt / (fin * celda);
            escala *= f;
            celda *= f;
        }
        lp.escala = escala;
        lp.celda = celda;
        QList<FuenteImpresion> fuentes;
        for (const auto &c : l)
            if (!c.texto.trimmed().isEmpty()) fuentes << c.fuente;
        if (fuentes.isEmpty()) fuentes << doc.lineas().at(i).fuente;
        for (const auto &f : fuentes) {
            const Medidas &m = medidas(f);
            lp.alto = std::max(lp.alto, m.linea * f.tamano * escala);
            lp.ascenso = std::max(lp.ascenso, m.ascenso * f.tamano * escala);
        }
        papel.alto += lp.alto;
        papel.lineas << lp;
    }
    return papel;
}

QString nombreSeguro(const QString &nombre)
{
    QString n = nombre;
    n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return n.isEmpty() ? QStringLiteral("impresion") : n;
}

int &secuencia()
{
    static int s = 0;
    return s;
}

} // namespace

DocumentoImpresion::DocumentoImpresion(const QString &nombre)
    : m_nombre(nombreSeguro(nombre))
{
}

void DocumentoImpresion::fijaCuerpo()
{
    if (m_cuerpoFijo) return;
    m_cuerpo = m_fuente;
    m_cuerpoFijo = true;
}

void DocumentoImpresion::ponArriba()
{
    m_xPuesta = m_hayActual;
    m_x = 0;
    m_unidadX = m_unidad;
}

void DocumentoImpresion::ponFuente(const QString &nombre, double tamano, bool negrita)
{
    ponFuente(FuenteImpresion{nombre, tamano, negrita});
}

void DocumentoImpresion::ponFuente(const FuenteImpresion &f)
{
    m_fuente = f;
    if (m_fuente.tamano <= 0) m_fuente.tamano = 8.5;
}

void DocumentoImpresion::ponX(double posicion)
{
    fijaCuerpo();
    m_xPuesta = true;
    m_x = std::max(0.0, posicion);
    m_unidadX = m_unidad;
}

DocumentoImpresion::Elemento DocumentoImpresion::nuevoElemento(const QString &texto)
{
    fijaCuerpo();
    Elemento e;
    e.texto = texto;
    e.fuente = m_fuente;
    e.sigue = !m_xPuesta;
    e.x = m_x;
    e.unidad = m_unidadX;
    m_xPuesta = false;
    return e;
}

void DocumentoImpresion::imprimeSigue(const QString &texto)
{
    m_actual.elementos << nuevoElemento(texto);
    m_hayActual = true;
}

void DocumentoImpresion::imprime(const QString &texto)
{
    if (!texto.isEmpty() || m_xPuesta) m_actual.elementos << nuevoElemento(texto);
    else fijaCuerpo();
    terminaLinea();
}

void DocumentoImpresion::terminaLinea()
{
    m_actual.fuente = m_fuente;
    m_lineas << m_actual;
    m_actual = Linea();
    m_hayActual = false;
    m_xPuesta = false;
}

double DocumentoImpresion::anchoImprimible() const
{
    return m_unidad == Unidad::Puntos ? kAnchoImprimiblePt : kAnchoImprimiblePt / kPuntosPorCaracter;
}

namespace {

// Places the items of one line. An item stands at its column unless its text
// (blanks around it excluded) would cover text already on the line; then it
// moves right to one blank after that text, as often as needed.
QList<DocumentoImpresion::Colocado> colocaLinea(const QList<DocumentoImpresion::Elemento> &elementos, double celdaCuerpo)
{
    struct Tramo { int desde, hasta; };
    QList<Tramo> ocupado;
    QList<DocumentoImpresion::Colocado> r;
    int siguiente = 0;
    for (const auto &e : elementos) {
        int columna = siguiente;
        if (!e.sigue) {
            const double c = e.unidad == DocumentoImpresion::Unidad::Puntos ? e.x / celdaCuerpo : e.x;
            columna = std::max(0, int(std::lround(c)));
        }
        const QString &t = e.texto;
        int inicio = 0;
        while (inicio < t.size() && t.at(inicio).isSpace()) ++inicio;
        int fin = int(t.size());
        while (fin > inicio && t.at(fin - 1).isSpace()) --fin;
        if (fin > inicio) {
            int desde = columna + inicio;
            const int largo = fin - inicio;
            for (bool movido = true; movido;) {
                movido = false;
                for (const Tramo &o : ocupado) {
                    if (desde <= o.hasta && desde + largo - 1 >= o.desde) {
                        desde = o.hasta + 2;
                        movido = true;
                    }
                }
            }
            columna = desde - inicio;
            ocupado << Tramo{desde, desde + largo - 1};
        }
        r << DocumentoImpresion::Colocado{columna, t, e.fuente};
        siguiente = columna + int(t.size());
    }
    return r;
}

} // namespace

QList<QList<DocumentoImpresion::Colocado>> DocumentoImpresion::disposicion() const
{
    const double celda = celdaPt(m_cuerpo);
    QList<QList<Colocado>> r;
    r.reserve(m_lineas.size());
    for (const Linea &l : m_lineas) r << colocaLinea(l.elementos, celda);
    return r;
}

double DocumentoImpresion::posX() const
{
    if (m_xPuesta) {
        if (m_unidadX == m_unidad) return m_x;
        const double celda = celdaPt(m_cuerpoFijo ? m_cuerpo : m_fuente);
        return m_unidad == Unidad::Puntos ? m_x * celda : m_x / celda;
    }
    const auto l = colocaLinea(m_actual.elementos, celdaPt(m_cuerpoFijo ? m_cuerpo : m_fuente));
    const int col = l.isEmpty() ? 0 : l.last().columna + int(l.last().texto.size());
    return m_unidad == Unidad::Puntos ? col * celdaPt(m_cuerpoFijo ? m_cuerpo : m_fuente) : double(col);
}

QStringList DocumentoImpresion::lineasTexto() const
{
    QStringList r;
    for (const auto &l : disposicion()) {
        int largo = 0;
        for (const auto &c : l)
            if (!c.texto.isEmpty()) largo = std::max(largo, c.columna + int(c.texto.size()));
        QString s(largo, u' ');
        // Blanks never erase: only the text between the item's own blanks is written.
        for (const auto &c : l)
            for (int i = 0; i < c.texto.size(); ++i)
                if (!c.texto.at(i).isSpace()) s[c.columna + i] = c.texto.at(i);
        r << s;
    }
    return r;
}

QString DocumentoImpresion::texto() const
{
    QString r;
    for (const QString &l : lineasTexto()) r += l + u'\n';
    return r;
}

double DocumentoImpresion::celdaPdf() const
{
    return midePapel(*this, disposicion(), kAnchoImprimiblePt).celdaCuerpo;
}

void DocumentoImpresion::pinta(QPainter &p, double ancho, double alto, const std::function<bool()> &nuevaPagina) const
{
    const double dpiX = p.device()->logicalDpiX();
    const double dpiY = p.device()->logicalDpiY();
    const double aX = dpiX / 72.0, aY = dpiY / 72.0;
    const auto disp = disposicion();
    const Papel papel = midePapel(*this, disp, ancho / aX);
    double y = 0;
    for (int i = 0; i < disp.size(); ++i) {
        const LineaPapel &lp = papel.lineas.at(i);
        const double h = lp.alto * aY;
        if (alto > 0 && y > 0 && y + h > alto) {
            if (nuevaPagina && !nuevaPagina()) return;
            y = 0;
        }
        const double base = y + lp.ascenso * aY;
        for (const auto &c : disp.at(i)) {
            QFont f(medidas(c.fuente).familia);
            f.setStyleHint(QFont::TypeWriter);
            f.setHintingPreference(QFont::PreferNoHinting);
            f.setBold(c.fuente.negrita);
            f.setPointSizeF(c.fuente.tamano * lp.escala);
            p.setFont(f);
            // One glyph per column keeps the columns exact whatever the font's rounding.
            for (int j = 0; j < c.texto.size(); ++j) {
                const QChar ch = c.texto.at(j);
                if (ch.isSpace() || ch.isLowSurrogate()) continue;
                QString g(ch);
                if (ch.isHighSurrogate() && j + 1 < c.texto.size()) g += c.texto.at(j + 1);
                p.drawText(QPointF((c.columna + j) * lp.celda * aX, base), g);
            }
        }
        y += h;
    }
}

QString carpetaUltimoRecurso()
{
    const QString datos = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (datos.isEmpty()) return {};
    const QString carpeta = datos + QStringLiteral("/quelvo/impresiones-respaldo");
    // The user's own: nobody else may read the printouts or plant files there.
    if (!QDir().mkpath(carpeta)) return {};
    QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return carpeta;
}

QStringList DocumentoImpresion::guardaEnCarpeta(const QString &carpeta) const
{
    if (carpeta.isEmpty() || !QDir().mkpath(carpeta)) return {};
    const QDir dir(carpeta);
    const QString momento = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Reserving the text file first keeps two printouts of the same second apart,
    // also when another copy of the program writes into the same folder.
    // Both files are created new, never opened over something already there:
    // a name someone else took (a file, or a link planted to redirect the
    // printout) is passed over for the next one.
    QFile txt, pdfArchivo;
    auto creaNuevo = [](QFile &f, const QString &nombre) {
        f.setFileName(nombre);
        return f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    };
    auto ocupado = [](const QString &nombre) { return QFileInfo(nombre).exists() || QFileInfo(nombre).isSymLink(); };
    for (int intento = 0; intento < 100000; ++intento) {
        const int n = ++secuencia();
        const QString base = dir.filePath(QStringLiteral("%1-%2-%3").arg(m_nombre, momento).arg(n, 4, 10, QLatin1Char('0')));
        if (!creaNuevo(txt, base + QStringLiteral(".txt"))) {
            if (!ocupado(txt.fileName())) return {}; // not writable
            continue;
        }
        if (creaNuevo(pdfArchivo, base + QStringLiteral(".pdf"))) break;
        txt.close();
        txt.remove();
        if (!ocupado(pdfArchivo.fileName())) return {};
    }
    if (!txt.isOpen() || !pdfArchivo.isOpen()) return {};
    const QByteArray contenido = texto().toUtf8();
    const bool txtBien = txt.write(contenido) == contenido.size();
    txt.close();
    const QString pdf = pdfArchivo.fileName();
    bool pdfBien = false;
    if (txtBien) {
        const auto disp = disposicion();
        const Papel papel = midePapel(*this, disp, kAnchoImprimiblePt);
        const int alto = std::max(56, int(std::ceil(papel.alto)) + 2 * kMargenPt + 1);
        QPdfWriter w(&pdfArchivo);
        w.setResolution(7200);
        w.setCreator(QStringLiteral("Quelvo"));
        w.setTitle(m_nombre);
        w.setPageSize(QPageSize(QSize(kRolloPt, alto), QPageSize::Point, QString(), QPageSize::ExactMatch));
        w.setPageMargins(QMarginsF(kMargenPt, kMargenPt, kMargenPt, kMargenPt), QPageLayout::Point);
        QPainter p;
        if (p.begin(&w)) {
            pinta(p, kAnchoImprimiblePt * w.logicalDpiX() / 72.0, 0);
            pdfBien = p.end();
        }
    }
    pdfArchivo.close();
    if (!txtBien || !pdfBien || pdfArchivo.error() != QFile::NoError) {
        QFile::remove(txt.fileName());
        QFile::remove(pdf);
        return {};
    }
    if (!config().escpos) return {pdf, txt.fileName()};
    // The bytes the printer would have had, beside their text, to check them without a printer.
    const QString base = txt.fileName().chopped(4);
    QFile bytes;
    bytes.setFileName(base + QStringLiteral(".escpos"));
    const QByteArray datos = EscPos::documento(*this, config().papelMm, m_cajon && config().cajon);
    const bool creado = bytes.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (!creado || bytes.write(datos) != datos.size()) {
        // Only what this printout created is removed, never a name someone else holds.
        if (creado) bytes.remove();
        QFile::remove(txt.fileName());
        QFile::remove(pdf);
        return {};
    }
    return {pdf, txt.fileName(), bytes.fileName()};
}

namespace {

// Whether CUPS knows the queue (the system's default when `nombre` is empty) and
// takes jobs for it. A queue it does not know would take the job without a word
// and print nothing.
bool colaAcepta(const QString &nombre)
{
    const QByteArray cola = nombre.toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nombre.isEmpty() ? nullptr : cola.constData(), nullptr);
    if (!dest) return false;
    const char *acepta = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const bool si = !acepta || qstrcmp(acepta, "false") != 0;
    cupsFreeDests(1, dest);
    return si;
}

bool imprimeEnImpresora(const DocumentoImpresion &doc, const QString &nombre, const QString &titulo)
{
    if (!colaAcepta(nombre)) return false;
    QPrinter impresora(QPrinter::HighResolution);
    if (!nombre.isEmpty()) impresora.setPrinterName(nombre);
    if (!impresora.isValid() || impresora.outputFormat() != QPrinter::NativeFormat) return false;
    impresora.setDocName(titulo);
    impresora.setFullPage(false);
    QPainter p;
    if (!p.begin(&impresora)) return false;
    const QRectF area = impresora.pageLayout().paintRectPixels(impresora.resolution());
    doc.pinta(p, area.width(), area.height(), [&impresora] { return impresora.newPage(); });
    return p.end();
}

} // namespace

QStringList DocumentoImpresion::fin()
{
    if (m_hayActual) terminaLinea();

    auto respaldo = [this](const QString &motivo) -> QStringList {
        const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QStringList carpetas = {
            config().carpetaRespaldo,
            documentos.isEmpty() ? QString() : documentos + QStringLiteral("/Quelvo/Impresiones"),
            carpetaUltimoRecurso(),
        };
        for (const QString &c : carpetas) {
            const QStringList archivos = guardaEnCarpeta(c);
            if (archivos.isEmpty()) continue;
            Mensajes::info(motivo + QStringLiteral("\nLa impresión se guardó en:\n") + QDir::toNativeSeparators(archivos.first()));
            return archivos;
        }
        Mensajes::critico(motivo + QStringLiteral("\nTampoco se pudo guardar la impresión en la carpeta ")
                          + QDir::toNativeSeparators(config().carpetaRespaldo) + QStringLiteral("."));
        return {};
    };

    // The thermal printer, when on and set, comes first: a printout folder set
    // as well only keeps a copy.
    const QString carpeta = config().carpetaImpresion;
    if (config().escpos && !config().destinoEscpos.isEmpty()) {
        EscPos::Envio envio;
        envio.cajon = m_cajon && config().cajon;
        if (EscPos::envia(EscPos::documento(*this, config().papelMm, envio.cajon), config().destinoEscpos, envio))
            return carpeta.isEmpty() ? QStringList() : guardaEnCarpeta(carpeta);
        return respaldo(QStringLiteral("No se pudo imprimir en la impresora de tickets: ") + envio.error + u'.');
    }
    if (!carpeta.isEmpty()) {
        const QStringList archivos = guardaEnCarpeta(carpeta);
        if (!archivos.isEmpty()) return archivos;
        return respaldo(QStringLiteral("No se pudo escribir en la carpeta de impresiones ")
                        + QDir::toNativeSeparators(carpeta) + QStringLiteral("."));
    }
    if (Impresoras::instaladas().isEmpty())
        return respaldo(QStringLiteral("No hay ninguna impresora instalada."));
    const QString nombre = Impresoras::actual();
    if (imprimeEnImpresora(*this, nombre, m_nombre)) return {};
    return respaldo(nombre.isEmpty()
                        ? QStringLiteral("No se pudo imprimir en la impresora predeterminada.")
                        : QStringLiteral("No se pudo imprimir en la impresora ") + nombre + QStringLiteral("."));
}
