#pragma once
// A stock listing: the first articles by name, those of one section, or all,
// with their stock, printed on the ticket printer. The design shared by the
// shop stock and the warehouse stock.
#include "foundation/formaayudante.h"

class DocumentoImpresion;
class ListGrid;
class QLabel;
class QLineEdit;
class Sesion;

class frmExistencias : public FormaAyudante {
    Q_OBJECT
public:
    void BuscaArticulos();             // the first 20 by name
    void BuscaTodosLosArticulos();
    void Busquita(long long idSeccion);
    void BuscaSeccionArticulos();      // "Filtrar"
    void EligeSeccion();               // a click on the section chooser
    void Todos();                      // Command2
    void Imprimir();                   // Image1: the printout, then "Impresión OK"
    // The printout of a grid in the listing layout.
    DocumentoImpresion DocumentoListado(const ListGrid &grid) const;

    ListGrid *lsGridArticulos() const { return m_articulos; }
    // The scope caption of the printout (SeccionListada).
    const QString &seccionListada() const { return m_seccionListada; }

protected:
    struct Diseno {
        const char *pantalla;
        QString titulo;        // Label1
        QString campoStock;    // the query's field list, with the stock column
        QString primeras;      // the ordering piece of the first 20
        QString encabezado3;   // third heading line of the printout
        QString seccionInicial;
    };
    frmExistencias(Sesion &sesion, const Diseno &d, QWidget *parent);

private:
    void carga(const QString &restoSentencia, bool todos);
    Sesion &m_sesion;
    Diseno m_d;
    QString m_seccionListada;
    QString m_seccionTag;      // txtSeccionArticulos' tag: the chosen section's id
    ListGrid *m_articulos;
    ListGrid *m_secciones;
    QLineEdit *txtSeccionArticulos;
    QWidget *Frame8;
};
