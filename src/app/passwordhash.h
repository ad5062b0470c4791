#pragma once

#include <QString>

namespace quendo::app {

// Login passwords are kept only as Argon2id hash strings (libsodium
// crypto_pwhash_str with the interactive limits); the hash string carries its
// own salt and parameters.

// Throws std::runtime_error when the library cannot be initialised or runs out
// of memory.
QString hashPassword(const QString &password);
// False for a wrong password and for anything that is not such a hash string.
bool verifyPassword(const QString &hash, const QString &password);

} // namespace quendo::app
