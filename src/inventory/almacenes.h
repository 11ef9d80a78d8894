#pragma once
// The warehouses: those in use, by id; adding one; renaming one.
#include "foundation/datos/basedatos.h"

#include <QList>

class Sesion;

class Almacenes {
public:
    explicit Almacenes(Sesion &sesion);
    // Only warehouses in use (eliminado = 1 marks them so).
    enum class Orden { PorId, PorNombre };
    QList<IdNombre> EnUso(Orden orden = Orden::PorId);
    void Agrega(const QString &nombre);
    void Renombra(long long id, const QString &nombre);

private:
    Conexion &m_c;
};
