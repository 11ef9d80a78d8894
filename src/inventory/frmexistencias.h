#pragma once
// A stock listing: the first articles by name, those of one section, or all,
// with their stock, printed on the ticket printer. The design shared by the
// shop stock and the warehouse stock.
#include "foundation/datos/catalogo.h"
#include "foundation/vista/formaayudante.h"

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
    // The printout of the listing on screen.
    DocumentoImpresion DocumentoListado() const;

    ListGrid *lsGridArticulos() const { return m_articulos; }
    // The scope caption of the printout (SeccionListada).
    const QString &seccionListada() const { return m_seccionListada; }

protected:
    struct Diseno {
        const char *pantalla;
        QString titulo;        // Label1
        Catalogo::Donde donde; // the shop's stock or the general warehouse's
        QString encabezado3;   // third heading line of the printout
        QString seccionInicial;
    };
    frmExistencias(Sesion &sesion, const Diseno &d, QWidget *parent);

private:
    void muestra(QList<ExistenciaArticulo> filas);
    Sesion &m_sesion;
    Diseno m_d;
    QString m_seccionListada;
    QList<ExistenciaArticulo> m_filas;   // the listing on screen
    QList<IdNombre> m_listaSecciones;    // the section chooser's rows
    ListGrid *m_articulos;
    ListGrid *m_secciones;
    QLineEdit *txtSeccionArticulos;
    QWidget *Frame8;
};
