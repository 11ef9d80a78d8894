#pragma once
// Passwords are stored as salted slow hashes (argon2id) and checked in the program.
#include <QString>

namespace Contrasenas {
// libsodium's crypto_pwhash_str text ("$argon2id$...").
QString hash(const QString &clara);
bool esHash(const QString &guardada);

enum class Resultado { NoCoincide, Coincide, CoincideTextoClaro };
// A stored value that is not a hash is an older database's clear text: it
// matches when equal, and the caller then stores hash() in its place.
Resultado verifica(const QString &guardada, const QString &tecleada);
}
