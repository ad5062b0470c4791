/*
 * Runs the cash register export against the fixture's installation and checks the results from
 * outside. The evidence is the export table's rows, the FIBU flags on booking and split lines, the
 * register's exported flag, the generator calls, the protocol file and the prompts. Most tests add
 * lines through addLine, call runExport and then read those tables back. Several tests call SetUp
 * again inside the test body to start a second case on fresh tables. Some tests replace the
 * recording starter with the real process starter and the real generator, so they can read the
 * file it writes.
 */
#include "fibufixture.h"

#include "common/money.h"
#include "common/windows1252.h"
#include "fibu/exportcopy.h"
#include "fibu/formatfile.h"

#include <QFile>

namespace quendo::test {

namespace {

// Turns an exported amount text into a number. Text that cannot be parsed gives -99999.0, which no
// expected amount equals, so a malformed field fails the comparison instead of throwing.
double amount(const QString &text)
{
    return common::parseAmount(text).value_or(-99999.0);
}

} // namespace

using ExportRunTest = FibuFixture;

// A line with rate 0 and tax 0 gives exactly one record for the full 119. Its cost centre and cost
// carrier reach KOSTST and KOSTTR unchanged.
TEST_F(ExportRunTest, UntaxedLineGivesOneGrossRecordWithEveryField)
{
    Line l;
    l.satz = 0;
    l.mwst = 0;
    l.netto = 119;
    l.kst = QStringLiteral("10");
    l.ktr = QStringLiteral("7");
    addLine(l);
    fibu::writeDefaultFormatFiles(session.programDir);
    installFakeGenerator();

    const fibu::RunResult result = runExport();

    EXPECT_EQ(result.outcome, fibu::RunOutcome::Exported);
    const auto rows = exportRows();
    ASSERT_EQ(rows.size(), 1);
    const auto &r = rows.front();
    // Derived values: voucher 12 is zero-padded to six digits, and an "E" line posts SH "H". E_NR
    // is the firm number 77 that SetUp writes. GEGKTONR is the register's cash account 1000.
    // PERIODE is month then two-digit year of the voucher's and the register's month.
    const QList<QPair<const char *, const char *>> expected{
        {"BNR", "0"},
        {"EMPFNR", "0"},
        {"E_NR", "77"},
        {"BUART", "03"},
        {"BUDAT", "31.03.2024"},
        {"BELNR", "000012"},
        {"BELDAT", "18.03.2024"},
        {"KTONR", "8400"},
        {"KTOSAM", "0"},
        {"USTKZ", "00"},
        {"USTANT", "0"},
        {"BETRAGPLUM", "+"},
        {"SH", "H"},
        {"SKONTOPLUM", "+"},
        {"GEGKTONR", "1000"},
        {"GEGKTOSAM", "0"},
        {"ZASCHL", "0"},
        {"SKONTOTAGE", "0"},
        {"FAELLTAGE", "0"},
        {"BEZBELNR", "0"},
        {"KOSTST", "10"},
        {"KOSTTR", "7"},
        {"BUTEXTSCHL", ""},
        {"TEXT", "Verkauf Kuchen"},
        {"PERIODE", "0324"},
    };
    for (const auto &[field, value] : expected)
        EXPECT_EQ(r.value(QLatin1String(field)), QString::fromUtf8(value)) << field;
    // BETRAG is compared as a number, so its exact text layout is left to parseAmount.
    EXPECT_DOUBLE_EQ(amount(r.value(QStringLiteral("BETRAG"))), 119.0);

    // After success the single booking line is flagged and the register is marked exported.
    EXPECT_EQ(fibuFlags(), QVector<bool>{true});
    EXPECT_TRUE(registerExported());
    ASSERT_EQ(starter.calls.size(), 1);
    // The generator is called once, in the program directory, with the format file, client 9996
    // and firm 77 among its arguments.
    EXPECT_EQ(starter.calls.front().arguments,
              (QStringList{"/MasterKey", "Vornal_Finanzbuchhaltung.FBX", "9996", "77", "K", "/NoAnimation"}));
    EXPECT_EQ(starter.calls.front().workingDirectory, session.programDir);
}

// The default Line is 119 gross = 100 net + 19 tax at 19% with key "5". Without the tax-key option
// it splits into 100 on 8400 and 19 on tax account 1776, both with USTKZ "00". With the option it
// is one gross record of 119, with the key as "05" and USTANT 19.
TEST_F(ExportRunTest, TaxedLineGivesNetAndTaxRecordOrOneGrossRecordWithItsKey)
{
    addLine(Line{});
    EXPECT_EQ(runExport().outcome, fibu::RunOutcome::Exported);
    auto rows = exportRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("KTONR"), "8400");
    EXPECT_DOUBLE_EQ(amount(rows[0].value("BETRAG")), 100.0);
    EXPECT_EQ(rows[1].value("KTONR"), "1776");
    EXPECT_DOUBLE_EQ(amount(rows[1].value("BETRAG")), 19.0);
    EXPECT_EQ(rows[1].value("USTKZ"), "00");

    // The same register again with the tax key passed on.
    SetUp();
    // SetUp reassigns session from the installation, so the option must be set after it.
    session.options.setPassesTaxKey(true);
    addLine(Line{});
    EXPECT_EQ(runExport().outcome, fibu::RunOutcome::Exported);
    rows = exportRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("KTONR"), "8400");
    EXPECT_DOUBLE_EQ(amount(rows[0].value("BETRAG")), 119.0);
    EXPECT_EQ(rows[0].value("USTKZ"), "05");
    EXPECT_DOUBLE_EQ(amount(rows[0].value("USTANT")), 19.0);
}

// A main line with A1 "JA" is replaced by the split-table lines that share its BelegNummer2. Split
// lines carry no voucher number or date of their own, so their records take BELNR and BELDAT from
// the main line. The S9 main line has no split lines and gives no records. The S2 split line
// belongs to no main line and is skipped.
TEST_F(ExportRunTest, SplitVoucherGivesRecordsOfItsSplitLinesOnly)
{
    Line main;
    main.a1 = QStringLiteral("JA");
    main.belegnummer2 = QStringLiteral("S1");
    main.konto.clear(); // the main line of a split carries no posting of its own
    addLine(main);
    Line other;
    other.zeile = 2;
    other.a1 = QStringLiteral("JA");
    other.belegnummer2 = QStringLiteral("S9"); // its split lines are missing
    addLine(other);
    Line part;
    part.belegnummer2 = QStringLiteral("S1");
    part.satz = 0;
    part.brutto = 50;
    part.konto = QStringLiteral("4930");
    part.text = QStringLiteral("Porto");
    // Split lines with rate 0 give one gross record each, so two S1 lines give two rows.
    addLine(part, true);
    part.brutto = 69;
    part.konto = QStringLiteral("4980");
    part.text = QStringLiteral("Büro");
    addLine(part, true);
    Line foreign = part;
    foreign.belegnummer2 = QStringLiteral("S2");
    addLine(foreign, true);

    EXPECT_EQ(runExport().outcome, fibu::RunOutcome::Exported);
    const auto rows = exportRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("KTONR"), "4930");
    EXPECT_EQ(rows[0].value("BELNR"), "000012");
    EXPECT_EQ(rows[0].value("BELDAT"), "18.03.2024");
    EXPECT_EQ(rows[1].value("KTONR"), "4980");
    EXPECT_EQ(rows[1].value("TEXT"), "Büro");
    // Both main lines are flagged, including the S9 line that produced nothing. In the split table
    // the two S1 lines are flagged and the S2 line is not.
    EXPECT_EQ(fibuFlags(), (QVector<bool>{true, true}));
    EXPECT_EQ(fibuFlags(true), (QVector<bool>{true, true, false}));
}

TEST_F(ExportRunTest, VoucherNumberKindAndSignOfRecords)
{
    struct Case
    {
        const char *belegnummer;
        const char *ea;
        double brutto;
        const char *belNr;
        const char *sh;
        const char *plum;
    };
    // Voucher numbers longer than six digits keep their first six (1234567 → 123456), and shorter
    // ones are zero-padded (7 → 000007). "A" posts S and "E" posts H. A negative gross of -5.5
    // gives BETRAGPLUM "-" while BETRAG still parses to -5.5. Zero counts as "+".
    const Case cases[] = {
        {"1234567", "A", 10.0, "123456", "S", "+"},
        {"12", "E", 10.0, "000012", "H", "+"},
        {"123456", "E", -5.5, "123456", "H", "-"},
        {"7", "A", 0.0, "000007", "S", "+"},
    };
    // Rows are compared with cases by position, so records are expected in the order the lines
    // were added.
    int zeile = 1;
    for (const Case &c : cases) {
        Line l;
        l.zeile = zeile++;
        l.belegnummer = QLatin1String(c.belegnummer);
        l.ea = QLatin1String(c.ea);
        l.brutto = c.brutto;
        l.satz = 0;
        addLine(l);
    }
    ASSERT_EQ(runExport().outcome, fibu::RunOutcome::Exported);
    const auto rows = exportRows();
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].value("BELNR"), QLatin1String(cases[i].belNr)) << i;
        EXPECT_EQ(rows[i].value("SH"), QLatin1String(cases[i].sh)) << i;
        EXPECT_EQ(rows[i].value("BETRAGPLUM"), QLatin1String(cases[i].plum)) << i;
        EXPECT_DOUBLE_EQ(amount(rows[i].value("BETRAG")), cases[i].brutto) << i;
    }
}

// Each case blanks one required field of a second line, numbered 3, next to a valid line. The
// whole run then fails: the protocol names the field and the line. Neither line is flagged, no
// export rows exist, and the generator is never called.
TEST_F(ExportRunTest, EachMissingValueIsProtocolledAndNothingIsFlagged)
{
    struct Case
    {
        std::function<void(Line &)> damage;
        const char *line;
    };
    const Case cases[] = {
        {[](Line &l) { l.belegnummer.clear(); }, "Fehler: ... Belegnummer fehlt in Kassenzeile Nr:3"},
        {[](Line &l) { l.datum = QDate(); }, "Fehler: ... Belegdatum fehlt in Kassenzeile Nr:3"},
        {[](Line &l) { l.konto.clear(); }, "Fehler: ... Kontonummer fehlt in Kassenzeile Nr:3"},
        {[](Line &l) { l.mwstKonto.clear(); }, "Fehler: ... Kontonummer Mehrwertsteuer fehlt in Kassenzeile Nr:3"},
        {[](Line &l) { l.ea.clear(); }, "Fehler: ... Angabe Einnahme/Ausgabe fehlt in Kassenzeile Nr:3"},
        {[](Line &l) { l.text.clear(); }, "Fehler: ... Buchungstext fehlt in Kassenzeile Nr:3"},
    };
    for (const Case &c : cases) {
        // SetUp gives fresh booking and export tables for each case. The prompts are cleared
        // separately because SetUp leaves them alone.
        SetUp();
        prompts.clear();
        addLine(Line{});
        Line faulty;
        faulty.zeile = 3;
        c.damage(faulty);
        addLine(faulty);

        EXPECT_EQ(runExport().outcome, fibu::RunOutcome::GenerationFailed) << c.line;
        const QString log = logText();
        // The appended newline proves the message ends its protocol line and is not a prefix of a
        // longer one.
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.line) + QLatin1Char('\n'))) << c.line;
        EXPECT_TRUE(log.contains(
            QStringLiteral("... Fehler: Fehler in der Kontierung!!! Erzeugung Übergabedatei nicht möglich!")));
        EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error),
                  QStringList{QStringLiteral("Beim Erstellen der Buchungen ist ein Fehler aufgetreten.\n\rBitte sehen "
                                             "Sie im Protokoll nach, um den Fehler zu beheben. Die Buchungen wurden "
                                             "nicht erstellt!")});
        EXPECT_EQ(fibuFlags(), (QVector<bool>{false, false})) << c.line;
        EXPECT_FALSE(registerExported()) << c.line;
        EXPECT_TRUE(exportRows().isEmpty()) << c.line;
        EXPECT_TRUE(starter.calls.isEmpty()) << c.line;
    }
}

// With the register's cash account cleared, the default line gives a net record and a tax record.
// Each record reports the missing counter account, hence the count of 2. Restoring 1000 lets the
// same lines export, which shows the failed run flagged nothing.
TEST_F(ExportRunTest, EmptyCashAccountFailsWithOneLinePerRecordAndCorrectedRunExportsAll)
{
    store::Table t;
    open(t, session.clientDir, store::tables::registerTable(QStringLiteral("2024")));
    ASSERT_TRUE(t.locate(QStringLiteral("Nummer"), {QLatin1String(kNummer)}));
    t.edit();
    t.fieldByName(QStringLiteral("KASKTONR")).clear();
    t.post();
    addLine(Line{}); // net and tax record

    EXPECT_EQ(runExport().outcome, fibu::RunOutcome::GenerationFailed);
    EXPECT_EQ(logText().count(QStringLiteral("Fehler: ... Gegenkonto (Kasse) fehlt im Kassenstamm!\n")), 2);
    EXPECT_FALSE(registerExported());

    t.refresh();
    ASSERT_TRUE(t.locate(QStringLiteral("Nummer"), {QLatin1String(kNummer)}));
    t.edit();
    t.fieldByName(QStringLiteral("KASKTONR")).setString(QStringLiteral("1000"));
    t.post();
    EXPECT_EQ(runExport().outcome, fibu::RunOutcome::Exported);
    EXPECT_EQ(exportRows().size(), 2);
    EXPECT_TRUE(registerExported());
}

TEST_F(ExportRunTest, UnwritableExportTableLeavesLinesSplitLinesAndRegisterUnchanged)
{
    Line main;
    main.a1 = QStringLiteral("JA");
    main.belegnummer2 = QStringLiteral("S1");
    addLine(main);
    Line part;
    part.belegnummer2 = QStringLiteral("S1");
    // A file placed where the export table's folder belongs makes the transfer fail. Main and
    // split lines stay unflagged, the register is not exported, the generator is not started, and
    // only the summary warning is shown.
    addLine(part, true);
    // Where the export table's folder belongs there is a file.
    QFile blocker(store::tables::fibuKasBuDir(session.privateDir, session.clientNr));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_EQ(runExport().outcome, fibu::RunOutcome::TransferFailed);
    EXPECT_EQ(fibuFlags(), QVector<bool>{false});
    EXPECT_EQ(fibuFlags(true), QVector<bool>{false});
    EXPECT_FALSE(registerExported());
    EXPECT_TRUE(starter.calls.isEmpty());
    EXPECT_TRUE(
        logText().contains(QStringLiteral("Fehler: Übertragen der Buchungen in temporäre Datei fehlgeschlagen!")));
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning),
              QStringList{QStringLiteral("Das Fehlerprotokoll enthält Meldungen.")});

    // A new run still offers the register, so the failed transfer left it eligible.
    fibu::ExportRun again(session, prompts, sysLog, starter, QString());
    EXPECT_EQ(again.eligibleRegisters(), QStringList{QLatin1String(kNummer)});
}

// The protocol is read back byte for byte: it contains no carriage returns and its umlauts are
// single bytes. The start time comes from the fixed clock that runExport passes in.
TEST_F(ExportRunTest, ProtocolHasItsHeaderInSingleBytesWithLineFeeds)
{
    addLine(Line{});
    runExport();
    QFile file(QDir(session.eventLogDir).filePath(QStringLiteral("Kasse_FIBUExport.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_TRUE(bytes.contains("Gesch\xE4"
                               "ftsjahr                 : 2024\n"));
    const QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 14);
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], QString(80, QLatin1Char('*')));
    // The header is framed by two 80-asterisk lines, after an empty first line.
    EXPECT_EQ(lines[2], QStringLiteral("              DATENEXPORT Quendo -> FIBU  - Version 1.1"));
    EXPECT_EQ(lines[5], QStringLiteral("Benutzer                         : ADMIN"));
    EXPECT_EQ(lines[6], QStringLiteral("Startdatum/-zeit              : 02.04.2024 14:05:09"));
    EXPECT_EQ(lines[7], QStringLiteral("Kasse                             : 2403150001 Hauptkasse"));
    EXPECT_EQ(lines[9], QStringLiteral("Periode                           : 03"));
    EXPECT_EQ(lines[10], QStringLiteral("Ausgabeformat               : Vornal_Finanzbuchhaltung"));
    EXPECT_EQ(lines[11], QString(80, QLatin1Char('*')));
    EXPECT_TRUE(lines.contains(QStringLiteral("... 2 Buchungen generiert.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("... 2 Buchungen in temporäre Datei übertragen.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("... Kennzeichen gebucht im Kassenstamm eingetragen.")));
}

// The format file, the generator and the output folder are checked before
// anything is written: a run that cannot hand its records over leaves the
// books as they were and says why.
TEST_F(ExportRunTest, UnusableFormatGeneratorOrOutputFolderStopsTheRunBeforeAnything)
{
    // The three cases cover a missing format file, a generator that is not found, and an output
    // folder that does not exist. Each stops with CheckFailed, puts its reason in the protocol and
    // its message in one error prompt, and writes nothing.
    const struct
    {
        const char *format;
        const char *fbx; // nullptr: no format file
        const char *protocolReason;
        const char *message;
    } cases[] = {
        {"Unbekannt", nullptr, "Dateilesefehler (Unbekannt.FBX).", "Die Formatdatei Unbekannt.FBX kann nicht gelesen werden."},
        {"Fremd", "[General]\nGenerator=fehlt.exe\nOutputDir=/tmp\n", "Generator fehlt!",
         "Der Generator \"fehlt.exe\" der Formatdatei Fremd.FBX wurde nicht gefunden."},
        {"Ohne", "[General]\nGenerator=quendo-fibu\nOutputDir=/nicht/vorhanden\n",
         "Das Ausgabeverzeichnis \"/nicht/vorhanden\" der Formatdatei Ohne.FBX existiert nicht oder ist nicht "
         "beschreibbar.",
         "Das Ausgabeverzeichnis \"/nicht/vorhanden\" der Formatdatei Ohne.FBX existiert nicht oder ist nicht "
         "beschreibbar."},
    };
    for (const auto &c : cases) {
        SetUp();
        prompts.clear();
        addLine(Line{});
        // A null fbx leaves Unbekannt.FBX absent, so reading the format file fails.
        if (c.fbx) {
            QFile fbx(QDir(session.programDir).filePath(QLatin1String(c.format) + QStringLiteral(".FBX")));
            ASSERT_TRUE(fbx.open(QIODevice::WriteOnly));
            fbx.write(c.fbx);
        }
        EXPECT_EQ(runExport(QLatin1String(c.format)).outcome, fibu::RunOutcome::CheckFailed) << c.format;
        EXPECT_TRUE(logText().contains(QStringLiteral("... Fehler: Datenexport (ASCII) fehlgeschlagen Grund: ") +
                                       QString::fromUtf8(c.protocolReason) + QLatin1Char('\n')))
            << c.format;
        EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error),
                  QStringList{QString::fromUtf8(c.message) + QStringLiteral("\n\rDie Buchungen wurden nicht übergeben.")})
            << c.format;
        EXPECT_FALSE(registerExported()) << c.format;
        EXPECT_EQ(fibuFlags(), QVector<bool>{false}) << c.format;
        EXPECT_TRUE(exportRows().isEmpty()) << c.format;
        EXPECT_TRUE(starter.calls.isEmpty()) << c.format;
    }
}

// The flags follow the generator's success, not its start: a generator
// that fails leaves the register offered, no export table and no copy, and
// its own message reaches the protocol and the screen.
TEST_F(ExportRunTest, FailedGeneratorLeavesNoFlagsAndItsMessageIsShown)
{
    addLine(Line{});
    // The script writes its message to stderr and exits with 4. Through the real process starter
    // the run reports GeneratorFailed and uses that stderr text as its reason.
    installFakeGenerator("#!/bin/sh\necho 'Die Formatdatei ist fehlerhaft: Zeile 3.' >&2\nexit 4\n");
    fibu::ProcessGeneratorStarter real;
    EXPECT_EQ(runExport(QStringLiteral("Vornal_Finanzbuchhaltung"), &real).outcome,
              fibu::RunOutcome::GeneratorFailed);
    EXPECT_FALSE(registerExported());
    EXPECT_EQ(fibuFlags(), QVector<bool>{false});
    EXPECT_TRUE(exportRows().isEmpty());
    EXPECT_FALSE(fibu::hasExportCopy(session.clientDir, QLatin1String(kNummer)));
    EXPECT_TRUE(logText().contains(QStringLiteral(
        "... Fehler: Datenexport (ASCII) fehlgeschlagen Grund: Die Formatdatei ist fehlerhaft: Zeile 3.\n")));
    ASSERT_EQ(prompts.texts(ScriptedPrompts::Kind::Error).size(), 1);
    EXPECT_TRUE(prompts.texts(ScriptedPrompts::Kind::Error)
                    .front()
                    .contains(QStringLiteral("Die Formatdatei ist fehlerhaft: Zeile 3.")));
    fibu::ExportRun again(session, prompts, sysLog, starter, QString());
    EXPECT_EQ(again.eligibleRegisters(), QStringList{QLatin1String(kNummer)});

    // The real generator with an output folder nobody may write into (the
    // check refuses it, or, for the superuser, the generator fails on it).
    SetUp();
    addLine(Line{});
    // useRealGenerator deletes the fake executable and returns the real generator's folder, which
    // is passed as executableDir.
    const QString beside = useRealGenerator();
    setOutputDir(QStringLiteral("Vornal_Finanzbuchhaltung"), QStringLiteral("/proc"));
    const fibu::RunOutcome outcome = runExport(QStringLiteral("Vornal_Finanzbuchhaltung"), &real, beside).outcome;
    EXPECT_TRUE(outcome == fibu::RunOutcome::GeneratorFailed || outcome == fibu::RunOutcome::CheckFailed);
    EXPECT_FALSE(registerExported());
    EXPECT_EQ(fibuFlags(), QVector<bool>{false});
    EXPECT_FALSE(fibu::hasExportCopy(session.clientDir, QLatin1String(kNummer)));
    EXPECT_TRUE(logText().contains(QStringLiteral("/proc")));

    // Once the folder is right the same register is exported.
    setOutputDir(QStringLiteral("Vornal_Finanzbuchhaltung"), QDir(session.programDir).filePath("FIBU_Export"));
    EXPECT_EQ(runExport(QStringLiteral("Vornal_Finanzbuchhaltung"), &real, beside).outcome,
              fibu::RunOutcome::Exported);
    EXPECT_TRUE(registerExported());
    EXPECT_TRUE(fibu::hasExportCopy(session.clientDir, QLatin1String(kNummer)));
}

// "Export wiederholen" writes the file of an exported register again from
// the kept export table, changes no flag, and like the export asks before
// it replaces a fixed-width file the accounting program may not have read.
// The file is Windows-1252, and what that lacks is protocolled once.
TEST_F(ExportRunTest, RepeatWritesTheSameFileAgainAndAsksBeforeReplacingIt)
{
    Line first;
    // These texts mix characters Windows-1252 has with Ł and ź, which it lacks. In the written
    // file each missing character becomes "?".
    first.text = QStringLiteral("€ – „Łukasz“ Grüße");
    addLine(first);
    Line second;
    second.zeile = 2;
    second.belegnummer = QStringLiteral("13");
    second.ea = QStringLiteral("A");
    second.text = QStringLiteral("Łódź");
    addLine(second);
    const QString beside = useRealGenerator();
    fibu::ProcessGeneratorStarter real;
    const QString vornal = QStringLiteral("Vornal_Finanzbuchhaltung");

    fibu::ExportRun fresh(session, prompts, sysLog, starter, QString());
    EXPECT_TRUE(fresh.repeatableRegisters().isEmpty());
    // A repeat before any export fails the checks, because there is nothing to write again.
    EXPECT_EQ(runExport(vornal, &real, beside, true).outcome, fibu::RunOutcome::CheckFailed);

    const fibu::RunResult exported = runExport(vornal, &real, beside);
    ASSERT_EQ(exported.outcome, fibu::RunOutcome::Exported) << prompts.texts().join('\n').toStdString();
    const QString path = QDir(session.programDir).filePath(QStringLiteral("FIBU_Export/extb0077"));
    EXPECT_EQ(exported.generator.output, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const QString text = common::decodeWindows1252(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("€ – „?ukasz“ Grüße"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("?ód?"))) << text.toStdString();
    // The Windows-1252 note is written once for the whole file, however many characters it covers.
    EXPECT_EQ(logText().count(QStringLiteral("Windows-1252")), 1);
    // Each taxed line gives a net and a tax record with its text: 2 × (1 + 2).
    EXPECT_TRUE(logText().contains(common::unmappableNote(6, path))) << logText().toStdString();
    EXPECT_EQ(fresh.repeatableRegisters(), QStringList{QLatin1String(kNummer)});

    // Another user repeats: the flags keep the first export's user.
    session.userKbz = QStringLiteral("ZWEI");
    ASSERT_TRUE(QFile::remove(path));
    // A repeat by another user writes identical bytes, and ExportFibuKuerzel keeps the first
    // exporter.
    EXPECT_EQ(runExport(vornal, &real, beside, true).outcome, fibu::RunOutcome::Exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    file.close();
    store::Table registers;
    open(registers, session.clientDir, store::tables::registerTable(QStringLiteral("2024")));
    ASSERT_TRUE(registers.locate(QStringLiteral("Nummer"), {QLatin1String(kNummer)}));
    EXPECT_EQ(registers.fieldByName(QStringLiteral("ExportFibuKuerzel")).asString(), QStringLiteral("ADMIN"));

    // The file is still there: No keeps it untouched, Yes writes it anew.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("noch nicht eingelesen\r\n");
    file.close();
    // While the file exists, answering No leaves it untouched and gives CheckFailed. The single
    // question names extb0077. Answering Yes rewrites the file with the original bytes.
    prompts.answerNo();
    EXPECT_EQ(runExport(vornal, &real, beside, true).outcome, fibu::RunOutcome::CheckFailed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("noch nicht eingelesen\r\n"));
    file.close();
    ASSERT_EQ(prompts.texts(ScriptedPrompts::Kind::Question).size(), 1);
    EXPECT_TRUE(prompts.texts(ScriptedPrompts::Kind::Question).front().contains(QStringLiteral("extb0077")));
    prompts.answerYes();
    EXPECT_EQ(runExport(vornal, &real, beside, true).outcome, fibu::RunOutcome::Exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

// With Abschluss false no register is eligible, so startChecks refuses, logs the abort to the
// system log and warns.
TEST_F(ExportRunTest, StartChecksRefuseWithoutEligibleRegister)
{
    store::Table t;
    open(t, session.clientDir, store::tables::registerTable(QStringLiteral("2024")));
    ASSERT_TRUE(t.locate(QStringLiteral("Nummer"), {QLatin1String(kNummer)}));
    t.edit();
    t.fieldByName(QStringLiteral("Abschluss")).setBoolean(false);
    t.post();
    fibu::ExportRun run(session, prompts, sysLog, starter, QString());
    session.fiscalYear = QStringLiteral("2024");
    EXPECT_FALSE(run.startChecks());
    EXPECT_EQ(sysLog.lines().last(),
              QStringLiteral("FiBu-Export abgebrochen -> Keine Kasse für FIBU-Export gefunden!"));
    ASSERT_FALSE(prompts.texts(ScriptedPrompts::Kind::Warning).isEmpty());
    EXPECT_EQ(
        prompts.texts(ScriptedPrompts::Kind::Warning).last(),
        QStringLiteral("Es können keine Buchungen exportiert werden!\n\r\n\rMögliche Ursachen:\n\r  - es ist keine "
                       "Kasse für den FIBU-Export vorgesehen,\n\r  - oder die Kasse wurde noch nicht "
                       "abgeschlossen!"));
}

} // namespace quendo::test
