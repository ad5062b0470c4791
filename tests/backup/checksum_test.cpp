// The checksums an archive carries for its files: damage that the layout
// alone does not show is refused before the client's files are touched,
// and archives without checksums are read as before.

#include "fixtures.h"

#include "backup/archiveerror.h"
#include "backup/archivereader.h"
#include "backup/archivewriter.h"
#include "backup/progress.h"
#include "backup/restorearchive.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test::backup {

namespace {

using quendo::backup::ArchiveError;
using quendo::backup::SilentProgress;

class ArchiveChecksumTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // The event-log folder lies inside the client folder, so one snapshot of the client folder
    // covers both restore targets.
    QString clientDir() const { return path(QStringLiteral("1000")); }
    QString eventLogDir() const { return clientDir() + QStringLiteral("/Kasse/Kasse_EventLog"); }

    // An archive of a compressible table and of random bytes (stored raw,
    // so no zlib check guards them).
    QByteArray writeOurs()
    {
        // The compressible table is stored compressed, and the 5000 random bytes are stored raw.
        // This gives one entry whose damage only the checksum can catch.
        writeFile(path(QStringLiteral("quelle/Kasse_Buch.DB")), tableLikeBytes(40000));
        writeFile(path(QStringLiteral("quelle/Kasse_Zufall.DB")), randomBytes(5000));
        SilentProgress progress;
        quendo::backup::writeArchive(
            path(QStringLiteral("gut.FZH")), QStringLiteral("T"),
            {path(QStringLiteral("quelle/Kasse_Buch.DB")), path(QStringLiteral("quelle/Kasse_Zufall.DB"))}, progress);
        return readFile(path(QStringLiteral("gut.FZH")));
    }

    void restore(const QByteArray &archive)
    {
        // Errors escape as exceptions; the tests catch them as ArchiveError.
        writeFile(path(QStringLiteral("x.FZH")), archive);
        SilentProgress progress;
        quendo::backup::restoreArchive(path(QStringLiteral("x.FZH")), {clientDir(), eventLogDir()}, progress);
    }

    QTemporaryDir m_dir;
};

TEST_F(ArchiveChecksumTest, ChangedNameOrContentIsRefusedBeforeAnythingIsTouched)
{
    const QByteArray good = writeOurs();
    // Copies the good archive and overwrites one byte at an offset from the first match of find.
    // If there is no match, the copy is returned unchanged, which the ASSERT_NE check then
    // rejects. For example, "kasse_buch.db" at offset 8 becomes "kasse_buxh.db", and "FILE:LIST"
    // at offset 8 becomes "FILE:LISU".
    const auto changed = [&good](const QByteArray &find, qsizetype offset, char to) {
        QByteArray a = good;
        const qsizetype at = a.indexOf(find);
        if (at >= 0)
            a[at + offset] = to;
        return a;
    };
    struct Case
    {
        const char *what;
        QByteArray bytes;
        const char *cause;
    };
    const std::vector<Case> cases{
        {"one byte of a name", changed("kasse_buch.db", 8, 'x'),
         "kasse_buch.db< stimmt nicht mit ihrer Prüfsumme überein"},
        {"one byte of raw content", changed(randomBytes(5000).mid(2000, 16), 3, 'x'),
         "kasse_zufall.db< stimmt nicht mit ihrer Prüfsumme überein"},
        {"name of the list", changed("FILE:LIST", 8, 'U'), "Die Prüfsummenliste fehlt"},
    };
    // Existing client files must survive every refused case unchanged, and no staging folder may
    // remain.
    writeFile(clientDir() + QStringLiteral("/Kasse_Buch.DB"), "bisher");
    writeFile(eventLogDir() + QStringLiteral("/Kasse_Sys202403.log"), "Zeile\n");
    const Tree before = snapshot(clientDir());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.bytes, good);
        try {
            restore(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.cause))) << e.text().toStdString();
        }
        EXPECT_EQ(snapshot(clientDir()), before);
        EXPECT_FALSE(QFileInfo::exists(quendo::backup::stagingFolder(clientDir())));
    }

    // The unchanged archive still restores, under the lowercased stored name.
    restore(good);
    EXPECT_EQ(readFile(clientDir() + QStringLiteral("/kasse_zufall.db")), randomBytes(5000));
}

TEST_F(ArchiveChecksumTest, ListIsTheLastEntryAndOnlyOurListIsChecked)
{
    const FixtureArchive ours = fixtureRead(writeOurs());
    ASSERT_TRUE(ours.ok);
    // Our archive has three entries, with the checksum list last. The header counts only the two
    // files, and listing the archive hides the list.
    ASSERT_EQ(ours.entries.size(), 3u);
    EXPECT_EQ(ours.entries[2].name, "FILE:LIST");
    EXPECT_EQ(ours.fileCount, 2); // the header counts the files only
    EXPECT_EQ(quendo::backup::listArchive(path(QStringLiteral("gut.FZH"))).size(), 2);

    // Another program's list and an archive without one are read as before.
    for (const bool foreignList : {false, true}) {
        SCOPED_TRACE(foreignList);
        std::vector<FixtureFile> files{
            {"c:\\q\\1000\\kasse_a.db", tableLikeBytes(3000), fatTime(2024, 1, 1, 1, 1, 2), {}}};
        if (foreignList)
            files.push_back({"FILE:LIST", "kasse_a.db 3000\r\n", fatTime(2024, 1, 1, 1, 1, 2), {}});
        // A foreign list, or no list at all, must restore without throwing and give back the
        // file's bytes.
        QByteArray archive = fixtureWrite("T", files);
        if (foreignList) // the header counts the file only: 3000 bytes, one file
            archive.replace(4 + 1, 8, QByteArray("\xb8\x0b\x00\x00\x01\x00\x00\x00", 8));
        restore(archive);
        EXPECT_EQ(readFile(clientDir() + QStringLiteral("/kasse_a.db")), tableLikeBytes(3000));
    }
}

} // namespace

} // namespace quendo::test::backup
