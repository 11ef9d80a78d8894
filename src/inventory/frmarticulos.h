#pragma once
// The article catalogue list: the whole catalogue by name, a search by name,
// and adding, changing and deleting articles.
#include "foundation/datos/catalogo.h"
#include "foundation/vista/formaayudante.h"

#include <QHash>
#include <QList>

class BarraDeFila;
class ListGrid;
class QLineEdit;
class Sesion;

class frmArticulos : public FormaAyudante {
    Q_OBJECT
public:
    explicit frmArticulos(Sesion &sesion, QWidget *parent = nullptr);

    void BuscaArticulos();
    void Busquita();
    void Agregar();      // cmdAgregarArticulo
    void Modificar();    // cmdModificarArticulo
    void Eliminar();     // cmdBorrarArticulo
    // Deletes the article and queues its command row; false when the server refused.
    bool EliminaArticuloNow(long long idArticulo);

    ListGrid *lsGridArticulos() const { return m_lista; }
    // The article picked for a change or a deletion (gIdArticulo); 0 = none.
    long long idArticulo() const { return m_idArticulo; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void muestra(QList<FilaCatalogo> filas);
    void muestraHallados(QList<FilaArticulo> filas);
    void formato();
    Sesion &m_sesion;
    Catalogo m_catalogo;
    long long m_idArticulo = 0;
    QLineEdit *txtBusca;
    ListGrid *m_lista;
    QList<long long> m_ids;        // the listed articles, row by row (the list keeps the rows)
    QHash<long long, QString> m_secciones; // section names, read with the list
    BarraDeFila *m_barra;
};
