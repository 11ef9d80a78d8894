#pragma once
// A sale in progress (an open sales screen holding lines, or its saved ticket
// not yet paid) must never be lost: the actions that would leave it behind
// are refused while it lasts.
#include <QString>

class frmVentas;

namespace VentaEnCurso {
// The open sales screen holding a sale in progress, or null.
frmVentas *pantalla();
// Closes the open sales screens that hold nothing in progress.
void cierraVacias();
// While a sale is in progress: tells the cashier it must be finished before
// `accion` (a verb phrase such as "cerrar el turno"), brings its screen to the
// front and gives true. Otherwise closes any empty sales screen and gives false.
bool rehusa(const QString &accion);
}
