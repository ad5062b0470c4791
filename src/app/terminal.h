#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace quendo::app {

// Draws the number of a new terminal id, 0..99999998.
using RandomSource = std::function<quint32()>;

inline constexpr QLatin1String kTerminalFileName{"Terminal_Kasse.INI"};

// A new terminal id: the drawn number with leading zeros to 8 digits.
// Without a source, the system's random generator draws.
QString BuildTerminalID(const RandomSource &random = {});

// Terminal_Kasse.INI in the application-data directory.
QString terminalFilePath(const QString &appDataDir);
bool terminalFileExists(const QString &appDataDir);

// Writes TerminalID, ByUser "System" and Mod (the moment of writing) into
// section System. terminalId is the id held for the run; when it is empty a
// new one is built and kept there. False when the file could not be written.
bool SaveInitialTerminalFile(const QString &appDataDir, QString &terminalId, const QDateTime &now,
                             const RandomSource &random = {});

// The stored terminal id; a new one (held for the run, not written) when the
// file has none.
QString LoadTerminalFile(const QString &appDataDir, const RandomSource &random = {});

// Per-workstation screen-scaling settings, kept beside the shared program so
// an administrator can see and edit every workstation's file in one place.
struct TerminalSettings
{
    int defaultWidth = 1280;
    int defaultHeight = 1024;
    int defaultMinFontSize = 8;
    int defaultMaxFontSize = 12;
    bool doMenu = true;
    bool doDialogs = true;

    friend bool operator==(const TerminalSettings &, const TerminalSettings &) = default;
};

// programDir + "/TerminalSettings/" + id + "_Settings.INI"
QString terminalSettingsPath(const QString &programDir, const QString &terminalId);
// Section Scaling; defaults for missing keys or file.
TerminalSettings LoadTerminalSettings(const QString &programDir, const QString &terminalId);
// Creates the folder TerminalSettings when missing.
bool SaveTerminalSettings(const QString &programDir, const QString &terminalId, const TerminalSettings &settings);

// The percentage a screen is scaled by, for a screen of the given size and
// pixels per inch and the size the screens were laid out for. Empty when the
// screen is smaller than the layout in either direction: then nothing is
// scaled. Wider screens are enlarged by their width ratio unless their
// resolution is above 96 dpi (then 100); a screen exactly as wide as the
// layout is shrunk by its dpi above 96 (1280 wide at 120 dpi: 76).
std::optional<int> scalingPercent(int screenWidth, int screenHeight, int dpi, int defaultWidth, int defaultHeight);

} // namespace quendo::app
