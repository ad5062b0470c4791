/*
 * Tests hashPassword and verifyPassword: a hash is an argon2id string carrying its own salt and
 * verifies only the exact password. Stored text that is not a complete hash never verifies, even
 * against itself.
 */
#include "app/passwordhash.h"

#include <gtest/gtest.h>

namespace quendo::app {
namespace {

TEST(PasswordHashTest, HashVerifiesOnlyItsOwnPassword)
{
    const QString password = QStringLiteral("Kassenbuch-Prüfung 2024");
    const QString hash = hashPassword(password);

    EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$")));
    EXPECT_FALSE(hash.contains(password));
    EXPECT_TRUE(verifyPassword(hash, password));
    // Differs from the password in one letter only; a near miss must fail.
    EXPECT_FALSE(verifyPassword(hash, QStringLiteral("Kassenbuch-Prufung 2024")));
    EXPECT_FALSE(verifyPassword(hash, QString()));
    EXPECT_NE(hashPassword(password), hash) << "every hash has its own salt";
}

TEST(PasswordHashTest, AnythingButAHashNeverVerifies)
{
    for (const QString &stored : {QString(), QStringLiteral("geheim"), QStringLiteral("$argon2id$kaputt")})
        EXPECT_FALSE(verifyPassword(stored, stored)) << stored.toStdString();
}

} // namespace
} // namespace quendo::app
