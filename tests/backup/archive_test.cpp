// The archive format on its own: what the writer puts into the file, what
// the reader accepts and refuses, and exchange with an independent reading
// and writing of the layout.

#include "fixtures.h"

#include "backup/archiveerror.h"
#include "backup/archiveformat.h"
#include "backup/archivereader.h"
#include "backup/archivewriter.h"
#include "backup/progress.h"
#include "backup/restorearchive.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace quendo::test::backup {

namespace {

using quendo::backup::ArchiveError;
using quendo::backup::SilentProgress;

// Each test gets its own temporary folder holding client 1000 and its event log subfolder.
// restore() sends an archive into those two folders with no progress output.
class ArchiveTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QString clientDir() const { return path(QStringLiteral("1000")); }
    QString eventLogDir() const { return clientDir() + QStringLiteral("/Kasse/Kasse_EventLog"); }

    // A client with a table, an empty file and a protocol file.
    void makeClient()
    {
        // 40000 table-like bytes with a fixed time at an even second, so the packed time
        // round-trips exactly.
        writeFile(clientDir() + QStringLiteral("/Kasse_Buch.DB"), tableLikeBytes(40000),
                  QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
        writeFile(clientDir() + QStringLiteral("/Kasse_Leer.DB"), {});
        writeFile(eventLogDir() + QStringLiteral("/Kasse_Sys202403.log"), "Zeile\n");
    }

    quendo::backup::RestoreResult restore(const QString &archive, const quendo::backup::RestoreOptions &options = {})
    {
        SilentProgress progress;
        return quendo::backup::restoreArchive(archive, {clientDir(), eventLogDir()}, progress, options);
    }

    QTemporaryDir m_dir;
};

TEST_F(ArchiveTest, WriterLaysOutEdgeCasesAsTheFormatSays)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        std::vector<int> lengthsBefore; // parts before compression; negative: stored raw
    };
    // The empty file has no blocks. The 40000 table-like bytes are split into parts of at most
    // 16384 bytes (16384 + 16384 + 7232 = 40000), each compressed. The 16384 random bytes don't
    // compress, so they are stored raw as one block.
    const std::vector<Case> cases{
        {"kasse_leer.db", {}, {}},
        {"kasse_40000.db", tableLikeBytes(40000), {16384, 16384, 7232}},
        {"kasse_zufall.db", randomBytes(16384), {-16384}},
        {"kasse_kurz.db", "abc", {-3}}, // three bytes do not shrink
    };
    QStringList files;
    for (const Case &c : cases) {
        // Written at 10:20:31. The archive keeps 10:20:30, because packed times count seconds in
        // steps of two.
        writeFile(path(QString::fromLatin1(c.name)), c.content, QDateTime(QDate(2024, 3, 15), QTime(10, 20, 31)));
        files << path(QString::fromLatin1(c.name));
    }
    SilentProgress progress;
    const auto result = quendo::backup::writeArchive(path(QStringLiteral("a.FZH")), QStringLiteral("Titel"), files,
                                                     progress);

    // The file is parsed by the test's own reader, not the product's, so both must agree on every
    // byte of the layout.
    const FixtureArchive archive = fixtureRead(readFile(path(QStringLiteral("a.FZH"))));
    ASSERT_TRUE(archive.ok);
    EXPECT_EQ(archive.title, "Titel");
    EXPECT_EQ(archive.fileCount, 4);
    // The header's total is the sum of the file sizes: 40000 + 16384 + 3 = 56387, the empty file
    // adding nothing.
    EXPECT_EQ(archive.totalSize, 40000 + 16384 + 3);
    // The files, then the list of their checksums, which the header leaves out.
    ASSERT_EQ(archive.entries.size(), cases.size() + 1);
    EXPECT_EQ(archive.entries.back().name, "FILE:LIST");
    // dataBytes recomputes the size of the file data: 4 bytes per file, plus for each block its
    // 4-byte length and its stored bytes.
    qint64 dataBytes = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const FixtureEntry &e = archive.entries[i];
        EXPECT_EQ(e.name, QFileInfo(files[qsizetype(i)]).absoluteFilePath().toLower().toLatin1());
        EXPECT_EQ(e.marker.left(3), "EC2");
        EXPECT_EQ(e.packedTime, fatTime(2024, 3, 15, 10, 20, 30)); // two-second steps
        std::vector<int> lengths;
        dataBytes += 4;
        for (const FixtureBlock &b : e.blocks) {
            // A negative length marks a raw block whose size is its absolute value. A positive
            // length is the compressed size, so the size before compression is taken from the
            // decoded part.
            lengths.push_back(b.length < 0 ? b.length : int(b.part.size()));
            dataBytes += 4 + std::abs(b.length);
            if (b.length > 0) {
                EXPECT_LT(b.length, b.part.size()) << "a compressed block must shrink its part";
            }
        }
        EXPECT_EQ(lengths, cases[i].lengthsBefore);
        EXPECT_EQ(e.content(), cases[i].content);
    }
    // compressionRate is the rounded percentage saved: 100 minus dataBytes as a rounded percentage
    // of 56387. If dataBytes were 28194, it would be 100 - 50 = 50.
    EXPECT_EQ(result.dataBytes, dataBytes);
    EXPECT_EQ(result.compressionRate(), 100 - int(std::lround(100.0 * double(dataBytes) / (40000 + 16384 + 3))));
}

// An archive from the test's own writer, with Windows-style lower-case paths, is restored over an
// existing client whose files are spelled in mixed case.
TEST_F(ArchiveTest, ArchiveOfAnIndependentWriterIsRestored)
{
    const QByteArray table = tableLikeBytes(50000);
    const QByteArray archive = fixtureWrite("QUENDO-Backup Mandant 1000",
                                            {{"c:\\quendo\\1000\\kasse_buch.db", table, fatTime(2023, 12, 31, 23, 59, 58), {1}},
                                             {"c:\\quendo\\1000\\kasse_leer.db", {}, fatTime(2024, 1, 2, 3, 4, 6), {}},
                                             {"c:\\quendo\\1000\\kasse\\kasse_eventlog\\kasse_dasi202401.log",
                                              "Protokoll\n", fatTime(2024, 1, 2, 3, 4, 8), {}}},
                                            9);
    writeFile(path(QStringLiteral("fremd.FZH")), archive);
    // The client is made after the archive is built, so Kasse_Buch.DB and Kasse_Leer.DB already
    // exist and are replaced.
    makeClient();

    const auto result = restore(path(QStringLiteral("fremd.FZH")));

    EXPECT_EQ(result.restored, 3);
    EXPECT_EQ(result.inArchive, 3);
    // Each file keeps the spelling of the one it replaces, or the
    // catalogue's, so no second file differing in letter case appears.
    EXPECT_EQ(QDir(clientDir()).entryList(QDir::Files), (QStringList{"Kasse_Buch.DB", "Kasse_Leer.DB"}));
    // Kasse_Sys202403.log, made by makeClient but not in the archive, is gone: only the archive's
    // files remain in the log folder.
    EXPECT_EQ(QDir(eventLogDir()).entryList(QDir::Files), QStringList{"Kasse_Dasi202401.log"});
    EXPECT_EQ(readFile(clientDir() + QStringLiteral("/Kasse_Buch.DB")), table);
    // The packed 23:59:58 becomes the restored file's modification time.
    EXPECT_EQ(QFileInfo(clientDir() + QStringLiteral("/Kasse_Buch.DB")).lastModified(),
              QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
    EXPECT_EQ(readFile(eventLogDir() + QStringLiteral("/Kasse_Dasi202401.log")), "Protokoll\n");
    // The staging folder used while restoring is removed once the restore has finished.
    EXPECT_FALSE(QFileInfo::exists(quendo::backup::stagingFolder(clientDir())));
}

// The product's archive is read by the test's reader: contents and packed times must match. The
// product's lister then reports the sizes and times of the three files.
TEST_F(ArchiveTest, OurArchiveIsReadByAnIndependentReaderAndListed)
{
    makeClient();
    const QStringList files{clientDir() + QStringLiteral("/Kasse_Buch.DB"), clientDir() + QStringLiteral("/Kasse_Leer.DB"),
                            eventLogDir() + QStringLiteral("/Kasse_Sys202403.log")};
    SilentProgress progress;
    quendo::backup::writeArchive(path(QStringLiteral("b.FZH")), QStringLiteral("QUENDO-Backup Mandant 1000"), files,
                                 progress);

    const FixtureArchive archive = fixtureRead(readFile(path(QStringLiteral("b.FZH"))));
    ASSERT_TRUE(archive.ok);
    ASSERT_EQ(archive.entries.size(), 4u); // and the checksum list
    EXPECT_EQ(archive.entries[0].content(), readFile(files[0]));
    EXPECT_EQ(archive.entries[0].packedTime, fatTime(2024, 3, 15, 10, 20, 30));
    EXPECT_EQ(archive.entries[2].content(), "Zeile\n");

    // listArchive leaves out the checksum list, so only the three files appear.
    const auto listed = quendo::backup::listArchive(path(QStringLiteral("b.FZH")));
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].size, 40000);
    EXPECT_EQ(listed[1].size, 0);
    EXPECT_EQ(listed[0].modified, QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
}

// Damage of every kind is refused with its cause, and the client stays as it was.
TEST_F(ArchiveTest, BadArchivesAreRefusedWithTheirCauseAndChangeNothing)
{
    const std::vector<FixtureFile> good{{"/q/1000/kasse_a.db", tableLikeBytes(20000), fatTime(2024, 1, 1, 1, 1, 2), {}},
                                        {"/q/1000/kasse_b.db", "kurz", fatTime(2024, 1, 1, 1, 1, 2), {0}}};
    const QByteArray archive = fixtureWrite("T", good);
    // Offsets in the fixture layout: the total size is patched at 5, the file count at 9 and the
    // name length at 13. After the name, 4 more bytes lead to the first file's 4-byte marker. The
    // first block's 4-byte length follows the marker, and its data follows that length.
    const qsizetype firstMarker = 4 + 1 + 8 + 4 + good[0].name.size() + 4;
    const qsizetype firstBlockData = firstMarker + 4 + 4;
    const auto withName = [](const QByteArray &name) {
        return fixtureWrite("T", {{name, "x", fatTime(2024, 1, 1, 1, 1, 2), {}}});
    };
    const auto patched = [&archive](qsizetype at, const QByteArray &bytes) {
        QByteArray a = archive;
        a.replace(at, bytes.size(), bytes);
        return a;
    };
    struct Case
    {
        const char *what;
        QByteArray bytes;
        const char *cause;
    };
    // Each case gives the bytes handed to restore and a fragment of the error text expected. The
    // file count is patched to 3 while two files follow. The three parent-folder cases cover '/',
    // '\\' and a name ending in '..'.
    const std::vector<Case> cases{
        {"empty file", {}, "unvollständig"},
        {"cut in a block", archive.left(firstBlockData + 10), "unvollständig"},
        {"cut before the end mark", archive.chopped(2), "unvollständig"},
        {"wrong marker", patched(firstMarker, "ZIP"), "Invalid archive type"},
        {"damaged block", patched(firstBlockData + 20, "\xff\xff\xff\xff"), "nicht entpacken"},
        {"block too long", patched(firstMarker + 4, QByteArray("\x01\x50\x00\x00", 4)), "ungültige Länge"},
        {"file count", patched(4 + 1 + 4, QByteArray("\x03\x00\x00\x00", 4)), "nennt 3 Dateien"},
        {"total size", patched(4 + 1, QByteArray("\x00\x00\x00\x00", 4)), "nennt 0 Bytes"},
        {"bytes after the end", archive + "x", "weitere Daten"},
        {"negative name length", patched(4 + 1 + 8, QByteArray("\xff\xff\xff\xff", 4)), "ungültige Länge"},
        {"parent folder", withName("../../etc/kasse_x.db"), "übergeordneten"},
        {"parent folder, other separator", withName("c:\\quendo\\..\\kasse_x.db"), "übergeordneten"},
        {"name is a parent", withName("/q/.."), "übergeordneten"},
        {"NUL byte", withName(QByteArray("kasse_a.db\0/x", 13)), "Nullzeichen"},
        {"no file name", withName("/q/1000/"), "keinen Dateinamen"},
        {"further volume", withName("NEXT:DISK 2"), "mehrere Dateien"},
    };
    makeClient();
    // Taken once: after every refused archive the client tree must match it exactly, and no
    // staging folder may remain.
    const Tree before = snapshot(m_dir.path() + QStringLiteral("/1000"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path(QStringLiteral("bad.FZH")), c.bytes);
        try {
            restore(path(QStringLiteral("bad.FZH")));
            // Reached only if restore returned without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.cause))) << e.text().toStdString();
        }
        EXPECT_EQ(snapshot(m_dir.path() + QStringLiteral("/1000")), before);
        EXPECT_FALSE(QFileInfo::exists(quendo::backup::stagingFolder(clientDir())));
    }
}

// A restore that fails at any step, while writing the staged files or while
// swapping them in, leaves every file of the client as it was.
TEST_F(ArchiveTest, RestoreFailingAtAnyStepLeavesTheClientAsBefore)
{
    makeClient();
    SilentProgress progress;
    const QStringList files{clientDir() + QStringLiteral("/Kasse_Buch.DB"), eventLogDir() + QStringLiteral("/Kasse_Sys202403.log")};
    quendo::backup::writeArchive(path(QStringLiteral("gut.FZH")), QStringLiteral("T"), files, progress);
    // A file added since the backup, a file changed and the log folder removed. A complete restore
    // must delete, replace and recreate, and a failed one must undo all three.
    writeFile(clientDir() + QStringLiteral("/Kasse_Neu.DB"), "seit der Sicherung");
    writeFile(clientDir() + QStringLiteral("/Kasse_Buch.DB"), "geändert");
    QDir(eventLogDir()).removeRecursively(); // the restore has to create it
    const Tree before = snapshot(clientDir());

    // Write limits of 0, 100 and 39999, the last one byte under the table's 40000.
    for (const qint64 limit : {qint64(0), qint64(100), qint64(39999)}) {
        SCOPED_TRACE(limit);
        quendo::backup::RestoreOptions options;
        options.writeLimit = limit;
        EXPECT_THROW(restore(path(QStringLiteral("gut.FZH")), options), ArchiveError);
        EXPECT_EQ(snapshot(clientDir()), before);
    }

    int renames = 0;
    // Fails the first, second, third and later rename in turn through the injected rename, and
    // each failure must roll back completely. The loop ends at the first failAt that the restore
    // never reaches, which is the number of renames a successful restore makes.
    for (int failAt = 0;; ++failAt) {
        SCOPED_TRACE(failAt);
        renames = 0;
        quendo::backup::RestoreOptions options;
        options.rename = [&renames, failAt](const char *from, const char *to) {
            if (renames++ == failAt) {
                errno = EACCES;
                return -1;
            }
            return ::rename(from, to);
        };
        try {
            restore(path(QStringLiteral("gut.FZH")), options);
        } catch (const ArchiveError &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("kann nicht ersetzt werden"))) << e.text().toStdString();
            EXPECT_EQ(snapshot(clientDir()), before);
            EXPECT_FALSE(QFileInfo::exists(quendo::backup::stagingFolder(clientDir())));
            continue;
        }
        // The first index past the last rename: the restore went through.
        EXPECT_GE(failAt, 4);
        break;
    }
    // After the successful pass the table holds its saved bytes again and the file created since
    // the backup is gone.
    EXPECT_EQ(readFile(clientDir() + QStringLiteral("/Kasse_Buch.DB")), tableLikeBytes(40000));
    EXPECT_FALSE(QFileInfo::exists(clientDir() + QStringLiteral("/Kasse_Neu.DB")));
}

TEST_F(ArchiveTest, FailedOrCancelledBackupLeavesNoArchive)
{
    makeClient();
    const QStringList files{clientDir() + QStringLiteral("/Kasse_Buch.DB")};
    const QString target = path(QStringLiteral("ziel/x.FZH"));
    QDir().mkpath(QFileInfo(target).absolutePath());

    // A write limit of 1000 bytes, below the 40000-byte table, so the write must fail.
    quendo::backup::WriteOptions full;
    full.writeLimit = 1000;
    SilentProgress silent;
    EXPECT_THROW(quendo::backup::writeArchive(target, QStringLiteral("T"), files, silent, full), ArchiveError);

    struct CancelSecond : SilentProgress
    {
        int steps = 0;
        // Lets the first progress step go on and cancels at the second; the thrown error then
        // reports cancelled().
        bool step(const QString &, qint64) override { return ++steps < 2; }
    } cancelling;
    try {
        quendo::backup::writeArchive(target, QStringLiteral("T"), files, cancelling);
        ADD_FAILURE() << "not cancelled";
    } catch (const ArchiveError &e) {
        EXPECT_TRUE(e.cancelled());
    }

    // A missing input file throws as well.
    EXPECT_THROW(quendo::backup::writeArchive(target, QStringLiteral("T"), {path(QStringLiteral("fehlt.DB"))}, silent),
                 ArchiveError);
    // After all three failures the target folder holds no file, hidden ones included, so no
    // partial or temporary archive is left behind.
    EXPECT_TRUE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// 14:05:59 is stored as 14:05:58, because the seconds field counts two-second steps. A 1970 time
// lies before the FAT date range starting in 1980 and comes back as 1.1.1980 00:00.
TEST(ArchiveFormat, FatDateTimeRoundTripsInTwoSecondSteps)
{
    const QDateTime t(QDate(2024, 3, 31), QTime(14, 5, 59));
    EXPECT_EQ(quendo::backup::toFatDateTime(t), fatTime(2024, 3, 31, 14, 5, 58));
    EXPECT_EQ(quendo::backup::fromFatDateTime(quendo::backup::toFatDateTime(t)), QDateTime(QDate(2024, 3, 31), QTime(14, 5, 58)));
    EXPECT_EQ(quendo::backup::fromFatDateTime(quendo::backup::toFatDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0)))),
              QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
}

} // namespace

} // namespace quendo::test::backup
