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

// Checks a downloaded installer against its description: size, SHA-256 and
// signature by the given public key. An empty result means the file may run;
// otherwise the German reason.
QString checkInstaller(const QByteArray &bytes, const UpdateDescription &description, const QString &publicKeyBase64);

// The reason a download whose length differs from FileSize is refused.
QString sizeMismatchText();
// The reason an update is refused when no public key is configured.
QString missingPublicKeyText();

} // namespace quendo::update
