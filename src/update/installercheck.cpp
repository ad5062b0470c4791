#include "installercheck.h"

#include "updatedescription.h"

#include <sodium.h>

namespace quendo::update {

namespace {

bool sodiumReady()
{
    return sodium_init() >= 0;
}

std::optional<QByteArray> fromBase64(const QString &text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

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
    sodium_memzero(secretKey.data(), static_cast<size_t>(secretKey.size()));
    return pair;
}

QString sha256Hex(const QByteArray &bytes)
{
    if (!sodiumReady())
        return {};
    QByteArray hash(crypto_hash_sha256_BYTES, '\0');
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

QString checkInstaller(const QByteArray &bytes, const UpdateDescription &description, const QString &publicKeyBase64)
{
    if (publicKeyBase64.trimmed().isEmpty())
        return missingPublicKeyText();
    if (!sodiumReady())
        return QStringLiteral("Die Prüfung der geladenen Datei ist nicht möglich.");
    bool sizeOk = false;
    const qint64 announced = description.fileSize.toLongLong(&sizeOk);
    if (!sizeOk || announced != bytes.size())
        return sizeMismatchText();
    if (description.fileSha256.isEmpty() ||
        sha256Hex(bytes).compare(description.fileSha256.trimmed(), Qt::CaseInsensitive) != 0)
        return QStringLiteral("Die Prüfsumme der geladenen Datei stimmt nicht mit der Updateinformation überein.");
    const auto publicKey = fromBase64(publicKeyBase64);
    if (!publicKey || publicKey->size() != static_cast<qsizetype>(crypto_sign_PUBLICKEYBYTES))
        return QStringLiteral("Der öffentliche Schlüssel für Updates (UpdatePublicKey) ist ungültig.");
    const auto signature = fromBase64(description.fileSignature);
    if (!signature || signature->size() != static_cast<qsizetype>(crypto_sign_BYTES) ||
        crypto_sign_verify_detached(bytesOf(*signature), bytesOf(bytes), static_cast<unsigned long long>(bytes.size()),
                                    bytesOf(*publicKey)) != 0)
        return QStringLiteral("Die Signatur der geladenen Datei ist ungültig.");
    return {};
}

} // namespace quendo::update
