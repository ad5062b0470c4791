/*
 * Turns the program settings into the few values the update needs: the address, an optional proxy
 * and the trimmed public key. The key is read from section System of the program's INI file.
 */
#include "updatesettings.h"

#include "app/programsettings.h"
#include "common/inisection.h"

namespace quendo::update {

UpdateSettings updateSettingsFrom(const app::ProgramSettings &settings, const QString &publicKey)
{
    UpdateSettings update;
    update.currentUrl = settings.currentUrl;
    // The proxy is set only when it is switched on and has an address; otherwise the host stays
    // empty and no proxy is used.
    if (settings.useProxy && !settings.proxyIp.trimmed().isEmpty()) {
        update.proxy.host = settings.proxyIp.trimmed();
        bool ok = false;
        const uint port = settings.proxyPort.trimmed().toUInt(&ok);
        // For example, "8080" gives 8080, while "abc" or "70000" falls back to 80.
        update.proxy.port = ok && port <= 65535 ? quint16(port) : quint16(80);
        update.proxy.user = settings.proxyUser;
        update.proxy.password = settings.proxyPassword;
    }
    update.publicKey = publicKey.trimmed();
    return update;
}

QString loadUpdatePublicKey(const QString &programDir)
{
    const common::IniSection ini(app::programSettingsPath(programDir), QStringLiteral("System"));
    return ini.text(kUpdatePublicKeyKey).trimmed();
}

UpdateSettings loadUpdateSettings(const QString &programDir)
{
    return updateSettingsFrom(app::loadProgramSettings(programDir), loadUpdatePublicKey(programDir));
}

} // namespace quendo::update
