/*
 * Loads and stores the values behind the program parameters dialog. The constructor takes all
 * settings from loadProgramSettings, then reads the proxy address, port and user directly from the
 * System section of the settings file. It also records whether a password is stored, without
 * keeping the password in memory. save writes everything through saveProgramSettings and, when no
 * new password is typed, carries the stored one forward. cancel only asks and then uses save.
 */
#include "programparameters.h"

#include "app/prompts.h"
#include "common/inisection.h"

namespace quendo::update {

namespace {

const QString kSection = QStringLiteral("System");
const QString kSealedPassword = QStringLiteral("ProxyPassWordEnc");
const QString kClearPassword = QStringLiteral("ProxyPassWord");

} // namespace

ProgramParameters::ProgramParameters(QString programDir) : m_programDir(std::move(programDir))
{
    m_values = app::loadProgramSettings(m_programDir);
    // Without a proxy in use the program reads the proxy values as empty;
    // the dialog still shows what is stored so that switching back on keeps it.
    const app::ProgramSettings defaults;
    const common::IniSection ini(app::programSettingsPath(m_programDir), kSection);
    m_values.proxyIp = ini.text(QStringLiteral("ProxyIP"), defaults.proxyIp);
    m_values.proxyPort = ini.text(QStringLiteral("ProxyPort"), defaults.proxyPort);
    m_values.proxyUser = ini.text(QStringLiteral("ProxyUser"), defaults.proxyUser);
    m_values.proxyPassword.clear();
    // A stored value under either key counts; neither password is kept in m_values.
    m_hasStoredPassword = !ini.text(kSealedPassword).isEmpty() || !ini.text(kClearPassword).isEmpty();
}

// Three cases: a typed password is passed on as proxyPassword; with an empty field and a clear
// password on file, that clear one is passed on; with an empty field and only a sealed one on
// file, proxyPassword stays empty and the sealed text is written back afterwards.
bool ProgramParameters::save(app::ProgramSettings values, const QString &newPassword)
{
    const QString path = app::programSettingsPath(m_programDir);
    QString keptSealed;
    if (newPassword.isEmpty()) {
        const common::IniSection ini(path, kSection);
        // A clear password of an older installation is sealed now; a sealed
        // one is kept as it is.
        values.proxyPassword = ini.text(kClearPassword);
        if (values.proxyPassword.isEmpty())
            keptSealed = ini.text(kSealedPassword);
    } else {
        values.proxyPassword = newPassword;
    }
    if (!app::saveProgramSettings(m_programDir, values))
        return false;
    // The sealed text is written after saveProgramSettings, so it is the last value stored under
    // ProxyPassWordEnc.
    if (!keptSealed.isEmpty()) {
        common::IniSection ini(path, kSection);
        ini.setText(kSealedPassword, keptSealed);
        if (!ini.sync())
            return false;
    }
    // The password is cleared before the values are kept, so m_values never holds one.
    values.proxyPassword.clear();
    m_values = values;
    // The flag can only turn on: an empty field keeps what was stored.
    m_hasStoredPassword = m_hasStoredPassword || !newPassword.isEmpty();
    return true;
}

void ProgramParameters::cancel(const app::ProgramSettings &values, const QString &newPassword, app::Prompts &prompts)
{
    // On No nothing is written; a failed save only shows the error, and the caller is not told.
    if (prompts.question(QStringLiteral("Änderungen speichern?")) && !save(values, newPassword))
        prompts.error(QStringLiteral("Die Programmparameter konnten nicht gespeichert werden."));
}

// A scheme's position in this list is the colorSchema value stored in the settings, so entries
// must not be reordered.
QStringList ProgramParameters::colorSchemeNames()
{
    return {QStringLiteral("Standard (weiß/grau)"),
            QStringLiteral("Grau/Blau"),
            QStringLiteral("helles Blau"),
            QStringLiteral("dunkles Blau"),
            QStringLiteral("helles Grün"),
            QStringLiteral("mittleres Grün"),
            QStringLiteral("dunkles Grün"),
            QStringLiteral("Olivgrün"),
            QStringLiteral("helles Orange"),
            QStringLiteral("Orange"),
            QStringLiteral("Gold"),
            QStringLiteral("helles Gelb"),
            QStringLiteral("Metall"),
            QStringLiteral("Creme"),
            QStringLiteral("Braun"),
            QStringLiteral("Lavendel")};
}

// The position is likewise the stored tableColorSchema value.
QStringList ProgramParameters::tableColorSchemeNames()
{
    return {QStringLiteral("Schema 1 - Standard (helles Blau/Schwarz)"),
            QStringLiteral("Schema 2 - Kontrast (rot/weiß)")};
}

} // namespace quendo::update
