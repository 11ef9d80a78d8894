/*
 * Hashes and checks passwords in libsodium's crypto_pwhash string form and applies the rule every
 * new password must meet. verificaUsuario runs verifica over the huser rows of a user name and
 * rewrites a matching clear-text password as a hash. CambioPassword::guarda chains the checks in
 * order: the current password (own change only), the rule and confirmation, and the same-as-before
 * test. It then hashes the password and stores it together with an audit row inside one
 * transaction.
 */
#include "foundation/datos/contrasenas.h"

#include <QList>
#include <sodium.h>
#include <stdexcept>

namespace {
// sodium_init runs once. Its result is cached, so after a failure every later call throws again.
void iniciaSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium no pudo iniciar");
}
}

namespace Contrasenas {

QString hash(const QString &clara)
{
    iniciaSodium();
    const QByteArray c = clara.toUtf8();
    // crypto_pwhash_STRBYTES holds the NUL-terminated hash text, which fromLatin1 reads up to the
    // NUL.
    char salida[crypto_pwhash_STRBYTES];
    // A nonzero result means the memory the interactive limits ask for could not be had.
    if (crypto_pwhash_str(salida, c.constData(), quint64(c.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("sin memoria para calcular la contraseña");
    return QString::fromLatin1(salida);
}

bool esHash(const QString &guardada)
{
    // Only this prefix counts as a hash. Any other stored text, the empty text included, is
    // compared as clear text.
    return guardada.startsWith(QLatin1String("$argon2id$"));
}

Resultado verifica(const QString &guardada, const QString &tecleada)
{
    // An empty password is never a password, whatever an older row stores.
    if (tecleada.isEmpty()) return Resultado::NoCoincide;
    if (esHash(guardada)) {
        iniciaSodium();
        const QByteArray h = guardada.toLatin1();
        const QByteArray t = tecleada.toUtf8();
        return crypto_pwhash_str_verify(h.constData(), t.constData(), quint64(t.size())) == 0
                   ? Resultado::Coincide : Resultado::NoCoincide;
    }
    // sodium_memcmp needs equal lengths, so the sizes are checked first. Texts of different
    // lengths never match.
    const QByteArray a = guardada.toUtf8(), b = tecleada.toUtf8();
    if (a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0)
        return Resultado::CoincideTextoClaro;
    return Resultado::NoCoincide;
}

QString incumpleRegla(const QString &usuario, const QString &password)
{
    constexpr int LargoMinimo = 8;
    // Counted as the user sees them: a letter outside the basic plane is one.
    if (password.toUcs4().size() < LargoMinimo)
        return QStringLiteral("La contraseña debe tener al menos %1 caracteres.").arg(LargoMinimo);
    // For example, user "Mariana12" cannot take " mariana12".
    if (password.trimmed().compare(usuario.trimmed(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("La contraseña no puede ser igual al nombre de usuario.");
    return {};
}

QString incumpleNueva(const QString &usuario, const QString &password, const QString &confirmacion)
{
    // The rule sees the trimmed text: "  abcdefgh  " counts 8 characters.
    const QString clara = password.trimmed();
    if (const QString regla = incumpleRegla(usuario, clara); !regla.isEmpty()) return regla;
    if (confirmacion.trimmed() != clara)
        return QStringLiteral("La confirmación no es igual a la contraseña; escríbalas otra vez.");
    return {};
}
}

#include "foundation/datos/basedatos.h"
#include "foundation/datos/sesion.h"

namespace Contrasenas {
std::optional<UsuarioVerificado> verificaUsuario(Conexion &c, const QString &usuario, const QString &password)
{
    // An empty password returns before any query is run.
    if (password.isEmpty()) return std::nullopt;
    Recordset rs = c.Execute(QStringLiteral("SELECT numero, nivel, username, totalaccesos, enSistema, cambiarPassword, userpassword"
                                            " FROM huser WHERE username = '")
                             + Q(usuario) + QStringLiteral("' AND borrado <> 1 ORDER BY numero"));
    for (; !rs.Eof(); rs.MoveNext()) {
        const Resultado r = verifica(rs.Fields("userpassword").texto(), password);
        // A non-matching row is skipped, so with duplicate user names each row gets its turn,
        // lowest numero first.
        if (r == Resultado::NoCoincide) continue;
        UsuarioVerificado u;
        u.numero = rs.Fields("numero").Value().toLongLong();
        u.username = rs.Fields("username").texto();
        u.nivel = rs.Fields("nivel").texto();
        u.totalaccesos = rs.Fields("totalaccesos").Value().toLongLong();
        u.enSistema = rs.Fields("enSistema").Value().toLongLong() == 1;
        u.cambiarPassword = rs.Fields("cambiarPassword").Value().toLongLong() == 1;
        // The recordset is closed before the UPDATE runs and before the user is returned.
        rs.CloseRecordset();
        // The password is rehashed exactly as typed, untrimmed.
        if (r == Resultado::CoincideTextoClaro)
            c.Execute(QStringLiteral("UPDATE huser SET userpassword = '") + Q(hash(password))
                      + QStringLiteral("' WHERE numero = '") + QString::number(u.numero) + u'\'');
        return u;
    }
    rs.CloseRecordset();
    return std::nullopt;
}
}

// For Propia and Obligada, the numero and usuario arguments are ignored and the session's user is
// taken instead.
CambioPassword::CambioPassword(Sesion &sesion, Tipo tipo, long long numero, const QString &usuario)
    : m_sesion(sesion), m_tipo(tipo), m_numero(tipo == Tipo::Temporal ? numero : sesion.numeroUsuario()),
      m_usuario(tipo == Tipo::Temporal ? usuario : sesion.usuario())
{
}

QString CambioPassword::guarda(const QString &actual, const QString &nueva, const QString &confirmacion)
{
    Conexion &c = m_sesion.conexion();
    long long numero = m_numero;
    // Only Propia asks for the current password. The row that verifies supplies numero, and a
    // clear-text match is rewritten as a hash as a side effect.
    if (m_tipo == Tipo::Propia) {
        const auto u = Contrasenas::verificaUsuario(c, m_usuario, actual);
        if (!u) return QStringLiteral("La contraseña actual no es correcta.");
        numero = u->numero;
    }
    if (const QString motivo = Contrasenas::incumpleNueva(m_usuario, nueva, confirmacion); !motivo.isEmpty()) return motivo;
    const QString clara = nueva.trimmed();
    // Both the SELECT and the UPDATE are limited to the user's row that is not deleted.
    const QString vigente = QStringLiteral(" WHERE numero = '") + QString::number(numero) + QStringLiteral("' AND borrado <> 1");
    const QString yaNoExiste = QStringLiteral("El usuario ya no existe.");
    Recordset rs = c.Execute(QStringLiteral("SELECT userpassword FROM huser") + vigente);
    if (rs.RecordCount() == 0) return yaNoExiste;
    // A password someone else gave (a temporary one) does not become the user's own by typing it again.
    if (m_tipo != Tipo::Temporal
        && Contrasenas::verifica(rs.Fields("userpassword").texto(), clara) != Contrasenas::Resultado::NoCoincide)
        return QStringLiteral("La contraseña nueva debe ser distinta de la actual.");
    rs.CloseRecordset();
    // Hashed before the transaction: it is slow and needs no database.
    const QString guardada = Contrasenas::hash(clara);
    const bool temporal = m_tipo == Tipo::Temporal;
    Transaccion tx(c);
    // Exactly one row must change. A user deleted since the SELECT gives 0, and nothing is
    // committed.
    if (c.Execute(QStringLiteral("UPDATE huser SET userpassword = '") + Q(guardada) + QStringLiteral("', cambiarPassword = ")
                  + (temporal ? u'1' : u'0') + vigente)
            .filasAfectadas() != 1)
        return yaNoExiste;
    m_sesion.GuardaBitacora(temporal ? QStringLiteral("Contraseña temporal para ") + m_usuario
                                     : QStringLiteral("Cambio de contraseña"));
    tx.commit();
    // Only after the commit, and only for the user's own password, is the session told.
    if (!temporal) m_sesion.passwordCambiado();
    return {};
}
