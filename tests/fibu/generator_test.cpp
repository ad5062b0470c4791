/*
 * Tests the export generators against a fixture that exports register lines into the export table.
 * readPostings reads that table back. datevFile turns the postings into a semicolon-separated
 * batch with a header line, a headings line and one row per posting. vornalFile turns them into
 * fixed-width records. Every test reads the export folder that SetUp fills, so SetUp's export must
 * succeed first. The last test starts the generator as its own process and checks where it writes,
 * that repeated runs get new names, and how it refuses a file that is no table.
 */
#include "fibufixture.h"

#include "common/money.h"
#include "fibu/datevformat.h"
#include "fibu/formatfile.h"
#include "fibu/generator/datevwriter.h"
#include "fibu/generator/exportfile.h"
#include "fibu/generator/vornalwriter.h"

#include <QProcess>

namespace quendo::test {

namespace {

// A field of a DATEV row: quotes removed.
QString unquote(const QString &field)
{
    // Drops the first and last character only when the field starts with a quote; numeric fields
    // are written without quotes and come back as they are.
    return field.startsWith(QLatin1Char('"')) ? field.mid(1, field.size() - 2) : field;
}

} // namespace

class GeneratorTest : public FibuFixture
{
protected:
    // Longer than both limits checked below: the export table keeps 40 characters (the fixed-width
    // record's text column) and a batch row keeps 60.
    const QString kLongText =
        QStringLiteral("Bürobedarf für das Sommerfest und Getränke für die Helferinnen und Helfer");

    // Exports two lines: the fixture's default line, which its comment says gives a net and a tax
    // record, and a 42,50 payment without tax on account 4930 with cost centre 100 and cost unit
    // 7. The three resulting postings come back in that order, so the payment is the last one.
    void SetUp() override
    {
        FibuFixture::SetUp();
        addLine(Line{}); // receipt 119,00: net and tax record
        Line payment;
        payment.zeile = 2;
        payment.belegnummer = QStringLiteral("13");
        payment.ea = QStringLiteral("A");
        payment.datum = QDate(2024, 3, 5);
        payment.satz = 0;
        payment.brutto = 42.5;
        payment.konto = QStringLiteral("4930");
        payment.kst = QStringLiteral("100");
        payment.ktr = QStringLiteral("7");
        payment.text = kLongText;
        addLine(payment);
        // An ASSERT in SetUp stops the test when the export fails, so no test runs on an empty
        // folder.
        ASSERT_EQ(runExport().outcome, fibu::RunOutcome::Exported);
        dir = store::tables::fibuKasBuDir(session.privateDir, session.clientNr);
    }
    QString dir;
};

TEST_F(GeneratorTest, DatevBatchHasHeaderHeadingsAndBalancedRows)
{
    std::optional<fibu::generator::GeneratorError> error;
    const auto postings = fibu::generator::readPostings(dir, error);
    ASSERT_FALSE(error);
    ASSERT_EQ(postings.size(), 3);
    // Only the copy gets the long text, so the sums taken from postings below still match the
    // table as read.
    auto longText = postings;
    longText[2].text = kLongText; // the export table holds 40 characters; others may hold more
    fibu::generator::DatevSettings settings;
    settings.berater = QStringLiteral("1001");
    settings.mandant = QStringLiteral("456");
    settings.bezeichnung = QStringLiteral("Hauptkasse");
    // A fixed time makes header field 5 predictable: 2 April 2024, 14:05:09.123 gives
    // 20240402140509123, that is year, month, day, hours, minutes, seconds and milliseconds.
    const QByteArray bytes =
        fibu::generator::datevFile(longText, settings, QDateTime(QDate(2024, 4, 2), QTime(14, 5, 9, 123)), error);
    ASSERT_FALSE(error);

    EXPECT_TRUE(bytes.contains("B\xFC"
                               "robedarf")); // ü as one Windows-1252 byte
    const QList<QByteArray> rawLines = bytes.split('\n');
    // Every piece but the last, which is whatever follows the final '\n', must end in '\r', so
    // each line ends in CR LF.
    for (int i = 0; i + 1 < rawLines.size(); ++i)
        EXPECT_TRUE(rawLines[i].endsWith('\r')) << i;
    // Latin-1 decoding maps each byte to one character, so the Windows-1252 umlauts stay single
    // characters for the length checks.
    const QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A header line, a headings line, then one row for each of the three postings.
    ASSERT_EQ(lines.size(), 2 + 3);

    const QStringList header = lines[0].split(QLatin1Char(';'));
    EXPECT_EQ(header.mid(0, 5), (QStringList{"\"EXTF\"", "700", "21", "\"Buchungsstapel\"", "13"}));
    EXPECT_EQ(header[5], QStringLiteral("20240402140509123"));
    EXPECT_EQ(header[10], QStringLiteral("1001"));
    EXPECT_EQ(header[11], QStringLiteral("456"));
    EXPECT_EQ(header[12], QStringLiteral("20240101"));
    EXPECT_EQ(header[13], QStringLiteral("4"));
    EXPECT_EQ(header[14], QStringLiteral("20240305"));
    EXPECT_EQ(header[15], QStringLiteral("20240318"));
    EXPECT_EQ(header[16], QStringLiteral("\"Hauptkasse\""));
    EXPECT_EQ(header[21], QStringLiteral("\"EUR\""));

    const QStringList heads = lines[1].split(QLatin1Char(';'));
    EXPECT_EQ(heads[0], QStringLiteral("Umsatz (ohne Soll/Haben-Kz)"));
    EXPECT_EQ(heads[13], QStringLiteral("Buchungstext"));
    EXPECT_EQ(heads.last(), QStringLiteral("KOST2 - Kostenstelle"));

    // Round trip: the rows give back the export records' sums per side.
    common::Total soll, haben, recordSoll, recordHaben;
    // Sums per side taken straight from the export records: S adds to the Soll total, anything
    // else to the Haben total.
    for (const auto &p : postings)
        (p.sh == QLatin1String("S") ? recordSoll : recordHaben).add(p.betrag);
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList row = lines[i].split(QLatin1Char(';'));
        ASSERT_EQ(row.size(), heads.size());
        // value_or(-1) turns an unreadable amount into a negative one, so EXPECT_GT catches it.
        const double umsatz = common::parseAmount(row[0]).value_or(-1);
        EXPECT_GT(umsatz, 0);
        (unquote(row[1]) == QLatin1String("S") ? soll : haben).add(umsatz);
        // Holds for kLongText too, which is cut and does not spill into the next column.
        EXPECT_LE(unquote(row[13]).size(), 60);
    }
    EXPECT_EQ(soll, recordSoll);
    EXPECT_EQ(haben, recordHaben);

    const QStringList payment = lines[4].split(QLatin1Char(';'));
    EXPECT_EQ(payment[0], QStringLiteral("42,50"));
    EXPECT_EQ(unquote(payment[1]), QStringLiteral("S"));
    EXPECT_EQ(payment[6], QStringLiteral("4930"));
    EXPECT_EQ(payment[7], QStringLiteral("1000"));
    // The date column holds day and month without the year: 5 March 2024 gives "0503".
    EXPECT_EQ(payment[9], QStringLiteral("0503"));
    EXPECT_EQ(unquote(payment[10]), QStringLiteral("13")); // the voucher number, not BelNr's six characters
    // The first 60 characters of kLongText; the cut falls inside "Helferinnen".
    EXPECT_EQ(unquote(payment[13]), QStringLiteral("Bürobedarf für das Sommerfest und Getränke für die Helferinn"));
    // The last two columns carry the payment's cost centre 100 and cost unit 7.
    EXPECT_EQ(unquote(payment[heads.size() - 2]), QStringLiteral("100"));
    EXPECT_EQ(unquote(payment[heads.size() - 1]), QStringLiteral("7"));
}

TEST_F(GeneratorTest, TaxKeyPassedOnGivesDatevsOwnKeyInOneGrossRow)
{
    // Runs the base SetUp again; the export below gives exactly one row (three lines: header,
    // headings, row), so the payment from GeneratorTest's SetUp is not part of it.
    FibuFixture::SetUp();
    // Our key 5 is DATEV's key 3 (output tax 19 %): the number of our key
    // means another tax to DATEV and must not go over.
    store::createTable(session.clientDir, store::tables::kSteuer, store::tables::steuer());
    store::Table steuer;
    open(steuer, session.clientDir, store::tables::kSteuer);
    steuer.append();
    steuer.fieldByName(QStringLiteral("Nummer")).setInteger(5);
    steuer.fieldByName(QStringLiteral("DATEVBU")).setString(QStringLiteral("3"));
    steuer.post();
    // With the tax key passed on, the 119,00 line stays one gross row, and column 8 carries the
    // key from DATEVBU ("3") instead of our number 5.
    session.options.setPassesTaxKey(true);
    addLine(Line{});
    ASSERT_EQ(runExport().outcome, fibu::RunOutcome::Exported);
    std::optional<fibu::generator::GeneratorError> error;
    const auto postings = fibu::generator::readPostings(dir, error);
    fibu::generator::DatevSettings settings;
    const QStringList lines =
        QString::fromLatin1(fibu::generator::datevFile(postings, settings, QDateTime::currentDateTime(), error))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const QStringList row = lines[2].split(QLatin1Char(';'));
    EXPECT_EQ(row[0], QStringLiteral("119,00"));
    EXPECT_EQ(unquote(row[8]), QStringLiteral("3"));
}

TEST_F(GeneratorTest, VornalRecordsHaveTheDocumentedColumns)
{
    std::optional<fibu::generator::GeneratorError> error;
    const QByteArray bytes = fibu::generator::vornalFile(fibu::generator::readPostings(dir, error));
    const QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The fixed-width file has no header: one record per posting.
    ASSERT_EQ(lines.size(), 3);
    for (const QString &line : lines)
        EXPECT_EQ(line.size(), 147);
    const QString &l = lines[2];
    EXPECT_EQ(l.mid(0, 2), QStringLiteral("03"));
    // The record's date is 31.03.2024, not the payment's 5 March.
    EXPECT_EQ(l.mid(2, 10), QStringLiteral("31.03.2024"));
    // The voucher number "13" is padded with zeros to six digits.
    EXPECT_EQ(l.mid(12, 6), QStringLiteral("000013"));
    EXPECT_EQ(l.mid(28, 11).trimmed(), QStringLiteral("4930"));
    EXPECT_EQ(l.mid(39, 11).trimmed(), QStringLiteral("1000"));
    EXPECT_EQ(l.mid(50, 2), QStringLiteral("S+"));
    EXPECT_EQ(l.mid(52, 15).trimmed(), QStringLiteral("42,50"));
    // Period as month and two-digit year: March 2024 gives "0324".
    EXPECT_EQ(l.mid(103, 4), QStringLiteral("0324"));
    EXPECT_EQ(l.mid(107, 40), kLongText.left(40));
}

TEST_F(GeneratorTest, ExecutableWritesIntoOutputDirAndRefusesForeignInput)
{
    // The generator reads its settings from the format files in programDir, so the defaults are
    // written and the consultant and client numbers saved before any run.
    fibu::writeDefaultFormatFiles(session.programDir);
    fibu::generator::DatevSettings datev =
        *fibu::readDatevFormat(session.programDir, QStringLiteral("DATEV_Buchungsstapel"));
    datev.berater = QStringLiteral("29098");
    datev.mandant = QStringLiteral("55003");
    ASSERT_TRUE(fibu::saveDatevFormat(session.programDir, QStringLiteral("DATEV_Buchungsstapel"), datev));
    // Runs the generator in programDir with the private folder and register number passed through
    // the environment; standard output carries the written path and standard error the message,
    // and the exit code is returned.
    auto runGenerator = [&](const QString &format, QString &out, QString &errText) {
        QProcess p;
        p.setWorkingDirectory(session.programDir);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUENDO_PRIVATE_DIR"), session.privateDir);
        env.insert(QStringLiteral("QUENDO_FIBU_KASSE"), QStringLiteral("2403150001"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUENDO_FIBU_EXECUTABLE),
                fibu::generatorArguments(format, session.clientNr, QStringLiteral("77")));
        EXPECT_TRUE(p.waitForFinished(60000));
        out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        errText = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return p.exitCode();
    };
    QString out, errText;
    ASSERT_EQ(runGenerator(QStringLiteral("Vornal_Finanzbuchhaltung"), out, errText), 0) << errText.toStdString();
    // The argument "77" appears zero-padded to four digits in the file name.
    EXPECT_TRUE(out.endsWith(QStringLiteral("/FIBU_Export/extb0077"))) << out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out));
    EXPECT_EQ(runGenerator(QStringLiteral("DATEV_Buchungsstapel"), out, errText), 0) << errText.toStdString();
    EXPECT_TRUE(QFileInfo(out).fileName().startsWith(QStringLiteral("EXTF_Buchungsstapel_2403150001_")))
        << out.toStdString();
    QString second;
    // A second run with the same format gets a new name, so it does not overwrite the first file.
    EXPECT_EQ(runGenerator(QStringLiteral("DATEV_Buchungsstapel"), second, errText), 0);
    EXPECT_NE(second, out);

    // A file that is no table of ours where the export table belongs.
    store::deleteTable(dir, store::tables::kFibuKasBu);
    QFile foreign(QDir(dir).filePath(store::tables::kFibuKasBu));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("Dies ist keine Tabelle.\n");
    foreign.close();
    // The generator exits with kExitInput, names the export table in its message and prints no
    // path.
    EXPECT_EQ(runGenerator(QStringLiteral("DATEV_Buchungsstapel"), out, errText), fibu::generator::kExitInput);
    EXPECT_TRUE(errText.startsWith(QStringLiteral("Die Exporttabelle"))) << errText.toStdString();
    EXPECT_TRUE(out.isEmpty());
}

} // namespace quendo::test
