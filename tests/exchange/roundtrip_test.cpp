/*
 * Builds a closed register with lines, split lines and master data in one installation. It exports
 * the register to a temporary folder and imports it into a second installation, then checks the
 * file layout, the encoding, the journal, the backup copies and what the import stores. put()
 * writes one row, picking setters by value type, and buildSource() fills the source installation.
 * shownRows() renders stored rows through exchange::slotText, so both sides are compared in the
 * form the file carries. ExchangeTest holds the source, the target and the folder; exportTo and
 * importInto wrap the export and import runs with the fixed clock kNow.
 */
#include "exchangefixture.h"

#include "exchange/exchangeerror.h"
#include "exchange/exchangeexport.h"
#include "exchange/exchangeformat.h"
#include "exchange/exchangeimport.h"
#include "exchange/exchangewriter.h"
#include "common/windows1252.h"
#include "store/changejournal.h"
#include "support/journalrows.h"

#include <QTemporaryDir>

namespace quendo::test {
namespace {

using exchange::Slot;

// A fixed clock: the backup name 020424KA.n and the target name Kassenexport_02.04.2024.TXT both
// follow from this date.
const QDateTime kNow(QDate(2024, 4, 2), QTime(10, 30, 0));

using Fields = QList<QPair<const char *, QVariant>>;

// Appends one row. Each value's QVariant type picks the setter, and any value that is not a
// double, bool, date or integer is stored as text.
void put(store::Table &t, const Fields &fields)
{
    t.append();
    for (const auto &[name, value] : fields) {
        store::Field field = t.fieldByName(QLatin1String(name));
        switch (value.typeId()) {
        case QMetaType::Double:
            field.setFloat(value.toDouble());
            break;
        case QMetaType::Bool:
            field.setBoolean(value.toBool());
            break;
        case QMetaType::QDate:
            field.setDate(value.toDate());
            break;
        case QMetaType::LongLong:
        case QMetaType::Int:
            field.setInteger(value.toLongLong());
            break;
        default:
            field.setString(value.toString());
        }
    }
    t.post();
}

void putMaster(Installation &inst, const QString &table, qint64 nr, const QString &name)
{
    auto t = inst.open(table);
    // An existing record with the same KTONR is deleted first, so each call leaves one record per
    // number. The same key field serves accounts, cost centres and cost units.
    if (t->locate(QStringLiteral("KTONR"), {nr}))
        t->deleteRecord();
    put(*t, {{"KTONR", nr}, {"KBZ", name.left(10)}, {"LBZ1", name}, {"KTOART", QStringLiteral("1")}, {"N1", 2.5}});
}

// A closed register with three lines, one of them split in two, using
// accounts 4711 (three times), 6000 and 6100, cost centre 100 and cost unit
// 200, and an account that no line uses.
void buildSource(Installation &inst, bool withPeriod = true)
{
    // Carried balance plus receipts minus payments: -150,25 + 1.234,50 + 0,50 - 12,34 = 1.072,41,
    // the Bestand set here. The reader refuses a file whose balance does not agree with its lines.
    auto kassen = inst.open(store::tables::registerTable(QStringLiteral("2024")));
    put(*kassen, {{"Nummer", kNummer},
                  {"Beschreibung", QStringLiteral("Filiale Nord")},
                  {"Abschluss", true},
                  {"Export", false},
                  {"FIBU", true},
                  {"Bebucht", 2024},
                  {"Periode", 3},
                  {"Vortrag", -150.25},
                  {"Bestand", 1072.41},
                  {"Anfang", QDate(2024, 3, 1)},
                  {"KASKTONR", QStringLiteral("1000")},
                  {"Waehrung", QStringLiteral("EUR")},
                  {"Aktuell", true}});
    const QString booking = store::tables::bookingTable(kNummer);
    // Without the period, the line table lacks SPeriode and BezBelNr, and the export then writes
    // only 461-character records.
    if (withPeriod) {
        app::copyBookingTemplate(store::tables::sourceDir(inst.session.programDir), inst.session.clientDir, booking);
    } else {
        store::TableDef def = store::tables::buchungen();
        def.fields.removeIf([](const store::FieldDef &f) {
            return f.name == QLatin1String("SPeriode") || f.name == QLatin1String("BezBelNr");
        });
        store::createTable(inst.session.clientDir, booking, def);
    }
    auto lines = inst.open(booking);
    // Netto 1.037,39 plus MwStBetrag 197,11 gives the Brutto of 1.234,50.
    Fields first{{"Zeile", 1},
                 {"Belegdatum", QDate(2024, 3, 15)},
                 {"BelegNummer", 1},
                 {"BelegNummer2", QStringLiteral("1")},
                 {"EA", QStringLiteral("E")},
                 {"Brutto", 1234.5},
                 {"Einnahmen", 1234.5},
                 {"Netto", 1037.39},
                 {"MwstSatz", 19.0},
                 {"MwStBetrag", 197.11},
                 {"KTONR", QStringLiteral("4711")},
                 {"KTOSTAMM", QStringLiteral("K")},
                 {"KstNr", QStringLiteral("100")},
                 {"I2", QStringLiteral("200")},
                 {"Kuerzel", QStringLiteral("ABC")},
                 {"BuchungsText", QStringLiteral("Umsatz März Größe")}};
    if (withPeriod)
        first += Fields{{"SPeriode", QDate(2024, 3, 1)}, {"BezBelNr", QStringLiteral("77")}};
    put(*lines, first);
    put(*lines, {{"Zeile", 2},
                 {"Belegdatum", QDate(2024, 3, 16)},
                 {"BelegNummer", 2},
                 {"BelegNummer2", QStringLiteral("2")},
                 {"EA", QStringLiteral("A")},
                 {"Brutto", 12.34},
                 {"Ausgaben", 12.34},
                 {"Vortrag", -12.34},
                 {"KTONR", QStringLiteral("6000")},
                 {"GegenKTO", QStringLiteral("4711")},
                 {"A1", QStringLiteral("JA")},
                 {"BuchungsText", QStringLiteral("Aufgeteilt")}});
    // The third line carries a 50-character text, which the file cuts to 40, and an empty cost
    // centre, which yields no master record.
    put(*lines, {{"Zeile", 3},
                 {"Belegdatum", QDate(2024, 3, 17)},
                 {"BelegNummer", 3},
                 {"EA", QStringLiteral("E")},
                 {"Brutto", 0.5},
                 {"KTONR", QStringLiteral("4711")},
                 {"KstNr", QStringLiteral("")},
                 {"BuchungsText", QString(50, QLatin1Char('x'))}});
    app::copyBookingTemplate(store::tables::sourceDir(inst.session.programDir), inst.session.clientDir,
                             store::tables::splitTable(kNummer));
    auto splits = inst.open(store::tables::splitTable(kNummer));
    put(*splits, {{"BelegNummer2", QStringLiteral("2")},
                  {"Brutto", 10.0},
                  {"KTONR", QStringLiteral("4711")},
                  {"BuchungsText", QStringLiteral("Teil eins")}});
    put(*splits, {{"BelegNummer2", QStringLiteral("2")},
                  {"Brutto", 2.34},
                  {"KTONR", QStringLiteral("6100")},
                  {"KstNr", QStringLiteral("0")},
                  {"BuchungsText", QStringLiteral("Teil zwei")}});
    // Key 9 matches no line, so the export leaves this split out.
    put(*splits, {{"BelegNummer2", QStringLiteral("9")}, {"Brutto", 1.0}, {"KTONR", QStringLiteral("6100")}});
    putMaster(inst, store::tables::kKonten, 4711, QStringLiteral("Erlöse 19 %"));
    putMaster(inst, store::tables::kKonten, 6000, QStringLiteral("Bürobedarf"));
    putMaster(inst, store::tables::kKonten, 6100, QStringLiteral("Porto"));
    // No line uses account 8888, so it must not reach the target.
    putMaster(inst, store::tables::kKonten, 8888, QStringLiteral("Nicht benutzt"));
    putMaster(inst, store::tables::kKst, 100, QStringLiteral("Verwaltung"));
    putMaster(inst, store::tables::kKtr, 200, QStringLiteral("Projekt"));
}

QStringList recordsOf(const QByteArray &bytes)
{
    // Latin-1 keeps one character per byte, so record sizes count bytes.
    QStringList records = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    EXPECT_EQ(records.takeLast(), QString()); // the last record ends with CR LF too
    return records;
}

// The stored rows of a line table, each field as the exchange file shows it.
QVector<QStringList> shownRows(Installation &inst, const QString &table, const QVector<Slot> &layout)
{
    QVector<QStringList> rows;
    auto t = inst.open(table);
    for (t->first(); !t->eof(); t->next()) {
        QStringList row;
        for (const Slot &s : layout) {
            const int p = t->fieldPosition(s.field);
            // Skips slots the import does not fill, and fields the table lacks, such as SPeriode
            // in a table built without the period.
            if (s.imported && p >= 0)
                row << QString(s.field) + QLatin1Char('=') +
                           exchange::slotText(s, t->value(p), t->fieldDefs().at(p).type);
        }
        rows << row;
    }
    return rows;
}

class ExchangeTest : public ::testing::Test
{
protected:
    exchange::ExportOutcome exportTo(const QString &folder)
    {
        exchange::InternExport run(source.session, source.prompts, source.sysLog, source.protocol);
        exchange::ExportTarget target;
        target.folder = folder;
        return run.run(kNummer, target, kNow);
    }

    exchange::ImportOutcome importInto(Installation &inst, const QString &path)
    {
        const auto file = exchange::chooseImportFile(path, inst.prompts);
        // A file the chooser refuses yields a default-constructed outcome.
        if (!file)
            return {};
        exchange::InternImport run(inst.session, inst.prompts, inst.sysLog, inst.protocol);
        return run.run(*file, false, kNow);
    }

    Installation source;
    Installation target;
    QTemporaryDir stick;
};

TEST_F(ExchangeTest, RoundTripGivesTheSameLinesSplitLinesAndMasterData)
{
    buildSource(source);
    const exchange::ExportOutcome out = exportTo(stick.path());
    ASSERT_TRUE(out.written && out.dispatched) << source.prompts.texts().join('\n').toStdString();
    // The backup name writes kNow as 020424, followed by the copy counter .0.
    EXPECT_EQ(out.backupPath, source.session.backupDir + QStringLiteral("/020424KA.0"));
    EXPECT_EQ(out.targetPath, stick.path() + QStringLiteral("/Kassenexport_02.04.2024.TXT"));

    // The register and its lines count as exported now.
    auto kassen = source.open(store::tables::registerTable(QStringLiteral("2024")));
    ASSERT_TRUE(kassen->locate(QStringLiteral("Nummer"), {kNummer}));
    EXPECT_TRUE(kassen->fieldByName(QStringLiteral("Export")).asBoolean());
    EXPECT_EQ(kassen->fieldByName(QStringLiteral("ExportDat")).asDate(), kNow.date());
    auto sourceLines = source.open(store::tables::bookingTable(kNummer));
    for (sourceLines->first(); !sourceLines->eof(); sourceLines->next())
        EXPECT_TRUE(sourceLines->fieldByName(QStringLiteral("FIBU")).asBoolean());

    const exchange::ImportOutcome in = importInto(target, out.targetPath);
    ASSERT_TRUE(in.imported) << target.prompts.texts().join('\n').toStdString();
    EXPECT_EQ(in.nummer, QStringLiteral("2403010001")); // opened on 01.03.2024, first counter
    EXPECT_EQ(in.lines, 5);
    // Accounts 4711, 6000 and 6100; the unused 8888 is not counted.
    EXPECT_EQ(in.accounts, 3);

    QVector<Slot> lineLayout = exchange::lineSlots() + exchange::periodSlots();
    EXPECT_EQ(shownRows(target, store::tables::bookingTable(in.nummer), lineLayout),
              shownRows(source, store::tables::bookingTable(kNummer), lineLayout));
    QVector<Slot> splitLayout;
    for (const Slot &s : lineLayout)
        if (!QStringList{"Belegdatum", "BelegNummer", "EA", "Datum", "Zeit"}.contains(QString(s.field)))
            splitLayout << s;
    QVector<QStringList> sourceSplits = shownRows(source, store::tables::splitTable(kNummer), splitLayout);
    sourceSplits.removeLast(); // key 9 belongs to no line
    EXPECT_EQ(shownRows(target, store::tables::splitTable(in.nummer), splitLayout), sourceSplits);

    auto lines = target.open(store::tables::bookingTable(in.nummer));
    lines->first();
    EXPECT_DOUBLE_EQ(lines->fieldByName(QStringLiteral("Brutto")).asFloat(), 1234.5);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("BuchungsText")).asString(), QStringLiteral("Umsatz März Größe"));
    EXPECT_EQ(lines->fieldByName(QStringLiteral("SPeriode")).asDate(), QDate(2024, 3, 1));
    EXPECT_TRUE(lines->fieldByName(QStringLiteral("FIBU")).asBoolean());
    lines->last();
    // The 50-character text arrives cut to the 40 characters that the file holds.
    EXPECT_EQ(lines->fieldByName(QStringLiteral("BuchungsText")).asString(), QString(40, QLatin1Char('x')));

    auto imported = target.open(store::tables::registerTable(QStringLiteral("2024")));
    ASSERT_TRUE(imported->locate(QStringLiteral("Nummer"), {in.nummer}));
    // The import puts "Import " in front of the source description.
    EXPECT_EQ(imported->fieldByName(QStringLiteral("Beschreibung")).asString(), QStringLiteral("Import Filiale Nord"));
    EXPECT_DOUBLE_EQ(imported->fieldByName(QStringLiteral("Vortrag")).asFloat(), -150.25);
    EXPECT_DOUBLE_EQ(imported->fieldByName(QStringLiteral("Bestand")).asFloat(), 1072.41);
    EXPECT_EQ(imported->fieldByName(QStringLiteral("Anfang")).asDate(), QDate(2024, 3, 1));
    for (const char *flag : {"Abschluss", "Export", "Import", "FIBU"})
        EXPECT_TRUE(imported->fieldByName(QLatin1String(flag)).asBoolean()) << flag;
    EXPECT_FALSE(imported->fieldByName(QStringLiteral("ExportFibu")).asBoolean());

    const QVector<Slot> &master = exchange::masterSlots();
    for (const QString &table : {store::tables::kKonten, store::tables::kKst, store::tables::kKtr}) {
        for (qint64 nr : {4711, 6000, 6100, 100, 200}) {
            auto a = source.open(table);
            auto b = target.open(table);
            // Each number is compared only in the tables that hold it; for example, 100 exists
            // only in the cost-centre table.
            if (!a->locate(QStringLiteral("KTONR"), {nr}))
                continue;
            ASSERT_TRUE(b->locate(QStringLiteral("KTONR"), {nr})) << table.toStdString() << " " << nr;
            for (const Slot &s : master) {
                const int pa = a->fieldPosition(s.field);
                // Both sides are rendered with the source's field type, so the comparison is by
                // file text.
                EXPECT_EQ(exchange::slotText(s, a->value(pa), a->fieldDefs().at(pa).type),
                          exchange::slotText(s, b->value(b->fieldPosition(s.field)), a->fieldDefs().at(pa).type))
                    << table.toStdString() << " " << nr << " " << s.field.data();
            }
        }
    }
    auto konten = target.open(store::tables::kKonten);
    EXPECT_FALSE(konten->locate(QStringLiteral("KTONR"), {8888}));
}

// Both saves of the exchange are journaled: the export marks the register
// and its lines as exported, the import inserts the register, its lines and
// split lines.
TEST_F(ExchangeTest, ExportMarksAndImportedRowsAreJournaled)
{
    buildSource(source);
    for (const Installation *inst : {&source, &target}) {
        store::journal::createIfMissing(inst->session.clientDir);
        ASSERT_TRUE(store::journal::exists(inst->session.clientDir));
    }
    // The journal position before the export, so only rows written by the export are read.
    const qint64 sourceStart = journalEnd(source.session.clientDir);
    const exchange::ExportOutcome out = exportTo(stick.path());
    ASSERT_TRUE(out.written);
    const auto marked = journalRowsAfter(source.session.clientDir, sourceStart);
    const auto exported = journalRow(marked, "Geändert", "Kasse_Kassen2024", kNummer);
    EXPECT_TRUE(hasValue(exported.oldValues, "Export=nein")) << exported.oldValues.toStdString();
    EXPECT_TRUE(hasValue(exported.newValues, "Export=ja")) << exported.newValues.toStdString();
    int lineRows = 0;
    for (const auto &row : marked)
        if (row.table == "Kasse_Bu" + kNummer) {
            ++lineRows;
            EXPECT_EQ(row.action, "Geändert");
            EXPECT_TRUE(hasValue(row.newValues, "FIBU=ja")) << row.newValues.toStdString();
        }
    // One changed row for each of the register's three lines.
    EXPECT_EQ(lineRows, 3) << journalSummary(marked).join('\n').toStdString();

    const qint64 targetStart = journalEnd(target.session.clientDir);
    const exchange::ImportOutcome in = importInto(target, out.targetPath);
    ASSERT_TRUE(in.imported) << target.prompts.texts().join('\n').toStdString();
    const auto rows = journalRowsAfter(target.session.clientDir, targetStart);
    const auto reg = journalRow(rows, "Neu", "Kasse_Kassen2024", in.nummer);
    EXPECT_EQ(reg.kasse, in.nummer);
    EXPECT_TRUE(hasValue(reg.newValues, "Beschreibung=Import Filiale Nord")) << reg.newValues.toStdString();
    EXPECT_TRUE(hasValue(reg.newValues, "Bestand=1072,41")) << reg.newValues.toStdString();
    QStringList lines;
    QStringList splits;
    for (const auto &row : rows) {
        if (row.table == "Kasse_Bu" + in.nummer || row.table == "Kasse_Bu" + in.nummer + "_AT") {
            EXPECT_EQ(row.action, "Neu");
            EXPECT_EQ(row.kasse, in.nummer);
            EXPECT_TRUE(row.key.startsWith(in.nummer + '/')) << row.key.toStdString();
            (row.table.endsWith("_AT") ? splits : lines) << row.newValues.section("Brutto=", 1).section(';', 0, 0);
        }
    }
    EXPECT_EQ(lines, (QStringList{"1234,50", "12,34", "0,50"})) << journalSummary(rows).join('\n').toStdString();
    EXPECT_EQ(splits, (QStringList{"10,00", "2,34"}));
}

TEST_F(ExchangeTest, FileLayoutFollowsTheRecordRules)
{
    buildSource(source);
    const exchange::ExchangeContent content =
        exchange::buildExchangeFile({source.session.clientDir, store::tables::registerTable(QStringLiteral("2024")),
                                     kNummer, kNow.date(), QStringLiteral("ADMIN")});
    const QStringList records = recordsOf(content.bytes);
    QString kinds;
    for (const QString &r : records)
        kinds += r.at(0);
    // The same account on two lines and as counter account gives one record;
    // the empty cost centre and "0" none.
    EXPECT_EQ(kinds, QStringLiteral("AZZYYZKKKOT"));
    EXPECT_EQ(records.at(0).size(), 461);
    // Lines and splits carry the period and take 482 characters; A and K take 461.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(records.at(i).size(), 482) << i;
    EXPECT_EQ(records.at(6).size(), 461);
    EXPECT_EQ(records.at(1).mid(294, 20), QString(13, QLatin1Char('0')) + QStringLiteral("1234,50"));
    EXPECT_EQ(records.at(2).mid(60, 20), QString(14, QLatin1Char('0')) + QStringLiteral("-12,34"));
    // The head's carried balance at 280 has its sign in front: -150,25.
    EXPECT_EQ(records.at(0).mid(279, 21), QLatin1Char('-') + QString(14, QLatin1Char('0')) + QStringLiteral("150,25"));
    EXPECT_EQ(records.at(0).mid(128, 13), QStringLiteral("02.04.2024ADM")); // date and user of the export, cut to 3
    EXPECT_EQ(records.at(5).mid(131, 40), QString(40, QLatin1Char('x')));
    EXPECT_EQ(records.at(6).mid(1, 8), QStringLiteral("00004711"));
    // One byte per character.
    EXPECT_TRUE(content.bytes.contains("Umsatz M\xe4rz Gr\xf6\xdf"
                                       "e"));
}

// The file is Windows-1252 both ways: the euro sign, dash and quotes keep
// their meaning, a character the code page lacks becomes "?" and the
// protocol says so once for the file.
TEST_F(ExchangeTest, TextRoundTripsInWindows1252)
{
    buildSource(source);
    {
        auto lines = source.open(store::tables::bookingTable(kNummer));
        lines->first();
        lines->edit();
        // Euro sign, dash and quotes exist in Windows-1252; Ł does not.
        lines->fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("€ – „Łukasz“ Grüße"));
        lines->post();
        lines->last();
        lines->edit();
        lines->fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("Łódź"));
        lines->post();
    }
    const exchange::ExportOutcome out = exportTo(stick.path());
    ASSERT_TRUE(out.written && out.dispatched) << source.prompts.texts().join('\n').toStdString();
    QFile file(out.targetPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Ł is written as ?. The literal is split again so that e stays out of the escape.
    EXPECT_TRUE(bytes.contains("\x80 \x96 \x84?ukasz\x93 Gr\xfc\xdf"
                               "e"));
    // Three characters had no code: Ł in the first line, and Ł and ź in the last. Still, the
    // protocol holds one note for the whole file.
    EXPECT_EQ(source.protocol.lines().filter(QStringLiteral("Windows-1252")),
              QStringList{common::unmappableNote(3, out.backupPath)});

    const exchange::ImportOutcome in = importInto(target, out.targetPath);
    ASSERT_TRUE(in.imported) << target.prompts.texts().join('\n').toStdString();
    auto lines = target.open(store::tables::bookingTable(in.nummer));
    lines->first();
    EXPECT_EQ(lines->fieldByName(QStringLiteral("BuchungsText")).asString(), QStringLiteral("€ – „?ukasz“ Grüße"));
    lines->last();
    // ó exists in Windows-1252 and survives the trip; Ł and ź come back as ?.
    EXPECT_EQ(lines->fieldByName(QStringLiteral("BuchungsText")).asString(), QStringLiteral("?ód?"));
}

TEST_F(ExchangeTest, LineTableWithoutStatisticalPeriodGivesShortRecords)
{
    buildSource(source, false);
    const exchange::ExchangeContent content =
        exchange::buildExchangeFile({source.session.clientDir, store::tables::registerTable(QStringLiteral("2024")),
                                     kNummer, kNow.date(), QStringLiteral("ADMIN")});
    for (const QString &r : recordsOf(content.bytes))
        EXPECT_EQ(r.size(), 461) << r.left(1).toStdString();
}

TEST(ExchangeFormat, FieldsAreFilledCutAndReadBack)
{
    using exchange::Code;
    using store::FieldType;
    const Slot number{1, 11, Code::Number, QLatin1String("X")};
    const Slot text{1, 5, Code::Text, QLatin1String("X")};
    const Slot amount{1, 20, Code::Amount, QLatin1String("X")};
    const Slot date{1, 10, Code::Date, QLatin1String("X")};
    // Numbers and texts too long for their slot keep their leftmost characters.
    EXPECT_EQ(exchange::slotText(number, QString("123456789012345"), FieldType::Text), QStringLiteral("12345678901"));
    // The sign of a negative number comes after the zero padding.
    EXPECT_EQ(exchange::slotText(number, qint64(-3), FieldType::Integer), QStringLiteral("000000000-3"));
    EXPECT_EQ(exchange::slotText(number, store::Value{}, FieldType::Text), QStringLiteral("00000000000"));
    EXPECT_EQ(exchange::slotText(text, QString("abcdefg"), FieldType::Text), QStringLiteral("abcde"));
    // Amounts are zero-padded to 20 characters with two decimals after a comma.
    EXPECT_EQ(exchange::slotText(amount, 1234.5, FieldType::Number), QStringLiteral("00000000000001234,50"));
    EXPECT_EQ(exchange::slotText(date, store::Value{}, FieldType::Date), QString(10, QLatin1Char(' ')));
    // An amount too wide for its slot throws instead of being cut.
    EXPECT_THROW(exchange::slotText(amount, 1e30, FieldType::Number), exchange::ExchangeError);

    EXPECT_EQ(exchange::readNumber(u"000000000-3"), -3);
    EXPECT_EQ(exchange::readNumber(u"00000000000"), 0);
    EXPECT_EQ(exchange::readNumber(u"0000004711x"), std::nullopt);
    EXPECT_EQ(exchange::readNumber(u"-"), std::nullopt);
    EXPECT_EQ(exchange::readAmount(u"00000000000000-12,34"), -12.34);
    EXPECT_EQ(exchange::readAmount(u"0000000000000001234,5"), std::nullopt);
    EXPECT_EQ(exchange::readAmount(u"000000000000012a4,50"), std::nullopt);
    EXPECT_EQ(exchange::readSlot(date, u"31.02.2024", FieldType::Date, 0), std::nullopt);
    // Trailing blanks of a text are dropped when it is read.
    EXPECT_EQ(exchange::readSlot(text, u"ab   ", FieldType::Text, 40), std::optional<store::Value>(QString("ab")));
}

TEST_F(ExchangeTest, ThreeExportsOnOneDayKeepThreeCopiesAndReplaceTheFolderFile)
{
    buildSource(source);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(exportTo(stick.path()).dispatched);
    for (const char *name : {"020424KA.0", "020424KA.1", "020424KA.2"})
        EXPECT_TRUE(QFileInfo::exists(source.session.backupDir + QLatin1Char('/') + QLatin1String(name))) << name;
    EXPECT_EQ(QDir(stick.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Kassenexport_02.04.2024.TXT"});
    EXPECT_EQ(QDir(source.session.backupDir).entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary left
}

TEST_F(ExchangeTest, FailingWriteIsReportedAndLeavesTheRegisterOffered)
{
    buildSource(source);
    QDir().mkpath(source.session.clientDir + QStringLiteral("/Kasse"));
    QFile blocker(source.session.backupDir); // a file where the backup folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const exchange::ExportOutcome out = exportTo(stick.path());
    // Nothing was written: there is one error prompt, and Export stays false, so the register is
    // still offered for export.
    EXPECT_FALSE(out.written);
    ASSERT_EQ(source.prompts.texts(ScriptedPrompts::Kind::Error).size(), 1);
    auto kassen = source.open(store::tables::registerTable(QStringLiteral("2024")));
    ASSERT_TRUE(kassen->locate(QStringLiteral("Nummer"), {kNummer}));
    EXPECT_FALSE(kassen->fieldByName(QStringLiteral("Export")).asBoolean());
}

TEST_F(ExchangeTest, ImportTwiceGivesTwoRegistersAndNoDoubledAccounts)
{
    buildSource(source);
    const exchange::ExportOutcome out = exportTo(stick.path());
    ASSERT_TRUE(out.dispatched);
    const int accountsBefore = target.open(store::tables::kKonten)->recordCount();
    const exchange::ImportOutcome first = importInto(target, out.targetPath);
    const exchange::ImportOutcome second = importInto(target, out.targetPath);
    ASSERT_TRUE(first.imported && second.imported);
    EXPECT_NE(first.nummer, second.nummer);
    EXPECT_EQ(target.open(store::tables::bookingTable(second.nummer))->recordCount(), 3);
    // The first import adds the three accounts; the second finds them and adds none.
    EXPECT_EQ(target.open(store::tables::kKonten)->recordCount(), accountsBefore + 3);
}

TEST_F(ExchangeTest, SummaryAndOpeningDateComeFromTheFirstLine)
{
    buildSource(source);
    const exchange::ExportOutcome out = exportTo(stick.path());
    const auto file = exchange::chooseImportFile(out.targetPath, target.prompts);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->periode, QStringLiteral("03"));
    EXPECT_EQ(file->jahr, QStringLiteral("2024"));
    EXPECT_EQ(file->beschreibung, QStringLiteral("Filiale Nord"));
    EXPECT_EQ(file->records, 10);
}

TEST_F(ExchangeTest, MasterRecordOfZerosIsSkippedAndLeadingZerosFindTheAccount)
{
    buildSource(source);
    const exchange::ExportOutcome out = exportTo(stick.path());
    QFile f(out.targetPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // A K record whose number is all zeros, before the others.
    const qsizetype k = bytes.indexOf("\r\nK") + 2;
    // A K record has 461 characters, so 463 bytes take it together with its CR LF.
    QByteArray zero = bytes.mid(k, 463);
    // Positions 2-9 hold the account number, written with leading zeros as 00004711.
    zero.replace(1, 8, "00000000");
    bytes.insert(k, zero);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    // The target's older 4711 must be overwritten with the file's values, found through the
    // leading-zero number.
    putMaster(target, store::tables::kKonten, 4711, QStringLiteral("Alt"));
    const exchange::ImportOutcome in = importInto(target, out.targetPath);
    ASSERT_TRUE(in.imported) << target.prompts.texts().join('\n').toStdString();
    // The all-zero record does not count as an account.
    EXPECT_EQ(in.accounts, 3);
    auto konten = target.open(store::tables::kKonten);
    EXPECT_FALSE(konten->locate(QStringLiteral("KTONR"), {0}));
    ASSERT_TRUE(konten->locate(QStringLiteral("KTONR"), {4711}));
    EXPECT_EQ(konten->fieldByName(QStringLiteral("LBZ1")).asString(), QStringLiteral("Erlöse 19 %"));
}

} // namespace
} // namespace quendo::test
