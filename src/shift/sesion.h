#pragma once
// The logged-in mark (huser.enSistema): set at login, cleared on every
// orderly way out, so a user is never locked out by a switch or an error.
#include <QString>

namespace Sesion {
void marcaEntrada(const QString &usuario);
// Clears the mark of the user who holds it (nothing when nobody does).
void marcaSalida();
QString usuarioMarcado();
}
