#pragma once
// A list of ids and names with picture buttons to add a name and to change
// the name of the selected entry, each asking for the name in a text prompt;
// the design shared by the sections and the warehouses.
#include "foundation/datos/basedatos.h"
#include "foundation/vista/formaayudante.h"

#include <QList>

class BarraDeFila;
class ListGrid;
class QLabel;
class QToolButton;
class Sesion;

class frmNombres : public FormaAyudante {
    Q_OBJECT
public:
    // Add and modify, as their picture buttons run them.
    void Agregar();
    void Modificar();
    ListGrid *lista() const { return m_lista; }

protected:
    struct Diseno {
        const char *pantalla;       // objectName of the screen
        QString titulo;             // Label1
        const char *lista;          // the list grid
        const char *agregar, *modificar, *borrar;  // the picture buttons
        QString preguntaAlta;       // the add prompt
        QString preguntaModifica;   // the modify prompt
        QString faltaNombre;        // an empty or cancelled answer
        QString avisoAlta;          // after an add
        QString avisoModifica;      // after a modify
    };
    frmNombres(Sesion &sesion, const Diseno &d, QWidget *parent);
    virtual void Agrega(const QString &nombre) = 0;
    virtual void Modifica(const QString &nombre) = 0;
    // Shows the rows under the two headers (the table's column names) and keeps
    // them; the name column is 6000 twips wide.
    void muestra(const QString &encabezadoId, const QString &encabezadoNombre, QList<IdNombre> filas);

    Sesion &m_sesion;
    // The id of the entry whose name changes (gIdAlmacen, gIdSeccion).
    long long m_idElegido = 0;

private:
    bool nombreValido(const QString &nombre);
    Diseno m_d;
    QList<IdNombre> m_filas;
    ListGrid *m_lista;
    BarraDeFila *m_barra;
};
