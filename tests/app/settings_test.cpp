/*
 * Tests the settings files. These are the terminal ID file in the application data folder, the
 * per-terminal scaling settings under the program directory, the program-wide INI with its
 * encrypted proxy password and key file, and the per-user INI sections, along with the scaling
 * percentage and the version texts. Random numbers come through a RandomSource, so drawing() makes
 * a terminal ID predictable. Every test works in its own temporary directory. Missing files and
 * unreadable values give the defaults, and logical values are read in several spellings.
 */
#include "app/programsettings.h"
#include "app/terminal.h"
#include "app/usersettings.h"
#include "app/version.h"

#include "support/filecontents.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quendo::app {
namespace {

// ASSERT_TRUE inside a void helper ends only the helper on failure; the file is closed, and so
// written out, when file leaves scope.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

using quendo::test::contentsOf;

// A RandomSource that always returns the given number.
RandomSource drawing(quint32 number)
{
    return [number] { return number; };
}

// --- terminal ---------------------------------------------------------------

TEST(TerminalId, PaddedWithZerosToEightDigits)
{
    // The drawn number is padded with zeros to eight digits; 0 gives eight zeros.
    EXPECT_EQ(BuildTerminalID(drawing(4711)), QStringLiteral("00004711"));
    EXPECT_EQ(BuildTerminalID(drawing(0)), QStringLiteral("00000000"));
    EXPECT_EQ(BuildTerminalID(drawing(99999998)), QStringLiteral("99999998"));

    // With the default source the result is still eight digits and at most 99999998.
    const QString drawn = BuildTerminalID();
    EXPECT_EQ(drawn.size(), 8);
    bool isNumber = false;
    EXPECT_LE(drawn.toUInt(&isNumber), 99999998u);
    EXPECT_TRUE(isNumber);
}

TEST(TerminalFile, InitialFileHoldsIdUserAndTimeAsPlainLines)
{
    QTemporaryDir appData;
    QString held;
    // An empty held ID is filled with the drawn one; 4711 becomes "00004711".
    ASSERT_TRUE(SaveInitialTerminalFile(appData.path(), held, QDateTime(QDate(2024, 3, 15), QTime(8, 5, 9)),
                                        drawing(4711)));
    EXPECT_EQ(held, QStringLiteral("00004711"));
    EXPECT_TRUE(terminalFileExists(appData.path()));

    const QByteArray text = contentsOf(appData.filePath(QStringLiteral("Terminal_Kasse.INI")));
    EXPECT_TRUE(text.startsWith("[System]\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nTerminalID=00004711\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nByUser=System\n")) << text.constData();
    // Mod holds the time given to SaveInitialTerminalFile as dd.MM.yyyy hh:mm:ss.
    EXPECT_TRUE(text.contains("\nMod=15.03.2024 08:05:09\n")) << text.constData();

    // The stored ID wins over the source, which would have given "00000001".
    EXPECT_EQ(LoadTerminalFile(appData.path(), drawing(1)), QStringLiteral("00004711"));
}

TEST(TerminalFile, HeldIdIsWrittenAndAMissingIdIsDrawnButNotWritten)
{
    QTemporaryDir appData;
    // Without a file the ID is drawn, 42 giving "00000042", but nothing is written.
    EXPECT_EQ(LoadTerminalFile(appData.path(), drawing(42)), QStringLiteral("00000042"));
    EXPECT_FALSE(terminalFileExists(appData.path()));

    QString held = QStringLiteral("12345678");
    ASSERT_TRUE(SaveInitialTerminalFile(appData.path(), held, QDateTime::currentDateTime(), drawing(1)));
    // A held ID that is not empty is kept and written; the source is not used.
    EXPECT_EQ(held, QStringLiteral("12345678"));
    EXPECT_EQ(LoadTerminalFile(appData.path()), QStringLiteral("12345678"));
}

TEST(TerminalSettingsFile, DefaultsThenRoundTripInItsOwnFolder)
{
    QTemporaryDir programDir;
    const QString id = QStringLiteral("00004711");
    // Without a file every setting is its default.
    EXPECT_EQ(LoadTerminalSettings(programDir.path(), id), TerminalSettings{});

    TerminalSettings changed;
    changed.defaultWidth = 1600;
    changed.defaultHeight = 1200;
    changed.defaultMinFontSize = 9;
    changed.defaultMaxFontSize = 14;
    changed.doMenu = false;
    changed.doDialogs = false;
    ASSERT_TRUE(SaveTerminalSettings(programDir.path(), id, changed));

    // Each terminal's file sits in the TerminalSettings folder, named by its ID.
    const QString path = programDir.filePath(QStringLiteral("TerminalSettings/00004711_Settings.INI"));
    EXPECT_EQ(terminalSettingsPath(programDir.path(), id), path);
    const QByteArray text = contentsOf(path);
    EXPECT_TRUE(text.startsWith("[Scaling]\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nDefaultWidth=1600\n")) << text.constData();
    EXPECT_EQ(LoadTerminalSettings(programDir.path(), id), changed);
}

TEST(TerminalSettingsFile, LogicalValuesInAnySpelling)
{
    QTemporaryDir programDir;
    QDir(programDir.path()).mkdir(QStringLiteral("TerminalSettings"));
    // DoMenu=N reads as false and yes as true; a width that is not a number falls back to the
    // default of 1280.
    writeFile(programDir.filePath(QStringLiteral("TerminalSettings/00000001_Settings.INI")),
              "[Scaling]\nDoMenu=N\nDoDialogs=yes\nDefaultWidth=breit\n");
    const TerminalSettings settings = LoadTerminalSettings(programDir.path(), QStringLiteral("00000001"));
    EXPECT_FALSE(settings.doMenu);
    EXPECT_TRUE(settings.doDialogs);
    EXPECT_EQ(settings.defaultWidth, 1280);
}

// percent is empty when no scaling is to be done.
struct ScalingCase
{
    int width;
    int height;
    int dpi;
    std::optional<int> percent;
};

TEST(Scaling, PercentageForScreenAndResolution)
{
    // Against the reference of 1280x1024: 1920 wide at 96 dpi gives 1920/1280 = 150 percent, and
    // 1600 at 72 dpi gives 125; a screen as wide as the reference scales by dpi instead, 100 at 96
    // dpi; too narrow or too low means none.
    const std::vector<ScalingCase> cases = {
        {1920, 1080, 96, 150},          // wider: width ratio
        {1920, 1080, 120, 100},         // wider but high resolution: unchanged
        {1600, 1200, 72, 125},          // below 96 dpi: width ratio as well
        {1280, 1024, 120, 76},          // exactly as wide: shrink by the extra dpi
        {1280, 1024, 96, 100},
        {1280, 1024, 72, 124},
        {1024, 768, 96, std::nullopt},  // smaller: no scaling
        {1920, 1000, 96, std::nullopt}, // not high enough
    };
    for (const auto &c : cases)
        EXPECT_EQ(scalingPercent(c.width, c.height, c.dpi, 1280, 1024), c.percent)
            << c.width << "x" << c.height << " " << c.dpi;
}

// --- program settings -------------------------------------------------------

class ProgramSettingsTest : public ::testing::Test
{
protected:
    // The INI and the key file for the proxy password sit side by side in the program directory.
    QString iniPath() const { return programDir.filePath(QStringLiteral("Vornal_Quendo.INI")); }
    QString keyPath() const { return programDir.filePath(QStringLiteral("Vornal_Quendo.key")); }

    QTemporaryDir programDir;
};

TEST_F(ProgramSettingsTest, MissingFileGivesDefaultsWithoutProxy)
{
    // A missing file gives the defaults: proxy off, every proxy field empty, both color schemes 0.
    const ProgramSettings settings = loadProgramSettings(programDir.path());
    EXPECT_EQ(settings.currentUrl, QStringLiteral("https://update.quendo.example/kasseupdate.ini"));
    EXPECT_FALSE(settings.useProxy);
    EXPECT_TRUE(settings.proxyIp.isEmpty());
    EXPECT_TRUE(settings.proxyPort.isEmpty());
    EXPECT_TRUE(settings.proxyUser.isEmpty());
    EXPECT_TRUE(settings.proxyPassword.isEmpty());
    EXPECT_FALSE(settings.tsModus);
    EXPECT_EQ(settings.colorSchema, 0);
    EXPECT_EQ(settings.tableColorSchema, 0);
    EXPECT_EQ(settings.tablePassword, QStringLiteral("kelvor"));
}

TEST_F(ProgramSettingsTest, ProxyDefaultsApplyOnlyWithProxyInUse)
{
    // With the proxy on but no address or port set, defaults are filled in for them.
    writeFile(iniPath(), "[System]\nUseProxy=Y\nProxyUser=meier\n");
    const ProgramSettings settings = loadProgramSettings(programDir.path());
    EXPECT_TRUE(settings.useProxy);
    EXPECT_EQ(settings.proxyIp, QStringLiteral("192.168.1.1"));
    EXPECT_EQ(settings.proxyPort, QStringLiteral("80"));
    EXPECT_EQ(settings.proxyUser, QStringLiteral("meier"));

    // With the proxy off, every proxy field comes back empty even though the file holds values.
    writeFile(iniPath(), "[System]\nUseProxy=0\nProxyIP=10.0.0.1\nProxyUser=meier\nProxyPassWord=alt\n");
    const ProgramSettings off = loadProgramSettings(programDir.path());
    EXPECT_TRUE(off.proxyIp.isEmpty());
    EXPECT_TRUE(off.proxyUser.isEmpty());
    EXPECT_TRUE(off.proxyPassword.isEmpty());
}

TEST_F(ProgramSettingsTest, LogicalValuesAndCaseOfNames)
{
    // Only these spellings count as true; any other word, and an empty value, reads as false.
    const std::vector<std::pair<const char *, bool>> cases = {
        {"TRUE", true},  {"yes", true}, {"Y", true},  {"1", true},     {"false", false},
        {"NO", false},   {"n", false},  {"0", false}, {"wahr", false}, {"", false},
    };
    for (const auto &[text, expected] : cases) {
        QTemporaryDir caseDir;
        writeFile(caseDir.filePath(QStringLiteral("Vornal_Quendo.INI")), QByteArray("[System]\nTSModus=") + text + "\n");
        EXPECT_EQ(loadProgramSettings(caseDir.path()).tsModus, expected) << text;
    }

    // File name, section and key in other cases are still found.
    writeFile(programDir.filePath(QStringLiteral("vornal_quendo.ini")), "[SYSTEM]\ncolorschema=3\nTableColorSchema=1\n");
    const ProgramSettings settings = loadProgramSettings(programDir.path());
    EXPECT_EQ(settings.colorSchema, 3);
    EXPECT_EQ(settings.tableColorSchema, 1);
}

TEST_F(ProgramSettingsTest, ProxyPasswordIsNeverStoredInClear)
{
    ProgramSettings settings;
    settings.useProxy = true;
    settings.proxyIp = QStringLiteral("10.0.0.1");
    settings.proxyPort = QStringLiteral("3128");
    settings.proxyUser = QStringLiteral("meier");
    // Euro sign and umlaut check that characters outside ASCII survive encryption.
    settings.proxyPassword = QStringLiteral("Geheim€ä42");
    settings.tablePassword = QStringLiteral("neu");
    ASSERT_TRUE(saveProgramSettings(programDir.path(), settings));

    const QByteArray text = contentsOf(iniPath());
    EXPECT_FALSE(text.contains("Geheim")) << text.constData();
    EXPECT_FALSE(text.contains("ProxyPassWord=")) << text.constData();
    EXPECT_TRUE(text.contains("\nProxyPassWordEnc=")) << text.constData();
    EXPECT_TRUE(text.contains("\nCurrent_URL=https://update.quendo.example/kasseupdate.ini\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nProxyIP=10.0.0.1\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nTablePassword=neu\n")) << text.constData();
    // Only the encrypted entry is written, never a clear one, and values are stored without
    // quotes.
    EXPECT_FALSE(text.contains('"')) << text.constData();

    const QFileInfo key(keyPath());
    ASSERT_TRUE(key.isFile());
    // The workstations' users share a group; nobody else may read the key.
    EXPECT_EQ(key.permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());

    EXPECT_EQ(loadProgramSettings(programDir.path()), settings);

    // Without its key the password is unreadable, and nothing breaks.
    QFile::remove(keyPath());
    // Without the key file the password reads as empty, and loading still succeeds.
    EXPECT_TRUE(loadProgramSettings(programDir.path()).proxyPassword.isEmpty());
}

TEST_F(ProgramSettingsTest, ClearPasswordOfAnOlderFileIsReadAndReplacedOnSave)
{
    // An older file holds the password in clear and a key the program does not know.
    writeFile(iniPath(), "[System]\nUseProxy=TRUE\nProxyPassWord=alt\nEigenerSchluessel=bleibt\n");
    ProgramSettings settings = loadProgramSettings(programDir.path());
    EXPECT_EQ(settings.proxyPassword, QStringLiteral("alt"));

    ASSERT_TRUE(saveProgramSettings(programDir.path(), settings));
    const QByteArray text = contentsOf(iniPath());
    EXPECT_FALSE(text.contains("ProxyPassWord=")) << text.constData();
    // Saving replaces the clear entry with an encrypted one and keeps the unknown key.
    EXPECT_TRUE(text.contains("EigenerSchluessel=bleibt")) << text.constData();
    EXPECT_EQ(loadProgramSettings(programDir.path()).proxyPassword, QStringLiteral("alt"));

    // A second save keeps using the same key.
    const QByteArray key = contentsOf(keyPath());
    ASSERT_TRUE(saveProgramSettings(programDir.path(), settings));
    // An existing key file is reused, so values encrypted earlier stay readable.
    EXPECT_EQ(contentsOf(keyPath()), key);
    EXPECT_EQ(loadProgramSettings(programDir.path()).proxyPassword, QStringLiteral("alt"));
}

// --- per-user settings ------------------------------------------------------

class UserSettingsTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath(QStringLiteral("user.ini")); }

    QTemporaryDir dir;
};

TEST_F(UserSettingsTest, SortChoiceDefaultsAndRoundTrip)
{
    SortSettings sort(userSettingsFile(path()));
    // Defaults: sort parameter 1, sort dialog shown.
    EXPECT_EQ(sort.sortParam(), 1);
    EXPECT_FALSE(sort.notShowSortDialog());

    sort.write(0, true);
    EXPECT_EQ(sort.sortParam(), 0);
    EXPECT_TRUE(sort.notShowSortDialog());
    // Sort parameters 0 and 1 map to the choices A and B.
    EXPECT_EQ(SortSettings::choiceFor(0), QLatin1Char('A'));
    EXPECT_EQ(SortSettings::choiceFor(1), QLatin1Char('B'));

    QSettings raw(path(), QSettings::IniFormat);
    // The parameter is stored as the string "0" under a fixed path with a version number.
    EXPECT_EQ(raw.value(QStringLiteral("Software/Vornal/Vornal-Quendo/1.0.0.0/SortParam")).toString(), QStringLiteral("0"));
}

TEST_F(UserSettingsTest, FormStateKeepsValuesPerFormWithLogicalWords)
{
    FormState buchungen(QStringLiteral("TBuchungen"), userSettingsFile(path()));
    // Two forms share one file but keep their values in separate sections named after the form.
    FormState kas(QStringLiteral("TKAS"), userSettingsFile(path()));
    buchungen.writeString(QStringLiteral("Konto"), QStringLiteral("1000"));
    buchungen.writeInteger(QStringLiteral("Left"), 120);
    buchungen.writeBool(QStringLiteral("Checked"), true);

    EXPECT_EQ(buchungen.readString(QStringLiteral("Konto")), QStringLiteral("1000"));
    EXPECT_EQ(buchungen.readInteger(QStringLiteral("Left")), 120);
    EXPECT_TRUE(buchungen.readBool(QStringLiteral("Checked")));
    // The other form does not see Konto and gets the given default.
    EXPECT_EQ(kas.readString(QStringLiteral("Konto"), QStringLiteral("leer")), QStringLiteral("leer"));

    QSettings raw(path(), QSettings::IniFormat);
    // true is stored as the word TRUE.
    EXPECT_EQ(raw.value(QStringLiteral("Software/Vornal-Software/Kasse/TBuchungen/Checked")).toString(),
              QStringLiteral("TRUE"));

    const std::vector<std::pair<const char *, bool>> words = {
        {"YES", true}, {"Y", true}, {"TRUE", true}, {"NO", false}, {"N", false}, {"FALSE", false}};
    for (const auto &[word, expected] : words) {
        raw.setValue(QStringLiteral("Software/Vornal-Software/Kasse/TKAS/Flag"), QString::fromLatin1(word));
        raw.sync();
        // The default is the opposite of the expected value, so falling back to it would fail the
        // check.
        EXPECT_EQ(kas.readBool(QStringLiteral("Flag"), !expected), expected) << word;
    }
}

// --- version ----------------------------------------------------------------

TEST(Version, TextsFromTheBuild)
{
    // Plain and dotted version texts, and the report note with the given year.
    EXPECT_EQ(versionText(), QStringLiteral("1.0.0 Build 1"));
    EXPECT_EQ(dottedVersion(), QStringLiteral("1.0.0.1"));
    EXPECT_EQ(reportCreationNote(2024), QStringLiteral("erstellt mit Vornal Quendo' - © Vornal Software 2024"));
}

} // namespace
} // namespace quendo::app
