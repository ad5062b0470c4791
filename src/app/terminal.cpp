/*
 * Keeps the workstation's identity and screen scaling. The terminal id is a random eight-digit
 * number kept in an INI file in the application-data folder, and the per-terminal scaling settings
 * live in a TerminalSettings folder under the program directory, in a file named after that id.
 * The id therefore has to be loaded or built before the settings can be found, and scalingPercent
 * then compares the layout size from those settings with the screen's measurements.
 */
#include "terminal.h"

#include "common/dates.h"
#include "common/filemodes.h"
#include "common/filenames.h"
#include "common/inisection.h"
#include "common/text.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>

namespace quendo::app {

namespace {

// bounded() excludes its argument, so the system generator never yields more than eight digits.
constexpr quint32 kTerminalIdBound = 99999999; // exclusive: ids 0..99999998

QString scalingSection()
{
    return QStringLiteral("Scaling");
}

} // namespace

QString BuildTerminalID(const RandomSource &random)
{
    // A number from a given source is used just as drawn; padding only adds leading zeros, e.g.
    // 4711 becomes "00004711".
    const quint32 number = random ? random() : QRandomGenerator::global()->bounded(kTerminalIdBound);
    return common::PadLeft(QString::number(number), QStringLiteral("0"), 8);
}

QString terminalFilePath(const QString &appDataDir)
{
    return common::findIgnoringCase(appDataDir, kTerminalFileName);
}

bool terminalFileExists(const QString &appDataDir)
{
    return QFileInfo(terminalFilePath(appDataDir)).isFile();
}

bool SaveInitialTerminalFile(const QString &appDataDir, QString &terminalId, const QDateTime &now,
                             const RandomSource &random)
{
    // A new id is written back into the caller's variable, so the id used for the rest of the run
    // is the one that was saved.
    if (terminalId.isEmpty())
        terminalId = BuildTerminalID(random);
    common::IniSection ini(terminalFilePath(appDataDir), QStringLiteral("System"));
    ini.setText(QStringLiteral("TerminalID"), terminalId);
    ini.setText(QStringLiteral("ByUser"), QStringLiteral("System"));
    ini.setText(QStringLiteral("Mod"), common::formatDateTime(now));
    // The result of writing the file to disk is the function's result; the values set above are
    // not checked on their own.
    return ini.sync();
}

QString LoadTerminalFile(const QString &appDataDir, const RandomSource &random)
{
    const common::IniSection ini(terminalFilePath(appDataDir), QStringLiteral("System"));
    const QString id = ini.text(QStringLiteral("TerminalID")).trimmed();
    // A whitespace-only entry counts as missing, and the id built then is not saved here.
    return id.isEmpty() ? BuildTerminalID(random) : id;
}

QString terminalSettingsPath(const QString &programDir, const QString &terminalId)
{
    const QString folder = common::findIgnoringCase(programDir, QStringLiteral("TerminalSettings"));
    return common::findIgnoringCase(folder, terminalId + QStringLiteral("_Settings.INI"));
}

TerminalSettings LoadTerminalSettings(const QString &programDir, const QString &terminalId)
{
    // The struct's own initialisers supply the fallback for each missing key, e.g. 1280 by 1024
    // and font sizes 8 to 12.
    const TerminalSettings defaults;
    const common::IniSection ini(terminalSettingsPath(programDir, terminalId), scalingSection());
    TerminalSettings settings;
    settings.defaultWidth = ini.integer(QStringLiteral("DefaultWidth"), defaults.defaultWidth);
    settings.defaultHeight = ini.integer(QStringLiteral("DefaultHeight"), defaults.defaultHeight);
    settings.defaultMinFontSize = ini.integer(QStringLiteral("DefaultMinFontSize"), defaults.defaultMinFontSize);
    settings.defaultMaxFontSize = ini.integer(QStringLiteral("DefaultMaxFontSize"), defaults.defaultMaxFontSize);
    settings.doMenu = ini.logical(QStringLiteral("DoMenu"), defaults.doMenu);
    settings.doDialogs = ini.logical(QStringLiteral("DoDialogs"), defaults.doDialogs);
    return settings;
}

bool SaveTerminalSettings(const QString &programDir, const QString &terminalId, const TerminalSettings &settings)
{
    const QString folder = common::findIgnoringCase(programDir, QStringLiteral("TerminalSettings"));
    // When the folder cannot be created, nothing is written and the caller gets false.
    if (!common::makeFolders(folder))
        return false;
    common::IniSection ini(terminalSettingsPath(programDir, terminalId), scalingSection());
    ini.setInteger(QStringLiteral("DefaultWidth"), settings.defaultWidth);
    ini.setInteger(QStringLiteral("DefaultHeight"), settings.defaultHeight);
    ini.setInteger(QStringLiteral("DefaultMinFontSize"), settings.defaultMinFontSize);
    ini.setInteger(QStringLiteral("DefaultMaxFontSize"), settings.defaultMaxFontSize);
    ini.setLogical(QStringLiteral("DoMenu"), settings.doMenu);
    ini.setLogical(QStringLiteral("DoDialogs"), settings.doDialogs);
    return ini.sync();
}

std::optional<int> scalingPercent(int screenWidth, int screenHeight, int dpi, int defaultWidth, int defaultHeight)
{
    // Checking defaultWidth also keeps the division below from dividing by zero; 1024 wide against
    // a 1280 layout gives no value.
    if (defaultWidth <= 0 || screenWidth < defaultWidth || screenHeight < defaultHeight)
        return std::nullopt;
    // Example at 96 dpi: a 1280-wide screen gives 100, and at 144 dpi it gives 52.
    const int dpiAbove96 = dpi - 96;
    if (screenWidth == defaultWidth)
        return 100 - dpiAbove96;
    // Any screen wider than the layout at more than 96 dpi stays at 100 and is not enlarged.
    if (dpiAbove96 > 0)
        return 100;
    // Rounded to the nearest percent, e.g. 1920 / 1280 gives 150 and 1600 / 1280 gives 125.
    return static_cast<int>(std::lround(100.0 * screenWidth / defaultWidth));
}

} // namespace quendo::app
