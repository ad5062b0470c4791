// The DATEV batch read back by an independent checker, for each kind of
// cash line; the settings and tax keys that are refused before a file is
// written.

#include "datevchecker.h"
#include "fibufixture.h"

#include "fibu/datevformat.h"
#include "fibu/formatfile.h"
#include "fibu/generator/datevwriter.h"

#include <QProcess>
#include <QTemporaryDir>

namespace quendo::test {

namespace {

// Format name shared by three places: the format file in the program directory (this name plus
// ".FBX"), the export run and the generator's arguments. The refusal test expects exactly
// "DATEV_Buchungsstapel.FBX" in its error text.
const QString kDatev = QStringLiteral("DATEV_Buchungsstapel");

// Result of one generator process. The exit code stays -1 unless the process reports one.
struct GeneratorRun
{
    int exitCode = -1;
    // Trimmed standard output. datevBatch opens this text as the path of the batch file the
    // generator wrote.
    QString output;
    QString errorText;
};

} // namespace

// Each SetUp writes a valid setup: the tax table and a format file with consultant 29098 and
// client 55003. Tests that need a broken format file overwrite it afterwards with writeFormatFile.
class DatevTest : public FibuFixture
{
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first, before the tax table and format file are written
        // into the session's directories.
        FibuFixture::SetUp();
        writeTaxKeys();
        writeFormatFile(QStringLiteral("29098"), QStringLiteral("55003"));
    }

    // Output and input tax with DATEV's keys, and an output tax without one.
    void writeTaxKeys()
    {
        // The table is dropped before it is created again. The case loops call SetUp once per
        // case, and this way each case starts from exactly the three keys below.
        if (store::tableExists(session.clientDir, store::tables::kSteuer))
            store::deleteTable(session.clientDir, store::tables::kSteuer);
        store::createTable(session.clientDir, store::tables::kSteuer, store::tables::steuer());
        store::Table t;
        open(t, session.clientDir, store::tables::kSteuer);
        const struct
        {
            int nummer;
            const char *kz;
            const char *konto;
            const char *bu;
        } keys[] = {{1, "U", "1776", "3"}, {3, "V", "1576", "9"}, {6, "U", "1776", ""}};
        for (const auto &k : keys) {
            t.append();
            t.fieldByName(QStringLiteral("Nummer")).setInteger(k.nummer);
            t.fieldByName(QStringLiteral("KZ")).setString(QLatin1String(k.kz));
            // Every key has a 19% rate. A net 100,00 therefore gives the 19,00 tax row and the
            // 119,00 gross rows expected below.
            t.fieldByName(QStringLiteral("N1")).setFloat(19.0);
            t.fieldByName(QStringLiteral("STKTONR")).setString(QLatin1String(k.konto));
            t.fieldByName(QStringLiteral("DATEVBU")).setString(QLatin1String(k.bu));
            t.post();
        }
    }

    // The generator writes its batch here; this path goes into the format file as OutputDir.
    QString outputDir() const { return QDir(session.programDir).filePath(QStringLiteral("FIBU_Export")); }

    // wjBeginn is day then month: "0101" is 1 January and "0107" is 1 July. The file is truncated,
    // so each call replaces the whole previous content.
    void writeFormatFile(const QString &berater, const QString &mandant, const QString &wjBeginn = "0101")
    {
        QDir().mkpath(outputDir());
        QFile file(QDir(session.programDir).filePath(kDatev + QStringLiteral(".FBX")));
        // ASSERT in a void helper returns only from the helper, and the test then goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[General]\nGenerator=quendo-fibu\nOutputDir=%1\nLayout=DATEV\n\n[DATEV]\n"
                                  "Berater=%2\nMandant=%3\nWJBeginn=%4\nSachkontenlaenge=4\nKontenrahmen=03\n")
                       .arg(outputDir(), berater, mandant, wjBeginn)
                       .toUtf8());
    }

    // Starts the real generator executable with the environment it reads: the private directory,
    // the cash register number and text, and the user. It waits up to 60 seconds; because EXPECT
    // is used rather than ASSERT, whatever output exists is still returned after a timeout.
    GeneratorRun runGenerator()
    {
        QProcess p;
        p.setWorkingDirectory(session.programDir);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUENDO_PRIVATE_DIR"), session.privateDir);
        env.insert(QStringLiteral("QUENDO_FIBU_KASSE"), QLatin1String(kNummer));
        // This text is checked later as header field 17 of the batch.
        env.insert(QStringLiteral("QUENDO_FIBU_KASSE_TEXT"), QStringLiteral("Hauptkasse"));
        env.insert(QStringLiteral("QUENDO_FIBU_BENUTZER"), QStringLiteral("ADMIN"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUENDO_FIBU_EXECUTABLE),
                fibu::generatorArguments(kDatev, session.clientNr, QStringLiteral("77")));
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }

    // The export run and the generator on the lines added so far.
    QByteArray datevBatch()
    {
        // The export run writes the export table first; the generator then reads that table to
        // build the batch.
        const fibu::RunResult result = runExport(kDatev);
        EXPECT_EQ(result.outcome, fibu::RunOutcome::Exported) << prompts.texts().join('\n').toStdString();
        const GeneratorRun run = runGenerator();
        EXPECT_EQ(run.exitCode, 0) << run.errorText.toStdString();
        QFile file(run.output);
        // If no file was written, empty bytes are returned. The checker then reports too few lines
        // instead of the test stopping here.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(DatevTest, EveryKindOfLineGivesABatchTheCheckerAccepts)
{
    // Expected values per row. sh is column 1, umsatz column 0, konto column 6, bu column 8 and
    // belegfeld column 10; kost1 and kost2 are found by heading.
    struct Row
    {
        const char *sh, *umsatz, *konto, *bu, *belegfeld, *kost1, *kost2;
    };
    struct Case
    {
        const char *name;
        bool passTaxKey;
        QVector<Line> lines;
        QVector<Line> splitLines;
        QVector<Row> rows;
    };
    Line receipt;
    receipt.schluessel = QStringLiteral("1");
    // Cost centre and unit "0" come out as empty KOST1 and KOST2 columns in every expected row
    // except the cost case.
    receipt.kst = receipt.ktr = QStringLiteral("0");
    Line payment = receipt;
    payment.ea = QStringLiteral("A");
    payment.schluessel = QStringLiteral("3");
    payment.mwstKonto = QStringLiteral("1576");
    // A gross 23.80 is net 20.00 plus 19% tax of 3.80. It is expected as one Soll row of 23,80
    // with BU 9, since its case passes the tax key.
    payment.brutto = 23.80;
    payment.netto = 20.0;
    payment.mwst = 3.80;
    payment.konto = QStringLiteral("4930");
    Line untaxed = receipt;
    // No key, no tax account and zero rates, with net equal to gross. It yields one 119,00 row
    // without a BU even when the tax key is passed.
    untaxed.schluessel = untaxed.mwstKonto = QStringLiteral("0");
    untaxed.satz = untaxed.satzA = untaxed.mwst = 0.0;
    untaxed.netto = untaxed.brutto;
    Line negative = untaxed;
    // A receipt of -50 is expected as a Soll row of 50,00. The amount column pattern has no sign,
    // so the sign must show up in the Soll/Haben indicator.
    negative.brutto = negative.netto = -50.0;
    Line costs = untaxed;
    costs.ea = QStringLiteral("A");
    costs.konto = QStringLiteral("4910");
    costs.kst = QStringLiteral("100");
    costs.ktr = QStringLiteral("7");
    // These characters lie outside Latin-1, and Windows-1252 encodes them in its 0x80–0x9F range.
    // The raw bytes checked after the row loop are their codes there.
    costs.text = QStringLiteral("Porto – 5 € „Eilbrief“");
    Line split = payment;
    // The split voucher header carries an eight-digit number and no account. belegnummer2 "S1"
    // ties it to the two parts, which are added as split lines.
    split.belegnummer = QStringLiteral("12345678");
    split.a1 = QStringLiteral("JA");
    split.belegnummer2 = QStringLiteral("S1");
    split.konto.clear();
    Line part1 = untaxed;
    part1.belegnummer2 = QStringLiteral("S1");
    part1.brutto = part1.netto = 50.0;
    part1.konto = QStringLiteral("4930");
    Line part2 = part1;
    part2.brutto = part2.netto = 69.0;
    part2.konto = QStringLiteral("4980");

    // The first two cases differ only in passTaxKey. Without it, a receipt gives a Haben row of
    // 100,00 on 8400 and a tax row of 19,00 on 1776. With it, the receipt gives one gross row of
    // 119,00 with BU 3.
    const Case cases[] = {
        {"receipt, net and tax record",
         false,
         {receipt},
         {},
         {{"H", "100,00", "8400", "", "12", "", ""}, {"H", "19,00", "1776", "", "12", "", ""}}},
        {"receipt, one gross record with DATEV's key",
         true,
         {receipt},
         {},
         {{"H", "119,00", "8400", "3", "12", "", ""}}},
        {"payment", true, {payment}, {}, {{"S", "23,80", "4930", "9", "12", "", ""}}},
        {"negative amount", false, {negative}, {}, {{"S", "50,00", "8400", "", "12", "", ""}}},
        {"split voucher with a long number",
         true,
         {split},
         {part1, part2},
         {{"S", "50,00", "4930", "", "12345678", "", ""}, {"S", "69,00", "4980", "", "12345678", "", ""}}},
        {"cost centre and unit", false, {costs}, {}, {{"S", "119,00", "4910", "", "12", "100", "7"}}},
        {"no tax", true, {untaxed}, {}, {{"H", "119,00", "8400", "", "12", "", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again for each case, so lines and files from the previous case are gone.
        SetUp();
        session.options.setPassesTaxKey(c.passTaxKey);
        for (const Line &l : c.lines)
            addLine(l);
        for (const Line &l : c.splitLines)
            addLine(l, true);

        const QByteArray bytes = datevBatch();
        const datev::Batch batch = datev::check(bytes);
        EXPECT_TRUE(batch.ok()) << batch.problems.join('\n').toStdString();
        // If the header does not have 31 fields, the checker has already reported it. The fixed
        // indices below would then read outside the header.
        if (batch.header.size() != 31)
            continue;
        EXPECT_EQ(batch.header[10], QStringLiteral("29098"));
        EXPECT_EQ(batch.header[11], QStringLiteral("55003"));
        // The fiscal year begins 0101 and the lines are dated 18 March 2024, so the year begins on
        // 2024-01-01.
        EXPECT_EQ(batch.wjBeginn, QDate(2024, 1, 1));
        EXPECT_EQ(batch.from, QDate(2024, 3, 18));
        EXPECT_EQ(datev::text(batch.header[16]), QStringLiteral("Hauptkasse"));
        // Field 27 holds the Kontenrahmen "03" from the format file.
        EXPECT_EQ(datev::text(batch.header[26]), QStringLiteral("03"));

        ASSERT_EQ(batch.rows.size(), c.rows.size());
        // 20 named headings plus 16 Beleginfo headings put KOST1 at index 36, and KOST2 follows at
        // 37.
        const int kost1 = datev::column(batch, QStringLiteral("KOST1 - Kostenstelle"));
        for (int i = 0; i < c.rows.size(); ++i) {
            const QStringList &row = batch.rows[i];
            const Row &want = c.rows[i];
            // 38 columns: 20 named ones, 8 pairs of Beleginfo columns and the two KOST columns.
            ASSERT_EQ(row.size(), 38);
            EXPECT_EQ(row[0], QLatin1String(want.umsatz)) << i;
            EXPECT_EQ(datev::text(row[1]), QLatin1String(want.sh)) << i;
            EXPECT_EQ(row[6], QLatin1String(want.konto)) << i;
            EXPECT_EQ(row[7], QStringLiteral("1000")) << i;
            EXPECT_EQ(datev::text(row[8]), QLatin1String(want.bu)) << i;
            // Belegdatum is written as day and month only: "1803" is 18 March.
            EXPECT_EQ(row[9], QStringLiteral("1803")) << i;
            EXPECT_EQ(datev::text(row[10]), QLatin1String(want.belegfeld)) << i;
            EXPECT_EQ(datev::text(row[kost1]), QLatin1String(want.kost1)) << i;
            EXPECT_EQ(datev::text(row[kost1 + 1]), QLatin1String(want.kost2)) << i;
        }
        // Only the cost case has this text. Column 13 is the Buchungstext.
        if (c.lines.front().text == costs.text) {
            // Read back through the checker's own code page table.
            EXPECT_EQ(datev::text(batch.rows[0][13]), costs.text);
            EXPECT_TRUE(bytes.contains("Porto \x96 5 \x80 \x84"));
        }
    }
}

TEST_F(DatevTest, MissingConsultantOrClientNumberIsRefusedBeforeTheRun)
{
    addLine(Line{});
    struct Case
    {
        const char *berater, *mandant;
        QStringList named, notNamed;
    };
    // The first three cases leave numbers empty; the error must name only the empty keys. The last
    // case uses the checker's ranges: 12 is below 1001 and 123456 is above 99999.
    const Case cases[] = {
        {"", "55003", {"Berater="}, {"Mandant="}},
        {"29098", "", {"Mandant="}, {"Berater="}},
        {"", "", {"Berater=", "Mandant="}, {}},
        {"12", "123456", {"Berater=", "Mandant="}, {}}, // out of DATEV's ranges
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.berater) + "/" + c.mandant);
        // Prompts are cleared so that the error count covers this case only.
        prompts.clear();
        writeFormatFile(QLatin1String(c.berater), QLatin1String(c.mandant));
        EXPECT_EQ(runExport(kDatev).outcome, fibu::RunOutcome::FormatRefused);
        const QStringList errors = prompts.texts(ScriptedPrompts::Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QStringLiteral("DATEV_Buchungsstapel.FBX"))) << errors[0].toStdString();
        for (const QString &key : c.named)
            EXPECT_TRUE(errors[0].contains(key)) << key.toStdString();
        for (const QString &key : c.notNamed)
            EXPECT_FALSE(errors[0].contains(key)) << key.toStdString();
        EXPECT_TRUE(logText().contains(errors[0]));
        // A refused format leaves every trace untouched: no line is flagged, the register is not
        // marked exported, no export rows exist and no generator is started.
        EXPECT_EQ(fibuFlags(), QVector<bool>{false});
        EXPECT_FALSE(registerExported());
        EXPECT_TRUE(exportRows().isEmpty());
        EXPECT_TRUE(starter.calls.isEmpty());
    }
    // The generator, started by hand, refuses the same file.
    const GeneratorRun run = runGenerator();
    // The file on disk is still the last case's (12 and 123456), and the generator refuses it with
    // its format exit code.
    EXPECT_EQ(run.exitCode, fibu::generator::kExitFormat);
    EXPECT_TRUE(run.errorText.contains(QStringLiteral("Berater="))) << run.errorText.toStdString();
}

TEST_F(DatevTest, TaxedLineWhoseKeyHasNoDatevKeyIsRefusedNamingTheKey)
{
    // The tax key is only needed when it is passed. With it, key 6, which has no DATEV key, fails
    // generation.
    session.options.setPassesTaxKey(true);
    Line l;
    l.schluessel = QStringLiteral("6");
    addLine(l);
    EXPECT_EQ(runExport(kDatev).outcome, fibu::RunOutcome::GenerationFailed);
    EXPECT_TRUE(logText().contains(
        QStringLiteral("Fehler: ... DATEV-BU-Schlüssel des Steuerschlüssels 6 fehlt in Kassenzeile Nr:1")))
        << logText().toStdString();
    EXPECT_EQ(fibuFlags(), QVector<bool>{false});
    EXPECT_TRUE(exportRows().isEmpty());

    // The maker's format has no use for DATEV's keys.
    EXPECT_EQ(runExport().outcome, fibu::RunOutcome::Exported);
}

// The file has CR LF line ends, a lowercase section "[datev]" and key "berater", a comment line,
// an unknown key and a "Berater" in another section.
TEST_F(DatevTest, SavingTheSettingsKeepsEveryOtherLineOfTheFormatFile)
{
    const QString path = QDir(session.programDir).filePath(kDatev + QStringLiteral(".FBX"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[General]\r\nGenerator=quendo-fibu\r\nOutputDir=/tmp\r\nLayout=DATEV\r\n\r\n[datev]\r\n"
               "; Nummern der Kanzlei\r\nberater=\r\nMandant=\r\nEigener=Wert\r\n\r\n[Sonst]\r\nBerater=bleibt\r\n");
    file.close();

    auto settings = fibu::readDatevFormat(session.programDir, kDatev);
    ASSERT_TRUE(settings);
    // With no WJBeginn line in the file, it reads as "0101".
    EXPECT_EQ(settings->wjBeginn, QStringLiteral("0101"));
    settings->berater = QStringLiteral("29098");
    settings->mandant = QStringLiteral("55003");
    settings->wjBeginn = QStringLiteral("0107");
    settings->kontenrahmen = QStringLiteral("04");
    ASSERT_TRUE(fibu::saveDatevFormat(session.programDir, kDatev, *settings));

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Berater and Mandant are rewritten in place under their canonical names. The comment and
    // "Eigener=Wert" stay. The missing keys are appended at the end of the section, before its
    // blank line, and "[Sonst]" keeps its own Berater.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("[General]\r\nGenerator=quendo-fibu\r\nOutputDir=/tmp\r\nLayout=DATEV\r\n\r\n[datev]\r\n"
                             "; Nummern der Kanzlei\r\nBerater=29098\r\nMandant=55003\r\nEigener=Wert\r\n"
                             "WJBeginn=0107\r\nSachkontenlaenge=4\r\nKontenrahmen=04\r\n\r\n[Sonst]\r\n"
                             "Berater=bleibt\r\n"));
    // Reading the saved file back gives exactly the saved settings.
    EXPECT_EQ(fibu::readDatevFormat(session.programDir, kDatev), settings);
    EXPECT_TRUE(fibu::datevFormatRefusal(session.programDir, kDatev).isEmpty());
    // Not a DATEV format: nothing to show, nothing to refuse.
    fibu::writeDefaultFormatFiles(session.programDir);
    EXPECT_FALSE(fibu::readDatevFormat(session.programDir, QString(fibu::kMakerFormat)));
}

TEST(DatevBatch, FiscalYearBeginsBeforeTheVouchersAndHoldsThemAll)
{
    struct Case
    {
        const char *wjBeginn;
        QDate voucher, start;
    };
    // With "0107" (1 July), 5 March 2026 falls in the year begun 2025-07-01, while 1 July 2026
    // starts its own year. "3102" names no real date, so the result is a null date.
    const Case cases[] = {
        {"0101", {2024, 3, 18}, {2024, 1, 1}}, {"0107", {2026, 3, 5}, {2025, 7, 1}},
        {"0107", {2026, 7, 1}, {2026, 7, 1}},  {"0107", {2026, 6, 30}, {2025, 7, 1}},
        {"3102", {2026, 6, 30}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fibu::generator::fiscalYearStart(c.voucher, QLatin1String(c.wjBeginn)), c.start)
            << c.wjBeginn << " " << c.voucher.toString().toStdString();

    fibu::generator::Posting p;
    p.sh = QStringLiteral("S");
    p.betrag = 10.0;
    p.ktoNr = QStringLiteral("4930");
    p.gegKtoNr = QStringLiteral("1000");
    p.belNr = QStringLiteral("000001");
    p.text = QStringLiteral("Porto");
    QVector<fibu::generator::Posting> postings{p, p};
    // Both dates lie in the fiscal year from 2025-07-01 to 2026-06-30, so header field 13 must
    // read 20250701.
    postings[0].belDat = QStringLiteral("05.03.2026");
    postings[1].belDat = QStringLiteral("30.06.2026");
    fibu::generator::DatevSettings settings;
    settings.berater = QStringLiteral("29098");
    settings.mandant = QStringLiteral("55003");
    settings.wjBeginn = QStringLiteral("0107");
    std::optional<fibu::generator::GeneratorError> error;
    const QByteArray bytes = fibu::generator::datevFile(postings, settings, QDateTime(QDate(2026, 7, 2), {}), error);
    ASSERT_FALSE(error);
    const datev::Batch batch = datev::check(bytes);
    EXPECT_TRUE(batch.ok()) << batch.problems.join('\n').toStdString();
    EXPECT_EQ(batch.header.value(12), QStringLiteral("20250701"));

    // One voucher in the next fiscal year: no batch holds both.
    postings[1].belDat = QStringLiteral("01.07.2026");
    // 1 July 2026 begins the next fiscal year. The file comes out empty and the error is an input
    // error.
    EXPECT_TRUE(fibu::generator::datevFile(postings, settings, QDateTime(QDate(2026, 7, 2), {}), error).isEmpty());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->exitCode, fibu::generator::kExitInput);
    EXPECT_TRUE(error->message.contains(QStringLiteral("zwei Wirtschaftsjahren"))) << error->message.toStdString();
}

} // namespace quendo::test
