#pragma once
// The system's users: the list, adding a user and marking one deleted, with the
// checks that keep every password out of sight and the shop able to log in.
#include "foundation/datos/basedatos.h"
#include "foundation/datos/sesion.h"

#include <QList>
#include <QString>

// What the new-user form holds, as typed.
struct DatosUsuario {
    QString usuario;
    QString password;
    QString confirmacion;
    QString nivel;
    QString nombre;
};

// One user as the list shows it (never its password).
struct FilaUsuario {
    long long numero = 0;
    QString usuario, nombre, nivel;
    QString totalAccesos, enSistema, borrado;   // as the server writes them
};

class Usuarios {
public:
    explicit Usuarios(Sesion &sesion);

    // Every user, deleted ones included, by user name; kept until the next look.
    const QList<FilaUsuario> &BuscaUsuarios();
    const QList<FilaUsuario> &lista() const { return m_lista; }
    // The number of the user in that row of the last list; 0 when there is none.
    long long numeroEn(int fila) const;
    // The name of the user in that row of the last list; empty when there is none.
    QString usuarioEn(int fila) const;

    // Empty when the user can be stored (no look-up); otherwise what to tell the
    // user: an empty name, a password that breaks the password rule, a
    // confirmation that differs, a level other than "ADMI" or "CAJA", a text
    // longer than its column. Name, password and full name count trimmed.
    static QString Verifica(const DatosUsuario &d);
    // Stores the user, name, password and full name trimmed and the password
    // hashed, unless Verifica refuses it or a user that is not deleted already
    // has that name. Empty when stored, else why nothing was stored.
    QString AgregaUsuario(const DatosUsuario &d);
    // Marks the user deleted. Refused, with nothing changed, for the user logged
    // in at this till and for the last administrator that is not deleted.
    // Empty when done, else why not.
    QString BorraUsuario(long long numero);
    // Clears the user's logged-in mark, whichever till holds it, with an audit
    // row in the name of this till's user: for a user whose till is gone.
    Sesion::Liberacion LiberaUsuario(long long numero);

private:
    Sesion &m_sesion;
    Conexion &m_c;
    QList<FilaUsuario> m_lista;
};
