#pragma once
// The design shared by the goods receipt and the requisition: an article list
// with a search, an entry frame for the picked article, the lines collected in
// a grid, the document's number and today's date, and a save button.
#include "foundation/datos/catalogo.h"
#include "foundation/vista/formaayudante.h"

#include <QList>
#include <QStringList>

class ListGrid;
class QGridLayout;
class QHBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Sesion;

class frmMovimiento : public FormaAyudante {
    Q_OBJECT
public:
    // The first ten articles by name.
    void CargaArticulos();
    // Up to ten articles whose name contains the search box's text.
    void Busquita();
    virtual void Agregar() = 0;     // cmdAgregar
    void Cancelar();                // cmdCancelar
    virtual void Guardar() = 0;     // cmdGuardar

    ListGrid *lsGridArticulos() const { return m_articulos; }
    ListGrid *lsGridEntrada() const { return m_lineas; }

protected:
    struct Diseno {
        const char *pantalla;
        QString titulo;
        const char *numero;            // the number label
        bool conPrecio;                // the article list shows the price
        QString marcoLineas;           // Frame3's caption
        QString agregar;               // cmdAgregar's caption
        QString guardar;               // cmdGuardar's caption
        QStringList encabezados;       // the lines grid's columns
    };
    frmMovimiento(Sesion &sesion, const Diseno &d, QWidget *parent);
    // Column layout of the article list after a load (a search hides more).
    virtual void formatoArticulos(bool busqueda) = 0;
    // A double click on an article: the entry frame takes it.
    virtual void eligeArticulo(const FilaArticulo &articulo) = 0;
    void muestraNumero(long long numero);
    void muestraArticulos(QList<FilaArticulo> filas, bool busqueda);
    // Shows the entry frame for a picked article.
    void abreEntrada(const QString &articulo);
    void cierraEntrada();

    Sesion &m_sesion;
    QList<FilaArticulo> m_hallados;   // the article list's rows
    QGroupBox *frameAgregaEntrada;
    QGridLayout *m_datosEntrada;    // rows: Articulo, (more), Cantidad
    QLineEdit *txtArticulo;
    QLineEdit *txtCantidad;
    QVBoxLayout *m_arriba;          // above the article list, for more choices
    QHBoxLayout *m_junto;           // beside the lines grid, for its buttons
    QLabel *m_numero;

private:
    void buscaCambio();
    Diseno m_d;
    ListGrid *m_articulos;
    ListGrid *m_lineas;
    QLineEdit *txtBusca;
};
