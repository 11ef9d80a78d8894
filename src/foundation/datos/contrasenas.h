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
// A new password as typed twice: the rule, then the confirmation, both counted
// trimmed as they are stored. Empty when it can be stored.
QString incumpleNueva(const QString &usuario, const QString &password, const QString &confirmacion);
}

class Conexion;

// A user row whose password was verified.
struct UsuarioVerificado {
    long long numero = 0;
    QString username;
    QString nivel;
    long long totalaccesos = 0; // NULL counts as 0
    bool enSistema = false;     // NULL counts as 0
    bool cambiarPassword = false; // must choose a new password before working
};

namespace Contrasenas {
// Every password check of the program: the rows of that user name by numero,
// deleted users left out, the first whose password verifies; an older clear-text
// password that matches is rewritten as a hash. Nothing when none verifies, and
// nothing, without a look-up, for an empty password.
std::optional<UsuarioVerificado> verificaUsuario(Conexion &c, const QString &usuario, const QString &password);
}

class Sesion;

// One change of a user's password: the checks, the statement and its audit row.
class CambioPassword {
public:
    enum class Tipo {
        Propia,    // the logged-in user's own, from the front screen: the current password is asked
        Obligada,  // right after the login of a user who must choose a new one
        Temporal,  // an administrator gives another user one to be changed at that user's next login
    };
    // Propia and Obligada change the session's user; Temporal the user `numero` named `usuario`.
    CambioPassword(Sesion &sesion, Tipo tipo, long long numero = 0, const QString &usuario = QString());

    Tipo tipo() const { return m_tipo; }
    // Whose password changes.
    const QString &usuario() const { return m_usuario; }
    bool pideActual() const { return m_tipo == Tipo::Propia; }

    // Stores the new password, trimmed and hashed, with the user's must-change
    // flag set for a temporary one and cleared otherwise. Empty when stored;
    // else why nothing was stored: a wrong current password, the password
    // rule, a confirmation that differs, the same password as before (the
    // user's own change), a user that no longer exists.
    QString guarda(const QString &actual, const QString &nueva, const QString &confirmacion);

private:
    Sesion &m_sesion;
    Tipo m_tipo;
    long long m_numero;
    QString m_usuario;
};
