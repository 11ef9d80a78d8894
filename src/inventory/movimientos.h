#pragma once
// Stock moving between the general warehouse and the shop: a goods receipt
// (merchandise into the warehouse) and a requisition (warehouse to shop), each
// a document of lines stored whole with its statements.
#include "foundation/datos/dinero.h"

#include <QList>
#include <QString>

class Conexion;

// What a quantity box holds, checked: up to 999,999 with four decimals at most.
struct CantidadLeida {
    bool valida = false;
    Dinero valor;
    QString motivo;   // when not valid: what to tell the user
};

struct LineaEntrada {
    long long idArticulo = 0;
    QString articulo;
    Dinero precio;        // the article's public price when it was picked
    Dinero cantidad;
    Dinero existencia;    // its warehouse stock as listed when it was picked
    Dinero importe() const { return precio * cantidad; }
    // The receipt grid's seven cells: id, name, price, quantity, amount, "0", stock.
    QStringList celdas() const;
};

class EntradaAlmacen {
public:
    explicit EntradaAlmacen(Conexion &c) : m_c(c) {}
    // The next receipt number (1 on an empty table).
    long long CreaConsecutivoEntrada();
    // A quantity above 0.
    static CantidadLeida LeeCantidad(const QString &texto);

    const QList<LineaEntrada> &lineas() const { return m_lineas; }
    void agrega(const LineaEntrada &l) { m_lineas.append(l); }
    void quita(int fila);

    // Stores every line and raises each article's warehouse stock from the
    // database's value, all of it or nothing (ErrorBD on a refusal).
    void Guarda(const QString &usuario);

private:
    Conexion &m_c;
    QList<LineaEntrada> m_lineas;
};

struct LineaRequisicion {
    long long idArticulo = 0;
    QString articulo;
    QString cantidadTecleada;   // as typed (an empty quantity moves nothing)
    Dinero cantidad;
    Dinero existencia;          // its warehouse stock as listed when it was picked
    // The requisition grid's four cells: id, name, quantity as typed, stock.
    QStringList celdas() const;
};

class Requisicion {
public:
    explicit Requisicion(Conexion &c) : m_c(c) {}
    long long CreaConsecutivoRequisicion();
    // A quantity of 0 or more; an empty box is 0.
    static CantidadLeida LeeCantidad(const QString &texto);
    // What can still be taken of an article listed with this stock, counting the lines already added.
    Dinero disponible(long long idArticulo, Dinero existenciaListada) const;

    const QList<LineaRequisicion> &lineas() const { return m_lineas; }
    void agrega(const LineaRequisicion &l) { m_lineas.append(l); }
    void quita(int fila);

    struct Guardado {
        bool hecho = false;
        QString articulo;   // when not: the article whose warehouse stock no longer covers its lines
        Dinero pedido, hay;
    };
    // Stores the lines for the warehouse and moves each article's quantity from
    // the warehouse stock to the shop stock, checking the lines of each article
    // together against the warehouse stock the database holds now (locked for
    // the save). All of it or nothing (ErrorBD on a refusal).
    Guardado Guarda(const QString &idAlmacen);

private:
    Conexion &m_c;
    QList<LineaRequisicion> m_lineas;
};
