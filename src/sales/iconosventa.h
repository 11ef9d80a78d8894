#pragma once
// Pictures of the sales screen, the keypads and the price authorisation,
// drawn like the rest of Iconos so they look the same on every machine.
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace Iconos {
QIcon pagar();                     // banknote and coin: save and pay
QIcon cantidad();                  // stacked boxes with a count: quantity
QIcon precio();                    // price tag: price
QIcon cancelar();                  // no-entry sign: leave without saving
QIcon aceptar();                   // green tick: confirm
QIcon regresar();                  // arrow back: leave a helper unchanged
QIcon pendientes();                // receipt with a clock: tickets saved and not paid
QIcon tecla(const QString &texto); // a keypad key with its digit or point
QPixmap codigoBarras(int ancho, int alto);
}
