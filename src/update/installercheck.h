#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quendo::update {

struct UpdateDescription;

// Ed25519 keys of the release side, as base64 text: the public key goes into
// UpdatePublicKey of Vornal_Quendo.INI, the secret key stays with whoever
// publishes releases.
struct SigningKeyPair
{
    QString publicKey;
    QByteArray secretKey; // base64; the caller wipes it
};
std::optional<SigningKeyPair> generateSigningKeyPair();

// SHA-256 of the bytes as lowercase hex.
QString sha256Hex(const QByteArray &bytes);
// Base64 detached signature of the bytes; nothing when the key is unusable.
std::optional<QString> signDetached(const QByteArray &bytes, const QByteArray &secretKeyBase64);

// What the release signs: version, file name, size and hash of the
// installer in one text, so that none of them can be exchanged for the
// values of an older signed release.
QByteArray signedStatement(const UpdateDescription &description);
// FileSignature for the description's statement; nothing when the key is unusable.
std::optional<QString> signDescription(const UpdateDescription &description, const QByteArray &secretKeyBase64);

// Checks the description's signature over its statement (and that DestFile
// is a plain file name). Empty when the description may be believed;
// otherwise the German reason.
QString checkDescription(const UpdateDescription &description, const QString &publicKeyBase64);

// Checks an installer against its description: size, SHA-256 and the
// description's signature. An empty result means the file may run;
// otherwise the German reason.
QString checkInstaller(const QByteArray &bytes, const UpdateDescription &description, const QString &publicKeyBase64);

// The reason a download whose length differs from FileSize is refused.
QString sizeMismatchText();
// The reason an update is refused when no public key is configured.
QString missingPublicKeyText();

} // namespace quendo::update
