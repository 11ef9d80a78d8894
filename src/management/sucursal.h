#pragma once
// The branch record (table sucursales): the row the branch screen shows,
// checking what its boxes hold, and storing it.
#include <QString>
#include <optional>

class Conexion;

// What the branch screen shows and stores, as typed.
struct DatosSucursal {
    QString numero;
    QString sucursal;
    QString domicilio;
    QString ipSucursal;
};

class Sucursales {
public:
    explicit Sucursales(Conexion &c) : m_c(c) {}

    // The first branch by number, numbers as plain text; nothing on an empty table.
    std::optional<DatosSucursal> TraeSucursal();

    // The branch number when the text is a whole number (blanks around it
    // allowed) that the id_sucursal column can hold; nothing otherwise.
    static std::optional<long long> LeeNumero(const QString &texto);
    // Empty when the branch can be stored; otherwise what to tell the user,
    // naming the field: a number LeeNumero refuses, a blank name (the till
    // tells insert from update by it), or a text longer than its column.
    static QString Verifica(const DatosSucursal &d);

    // False, and nothing changed, when there is no branch with that number.
    bool ActualizaSucursal(long long numero, const DatosSucursal &d);
    // ErrorBD when the server refuses it (1062: that number is taken).
    void AgregaSucursal(long long numero, const DatosSucursal &d);

private:
    Conexion &m_c;
};
