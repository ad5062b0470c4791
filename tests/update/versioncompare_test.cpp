/*
 * Table checks for comparing versions, the texts for each verdict, parsing of the update
 * description's data section and the rule for plain file names. Each row of the version table is
 * one installed/offered pair with its expected verdict, and failing rows print both strings.
 */
#include "update/updatedescription.h"
#include "update/versioncompare.h"

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

using update::VersionVerdict;

// One row of the table: two version strings and the verdict expected from comparing them.
struct VersionCase
{
    const char *installed;
    const char *offered;
    VersionVerdict verdict;
};

TEST(VersionCompare, EveryRowOfTheTableAndNumbersNotTexts)
{
    // Shown by the rows: a change in the last two parts allows an update, a change in the first
    // two needs the CD, leading zeros do not count ("1.02" equals "1.2"), and empty strings,
    // non-digits or a fifth part are all Fehlerhaft.
    const VersionCase cases[] = {
        {"5.2.1.40", "5.2.1.41", VersionVerdict::UpdateMoeglich},
        {"5.2.1.40", "5.2.2.0", VersionVerdict::UpdateMoeglich},
        {"5.2.1.40", "5.3.0.1", VersionVerdict::CdUpdate},
        {"4.9.9.9", "5.0.0.0", VersionVerdict::CdUpdate},
        {"5.2.1.40", "5.2.1.40", VersionVerdict::Gleich},
        {"5.2.1.41", "5.2.1.40", VersionVerdict::InstalliertNeuer},
        {"6.0.0.0", "5.9.9.9", VersionVerdict::InstalliertNeuer},
        {"", "5.2.1.40", VersionVerdict::Fehlerhaft},
        {"5.2.1.40", "", VersionVerdict::Fehlerhaft},
        // Compared as texts "10" sorts before "9".
        {"1.0.9.0", "1.0.10.0", VersionVerdict::UpdateMoeglich},
        {"1.0.10.0", "1.0.9.0", VersionVerdict::InstalliertNeuer},
        {"1.0.0.9", "1.0.0.10", VersionVerdict::UpdateMoeglich},
        {"1.02.0.0", "1.2.0.0", VersionVerdict::Gleich},
        {"1.0.x.0", "1.0.1.0", VersionVerdict::Fehlerhaft},
        {"1.0.0.0.1", "1.0.0.0", VersionVerdict::Fehlerhaft},
    };
    // The loop goes on after a failure, so one run reports every row that does not match.
    for (const VersionCase &c : cases)
        EXPECT_EQ(update::compareVersions(QString::fromLatin1(c.installed), QString::fromLatin1(c.offered)), c.verdict)
            << c.installed << " / " << c.offered;
}

TEST(VersionCompare, LineTextsAndHint)
{
    EXPECT_EQ(update::versionLineText(VersionVerdict::Gleich),
              QStringLiteral("... Programmversionen Internet/Aktuell sind gleich."));
    EXPECT_EQ(update::versionLineText(VersionVerdict::CdUpdate),
              QStringLiteral("Installierte Version erfordert CD-Update."));
    // The hint puts the installed version first and the offered one second, with no blank after
    // either colon.
    EXPECT_EQ(update::versionHint(QStringLiteral("5.2.1.40"), QStringLiteral("5.2.1.41")),
              QStringLiteral("aktuelle Version:5.2.1.40 Internet:5.2.1.41"));
}

TEST(UpdateDescription, FoundOnlyWithAllFiveValues)
{
    // The key "filedate" is lower case but is still read, and the FileSize=9 in the section after
    // [data] must not replace 1234.
    const QByteArray complete = "; Kommentar\n[data]\nfiledate = 01.12.2026\nFileVersion=1.0.10.0\n"
                                "File=https://update.example/setup\nDestFile=setup\nFileSize=1234\n"
                                "FileSHA256=ab\nFileSignature=c2ln+/==\n[Anderes]\nFileSize=9\n";
    const update::UpdateDescription description = update::parseUpdateDescription(complete);
    EXPECT_TRUE(description.isFound());
    EXPECT_EQ(description.fileDate, QStringLiteral("01.12.2026"));
    EXPECT_EQ(description.fileSize, QStringLiteral("1234"));
    EXPECT_EQ(description.fileSignature, QStringLiteral("c2ln+/=="));
    // What a release writes reads back the same.
    EXPECT_EQ(update::parseUpdateDescription(description.toDataSection().toUtf8()).toDataSection(),
              description.toDataSection());

    QByteArray withoutSize = complete;
    // One of the five values left empty is enough for the description to count as not found.
    withoutSize.replace("FileSize=1234\n", "FileSize=\n");
    EXPECT_FALSE(update::parseUpdateDescription(withoutSize).isFound());
    // A page that is not an INI file, such as an HTML error page, also yields not found.
    EXPECT_FALSE(update::parseUpdateDescription("<html>404</html>").isFound());
}

TEST(UpdateDescription, DestFileMustBeAPlainName)
{
    // Rejected: empty, dot names, any forward or back slash, and absolute paths.
    for (const char *bad : {"", ".", "..", "../setup", "sub/setup", "..\\setup", "/tmp/setup"})
        EXPECT_FALSE(update::isPlainFileName(QString::fromLatin1(bad))) << bad;
    // Dots and hyphens inside a name are allowed.
    EXPECT_TRUE(update::isPlainFileName(QStringLiteral("quendo-setup-1.0.10.0")));
}

} // namespace
} // namespace quendo::test
