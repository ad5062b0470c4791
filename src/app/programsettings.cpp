/*
 * Loads and saves the System section of the program's settings file. The proxy password is kept
 * sealed with libsodium's secretbox, under a key file in the program folder. Saving encrypts the
 * password first, creating the key file if it is missing, and only then writes the section.
 * Loading decrypts the encrypted entry when it exists and otherwise reads the clear-text entry.
 * SecretKey wipes key bytes when it goes out of scope, and colour schemes outside their range load
 * as 0.
 */
#include "programsettings.h"

#include "common/atomicfile.h"
#include "common/filemodes.h"
#include "common/filenames.h"
#include "common/inisection.h"

#include <QByteArray>
#include <QFile>

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>

namespace quendo::app {

namespace {

// URL-safe alphabet without "=" padding, used both to encode and to decode, so a stored value
// decodes with the same options.
constexpr QByteArray::Base64Options kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QString systemSection()
{
    return QStringLiteral("System");
}

QString clearPasswordKey()
{
    return QStringLiteral("ProxyPassWord");
}

QString encryptedPasswordKey()
{
    return QStringLiteral("ProxyPassWordEnc");
}

// A secret key that wipes itself when it goes out of scope.
class SecretKey
{
public:
    // Starts as crypto_secretbox_KEYBYTES zero bytes, so readKey and createKey write into a buffer
    // of exactly the key size.
    SecretKey() : m_bytes(crypto_secretbox_KEYBYTES, '\0') {}
    ~SecretKey() { sodium_memzero(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    // Copying is deleted so the key bytes live in one object only, and the destructor's wipe
    // covers them.
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;

    unsigned char *data() { return reinterpret_cast<unsigned char *>(m_bytes.data()); }
    const unsigned char *data() const { return reinterpret_cast<const unsigned char *>(m_bytes.constData()); }

private:
    QByteArray m_bytes;
};

bool sodiumReady()
{
    return sodium_init() >= 0;
}

QString keyFilePath(const QString &programDir)
{
    return common::findIgnoringCase(programDir, kProgramSettingsKeyFileName);
}

bool readKey(const QString &path, SecretKey &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 read = file.read(reinterpret_cast<char *>(key.data()), crypto_secretbox_KEYBYTES);
    // Only a file of exactly the key length is accepted: a short read fails the size test, and
    // extra bytes fail atEnd.
    const bool complete = read == static_cast<qint64>(crypto_secretbox_KEYBYTES) && file.atEnd();
    return complete;
}

// A new random key in a file readable by the owner and the group that shares
// the program folder (other workstations must decrypt it too). An existing key
// file is never replaced: other values may depend on it.
bool createKey(const QString &path, SecretKey &key)
{
    randombytes_buf(key.data(), crypto_secretbox_KEYBYTES);
    QByteArray bytes(reinterpret_cast<const char *>(key.data()), crypto_secretbox_KEYBYTES);
    const bool written = common::writeNewFile(path, bytes, common::kSharedFileMode);
    // The temporary copy handed to the file writer is wiped as well, since SecretKey clears only
    // its own buffer.
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return written;
}

bool loadOrCreateKey(const QString &programDir, SecretKey &key)
{
    const QString path = keyFilePath(programDir);
    // An existing key file that cannot be read, or has the wrong length, makes this fail instead
    // of being replaced.
    if (QFile::exists(path))
        return readKey(path, key);
    return createKey(path, key);
}

std::optional<QString> encryptPassword(const QString &programDir, const QString &password)
{
    if (!sodiumReady())
        return std::nullopt;
    SecretKey key;
    if (!loadOrCreateKey(programDir, key))
        return std::nullopt;
    const QByteArray plain = password.toUtf8();
    // Layout is nonce, then tag plus ciphertext. With the library's 24-byte nonce and 16-byte tag,
    // a 5-byte password becomes 45 bytes, which is 60 Base64 characters.
    QByteArray sealed(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(),
                      '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // A fresh random nonce on each call, so saving the same password twice gives different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, key.data());
    return QString::fromLatin1(sealed.toBase64(kBase64));
}

std::optional<QString> decryptPassword(const QString &programDir, const QString &text)
{
    if (!sodiumReady())
        return std::nullopt;
    // Whitespace around the stored text is trimmed, and any invalid Base64 character rejects the
    // whole value.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray &sealed = *decoded;
    constexpr auto overhead = static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Anything shorter than nonce plus tag cannot hold a sealed message, not even for an empty
    // password.
    if (sealed.size() < overhead)
        return std::nullopt;
    SecretKey key;
    const QString path = keyFilePath(programDir);
    // Decryption never creates a key; without the key file the value cannot be opened.
    if (!QFile::exists(path) || !readKey(path, key))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray plain(sealed.size() - overhead, '\0');
    // The length passed covers tag and ciphertext. A wrong key or altered text fails
    // authentication and yields nullopt.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   key.data())
        != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

int inRange(int value, int lowest, int highest)
{
    // Out-of-range values become 0, not the nearest limit: a ColorSchema of 16 loads as 0, and so
    // does -1.
    return value < lowest || value > highest ? 0 : value;
}

} // namespace

QString programSettingsPath(const QString &programDir)
{
    return common::findIgnoringCase(programDir, kProgramSettingsFileName);
}

ProgramSettings loadProgramSettings(const QString &programDir)
{
    const ProgramSettings defaults;
    const common::IniSection ini(programSettingsPath(programDir), systemSection());
    ProgramSettings settings;
    settings.currentUrl = ini.text(QStringLiteral("Current_URL"), defaults.currentUrl);
    settings.useProxy = ini.logical(QStringLiteral("UseProxy"), defaults.useProxy);
    // The proxy fields are read only while UseProxy is on. Otherwise they are cleared, whatever
    // the file holds.
    if (settings.useProxy) {
        settings.proxyIp = ini.text(QStringLiteral("ProxyIP"), defaults.proxyIp);
        settings.proxyPort = ini.text(QStringLiteral("ProxyPort"), defaults.proxyPort);
        settings.proxyUser = ini.text(QStringLiteral("ProxyUser"), defaults.proxyUser);
        // The encrypted entry wins whenever it exists, even when empty. If it cannot be decrypted,
        // the password is empty rather than the clear-text value.
        if (ini.contains(encryptedPasswordKey()))
            settings.proxyPassword = decryptPassword(programDir, ini.text(encryptedPasswordKey())).value_or(QString());
        else
            settings.proxyPassword = ini.text(clearPasswordKey(), defaults.proxyPassword);
    } else {
        settings.proxyIp.clear();
        settings.proxyPort.clear();
        settings.proxyUser.clear();
        settings.proxyPassword.clear();
    }
    settings.tsModus = ini.logical(QStringLiteral("TSModus"), defaults.tsModus);
    settings.colorSchema = inRange(ini.integer(QStringLiteral("ColorSchema"), defaults.colorSchema), 0, 15);
    settings.tableColorSchema = inRange(ini.integer(QStringLiteral("TableColorSchema"), defaults.tableColorSchema), 0, 1);
    settings.tablePassword = ini.text(QStringLiteral("TablePassword"), defaults.tablePassword);
    settings.database = ini.text(QStringLiteral("Datenbank"), defaults.database);
    return settings;
}

bool saveProgramSettings(const QString &programDir, const ProgramSettings &settings)
{
    QString sealedPassword;
    // Encryption comes before the file is touched. If the library or key fails, false is returned
    // and the settings file is left unchanged.
    if (!settings.proxyPassword.isEmpty()) {
        const auto sealed = encryptPassword(programDir, settings.proxyPassword);
        if (!sealed)
            return false;
        sealedPassword = *sealed;
    }

    common::IniSection ini(programSettingsPath(programDir), systemSection());
    ini.setText(QStringLiteral("Current_URL"), settings.currentUrl);
    ini.setLogical(QStringLiteral("UseProxy"), settings.useProxy);
    // The proxy fields are written even when UseProxy is off; loading ignores them in that case.
    ini.setText(QStringLiteral("ProxyIP"), settings.proxyIp);
    ini.setText(QStringLiteral("ProxyPort"), settings.proxyPort);
    ini.setText(QStringLiteral("ProxyUser"), settings.proxyUser);
    // The clear-text entry is always removed and the encrypted entry always written, empty when
    // there is no password.
    ini.remove(clearPasswordKey());
    ini.setText(encryptedPasswordKey(), sealedPassword);
    ini.setLogical(QStringLiteral("TSModus"), settings.tsModus);
    ini.setInteger(QStringLiteral("ColorSchema"), settings.colorSchema);
    ini.setInteger(QStringLiteral("TableColorSchema"), settings.tableColorSchema);
    ini.setText(QStringLiteral("TablePassword"), settings.tablePassword);
    ini.setText(QStringLiteral("Datenbank"), settings.database);
    return ini.sync();
}

} // namespace quendo::app
