#pragma once

#include <QString>

namespace quendo::app {

inline constexpr QLatin1String kProgramSettingsFileName{"Vornal_Quendo.INI"};
// Holds the key that protects the proxy password in the INI file; readable by
// its owner only.
inline constexpr QLatin1String kProgramSettingsKeyFileName{"Vornal_Quendo.key"};

// Section System of Vornal_Quendo.INI in the program directory.
struct ProgramSettings
{
    QString currentUrl = QStringLiteral("https://update.quendo.example/kasseupdate.ini");
    bool useProxy = false;
    // Without a proxy in use these four read as empty.
    QString proxyIp = QStringLiteral("192.168.1.1");
    QString proxyPort = QStringLiteral("80");
    QString proxyUser;
    QString proxyPassword;
    bool tsModus = false;      // terminal-server mode: plain look
    int colorSchema = 0;       // 0..15
    int tableColorSchema = 0;  // 0 light blue, 1 red grid selection
    QString tablePassword = QStringLiteral("kelvor");
    // Where the tables live: empty for the table files in the folder, else a
    // PostgreSQL connection string or "service=NAME" (never with a password).
    QString database;

    friend bool operator==(const ProgramSettings &, const ProgramSettings &) = default;
};

QString programSettingsPath(const QString &programDir);

// Defaults for a missing or unreadable file and for missing or unreadable
// values. The proxy password is read from its encrypted key; a clear value
// left by an older installation is still taken.
ProgramSettings loadProgramSettings(const QString &programDir);

// Writes every value; the proxy password only encrypted (the key file is
// created on first use), and a clear password left in the file is removed.
// False when the key or the file could not be written.
bool saveProgramSettings(const QString &programDir, const ProgramSettings &settings);

} // namespace quendo::app
