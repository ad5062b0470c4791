// The tax-audit export of the demo client read back as audit software reads
// it: the description parses, every file it names is there with the declared
// columns on every row, and the amounts add up to the register balances.

#include "demofixture.h"
#include "readback.h"

#include "app/sessioncontext.h"
#include "audit/auditcommand.h"
#include "audit/auditexport.h"
#include "audit/csvrecord.h"
#include "common/money.h"
#include "store/changejournal.h"
#include "store/table.h"
#include "store/tables.h"
#include "support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

// Builds an export request for a client directory and a year into folder, runs it and returns the
// outcome. The defaults are the shared demo client and its demo year.
audit::AuditOutcome exportDemo(const QString &folder, const QString &year = QString::fromLatin1(kDemoYear),
                               const QString &clientDir = auditDemo().clientDir)
{
    audit::AuditRequest request;
    request.clientDir = clientDir;
    request.fiscalYear = year;
    request.targetFolder = folder;
    request.supplier = {QStringLiteral("Muster GmbH (Mandant 1000)"), QStringLiteral("Musterstadt"), QString()};
    return audit::AuditExport(request).run();
}

// Turns an amount text with a decimal comma into integer units so that sums compare exactly. Text
// that does not parse counts as 0.
qint64 units(const QString &amount)
{
    return common::toUnits(common::parseAmount(amount).value_or(0.0));
}

TEST(AuditExport, DemoReadsBackWithDeclaredColumnsAndBalancesThatAddUp)
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("z3"));
    const audit::AuditOutcome outcome = exportDemo(folder);
    ASSERT_TRUE(outcome.written) << outcome.refusal.toStdString();

    const ReadExport read = readExport(folder);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_EQ(read.doctypeSystemId, QStringLiteral("gdpdu-01-08-2002.dtd"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/gdpdu-01-08-2002.dtd")).isFile());
    EXPECT_EQ(read.recordDelimiter, QStringLiteral("\r\n"));
    // Eight tables, matching the eight files that the command line reports.
    EXPECT_EQ(read.tables.keys().size(), 8);
    // Every row must have exactly as many fields as the declared columns, since a reader maps
    // fields to columns by position.
    for (const ReadTable &table : read.tables) {
        EXPECT_EQ(table.types.size(), table.columns.size()) << table.url.toStdString();
        for (int r = 0; r < table.rows.size(); ++r)
            ASSERT_EQ(table.rows.at(r).size(), table.columns.size()) << table.url.toStdString() << " row " << r;
    }

    const ReadTable &kassen = read.tables.value(QStringLiteral("Kassen"));
    const ReadTable &lines = read.tables.value(QStringLiteral("Kassenzeilen"));
    const ReadTable &splits = read.tables.value(QStringLiteral("Aufteilungszeilen"));
    ASSERT_EQ(kassen.rows.size(), 2);
    ASSERT_EQ(lines.keys, QStringList({QStringLiteral("Kasse"), QStringLiteral("INTNR")}));
    ASSERT_EQ(lines.rows.size(), 12);

    // Vortrag + receipts - payments of each register's lines is its balance.
    QHash<QString, qint64> saldo;
    // Each register's saldo starts at its Vortrag. Lines with EA "E" add their gross amount and
    // any other EA value subtracts it, and the sum must equal Bestand.
    for (const QStringList &row : kassen.rows)
        saldo[row.at(kassen.column(QStringLiteral("Nummer")))] =
            units(row.at(kassen.column(QStringLiteral("Vortrag"))));
    // Collected under the same "Kasse/INTNR" key that split lines build from Kasse and Kassenzeile
    // below.
    QHash<QString, QString> brutto; // "Kasse/INTNR" -> gross amount
    for (const QStringList &row : lines.rows) {
        const QString kasse = row.at(lines.column(QStringLiteral("Kasse")));
        const qint64 amount = units(row.at(lines.column(QStringLiteral("Brutto"))));
        saldo[kasse] += row.at(lines.column(QStringLiteral("EA"))) == QLatin1String("E") ? amount : -amount;
        brutto.insert(kasse + QLatin1Char('/') + row.at(lines.column(QStringLiteral("INTNR"))),
                      row.at(lines.column(QStringLiteral("Brutto"))));
    }
    for (const QStringList &row : kassen.rows) {
        const QString nummer = row.at(kassen.column(QStringLiteral("Nummer")));
        EXPECT_EQ(saldo.value(nummer), units(row.at(kassen.column(QStringLiteral("Bestand"))))) << nummer.toStdString();
    }
    EXPECT_EQ(saldo.value(QStringLiteral("2403010001")), units(QStringLiteral("416,30")));

    // Every split line names its line, and the split lines add up to its gross amount.
    ASSERT_FALSE(splits.rows.isEmpty());
    QHash<QString, qint64> splitSums;
    for (const QStringList &row : splits.rows) {
        const QString owner = row.at(splits.column(QStringLiteral("Kasse"))) + QLatin1Char('/') +
                              row.at(splits.column(QStringLiteral("Kassenzeile")));
        ASSERT_TRUE(brutto.contains(owner)) << owner.toStdString();
        splitSums[owner] += units(row.at(splits.column(QStringLiteral("Brutto"))));
    }
    for (auto it = splitSums.cbegin(); it != splitSums.cend(); ++it)
        EXPECT_EQ(it.value(), units(brutto.value(it.key()))) << it.key().toStdString();

    const ReadTable &journal = read.tables.value(QStringLiteral("Aenderungsprotokoll"));
    // When the client has no journal, the exported journal table must be empty.
    const qint64 journalRows =
        store::journal::exists(auditDemo().clientDir) ? store::journal::readAll(auditDemo().clientDir).size() : 0;
    EXPECT_EQ(journal.rows.size(), journalRows);

    // What the summary reports is what the files hold.
    for (const audit::ExportedFile &file : outcome.files) {
        ASSERT_TRUE(read.tables.contains(file.name)) << file.name.toStdString();
        EXPECT_EQ(read.tables.value(file.name).rows.size(), file.rows) << file.name.toStdString();
    }
}

TEST(AuditExport, ValuesKeepTheirFormAndTextSurvivesQuotesDelimitersAndLineBreaks)
{
    using store::FieldType;
    const struct
    {
        FieldType type;
        store::Value value;
        const char *text;
    } cases[] = {
        {FieldType::Number, 1234.5, "1234,50"},
        {FieldType::Number, -0.005, "-0,01"},
        {FieldType::Currency, 0.125, "0,13"},
        {FieldType::Integer, qint64(2403010001), "2403010001"},
        {FieldType::Date, QStringLiteral("2024-03-01"), "01.03.2024"},
        {FieldType::Time, QStringLiteral("09:05:07.123"), "09:05:07"},
        {FieldType::Logical, qint64(1), "J"},
        {FieldType::Logical, qint64(0), "N"},
        {FieldType::Number, store::Value{}, ""},
        {FieldType::Text, QStringLiteral("Büro; \"Miete\""), "Büro; \"Miete\""},
    };
    for (const auto &c : cases) {
        // A field of size 0 with no key is enough to derive a column of the given type.
        store::FieldDef field{QStringLiteral("F"), c.type, 0, false};
        const audit::AuditColumn column = audit::columnsOf({field}, {}).first();
        EXPECT_EQ(audit::columnText(column, c.value), QString::fromUtf8(c.text)) << c.text;
    }

    const store::FieldDef text{QStringLiteral("T"), FieldType::Text, 40, false};
    const store::FieldDef amount{QStringLiteral("N"), FieldType::Number, 0, false};
    // Two text columns around a number column carry a delimiter, quotes and an embedded CR LF.
    // parseCsv must then give back the same fields.
    const QVector<audit::AuditColumn> columns = audit::columnsOf({text, amount, text}, {});
    const QVector<QStringList> records{
        {QStringLiteral("a;b"), QStringLiteral("-1,50"), QStringLiteral("sagte \"ja\"")},
        {QStringLiteral("zwei\r\nZeilen"), QString(), QString()},
    };
    QByteArray data;
    for (const QStringList &record : records)
        data += audit::csvRecord(columns, record);
    EXPECT_EQ(parseCsv(data), records);
}

TEST(AuditExport, TargetFolderIsCreatedReusedForAnExportAndRefusedWithForeignFiles)
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("neu/z3"));
    // Both the folder and its missing parent "neu" are created.
    ASSERT_TRUE(exportDemo(folder).written);
    ASSERT_TRUE(exportDemo(folder).written) << "a previous export is written over";
    // A second export writes over the first and leaves exactly the export's own files.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), audit::exportFileNames().size());

    QFile foreign(folder + QStringLiteral("/notiz.txt"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("bleibt");
    foreign.close();
    // With a foreign file present and Kassen.csv deleted, the export refuses rather than write
    // beside the foreign file, and Kassen.csv is not recreated.
    QFile::remove(folder + QStringLiteral("/Kassen.csv"));
    const audit::AuditOutcome refused = exportDemo(folder);
    EXPECT_FALSE(refused.written);
    EXPECT_TRUE(refused.refusal.contains(QStringLiteral("enthält andere Dateien"))) << refused.refusal.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Kassen.csv")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/notiz.txt")));

    const QString other = tmp.filePath(QStringLiteral("2031"));
    // An unknown year is refused before the target folder is created.
    const audit::AuditOutcome noYear = exportDemo(other, QStringLiteral("2031"));
    EXPECT_FALSE(noYear.written);
    EXPECT_EQ(noYear.refusal, QStringLiteral("Das Geschäftsjahr 2031 ist nicht angelegt."));
    EXPECT_FALSE(QFileInfo::exists(other));
}

// Answers the menu command's dialog from a script.
class ScriptedChoice : public audit::AuditTargetChoice
{
public:
    // Records the years offered and the year proposed. An empty answerFolder answers like a
    // cancelled dialog, and any other value becomes the chosen folder.
    bool choose(const QStringList &years, QString &year, QString &folder) override
    {
        offeredYears = years;
        proposedYear = year;
        if (answerFolder.isEmpty())
            return false;
        folder = answerFolder;
        return true;
    }
    // Records each progress call as "done/total".
    void progress(int done, int total) override { steps.append(QStringLiteral("%1/%2").arg(done).arg(total)); }

    QString answerFolder;
    QStringList offeredYears;
    QString proposedYear;
    QStringList steps;
};

TEST(AuditExportCommand, ProposesTheSessionYearShowsProgressAndReportsTheResult)
{
    QTemporaryDir tmp;
    app::SessionContext session;
    session.clientDir = auditDemo().clientDir;
    session.clientNr = QStringLiteral("1000");
    session.fiscalYear = QString::fromLatin1(kDemoYear);
    ScriptedPrompts prompts;
    ScriptedChoice choice;

    // Without an answer folder the command returns false, showing no prompt and reporting no
    // progress.
    EXPECT_FALSE(audit::AuditExportCommand(session, prompts, choice).run());
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(choice.steps.isEmpty());

    choice.answerFolder = tmp.filePath(QStringLiteral("pruefung"));
    ASSERT_TRUE(audit::AuditExportCommand(session, prompts, choice).run());
    EXPECT_EQ(choice.offeredYears, QStringList{QStringLiteral("2024")});
    EXPECT_EQ(choice.proposedYear, QStringLiteral("2024"));
    // Progress ends at 10 of 10, more steps than the eight files reported.
    EXPECT_EQ(choice.steps.last(), QStringLiteral("10/10"));
    const QStringList info = prompts.texts(ScriptedPrompts::Kind::Information);
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info.first().startsWith(QStringLiteral("Die Daten des Geschäftsjahres 2024 für die Betriebsprüfung "
                                                       "wurden in den Ordner \"") +
                                        choice.answerFolder + QStringLiteral("\" geschrieben: 8 Dateien mit ")))
        << info.first().toStdString();
}

} // namespace
} // namespace quendo::test

namespace quendo::test {
namespace {

// The description must be valid against the DTD shipped beside it, which
// audit software checks before it reads anything.
TEST(AuditExport, IndexIsValidAgainstItsDtd)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // The test is skipped rather than failed where xmllint is not on the PATH.
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint not installed";
    QTemporaryDir tmp;
    ASSERT_TRUE(exportDemo(tmp.path()).written);
    QProcess lint;
    // Runs in the export folder so that the DTD shipped beside index.xml is found by its relative
    // name.
    lint.setWorkingDirectory(tmp.path());
    lint.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--valid"), QStringLiteral("index.xml")});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

} // namespace
} // namespace quendo::test

namespace quendo::test {
namespace {

// The journal goes out whole and as stored, so that an auditor can recompute
// its chain.
TEST(AuditExport, JournalRowsGoOutAsStored)
{
    QTemporaryDir tmp;
    // Works on a copy of the demo client's files, so the change made here leaves the shared demo
    // untouched.
    const QString clientDir = tmp.filePath(QStringLiteral("1000"));
    ASSERT_TRUE(QDir().mkpath(clientDir));
    for (const QString &name : QDir(auditDemo().clientDir).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(auditDemo().clientDir + QLatin1Char('/') + name, clientDir + QLatin1Char('/') + name));
    // Making sure a journal exists before the edit lets the change to Konten be recorded as an
    // entry.
    store::journal::createIfMissing(clientDir);
    store::Table konten;
    konten.setDirectory(clientDir);
    konten.setTableName(store::tables::kKonten);
    konten.open();
    konten.edit();
    // The new text holds a delimiter and quotes, so the check below shows that the values come
    // back unaltered through CSV quoting.
    konten.fieldByName(QStringLiteral("LBZ1")).setString(QStringLiteral("Kasse; \"neu\""));
    ASSERT_TRUE(konten.post());
    konten.close();
    const QVector<store::journal::Entry> entries = store::journal::readAll(clientDir);
    ASSERT_FALSE(entries.isEmpty());

    const QString folder = tmp.filePath(QStringLiteral("z3"));
    ASSERT_TRUE(exportDemo(folder, QString::fromLatin1(kDemoYear), clientDir).written);
    const ReadTable journal = readExport(folder).tables.value(QStringLiteral("Aenderungsprotokoll"));
    ASSERT_EQ(journal.rows.size(), entries.size());
    const QStringList &last = journal.rows.last();
    // The last exported row must carry the stored entry's sequence number, new values and chain
    // text exactly.
    EXPECT_EQ(last.at(journal.column(QStringLiteral("LFDNR"))), QString::number(entries.last().seq));
    EXPECT_EQ(last.at(journal.column(QStringLiteral("NEU"))), entries.last().newValues);
    EXPECT_EQ(last.at(journal.column(QStringLiteral("KETTE"))), entries.last().chain);
}

} // namespace
} // namespace quendo::test
