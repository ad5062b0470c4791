#pragma once

#include "httpget.h"

#include <QString>

namespace quendo::app {
struct ProgramSettings;
}

namespace quendo::update {

// Key of the public key in section System of Vornal_Quendo.INI.
inline constexpr QLatin1String kUpdatePublicKeyKey{"UpdatePublicKey"};

// What the update needs from the program settings.
struct UpdateSettings
{
    QString currentUrl;
    ProxySettings proxy; // empty host: no proxy
    QString publicKey;   // base64 Ed25519; empty: no update may run
};

UpdateSettings updateSettingsFrom(const app::ProgramSettings &settings, const QString &publicKey);
// Reads Vornal_Quendo.INI of the program directory.
UpdateSettings loadUpdateSettings(const QString &programDir);
QString loadUpdatePublicKey(const QString &programDir);

} // namespace quendo::update
