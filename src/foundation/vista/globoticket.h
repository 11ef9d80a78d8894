#pragma once
// The balloon of a ticket list: resting the pointer on a ticket's row shows the
// articles sold on that ticket. The screen says which ticket a row is (from the
// rows it keeps); rows whose number is not above 0 (summary rows) show nothing.
#include <QObject>
#include <QString>

#include <functional>

class Class1;
class Conexion;
class ListGrid;

class GloboTicket : public QObject {
    Q_OBJECT
public:
    // Follows the pointer over the grid from now on; `ticketEn` gives a row's ticket number.
    GloboTicket(Conexion &conexion, ListGrid *grid, std::function<long long(int fila)> ticketEn, QObject *parent);

    // The pointer over a row (-1 none).
    void sobreFila(int fila);
    // The sold lines (status 1) of one ticket into TextoArticulos and
    // CuantosArticulos; a ticket without any keeps the previous ticket's.
    void DameArticulosTicket(long long ticket);
    void Destroy();

    Class1 *globo() const { return m_globo; }
    QString TextoArticulos;
    long long CuantosArticulos = 0;
    int RenglonMostrado = -1;   // no balloon built yet

private:
    Conexion &m_conexion;
    ListGrid *m_grid;
    std::function<long long(int)> m_ticketEn;
    Class1 *m_globo;
};
