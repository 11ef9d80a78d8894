#pragma once
// Passwords are stored as salted slow hashes (argon2id) and checked in the program.
#include <QString>
#include <optional>

namespace Contrasenas {
// libsodium's crypto_pwhash_str text ("$argon2id$...").
QString hash(const QString &clara);
bool esHash(const QString &guardada);

enum class Resultado { NoCoincide, Coincide, CoincideTextoClaro };
// A stored value that is not a hash is an older database's clear text: it
// matches when equal, and the caller then stores hash() in its place. An empty
// typed password never matches.
Resultado verifica(const QString &guardada, const QString &tecleada);

// The rule every new or changed password meets, given as it will be stored: at
// least 8 characters, and not the user name itself (letter case and surrounding
// blanks aside). Empty when the password meets it, otherwise what to tell the user.
QString incumpleRegla(const QString &usuario, const QString &password);
}

class Conexion;

// A user row whose password was verified.
struct UsuarioVerificado {
    long long numero = 0;
    QString username;
    QString nivel;
    long long totalaccesos = 0; // NULL counts as 0
    bool enSistema = false;     // NULL counts as 0
};

namespace Contrasenas {
// Every password check of the program: the rows of that user name by numero,
// deleted users left out, the first whose password verifies; an older clear-text
// password that matches is rewritten as a hash. Nothing when none verifies, and
// nothing, without a look-up, for an empty password.
std::optional<UsuarioVerificado> verificaUsuario(Conexion &c, const QString &usuario, const QString &password);
}
