/*
 * Tests the account import, which replaces a client's account, cost-centre and cost-unit tables
 * with the lines of a fixed-width text file. Free functions parse one line, judge whether lines
 * form an account file, decode the bytes and split them into lines. AccountImport::run joins these
 * with the booking lock, the fiscal year, the overwrite question, a progress display, the system
 * log and the change journal. Every failing case must leave the three tables byte for byte as they
 * were, which digest checks by hashing their files. The import also refuses a file that drops
 * numbers this year's lines use.
 */
#include "masterdata/accountimport.h"
#include "masterdata/bookednumbers.h"

#include "app/bookinglock.h"
#include "app/bookingtables.h"
#include "store/changejournal.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/adminrun.h"
#include "support/journalrows.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace quendo;
using namespace quendo::masterdata;
using quendo::test::ScriptedPrompts;

namespace {

namespace tables = store::tables;

// Station id handed to AccountImport; the lock test writes a lock from a different station.
const QString kStation = QStringLiteral("02-00-00-00-00-01");
// Same order as the fields of Counts: accounts, cost centres, cost units.
const QStringList kTargetTables = {tables::kKonten, tables::kKst, tables::kKtr};

// One fixed-width line: kind, number, short name, name, second name, flags.
QString line(const QString &kind, const QString &number, const QString &kbz, const QString &lbz1,
             const QString &flags = QStringLiteral("NNNNN"), const QString &lbz2 = {})
{
    // Columns: kind 0–1, number 2–11 zero-padded, short name 12–38, name 39–98, second name
    // 99–118, flags from 119. line("01", "4980", …) starts "010000004980". leftJustified does not
    // cut, so an overlong text shifts the later columns.
    return kind.leftJustified(2) + number.rightJustified(10, QLatin1Char('0')) + kbz.leftJustified(27) +
           lbz1.leftJustified(60) + lbz2.leftJustified(20) + flags;
}

// Row counts of the three target tables; == and << let EXPECT_EQ compare and print them.
struct Counts
{
    int konten = 0;
    int kst = 0;
    int ktr = 0;
    bool operator==(const Counts &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Counts &c)
{
    return os << c.konten << "/" << c.kst << "/" << c.ktr;
}

class AccountImportTest : public ::testing::Test
{
protected:
    // Adds a current fiscal year 2024, without which run refuses, and empties all three tables.
    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        session = install.session();
        store::Table gesch;
        gesch.setDirectory(session.clientDir);
        gesch.setTableName(tables::kGesch);
        gesch.open();
        gesch.append();
        gesch.fieldByName(QStringLiteral("Jahr")).setString(QStringLiteral("2024"));
        gesch.fieldByName(QStringLiteral("AKTUELL")).setBoolean(true);
        gesch.post();
        for (const QString &name : kTargetTables)
            fill(name, 0);
    }

    // Replaces the rows of a table with count rows numbered from 1.
    void fill(const QString &name, int count)
    {
        store::Table t;
        t.setDirectory(session.clientDir);
        t.setTableName(name);
        t.open();
        store::Transaction transaction({&t});
        t.emptyTable();
        for (int i = 1; i <= count; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("KTONR")).setInteger(i);
            t.fieldByName(QStringLiteral("LBZ1")).setString(QStringLiteral("alt %1").arg(i));
            t.post();
        }
        transaction.commit();
    }

    void fill(const Counts &counts)
    {
        fill(tables::kKonten, counts.konten);
        fill(tables::kKst, counts.kst);
        fill(tables::kKtr, counts.ktr);
    }

    Counts counts()
    {
        Counts c;
        int *target[] = {&c.konten, &c.kst, &c.ktr};
        for (int i = 0; i < 3; ++i) {
            store::Table t;
            t.setDirectory(session.clientDir);
            t.setTableName(kTargetTables.at(i));
            t.open();
            *target[i] = t.recordCount();
        }
        return c;
    }

    // Digest over every file of the three tables.
    QByteArray digest() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const QDir dir(session.clientDir);
        for (const QString &name : kTargetTables) {
            const QStringList files =
                dir.entryList({tables::baseName(name) + QStringLiteral(".*")}, QDir::Files, QDir::Name);
            EXPECT_FALSE(files.isEmpty()) << name.toStdString();
            for (const QString &file : files) {
                QFile f(dir.filePath(file));
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                hash.addData(file.toUtf8());
                hash.addData(f.readAll());
            }
        }
        return hash.result();
    }

    // Always the same path, truncated, so each case replaces the previous file.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = files.filePath(QStringLiteral("KONTEN.TXT"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    // CR LF between lines and after the last one, so the file ends with a line end.
    QString writeLines(const QStringList &lines)
    {
        return writeFile(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    }

    // The file choice returns path; an empty path is how the cancelled case below is run. The lock
    // check runs after every import, whatever its result.
    bool runImport(const QString &path, AccountImport::Progress progress = {})
    {
        AccountImport import(
            session, prompts, sysLog, [path] { return path; }, std::move(progress), [] { return kStation; });
        const bool imported = import.run();
        EXPECT_FALSE(QFileInfo::exists(session.eventLogDir + "/" + app::kBookingLockFileName))
            << "the lock is released at every end";
        return imported;
    }

    // The row of a number in a table, as "KTOART|KBZ|LBZ1|LBZ2|flags".
    QString row(const QString &table, qint64 number)
    {
        store::Table t;
        t.setDirectory(session.clientDir);
        t.setTableName(table);
        t.open();
        if (!t.locate(QStringLiteral("KTONR"), {number}))
            return QStringLiteral("missing");
        QString flags;
        // Same flag order as the flag columns of the file, J for true.
        for (const char *flag : {"Gesperrt", "Geloescht", "GUV", "KST", "L1"})
            flags += t.fieldByName(QLatin1String(flag)).asBoolean() ? QLatin1Char('J') : QLatin1Char('N');
        return QStringList{
            t.fieldByName(QStringLiteral("KTOART")).asString(), t.fieldByName(QStringLiteral("KBZ")).asString(),
            t.fieldByName(QStringLiteral("LBZ1")).asString(), t.fieldByName(QStringLiteral("LBZ2")).asString(), flags}
            .join(QLatin1Char('|'));
    }

    test::TempInstallation install;
    app::SessionContext session;
    ScriptedPrompts prompts;
    test::RecordingSysLog sysLog;
    QTemporaryDir files;
};

const QString kStart = QStringLiteral("Programmstart : Kontenimport");
const QString kEnd = QStringLiteral("Programmende : Kontenimport");
const QString kQuestion = QStringLiteral("Der Konten-/Kostenstellen-/Kostenträgerstamm enthält Daten!\n\r\n\r"
                                         "Möchten Sie diese Daten überschreiben?");
const QString kNoAccountFile = QStringLiteral("Die Datei beinhaltet keinen Kontenstamm. Abbruch.");

// One line of each target: kind 01 goes to the accounts, 09 to the cost centres, 10 to the cost
// units.
const QStringList kThreeLines = {
    line("01", "4980", "Kasse 2", "Bürobedarf", "NNNJN", "Zweitname"),
    line("09", "100", "KST", "Werkstatt"),
    line("10", "200", "KTR", "Auftrag", "JJJJJ"),
};

} // namespace

TEST(AccountImportLine, ColumnsAreReadByCharacterPosition)
{
    struct Case
    {
        const char *name;
        QString line;
        // target is 0 for accounts, 1 for cost centres, 2 for cost units.
        std::optional<QString> expected; // kind|number|kbz|lbz1|lbz2|flags|target, nothing when refused
    };
    const QString full = line("01", "4980", "Kasse", "Kunde Müller", "NNNJN", "zweite");
    // In the blanks case the flag columns read " Nx" and the last two are missing: blank gives J,
    // N gives N, x gives J, and each missing flag gives J, so JNJJJ. left(45) cuts the name after
    // six characters, "Kunde " trimmed to "Kunde".
    const Case cases[] = {
        {"flags NNNJN", full, "01|4980|Kasse|Kunde Müller|zweite|NNNJN|0"},
        {"kind 09 is a cost centre", line("09", "7", "a", "b"), "09|7|a|b||NNNNN|1"},
        {"kind 10 is a cost unit", line("10", "7", "a", "b"), "10|7|a|b||NNNNN|2"},
        {"other kinds are accounts", line("02", "7", "a", "b"), "02|7|a|b||NNNNN|0"},
        {"blanks and other letters are true", full.left(119) + " Nx", "01|4980|Kasse|Kunde Müller|zweite|JNJJJ|0"},
        {"short line: missing texts empty, flags true", full.left(45), "01|4980|Kasse|Kunde||JJJJJ|0"},
        {"number padded with blanks", QStringLiteral("00      4711"), "00|4711||||JJJJJ|0"},
        {"letter in the number", QStringLiteral("00000004A11"), std::nullopt},
        {"no number at all", QStringLiteral("00          Name"), std::nullopt},
        {"negative number", QStringLiteral("00     -4711"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ImportedAccount> a = parseAccountLine(c.line, 1);
        ASSERT_EQ(a.has_value(), c.expected.has_value());
        if (!a)
            continue;
        QString flags;
        for (bool f : {a->gesperrt, a->geloescht, a->guv, a->kst, a->l1})
            flags += f ? QLatin1Char('J') : QLatin1Char('N');
        const QString got = QStringList{a->kind, QString::number(a->number),       a->kbz, a->lbz1, a->lbz2,
                                        flags,   QString::number(int(a->target()))}
                                .join(QLatin1Char('|'));
        EXPECT_EQ(got, *c.expected);
    }
}

TEST(AccountImportLine, FileFormatAndEncoding)
{
    EXPECT_TRUE(looksLikeAccountFile({QStringLiteral("x"), QStringLiteral("000000000001")}));
    EXPECT_FALSE(looksLikeAccountFile({QStringLiteral("000000000001")})) << "one line";
    EXPECT_FALSE(looksLikeAccountFile({QStringLiteral("x"), QStringLiteral("00000000000A")})) << "letter in column 12";
    EXPECT_FALSE(looksLikeAccountFile({QStringLiteral("x"), QStringLiteral("00000000000")})) << "line 2 too short";

    // "Bürobedarf €" in Windows-1252, in UTF-8, and a final line end.
    EXPECT_EQ(decodeImportFile("B\xfc"
                               "robedarf \x80"),
              QStringLiteral("Bürobedarf €"));
    EXPECT_EQ(decodeImportFile("B\xc3\xbcrobedarf \xe2\x82\xac"), QStringLiteral("Bürobedarf €"));
    // The blank line and the final line end give no lines.
    EXPECT_EQ(importLines(QStringLiteral("a\r\nb\r\n \r\n")), (QStringList{"a", "b"}));
    // Columns count characters, not bytes: an umlaut in the short name does
    // not shift the name.
    const auto a = parseAccountLine(decodeImportFile(line("01", "1", "Gebühren", "Zinsen").toUtf8()), 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kbz, QStringLiteral("Gebühren"));
    EXPECT_EQ(a->lbz1, QStringLiteral("Zinsen"));
}

TEST_F(AccountImportTest, StepsMessagesAndProtocolLines)
{
    enum class Answer { None, Yes, No };
    struct Case
    {
        const char *name;
        Counts before;
        std::optional<QStringList> file; // nothing: the file choice is cancelled
        Answer answer;
        bool imported;
        QStringList protocol;
        QStringList boxes;
        std::optional<Counts> after; // nothing: byte-identical to before
    };
    const QString confirmed = QStringLiteral("Konten-Import vom Benutzer bestätigt.");
    QString badThird = kThreeLines.at(2);
    // Index 7 lies in the number columns 2–11: "0000000200" becomes "00000X0200".
    badThird[7] = QLatin1Char('X');
    const QString success = QStringLiteral("Der Import der Daten wurde erfolgreich beendet.");
    // "1 Konten übernommen" counts only the account rows; the cost centre and cost unit land in
    // their own tables.
    const Case cases[] = {
        {"filled tables, Yes",
         {120, 15, 0},
         kThreeLines,
         Answer::Yes,
         true,
         {kStart, confirmed, "120 Konten gelöscht.", "15 Kostenstellen gelöscht.", "0 Kostenträger gelöscht.",
          "Kontenstamm vom Benutzer überschrieben.", "1 Konten übernommen.", kEnd},
         {kQuestion, success},
         Counts{1, 1, 1}},
        {"No to the question: unchanged, no end line",
         {120, 15, 0},
         kThreeLines,
         Answer::No,
         false,
         {kStart, "Konten-Import vom Benutzer abgelehnt."},
         {kQuestion},
         std::nullopt},
        {"empty tables: no question",
         {0, 0, 0},
         kThreeLines,
         Answer::None,
         true,
         {kStart, "0 Konten gelöscht.", "0 Kostenstellen gelöscht.", "0 Kostenträger gelöscht.",
          "Kontenstamm vom Benutzer überschrieben.", "1 Konten übernommen.", kEnd},
         {success},
         Counts{1, 1, 1}},
        {"letter in column 12 of line 2",
         {3, 2, 1},
         QStringList{kThreeLines.at(0), QStringLiteral("09000000010A")},
         Answer::Yes,
         false,
         {kStart, confirmed, "TXT-Datei stellt keinen KTO-Stamm dar.", "Kontenimport wird abgebrochen.", kEnd},
         {kQuestion, kNoAccountFile},
         std::nullopt},
        {"one-line file",
         {3, 2, 1},
         QStringList{kThreeLines.at(0)},
         Answer::Yes,
         false,
         {kStart, confirmed, "TXT-Datei stellt keinen KTO-Stamm dar.", "Kontenimport wird abgebrochen.", kEnd},
         {kQuestion, kNoAccountFile},
         std::nullopt},
        {"bad number in line 3 refused with its line number",
         {0, 0, 0},
         QStringList{kThreeLines.at(0), kThreeLines.at(1), badThird},
         Answer::None,
         false,
         {kStart, "Zeile 3 der Importdatei: Nummer \"00000X0200\" ist keine ganze Zahl.",
          "Kontenimport wird abgebrochen.", kEnd},
         {"Die Datei ist fehlerhaft: In Zeile 3 ist die Nummer \"00000X0200\" keine ganze Zahl. Import nicht möglich."},
         std::nullopt},
        {"a number twice in one table",
         {0, 0, 0},
         QStringList{kThreeLines.at(0), kThreeLines.at(1), line("00", "4980", "x", "y")},
         Answer::None,
         false,
         {kStart, "Zeile 3 der Importdatei: Nummer 4980 steht bereits in Zeile 1.", "Kontenimport wird abgebrochen.",
          kEnd},
         {"Die Datei ist fehlerhaft: Die Nummer 4980 in Zeile 3 steht bereits in Zeile 1. Import nicht möglich."},
         std::nullopt},
        {"file choice cancelled",
         {3, 2, 1},
         std::nullopt,
         Answer::Yes,
         false,
         {kStart, confirmed, kEnd},
         {kQuestion},
         std::nullopt},
    };
    // Each case refills the tables and clears prompts and log, so no answer or line carries over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.before);
        const QByteArray before = digest();
        prompts.clear();
        sysLog.clear();
        if (c.answer == Answer::Yes)
            prompts.answerYes();
        if (c.answer == Answer::No)
            prompts.answerNo();
        // No file gives an empty path, which run treats as a cancelled choice.
        const QString path = c.file ? writeLines(*c.file) : QString();
        EXPECT_EQ(runImport(path), c.imported);
        EXPECT_EQ(sysLog.lines(), c.protocol);
        EXPECT_EQ(prompts.texts(), c.boxes);
        if (c.after)
            EXPECT_EQ(counts(), *c.after);
        else
            EXPECT_EQ(digest(), before);
    }
    // The rows of the last successful case.
    fill(Counts{});
    ASSERT_TRUE(runImport(writeLines(kThreeLines)));
    EXPECT_EQ(row(tables::kKonten, 4980), "01|Kasse 2|Bürobedarf|Zweitname|NNNJN");
    EXPECT_EQ(row(tables::kKst, 100), "09|KST|Werkstatt||NNNNN");
    EXPECT_EQ(row(tables::kKtr, 200), "10|KTR|Auftrag||JJJJJ");
}

TEST_F(AccountImportTest, RefusalsBeforeTheFile)
{
    fill(Counts{3, 2, 1});
    const QByteArray before = digest();
    const QString path = writeLines(kThreeLines);

    // Another station holds the booking lock.
    {
        QFile lock(session.eventLogDir + "/" + app::kBookingLockFileName);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("02-00-00-00-00-99: Lock-Datei angelegt von Benutzer XY\r\n");
    }
    // Built here and not through runImport, whose check that no lock file remains would fail while
    // this lock exists.
    AccountImport locked(
        session, prompts, sysLog, [path] { return path; }, {}, [] { return kStation; });
    EXPECT_FALSE(locked.run());
    EXPECT_EQ(sysLog.lines(), QStringList{"Fehler : LOCK-Datei gefunden. Kontenimport nicht möglich."});
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning).size(), 1);
    QFile::remove(session.eventLogDir + "/" + app::kBookingLockFileName);
    sysLog.clear();
    prompts.clear();

    // The file named does not exist.
    prompts.answerYes();
    const QString missing = files.filePath("FEHLT.TXT");
    EXPECT_FALSE(runImport(missing));
    EXPECT_EQ(
        sysLog.lines(),
        (QStringList{kStart, "Konten-Import vom Benutzer bestätigt.",
                     "Von Benutzer angegebene Datei (" + missing + ") für Import fehlt. Import abgebrochen!", kEnd}));
    EXPECT_EQ(prompts.texts().last(),
              "Die angegebene Datei \"" + missing + "\" existiert nicht. Import nicht möglich.");
    sysLog.clear();
    prompts.clear();

    // A missing cost-unit table ends the import without an end line.
    QDir(session.clientDir).rename(tables::kKtr, "aside.DB");
    EXPECT_FALSE(runImport(path));
    EXPECT_EQ(sysLog.lines(), (QStringList{kStart, "Dateifehler: Kostenträgerstamm >" + session.clientDir + "/" +
                                                       tables::kKtr + "< fehlt! Abbruch!"}));
    EXPECT_EQ(prompts.texts(), QStringList{"Der Kostenträgerstamm wurde nicht gefunden. Abbruch."});
    QDir(session.clientDir).rename("aside.DB", tables::kKtr);
    sysLog.clear();
    prompts.clear();

    // No fiscal year.
    {
        store::Table gesch;
        gesch.setDirectory(session.clientDir);
        gesch.setTableName(tables::kGesch);
        gesch.open();
        gesch.emptyTable();
    }
    EXPECT_FALSE(runImport(path));
    EXPECT_EQ(prompts.texts(), QStringList{"Es wurde noch kein Geschäftsjahr angelegt!"});
    EXPECT_TRUE(sysLog.lines().isEmpty());
    EXPECT_EQ(digest(), before);
}

TEST_F(AccountImportTest, WindowsFileWithUmlauts)
{
    // toLatin1 gives one byte per umlaut, so the file is not UTF-8 and must be read as
    // Windows-1252.
    QByteArray bytes = line("01", "1200", "Gebühren", "Bürobedarf Größe").toLatin1() + "\r\n";
    bytes += line("09", "5", "Kst", "Straße # Süd").toLatin1() + "\r\n";
    // The dash is 0x96 in Windows-1252, a code Latin-1 does not have.
    bytes.replace('#', '\x96');
    ASSERT_TRUE(runImport(writeFile(bytes)));
    EXPECT_EQ(row(tables::kKonten, 1200), "01|Gebühren|Bürobedarf Größe||NNNNN");
    EXPECT_EQ(row(tables::kKst, 5), QString::fromUtf8("09|Kst|Straße \xe2\x80\x93 Süd||NNNNN"));
}

TEST_F(AccountImportTest, FailureLeavesAllThreeTablesByteIdentical)
{
    fill(Counts{120, 15, 3});
    const QByteArray before = digest();
    QStringList lines;
    // 1000 lines with every tenth of kind 09: 900 accounts, 100 cost centres, no cost units.
    for (int i = 1; i <= 1000; ++i)
        lines.append(line(i % 10 == 0 ? "09" : "00", QString::number(i), "k", "Konto"));

    // A bad number in line 500: found before anything is touched.
    QStringList bad = lines;
    bad[499].replace(5, 1, QLatin1Char('x'));
    prompts.answerYes();
    EXPECT_FALSE(runImport(writeLines(bad)));
    EXPECT_TRUE(prompts.texts().last().contains("In Zeile 500 "));
    EXPECT_EQ(digest(), before);

    // Interrupted at the 500th row after the tables were emptied.
    prompts.answerYes();
    sysLog.clear();
    int rows = 0;
    AccountImport::Progress progress;
    QStringList shown;
    bool closed = true;
    progress.show = [&](const QString &text, int steps) {
        shown.append(text + " " + QString::number(steps));
        closed = false;
    };
    progress.close = [&] { closed = true; };
    // Counts only steps of the import phase and throws on the 500th, after the three tables were
    // already emptied.
    progress.step = [&] {
        if (shown.last().contains("Import") && ++rows == 500)
            throw std::runtime_error("unterbrochen");
    };
    // The exception leaves run, yet the progress display is closed and the tables are unchanged,
    // so emptying and importing land together or not at all.
    EXPECT_THROW(runImport(writeLines(lines), progress), std::runtime_error);
    EXPECT_TRUE(closed);
    EXPECT_EQ(digest(), before);
    EXPECT_EQ(sysLog.lines(), (QStringList{kStart, "Konten-Import vom Benutzer bestätigt."}))
        << "no deletion is reported for a change that did not land";
    // Each emptying step shows its table's row count (120, 15, 3), then the import shows its 1000
    // lines.
    EXPECT_EQ(shown, (QStringList{"Bitte warten .... Der Kontenstamm wird geleert! 120",
                                  "Bitte warten .... Der Kostenstellenstamm wird geleert! 15",
                                  "Bitte warten .... Der Kostenträgerstamm wird geleert! 3",
                                  "Bitte warten .... Der Import läuft! 1000"}));

    // The same file without interruption.
    prompts.answerYes();
    prompts.clear();
    EXPECT_TRUE(runImport(writeLines(lines)));
    EXPECT_EQ(counts(), (Counts{900, 100, 0}));
}

// A file cut short is refused, whichever way it was cut.
TEST_F(AccountImportTest, FileCutInItsLastLineIsRefused)
{
    fill(Counts{19, 2, 1});
    const QByteArray before = digest();
    const QByteArray whole = (kThreeLines.join("\r\n") + "\r\n").toUtf8();
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut inside the last line", whole.left(whole.size() - 30)},
        {"cut inside the last line, with a line end", whole.left(whole.size() - 30) + "\r\n"},
        {"last line without its line end", whole.left(whole.size() - 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        sysLog.clear();
        prompts.answerYes();
        EXPECT_FALSE(runImport(writeFile(c.bytes)));
        // Box 1 follows the overwrite question in box 0.
        EXPECT_EQ(prompts.texts().value(1), "Die Datei ist unvollständig: Die letzte Zeile (Zeile 3) bricht "
                                            "vorzeitig ab. Import nicht möglich.");
        EXPECT_TRUE(sysLog.lines().contains("Zeile 3 der Importdatei ist unvollständig: Die Datei ist abgeschnitten."))
            << sysLog.lines().join('\n').toStdString();
        EXPECT_EQ(digest(), before);
    }
    // Blank lines after the last line end are no cut.
    prompts.answerYes();
    // Blanks and empty lines after the last line end are dropped and the import succeeds.
    EXPECT_TRUE(runImport(writeFile(whole + "  \r\n\r\n")));
}

// Numbers that lines of the current year use stay in the lists.
TEST_F(AccountImportTest, NumbersBookedThisYearMayNotDropOut)
{
    const QString source = tables::sourceDir(session.programDir);
    // A register table for 2024, so the lines of register 2403010001 belong to the current year.
    app::copyTemplateTable(source, tables::kKassenTemplate, session.clientDir, tables::registerTable("2024"));
    // Values go to KTONR, KstNr and I2 in order; in the register table the first one goes to
    // Nummer.
    const auto put = [this](const QString &table, const QVariantList &values) {
        store::Table t;
        t.setDirectory(session.clientDir);
        t.setTableName(table);
        t.open();
        t.append();
        const QStringList fields = {"KTONR", "KstNr", "I2"};
        for (int i = 0; i < values.size(); ++i)
            t.fieldByName(i == 0 && table.startsWith("Kasse_Kassen") ? QStringLiteral("Nummer") : fields.at(i))
                .setString(values.at(i).toString());
        t.post();
    };
    put(tables::registerTable("2024"), {"2403010001"});
    app::copyBookingTemplate(source, session.clientDir, tables::bookingTable("2403010001"));
    app::copyBookingTemplate(source, session.clientDir, tables::splitTable("2403010001"));
    // This year's lines use accounts 4980, 7, 9 and 12345, cost centres 0 and 3, cost units 0 and
    // 2. The message lists only 7, 9, 3 and 2: 4980 is in the file, 12345 is not in the lists, and
    // 0 or empty counts as no number.
    put(tables::bookingTable("2403010001"), {"4980", "0", ""});
    put(tables::bookingTable("2403010001"), {"7", "3", "0"});
    put(tables::splitTable("2403010001"), {"9", "0", "2"});
    put(tables::bookingTable("2403010001"), {"12345", "", ""}); // not in the lists: nothing to keep
    fill(Counts{10, 3, 2});
    const QByteArray before = digest();

    prompts.answerYes();
    EXPECT_FALSE(runImport(writeLines(kThreeLines)));
    EXPECT_EQ(prompts.texts().value(1),
              "Die Datei kann den Kontenstamm nicht ersetzen: Kassenzeilen des Geschäftsjahres 2024 verwenden "
              "Nummern, die in der Datei fehlen (Konten 7, 9; Kostenstellen 3; Kostenträger 2). Import nicht möglich.");
    EXPECT_TRUE(sysLog.lines().contains("Kontenimport wird abgebrochen."));
    EXPECT_EQ(digest(), before);

    prompts.clear();
    prompts.answerYes();
    // Adding 7, 9, 3 and 2 gives 3 accounts (4980, 7, 9), 2 cost centres (100, 3) and 2 cost units
    // (200, 2).
    EXPECT_TRUE(runImport(writeLines(kThreeLines + QStringList{line("00", "7", "k", "Konto"), line("00", "9", "k", "x"),
                                                               line("09", "3", "k", "x"), line("10", "2", "k", "x")})))
        << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(counts(), (Counts{3, 2, 2}));
}

using test::AdminRun;
using test::adminExecutable;
using test::runAdmin;

TEST(AccountImportAdmin, ReplacesTheListsOnlyWhenToldYes)
{
    ASSERT_TRUE(QFileInfo(adminExecutable()).isExecutable()) << adminExecutable().toStdString();
    QTemporaryDir home;
    const QString dir = home.path() + "/quendo";
    // Sets up a demo installation under the temporary home with client 1000.
    const AdminRun demo = runAdmin({"demo", dir}, {home.path()});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();

    const QString file = home.filePath("KONTEN.TXT");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // LF line ends here, unlike the CR LF files above.
        f.write((kThreeLines.join("\n") + "\n").toUtf8());
    }
    const QStringList args = {"import-accounts", "--dir", dir, "--client", "1000", "--file", file};
    // Without --ja the overwrite question is answered No, ending with exit code 1.
    const AdminRun refused = runAdmin(args, {home.path()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("Möchten Sie diese Daten überschreiben? -> Nein")) << refused.err.toStdString();

    // The demo's lines use accounts, cost centres and cost units this file lacks.
    const AdminRun dropping = runAdmin(args + QStringList{"--ja"}, {home.path()});
    EXPECT_EQ(dropping.exitCode, 1);
    EXPECT_TRUE(dropping.err.contains("verwenden Nummern, die in der Datei fehlen (Konten "))
        << dropping.err.toStdString();

    // A whole file with the numbers the current year's lines use, then the
    // same file cut short: the cut one is refused and changes nothing.
    const QString clientDir = dir + "/1000";
    QString year;
    {
        store::Table gesch;
        gesch.setDirectory(clientDir);
        gesch.setTableName(tables::kGesch);
        gesch.open();
        for (gesch.first(); !gesch.eof() && year.isEmpty(); gesch.next())
            if (gesch.fieldByName(QStringLiteral("AKTUELL")).asBoolean())
                year = gesch.fieldByName(QStringLiteral("Jahr")).asString();
        ASSERT_FALSE(year.isEmpty());
    }
    BookedNumbers booked = bookedNumbers(clientDir, year);
    // Adding the file's three numbers makes the sizes match the lines written; the loops skip
    // them, as kThreeLines has them already.
    booked.konten.insert(4980); // the three numbers of kThreeLines
    booked.kst.insert(100);
    booked.ktr.insert(200);
    QStringList whole = kThreeLines;
    for (qint64 n : booked.konten)
        if (n != 4980)
            whole.append(line("00", QString::number(n), "k", "Konto"));
    for (qint64 n : booked.kst)
        if (n != 100)
            whole.append(line("09", QString::number(n), "k", "Kostenstelle"));
    for (qint64 n : booked.ktr)
        if (n != 200)
            whole.append(line("10", QString::number(n), "k", "Kostenträger"));
    const QByteArray bytes = (whole.join("\n") + "\n").toUtf8();
    store::Table konten;
    konten.setDirectory(clientDir);
    konten.setTableName(tables::kKonten);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The last 60 bytes are missing, which cuts into the final line.
        f.write(bytes.left(bytes.size() - 60));
    }
    const AdminRun cut = runAdmin(args + QStringList{"--ja"}, {home.path()});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_TRUE(cut.err.contains("Die Datei ist unvollständig")) << cut.err.toStdString();
    konten.open();
    // A refused import leaves the demo's 19 accounts.
    EXPECT_EQ(konten.recordCount(), 19);
    konten.close();

    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    const AdminRun done = runAdmin(args + QStringList{"--ja"}, {home.path()});
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    const int accounts = int(booked.konten.size());
    EXPECT_TRUE(done.out.startsWith(QStringLiteral("Mandant 1000: %1 Konten übernommen").arg(accounts)))
        << done.out.toStdString();
    konten.open();
    ASSERT_EQ(konten.recordCount(), accounts);
    ASSERT_TRUE(konten.locate(QStringLiteral("KTONR"), {4980}));
    EXPECT_EQ(konten.fieldByName("LBZ1").asString(), QStringLiteral("Bürobedarf"));
}

// The emptied rows are journaled as deleted with their old values, the
// imported ones as new, all in the client's journal.
TEST_F(AccountImportTest, ImportJournalsEmptiedAndImportedRows)
{
    // Two old accounts and one old cost centre deleted plus three new rows give the six journal
    // rows below.
    fill({2, 1, 0});
    store::journal::createIfMissing(session.clientDir);
    const qint64 start = test::journalEnd(session.clientDir);
    prompts.answerYes();
    ASSERT_TRUE(runImport(writeLines(kThreeLines)));

    const auto rows = test::journalRowsAfter(session.clientDir, start);
    const QString konten = tables::baseName(tables::kKonten);
    const QString kst = tables::baseName(tables::kKst);
    const QString ktr = tables::baseName(tables::kKtr);
    EXPECT_EQ(rows.size(), 6) << test::journalSummary(rows).join('\n').toStdString();
    for (const char *key : {"1", "2"}) {
        const auto gone = test::journalRow(rows, "Gelöscht", konten, key);
        EXPECT_TRUE(test::hasValue(gone.oldValues, QStringLiteral("LBZ1=alt %1").arg(key)))
            << gone.oldValues.toStdString();
    }
    test::journalRow(rows, "Gelöscht", kst, "1");
    const auto account = test::journalRow(rows, "Neu", konten, "4980");
    EXPECT_TRUE(test::hasValue(account.newValues, "LBZ1=Bürobedarf")) << account.newValues.toStdString();
    EXPECT_TRUE(test::hasValue(account.newValues, "LBZ2=Zweitname")) << account.newValues.toStdString();
    EXPECT_TRUE(test::hasValue(test::journalRow(rows, "Neu", kst, "100").newValues, "LBZ1=Werkstatt"));
    EXPECT_TRUE(test::hasValue(test::journalRow(rows, "Neu", ktr, "200").newValues, "LBZ1=Auftrag"));
}
