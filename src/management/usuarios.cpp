#include "management/usuarios.h"

#include "foundation/datos/contrasenas.h"
#include "foundation/datos/sesion.h"

namespace {
// The table's columns in its order; no password, not even its hash, leaves the server.
const QString ListaUsuarios =
    QStringLiteral("select numero, username, nombre, nivel, totalaccesos, enSistema, borrado from huser ");

// Per database, so shops sharing a server do not wait on each other.

// The columns' sizes in characters.
constexpr int LargoUsuario = 50;
constexpr int LargoNombre = 100;

qsizetype caracteres(const QString &t) { return t.toUcs4().size(); }
}

Usuarios::Usuarios(Sesion &sesion) : m_sesion(sesion), m_c(sesion.conexion()) {}

const QList<FilaUsuario> &Usuarios::BuscaUsuarios()
{
    // Equal names (a deleted user and its successor) keep one order.
    Recordset rs = m_c.Execute(ListaUsuarios + QStringLiteral("order by username, numero"));
    m_lista.clear();
    for (; !rs.Eof(); rs.MoveNext())
        m_lista.append({rs.Fields("numero").Value().toLongLong(), rs.Fields("username").texto(), rs.Fields("nombre").texto(),
                        rs.Fields("nivel").texto(), rs.Fields("totalaccesos").texto(), rs.Fields("enSistema").texto(),
                        rs.Fields("borrado").texto()});
    return m_lista;
}

long long Usuarios::numeroEn(int fila) const { return fila >= 0 && fila < m_lista.size() ? m_lista.at(fila).numero : 0; }

QString Usuarios::usuarioEn(int fila) const { return fila >= 0 && fila < m_lista.size() ? m_lista.at(fila).usuario : QString(); }

QString Usuarios::Verifica(const DatosUsuario &d)
{
    const QString usuario = d.usuario.trimmed(), nombre = d.nombre.trimmed();
    if (usuario.isEmpty()) return QStringLiteral("Escriba el nombre de usuario.");
    if (caracteres(usuario) > LargoUsuario)
        return QStringLiteral("Verifique el Usuario: tiene %1 caracteres y caben %2.").arg(caracteres(usuario)).arg(LargoUsuario);
    if (const QString motivo = Contrasenas::incumpleNueva(usuario, d.password, d.confirmacion); !motivo.isEmpty())
        return motivo;
    if (d.nivel != NivelAdministrador && d.nivel != NivelCajero)
        return QStringLiteral("Elija el Nivel de Seguridad: %1 o %2.").arg(NivelAdministrador, NivelCajero);
    if (caracteres(nombre) > LargoNombre)
        return QStringLiteral("Verifique el Nombre Completo: tiene %1 caracteres y caben %2.").arg(caracteres(nombre)).arg(LargoNombre);
    return {};
}

QString Usuarios::AgregaUsuario(const DatosUsuario &d)
{
    if (const QString motivo = Verifica(d); !motivo.isEmpty()) return motivo;
    const QString usuario = d.usuario.trimmed();
    // Hashed before taking the lock: it is slow and needs no database.
    const QString guardada = Contrasenas::hash(d.password.trimmed());

    // The look and the insert of two tills adding the same name stay apart.
    Transaccion tx(m_c);
    Candado(m_c, QStringLiteral("altas_usuario"));
    // A locking read also waits for a row of that name that is not committed yet.
    // Names compare as the login compares them (letter case aside).
    if (m_c.Execute(QStringLiteral("select numero from huser where username = '") + Q(usuario)
                    + QStringLiteral("' and borrado <> 1 for update"))
            .RecordCount() > 0)
        return QStringLiteral("Ya existe el usuario %1; escriba otro nombre de usuario.").arg(usuario);
    // The administrator chose the password and knows it: the user makes it their own at the first login.
    m_c.Execute(QStringLiteral("INSERT INTO huser (username, userpassword, nombre, nivel, totalaccesos, borrado, cambiarPassword)")
                + QStringLiteral(" VALUES ") + QStringLiteral(" ('") + Q(usuario) + QStringLiteral("', ")
                + QStringLiteral(" '") + Q(guardada) + QStringLiteral("', ") + QStringLiteral(" '") + Q(d.nombre.trimmed())
                + QStringLiteral("', ") + QStringLiteral(" '") + Q(d.nivel) + QStringLiteral("', ")
                + QStringLiteral(" '0', '0', 1)"))
        .CloseRecordset();
    tx.commit();
    return {};
}

QString Usuarios::BorraUsuario(long long numero)
{
    const QString propio = m_sesion.usuario();
    Transaccion tx(m_c);
    // Every user locked while counting: two tills deleting the last two
    // administrators at once must not both succeed; the later one reads the
    // earlier one's deletion.
    Recordset rs = m_c.Execute(QStringLiteral("select numero, nivel, borrado, username = '") + Q(propio)
                               + QStringLiteral("' AS propio from huser for update"));
    bool existe = false, vigente = false, esAdministrador = false, esPropio = false;
    int administradores = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        const bool borrado = rs.Fields("borrado").Value().toLongLong() == 1;
        // Only this exact level opens the management menu.
        const bool administrador = rs.Fields("nivel").texto() == NivelAdministrador;
        if (!borrado && administrador) ++administradores;
        if (rs.Fields("numero").Value().toLongLong() != numero) continue;
        existe = true;
        vigente = !borrado;
        esAdministrador = administrador;
        esPropio = !propio.isEmpty() && rs.Fields("propio").Value().toLongLong() == 1;
    }
    rs.CloseRecordset();
    if (!existe) return QStringLiteral("El usuario ya no existe.");
    if (vigente && esPropio)
        return QStringLiteral("No puede borrar al usuario %1: es con el que está trabajando en el sistema.").arg(propio);
    if (vigente && esAdministrador && administradores <= 1)
        return QStringLiteral("No puede borrar al último administrador del sistema; primero dé de alta otro usuario "
                              "con Nivel de Seguridad %1.")
            .arg(NivelAdministrador);
    m_c.Execute(QStringLiteral("update huser") + QStringLiteral(" set") + QStringLiteral(" borrado = '1' ")
                + QStringLiteral(" where numero = ") + QString::number(numero))
        .CloseRecordset();
    tx.commit();
    return {};
}

Sesion::Liberacion Usuarios::LiberaUsuario(long long numero)
{
    Recordset rs = m_c.Execute(QStringLiteral("select username from huser where numero = ") + QString::number(numero));
    if (rs.RecordCount() == 0) return {};
    return Sesion::liberaMarca(m_c, rs.Fields("username").texto(), m_sesion.usuario());
}
