/*
 * Signs and verifies update descriptions with libsodium Ed25519 detached signatures, and checks a
 * downloaded installer against a verified description. signedStatement builds the one text that
 * both sides handle: signDescription signs it with the base64 secret key, and checkDescription
 * verifies FileSignature over a freshly rebuilt copy with the configured public key, then requires
 * a plain DestFile. checkInstaller runs checkDescription first, then compares the byte count with
 * FileSize and the SHA-256 hex with FileSHA256. The check functions return an empty string on
 * success and a German reason otherwise. The signing functions return nothing when libsodium
 * cannot start or the key does not decode to the right size.
 */
#include "installercheck.h"

#include "updatedescription.h"

#include <QList>

#include <sodium.h>

namespace quendo::update {

namespace {

// sodium_init returns 0 on the first successful start and 1 when libsodium is already running, so
// calling it before every operation is harmless; only a negative value means failure.
bool sodiumReady()
{
    return sodium_init() >= 0;
}

// Any character outside the base64 alphabet aborts decoding, so a damaged key or signature gives
// nothing instead of partly decoded bytes. An empty text decodes to an empty array, which the
// callers' size checks then reject.
std::optional<QByteArray> fromBase64(const QString &text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// libsodium takes unsigned char pointers; this only reinterprets the array's buffer, so the
// pointer is valid only while that array lives unchanged.
const unsigned char *bytesOf(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}

} // namespace

std::optional<SigningKeyPair> generateSigningKeyPair()
{
    if (!sodiumReady())
        return std::nullopt;
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                        reinterpret_cast<unsigned char *>(secretKey.data()));
    SigningKeyPair pair{QString::fromLatin1(publicKey.toBase64()), secretKey.toBase64()};
    // Only the raw key buffer is wiped here; the base64 copy inside the returned pair is left for
    // the caller.
    sodium_memzero(secretKey.data(), static_cast<size_t>(secretKey.size()));
    return pair;
}

QString sha256Hex(const QByteArray &bytes)
{
    if (!sodiumReady())
        return {};
    QByteArray hash(crypto_hash_sha256_BYTES, '\0');
    // The digest is 32 bytes, so the result is 64 lowercase hex characters; on a libsodium start
    // failure the result is empty.
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(hash.data()), bytesOf(bytes),
                       static_cast<unsigned long long>(bytes.size()));
    return QString::fromLatin1(hash.toHex());
}

std::optional<QString> signDetached(const QByteArray &bytes, const QByteArray &secretKeyBase64)
{
    if (!sodiumReady())
        return std::nullopt;
    auto secret = fromBase64(QString::fromLatin1(secretKeyBase64));
    if (!secret || secret->size() != static_cast<qsizetype>(crypto_sign_SECRETKEYBYTES))
        return std::nullopt;
    QByteArray signature(crypto_sign_BYTES, '\0');
    // The length output is passed as null because a detached signature always has
    // crypto_sign_BYTES bytes.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr, bytesOf(bytes),
                         static_cast<unsigned long long>(bytes.size()), bytesOf(*secret));
    sodium_memzero(secret->data(), static_cast<size_t>(secret->size()));
    return QString::fromLatin1(signature.toBase64());
}

QString sizeMismatchText()
{
    return QStringLiteral("Die Größe der geladenen Datei stimmt nicht mit der Updateinformation überein.");
}

QString missingPublicKeyText()
{
    return QStringLiteral("Für Internetupdates ist kein öffentlicher Schlüssel eingerichtet (UpdatePublicKey in "
                          "Vornal_Quendo.INI). Ein Update ist nicht möglich.");
}

// Example: version " 2.1 ", file "setup.exe", size "1234" and hash "AB12" give "quendo-update
// 1\nFileVersion=2.1\nDestFile=setup.exe\nFileSize=1234\nFileSHA256=ab12\n". Because values are
// trimmed and the hash lowercased, surrounding spaces and the letter case of the hash do not
// change the signed bytes.
QByteArray signedStatement(const UpdateDescription &description)
{
    // One value a line under fixed names: no value can reach into another.
    QByteArray text("quendo-update 1\n");
    // Signer and verifier must produce identical bytes, so any change to the first line, the
    // names, their order or the trimming makes every existing signature fail.
    const QList<std::pair<const char *, QString>> values{{"FileVersion", description.fileVersion.trimmed()},
                                                         {"DestFile", description.destFile.trimmed()},
                                                         {"FileSize", description.fileSize.trimmed()},
                                                         {"FileSHA256", description.fileSha256.trimmed().toLower()}};
    for (const auto &[key, value] : values) {
        QByteArray line = value.toUtf8();
        // Example: "a\nb" is signed as "a b".
        line.replace('\n', ' ');
        text += QByteArray(key) + '=' + line + '\n';
    }
    return text;
}

std::optional<QString> signDescription(const UpdateDescription &description, const QByteArray &secretKeyBase64)
{
    return signDetached(signedStatement(description), secretKeyBase64);
}

// The checks run in a fixed order: missing key, libsodium start, key size, signature, file name.
// Because DestFile is tested only after the signature, a description that is unsigned or altered
// always reports the signature reason.
QString checkDescription(const UpdateDescription &description, const QString &publicKeyBase64)
{
    if (publicKeyBase64.trimmed().isEmpty())
        return missingPublicKeyText();
    if (!sodiumReady())
        return QStringLiteral("Die Prüfung der Updateinformation ist nicht möglich.");
    const auto publicKey = fromBase64(publicKeyBase64);
    if (!publicKey || publicKey->size() != static_cast<qsizetype>(crypto_sign_PUBLICKEYBYTES))
        return QStringLiteral("Der öffentliche Schlüssel für Updates (UpdatePublicKey) ist ungültig.");
    const QByteArray statement = signedStatement(description);
    const auto signature = fromBase64(description.fileSignature);
    // The size test comes first and short-circuits, so crypto_sign_verify_detached only runs on a
    // buffer of exactly crypto_sign_BYTES.
    if (!signature || signature->size() != static_cast<qsizetype>(crypto_sign_BYTES) ||
        crypto_sign_verify_detached(bytesOf(*signature), bytesOf(statement),
                                    static_cast<unsigned long long>(statement.size()), bytesOf(*publicKey)) != 0)
        return QStringLiteral("Die Signatur der Updateinformation ist ungültig.");
    if (!isPlainFileName(description.destFile))
        return QStringLiteral("Der Dateiname in der Updateinformation ist unzulässig: ") + description.destFile;
    return {};
}

QString checkInstaller(const QByteArray &bytes, const UpdateDescription &description, const QString &publicKeyBase64)
{
    if (const QString problem = checkDescription(description, publicKeyBase64); !problem.isEmpty())
        return problem;
    bool sizeOk = false;
    // Example: FileSize "1024" with 1000 loaded bytes, or a FileSize that is not a number, gives
    // sizeMismatchText.
    const qint64 announced = description.fileSize.toLongLong(&sizeOk);
    if (!sizeOk || announced != bytes.size())
        return sizeMismatchText();
    // The comparison trims and ignores case, matching the lowercased hash in the signed statement;
    // an empty FileSHA256 is refused outright.
    if (description.fileSha256.isEmpty() ||
        sha256Hex(bytes).compare(description.fileSha256.trimmed(), Qt::CaseInsensitive) != 0)
        return QStringLiteral("Die Prüfsumme der geladenen Datei stimmt nicht mit der Updateinformation überein.");
    return {};
}

} // namespace quendo::update
