/*
 * Hashes and checks login passwords with libsodium's crypto_pwhash string format. Both functions
 * initialise the library first. Hashing throws when it fails, while verifying only answers true or
 * false.
 */
#include "passwordhash.h"

#include <sodium.h>

#include <QByteArray>

#include <stdexcept>

namespace quendo::app {

namespace {

void ensureSodium()
{
    // sodium_init is idempotent and thread-safe; 1 means "already done".
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium kann nicht initialisiert werden");
}

} // namespace

QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Das Kennwort kann nicht verschlüsselt werden (zu wenig Speicher)");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password)
{
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    // A valid hash string plus its NUL always fits in crypto_pwhash_STRBYTES. So an empty string,
    // or one of that length or longer, is refused before the library reads it.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_str_verify needs a NUL-terminated string; QByteArray has one.
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
}

} // namespace quendo::app
