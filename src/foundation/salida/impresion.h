#pragma once
// Printouts for the ticket printer. A printout is first written into a
// DocumentoImpresion the way the old printer object was driven (unit, font,
// position, print and stay, print and end the line) and is only rendered when
// it ends: as plain text, on the printer, or as PDF and text files in a folder.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPaintDevice;
class QPainter;

// The text right-aligned in a field of n characters: (n - length of the text
// as given) blanks, then the text without surrounding blanks. A text longer
// than n comes back trimmed and unpadded.
QString AlineaDerecha(int n, const QString &texto);

struct FuenteImpresion {
    QString nombre = QStringLiteral("FontA11");
    double tamano = 8.5;
    bool negrita = false;
    bool operator==(const FuenteImpresion &) const = default;
};

// Where a printout lands when neither the printer nor the configured folders
// take it: a folder of the user's own under the user's data folder (mode 0700).
QString carpetaUltimoRecurso();

class DocumentoImpresion {
public:
    // Character cells are 1/12 inch wide and 1/6 inch high; points are 1/72 inch.
    enum class Unidad { Caracteres, Puntos };

    struct Elemento {
        QString texto;
        FuenteImpresion fuente;
        bool sigue = true;     // continues where the previous item ended
        double x = 0;          // otherwise: position in `unidad`
        Unidad unidad = Unidad::Caracteres;
    };
    struct Linea {
        QList<Elemento> elementos;
        FuenteImpresion fuente; // font in force when the line ended (height of an empty line)
    };
    // An item where it finally stands, in character columns.
    struct Colocado {
        int columna = 0;       // where its text (blanks included) begins
        QString texto;
        FuenteImpresion fuente;
    };

    // `nombre` starts the names of the files a printout is saved under.
    explicit DocumentoImpresion(const QString &nombre = QStringLiteral("impresion"));

    void ponUnidad(Unidad u) { m_unidad = u; }
    Unidad unidad() const { return m_unidad; }
    // Back to the left margin at the top of the page; a document starts there,
    // so lines already printed stay as they are.
    void ponArriba();
    void ponFuente(const QString &nombre, double tamano, bool negrita = false);
    void ponFuente(const FuenteImpresion &f);
    const FuenteImpresion &fuente() const { return m_fuente; }
    // Next item starts at this horizontal position, in the current unit.
    void ponX(double posicion);
    // Current horizontal position in the current unit.
    double posX() const;
    // Prints and ends the line; without text it just ends the line.
    void imprime(const QString &texto = QString());
    // Prints and stays on the line, right after the text.
    void imprimeSigue(const QString &texto);
    void lineaVacia() { imprime(); }

    // Ends the document and sends it: as ESC/POS bytes to config().destinoEscpos
    // when ESC/POS is on and a destination is set (config().carpetaImpresion,
    // when set too, keeps a copy), otherwise to config().carpetaImpresion when
    // set, otherwise to Impresoras::actual(). When there is no printer or it
    // fails, the printout is saved in the backup folder and the user is told
    // where. Returns the files written (none when a printer took it alone).
    QStringList fin();
    // The printout opens the cash drawer (with ESC/POS and the drawer setting on).
    void ponCajon(bool abre) { m_cajon = abre; }
    bool cajon() const { return m_cajon; }

    // Width of the printable area of the roll in the current unit (72 mm).
    double anchoImprimible() const;

    // The body font (the first one chosen) sets the width of a column; a
    // position in points becomes the column nearest to it.
    const FuenteImpresion &fuenteCuerpo() const { return m_cuerpo; }
    const QList<Linea> &lineas() const { return m_lineas; }
    // Every line with its items placed, after the rule that nothing printed is covered.
    QList<QList<Colocado>> disposicion() const;
    QStringList lineasTexto() const;
    QString texto() const; // lines ended by "\n"

    // Writes the PDF (80 mm wide, as long as the content) and the .txt into the
    // folder under a name of their own, and with ESC/POS on the printer's bytes
    // too (.escpos); returns the paths (the PDF first), or none on failure.
    QStringList guardaEnCarpeta(const QString &carpeta) const;
    // Width of a body column in the PDF, in points (to read it back with pdftotext -fixed).
    double celdaPdf() const;
    // Paints the printout on an open painter, `ancho` device units wide starting at
    // the painter's origin, `alto` units per page (0: one page); calls
    // `nuevaPagina` whenever a page is full.
    void pinta(QPainter &p, double ancho, double alto, const std::function<bool()> &nuevaPagina = {}) const;

private:
    void fijaCuerpo();
    Elemento nuevoElemento(const QString &texto);
    void terminaLinea();

    QString m_nombre;
    Unidad m_unidad = Unidad::Caracteres;
    FuenteImpresion m_fuente;
    FuenteImpresion m_cuerpo;
    bool m_cuerpoFijo = false;
    bool m_xPuesta = false;
    double m_x = 0;
    Unidad m_unidadX = Unidad::Caracteres;
    Linea m_actual;
    bool m_hayActual = false;
    QList<Linea> m_lineas;
    bool m_cajon = false;
};
