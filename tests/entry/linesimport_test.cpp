// quendo-admin lines import as a real process: which registers it books
// into, what a refused file leaves behind, and a kill at any moment.

#include "entryfixture.h"

#include "common/money.h"
#include "entry/linefields.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/adminrun.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace quendo::test {
namespace {

namespace f = entry::fields;

// The entry tests' comparison of two folder states.
struct FolderStates : EntryFixture
{
    using EntryFixture::changedFiles;
};

// One demo installation for the suite; every test works on a copy of it and
// books into the side register, which has no lines yet.
class LinesImportTest : public ::testing::Test
{
protected:
    // Builds the demo installation once for the whole suite and finds the side register in the
    // output of register list. That output has one line per register, with the number in tab field
    // 0 and the name in field 1. If several lines are named Nebenkasse, the last one wins. If none
    // is, s_nummer stays empty and every SetUp fails.
    static void SetUpTestSuite()
    {
        // Allocated here and deleted only in TearDownTestSuite, so the master demo outlives every
        // test and each test copies from it.
        s_demo = new QTemporaryDir;
        const AdminRun demo = runAdmin({"demo", s_demo->path() + "/demo"}, {s_demo->path(), {}, true});
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
        const AdminRun list = runAdmin({"register", "list", "--dir", s_demo->path() + "/demo", "--client", "1000"});
        ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
        for (const QString &line : list.out.split('\n', Qt::SkipEmptyParts))
            if (line.section('\t', 1, 1) == "Nebenkasse")
                s_nummer = line.section('\t', 0, 0);
    }
    static void TearDownTestSuite() { delete s_demo; }

    // The order matters: a missing register or temporary folder stops the test before any copy is
    // made. Each test then starts on its own untouched copy named demo.
    void SetUp() override
    {
        ASSERT_FALSE(s_nummer.isEmpty());
        ASSERT_TRUE(m_dir.isValid());
        freshCopy("demo");
    }

    // A copy of the demo in folder name becomes the installation worked on.
    void freshCopy(const QString &name)
    {
        // m_program is set before copying because programDir() builds every target path. A later
        // call with another name leaves the earlier copy in m_dir but points all helpers at the
        // new one.
        m_program = m_dir.path() + '/' + name;
        const QString from = s_demo->path() + "/demo";
        QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Strips the source prefix and appends the rest to the copy. For example, from/1000/x
            // becomes programDir()/1000/x.
            const QString target = programDir() + path.mid(from.size());
            // Folders are made even when empty, so the copy matches the source. Files also make
            // their parent path first, so the copy does not depend on the order the iterator
            // yields entries.
            if (it.fileInfo().isDir())
                ASSERT_TRUE(QDir().mkpath(target));
            else
                ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()) && QFile::copy(path, target))
                    << target.toStdString();
        }
    }

    QString programDir() const { return m_program; }
    QString clientDir() const { return programDir() + "/1000"; }
    QString year() const { return QString::number(QDate::currentDate().year()); }

    QStringList importArgs(const QString &file) const
    {
        return {"lines", "import", "--dir", programDir(), "--client", "1000", "--register", s_nummer, "--file", file};
    }

    // A file of count receipts of today, each split in two rows.
    QString writeFile(const QString &name, int count, int firstNumber, const QByteArray &extraRow = {}) const
    {
        // Rows are separated by semicolons and amounts use a decimal comma. Only the first row of
        // each receipt carries a date and a number.
        QByteArray csv = "Belegdatum;Belegnummer;EA;Brutto;MWSTSCHL;KTONR;KSTNR;KTR;Buchungstext\n";
        const QByteArray today = QDate::currentDate().toString("dd.MM.yyyy").toLatin1();
        // Receipt i gets number firstNumber + i and a gross amount of 10,00. Its two split rows of
        // 7,50 and 2,50 add up to that amount. With count 2 the file has 1 header row plus 2 × 3
        // receipt rows, which is 7 lines.
        for (int i = 0; i < count; ++i) {
            csv += today + ';' + QByteArray::number(firstNumber + i) + ";E;10,00;0;8400;;;Verkauf\n";
            csv += ";;;7,50;0;8400;;;Waren\n;;;2,50;0;8400;;;Leergut\n";
        }
        // extraRow is appended after all receipts as it stands, so it must bring its own trailing
        // newline.
        csv += extraRow;
        const QString path = m_dir.path() + '/' + name;
        QFile file(path);
        // Uses EXPECT rather than ASSERT because the function returns a value. A failed write
        // still returns the path and marks the test failed.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(csv) == csv.size());
        return path;
    }

    // Every file and folder below the client folder with its content.
    QMap<QString, QByteArray> clientState() const
    {
        // Keys are paths relative to the client folder. Values are a SHA-256 of each file, or a
        // fixed marker for folders and unreadable files. Two snapshots therefore differ exactly
        // where a file was added, removed or changed.
        QMap<QString, QByteArray> state;
        QDirIterator it(clientDir(), QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QByteArray content = "folder";
            if (it.fileInfo().isFile()) {
                QFile file(path);
                content = file.open(QIODevice::ReadOnly)
                              ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                              : QByteArray("unreadable");
            }
            state.insert(path.mid(clientDir().size()), content);
        }
        return state;
    }

    // Works on the register table for the current calendar year, so the copy must hold that year's
    // table. The row is found by its register number, the listed fields are set and the row is
    // posted.
    void setRegisterFlags(const QStringList &trueFields, const QStringList &falseFields)
    {
        store::Table kassen;
        kassen.setDirectory(clientDir());
        kassen.setTableName(store::tables::registerTable(year()));
        kassen.open();
        ASSERT_TRUE(kassen.locate("Nummer", {s_nummer}));
        kassen.edit();
        for (const QString &name : trueFields)
            kassen.fieldByName(name).setBoolean(true);
        for (const QString &name : falseFields)
            kassen.fieldByName(name).setBoolean(false);
        ASSERT_TRUE(kassen.post());
    }

    QTemporaryDir m_dir;
    QString m_program;
    static inline QTemporaryDir *s_demo = nullptr;
    static inline QString s_nummer;
};

// A closed register and one handed to accounting take no lines from a file,
// as the entry screen does not offer them; nothing in the client folder moves.
TEST_F(LinesImportTest, AClosedOrExportedRegisterIsRefused)
{
    struct Case
    {
        const char *name;
        QStringList set, cleared;
    };
    // The closed case sets Abschluss and also clears Aktuell. The exported case only sets
    // ExportFibu.
    const Case cases[] = {
        {"closed", {"Abschluss"}, {"Aktuell"}},
        {"exported to accounting", {"ExportFibu"}, {}},
    };
    // The file lies at the root of m_dir, outside every client folder, so it never shows up in
    // clientState. It is written once and reused for both cases.
    const QString file = writeFile("zeilen.csv", 2, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own copy, so the flags set for the first case do not carry into the
        // second.
        ASSERT_NO_FATAL_FAILURE(freshCopy(QLatin1String(c.name)));
        ASSERT_NO_FATAL_FAILURE(setRegisterFlags(c.set, c.cleared));
        // The snapshot is taken after the flags are posted, so only changes made by the import
        // itself count.
        const auto before = clientState();
        const AdminRun run = runAdmin(importArgs(file));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.trimmed(),
                  QStringLiteral("Fehler: Die Kasse %1 ist abgeschlossen oder exportiert; in sie kann "
                                 "nicht gebucht werden.")
                      .arg(s_nummer));
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(FolderStates::changedFiles(before, clientState()), QStringList{});
    }
}

// A register whose booking and split tables do not exist yet: a refused file
// leaves the client folder byte for byte as it was; an accepted one makes
// the tables with its lines.
TEST_F(LinesImportTest, ARefusedFileLeavesTheClientFolderAsItWas)
{
    // Removes both tables, so the import itself would have to create them. The refused run must
    // not leave them behind.
    for (const QString &name : {store::tables::bookingTable(s_nummer), store::tables::splitTable(s_nummer)})
        if (store::tableExists(clientDir(), name))
            store::deleteTable(clientDir(), name);
    const QByteArray today = QDate::currentDate().toString("dd.MM.yyyy").toLatin1();
    const QString refused = writeFile("falsch.csv", 2, 1, today + ";9;E;abc;0;8400;;;Verkauf\n");
    const auto before = clientState();
    const AdminRun run = runAdmin(importArgs(refused));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.trimmed(), "Fehler: Zeile 8: Ungültiger Betrag: abc");
    EXPECT_EQ(FolderStates::changedFiles(before, clientState()), QStringList{});

    const AdminRun accepted = runAdmin(importArgs(writeFile("richtig.csv", 2, 1)));
    ASSERT_EQ(accepted.exitCode, 0) << accepted.err.toStdString();
    // The output counts receipts, not file rows: 2 receipts made of 6 rows give "2".
    EXPECT_EQ(accepted.out.trimmed(), "2");
    EXPECT_TRUE(store::tableExists(clientDir(), store::tables::bookingTable(s_nummer)));
    EXPECT_TRUE(store::tableExists(clientDir(), store::tables::splitTable(s_nummer)));
}

// The list shows the stored lines in line order and the balance over them;
// a line marked deleted is neither shown nor counted.
TEST_F(LinesImportTest, ListShowsTheStoredLinesAndTheirBalance)
{
    const QStringList listArgs{"lines", "list", "--dir", programDir(), "--client", "1000", "--register", s_nummer};
    // The last listed line is "Saldo;amount". Everything after the first semicolon is parsed, and
    // an unparsable amount yields -1.0.
    const auto balance = [](const QStringList &lines) {
        return common::parseAmount(lines.last().section(';', 1)).value_or(-1.0);
    };
    const AdminRun before = runAdmin(listArgs);
    ASSERT_EQ(before.exitCode, 0) << before.err.toStdString();
    const QStringList old = before.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(old.last().startsWith("Saldo;"));

    // Numbers from 90001 upward keep the new receipts apart from the demo's own lines.
    ASSERT_EQ(runAdmin(importArgs(writeFile("zeilen.csv", 2, 90001))).exitCode, 0);
    const AdminRun after = runAdmin(listArgs);
    ASSERT_EQ(after.exitCode, 0) << after.err.toStdString();
    const QStringList listed = after.out.split('\n', Qt::SkipEmptyParts);
    // Only the two receipt lines are listed; their split rows are not.
    ASSERT_EQ(listed.size(), old.size() + 2);
    // Every old line except Saldo is unchanged. The new lines sit at old.size()-1 and old.size(),
    // just before the new Saldo line, and fields 2–3 hold the number and EA.
    EXPECT_EQ(listed.mid(0, old.size() - 1), old.mid(0, old.size() - 1));
    EXPECT_EQ(listed.at(old.size() - 1).section(';', 2, 3), "90001;E");
    EXPECT_EQ(listed.at(old.size()).section(';', 2, 3), "90002;E");
    // Two receipts of 10,00 each raise the balance by 20.
    EXPECT_DOUBLE_EQ(balance(listed), balance(old) + 20.0);

    {
        store::Table lines;
        lines.setDirectory(clientDir());
        lines.setTableName(store::tables::bookingTable(s_nummer));
        lines.open();
        ASSERT_TRUE(lines.locate("BelegNummer", {"90001"}));
        lines.edit();
        // Setting L1 is how a line is marked deleted here.
        lines.fieldByName("L1").setBoolean(true);
        ASSERT_TRUE(lines.post());
    }
    const QStringList marked = runAdmin(listArgs).out.split('\n', Qt::SkipEmptyParts);
    // One fewer line than after the import: 90002 moves up into 90001's slot, and the balance
    // rises by only 10.
    ASSERT_EQ(marked.size(), old.size() + 1);
    EXPECT_EQ(marked.at(old.size() - 1).section(';', 2, 3), "90002;E");
    EXPECT_DOUBLE_EQ(balance(marked), balance(old) + 10.0);
}

// An import of lines with split lines killed at any moment: the lines of the
// file and their split lines are there together or not at all, and the
// register's balance matches its lines.
TEST_F(LinesImportTest, AnImportKilledAtAnyMomentLeavesLinesAndSplitLinesTogether)
{
    constexpr int kRows = 60;
    // One run to the end tells how long a run takes here.
    QElapsedTimer timer;
    timer.start();
    // This timing run books into the default copy. freshCopy("kill") follows, so these lines never
    // count below.
    const AdminRun whole = runAdmin(importArgs(writeFile("messen.csv", kRows, 1)));
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    // Converts to microseconds and uses the result as the upper bound for the random delay before
    // each kill. The bound includes process start.
    const qint64 runMicros = timer.nsecsElapsed() / 1000;

    ASSERT_NO_FATAL_FAILURE(freshCopy("kill"));
    // Removing the tables starts the count at zero, so imported can track exactly what the killed
    // rounds stored.
    for (const QString &name : {store::tables::bookingTable(s_nummer), store::tables::splitTable(s_nummer)})
        if (store::tableExists(clientDir(), name))
            store::deleteTable(clientDir(), name);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    int imported = 0;
    // Rounds 0 to 11 are killed after a random delay; round 12 runs to the end.
    for (int round = 0; round <= 12; ++round) {
        SCOPED_TRACE(round);
        // Round r uses numbers 1000·(r+1) to 1000·(r+1)+59. For example, round 0 uses 1000–1059
        // and round 1 uses 2000–2059, so no two rounds share a receipt number and each number
        // identifies its own split rows.
        const QString file = writeFile(QStringLiteral("runde%1.csv").arg(round), kRows, 1000 * (round + 1));
        if (round < 12) {
            QProcess process;
            process.setProcessEnvironment(env);
            process.start(adminExecutable(), importArgs(file));
            ASSERT_TRUE(process.waitForStarted());
            // The delay is drawn from [0, runMicros), so the kill can land before, during or after
            // the import.
            usleep(useconds_t(QRandomGenerator::global()->bounded(runMicros)));
            ::kill(pid_t(process.processId()), SIGKILL);
            process.waitForFinished(-1);
            // A process that finished before the signal reports NormalExit and must have
            // succeeded. A killed one reports a crash, which is accepted.
            if (process.exitStatus() == QProcess::NormalExit) {
                ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            }
        } else {
            // Whatever the kills left, the next import goes through.
            const AdminRun last = runAdmin(importArgs(file));
            ASSERT_EQ(last.exitCode, 0) << last.err.toStdString();
        }

        QMap<QString, int> splitCount;
        QMap<QString, double> splitSum;
        // Split rows are counted and summed per receipt number before the booking table is walked.
        if (store::tableExists(clientDir(), store::tables::splitTable(s_nummer))) {
            store::Table splits;
            splits.setDirectory(clientDir());
            splits.setTableName(store::tables::splitTable(s_nummer));
            splits.open();
            for (splits.first(); !splits.eof(); splits.next()) {
                const QString key = splits.fieldByName(f::kBelegnummer2).asString();
                ++splitCount[key];
                splitSum[key] += splits.fieldByName(f::kBrutto).asFloat();
            }
        }
        int lines = 0;
        double total = 0.0;
        if (store::tableExists(clientDir(), store::tables::bookingTable(s_nummer))) {
            store::Table booking;
            booking.setDirectory(clientDir());
            booking.setTableName(store::tables::bookingTable(s_nummer));
            booking.open();
            for (booking.first(); !booking.eof(); booking.next()) {
                ++lines;
                total += booking.fieldByName(f::kBrutto).asFloat();
                const QString key = booking.fieldByName(f::kBelegnummer2).asString();
                // Each stored line must carry JA in A1.
                ASSERT_EQ(booking.fieldByName(f::kA1).asString(), "JA");
                // Each line needs exactly two split rows summing to 10.0. Its key is then removed,
                // so any key left over is a split row without its line, and a repeated line key
                // finds a count of 0.
                ASSERT_EQ(splitCount.value(key), 2) << key.toStdString();
                ASSERT_DOUBLE_EQ(splitSum.value(key), 10.0);
                splitCount.remove(key);
            }
        }
        EXPECT_TRUE(splitCount.isEmpty())
            << "split lines without their line: " << splitCount.keys().join(' ').toStdString();
        // A file lands whole or not at all, so the line count is always a multiple of 60.
        EXPECT_EQ(lines % kRows, 0) << lines;
        // Kills never remove lines stored by earlier rounds.
        EXPECT_GE(lines, imported);
        imported = lines;
        store::Table kassen;
        kassen.setDirectory(clientDir());
        kassen.setTableName(store::tables::registerTable(year()));
        kassen.open();
        ASSERT_TRUE(kassen.locate("Nummer", {s_nummer}));
        // The register balance must equal the carried-forward amount plus every line's gross. For
        // example, two files landed give 120 × 10 = 1200 above Vortrag.
        EXPECT_DOUBLE_EQ(kassen.fieldByName("Bestand").asFloat(), kassen.fieldByName("Vortrag").asFloat() + total);
    }
    // Round 12 runs uninterrupted, so at least one full file must be stored.
    EXPECT_GE(imported, kRows);
}

} // namespace
} // namespace quendo::test
