/*
 * Hashes passwords into libsodium's argon2id text and checks a typed password against a stored
 * value, whether that value is such a hash or older clear text. Every path that calls libsodium
 * first runs iniciaSodium.
 */
#include "foundation/contrasenas.h"

#include <sodium.h>
#include <stdexcept>

namespace {
void iniciaSodium()
{
    // The static makes sodium_init run once per process; a failed start is remembered, so every
    // later call throws as well.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium no pudo iniciar");
}
}

namespace Contrasenas {

QString hash(const QString &clara)
{
    iniciaSodium();
    const QByteArray c = clara.toUtf8();
    char salida[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(salida, c.constData(), quint64(c.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("sin memoria para calcular la contraseña");
    return QString::fromLatin1(salida);
}

bool esHash(const QString &guardada)
{
    return guardada.startsWith(QLatin1String("$argon2id$"));
}

Resultado verifica(const QString &guardada, const QString &tecleada)
{
    if (esHash(guardada)) {
        iniciaSodium();
        const QByteArray h = guardada.toLatin1();
        const QByteArray t = tecleada.toUtf8();
        return crypto_pwhash_str_verify(h.constData(), t.constData(), quint64(t.size())) == 0
                   ? Resultado::Coincide : Resultado::NoCoincide;
    }
    const QByteArray a = guardada.toUtf8(), b = tecleada.toUtf8();
    // Sizes are compared first because sodium_memcmp compares a fixed length, taking the same time
    // whichever byte differs.
    if (a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0)
        return Resultado::CoincideTextoClaro;
    return Resultado::NoCoincide;
}
}
