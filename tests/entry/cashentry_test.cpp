/*
 * Tests of CashEntry on the fixture's session, prompts, dialogs and system log. Each test first
 * writes a register with putRegister, then opens an entry on it; the order matters because opening
 * reads that register. The tests then drive the entry the way the form would: setting fields,
 * calling the matching leave* method so the field rules run, and calling lineBecameCurrent after
 * moving the cursor. Balances are compared in units of 0.0001, so 70,00 is 700000.
 */
#include "entryfixture.h"

using namespace quendo;
using namespace quendo::entry;
using test::ScriptedPrompts;

namespace {

class CashEntryTest : public test::EntryFixture
{
};

// The first opening of a register creates its booking table and logs it once. It then offers only
// the new-line control, with counter and visible count at 0. The expected voucher date matches the
// leading digits 24-03-15 of the register number.
TEST_F(CashEntryTest, OpeningANewRegisterCreatesItsBookingTable)
{
    putRegister({});
    auto e = openEntry();
    EXPECT_EQ(sysLog.lines(), QStringList{"Neue Erfassungsdatei Kasse_Bu2403150001.DB angelegt!"});
    EXPECT_TRUE(store::tableExists(session.clientDir, QStringLiteral("Kasse_Bu2403150001.DB")));
    EXPECT_EQ(e->lineCounter(), 0);
    EXPECT_EQ(e->visibleLineCount(), 0);
    EXPECT_EQ(e->status(), LineStatus::NoLine);
    const LineControls c = e->controls();
    EXPECT_TRUE(c.newLine);
    EXPECT_FALSE(c.saveLine || c.deleteLine || c.gross || c.text);
    EXPECT_EQ(e->defaultVoucherDate(), QDate(2024, 3, 15));
    EXPECT_EQ(e->headerCaption(), "Geöffnete Kasse: Hauptkasse");
    EXPECT_EQ(e->lineCountPane(), "Kassenzeilen: 0");
    EXPECT_TRUE(prompts.shown().isEmpty());

    // A second opening finds the table and writes no line.
    sysLog.clear();
    // The second opening runs after the log was cleared, so an empty log proves the existing table
    // was found and not created again.
    openEntry();
    EXPECT_TRUE(sysLog.lines().isEmpty());
}

// Stored lines come in line order whatever order they were written in; the
// last one by line number sets the counter even when it is marked deleted
// and so not shown. Equal texts of different
// lines share their characters, yet stay apart when one line changes.
TEST_F(CashEntryTest, OpeningReadsTheStoredLinesInLineOrder)
{
    // The entry is opened once only so that the booking table exists; the rows are then written
    // straight through store::Table, bypassing the entry's rules.
    putRegister({});
    openEntry(); // makes the booking table
    {
        store::Table booking;
        booking.setDirectory(session.clientDir);
        booking.setTableName(store::tables::bookingTable(QLatin1String(kNummer)));
        booking.open();
        struct Stored
        {
            qint64 zeile;
            const char *ea;
            double brutto;
            const char *text;
            const char *account;
            bool deleted;
        };
        for (const Stored &s :
             {Stored{2, "A", 3.0, "Porto", "4910", false}, Stored{4, "A", 7.0, "Fracht", "4730", true},
              Stored{1, "E", 10.0, "Miete", "4910", false}, Stored{3, "E", 5.0, "Porto", "4910", false}}) {
            booking.append();
            booking.fieldByName(QStringLiteral("Zeile")).setInteger(s.zeile);
            booking.fieldByName(QStringLiteral("BelegNummer")).setInteger(1);
            booking.fieldByName(QStringLiteral("Belegdatum")).setDate(QDate(2024, 3, 16));
            booking.fieldByName(QStringLiteral("EA")).setString(QLatin1String(s.ea));
            booking.fieldByName(QStringLiteral("Brutto")).setFloat(s.brutto);
            booking.fieldByName(QStringLiteral("BuchungsText")).setString(QLatin1String(s.text));
            booking.fieldByName(QStringLiteral("KTONR")).setString(QLatin1String(s.account));
            booking.fieldByName(QStringLiteral("L1")).setBoolean(s.deleted);
            booking.post();
        }
    }

    auto e = openEntry();
    EXPECT_EQ(memoryLines(*e), (QStringList{"1|1|E|10|Miete", "2|1|A|3|Porto", "3|1|E|5|Porto"}));
    EXPECT_EQ(e->lines().fieldByName(QStringLiteral("Zeile")).asInteger(), 3);
    EXPECT_EQ(e->lineCounter(), 4);

    LineTable &lines = e->lines();
    // Reads the stored QString itself rather than a converted copy, so isSharedWith can see
    // whether two rows point at the same character data.
    const auto text = [&](int row, const QString &field) {
        return std::get<QString>(lines.valueAt(row, lines.fieldPosition(field)));
    };
    // Rows 0 and 2 have the same date and account 4910, and rows 1 and 2 the same text Porto.
    // Changing row 0's account to 4920 must leave rows 1 and 2 at 4910.
    for (const QString &field : {QStringLiteral("Belegdatum"), QStringLiteral("KTONR")})
        EXPECT_TRUE(text(0, field).isSharedWith(text(2, field))) << field.toStdString();
    EXPECT_TRUE(text(1, QStringLiteral("BuchungsText")).isSharedWith(text(2, QStringLiteral("BuchungsText"))));
    lines.first();
    lines.edit();
    lines.fieldByName(QStringLiteral("KTONR")).setString(QStringLiteral("4920"));
    ASSERT_TRUE(lines.post());
    EXPECT_EQ(text(0, QStringLiteral("KTONR")), "4920");
    EXPECT_EQ(text(1, QStringLiteral("KTONR")), "4910");
    EXPECT_EQ(text(2, QStringLiteral("KTONR")), "4910");

    // The counter was 4 from the hidden line, so the next line is numbered 5, not 4.
    ASSERT_TRUE(e->newLine().ok);
    EXPECT_EQ(lines.fieldByName(QStringLiteral("Zeile")).asInteger(), 5);
}

TEST_F(CashEntryTest, MissingRegisterTableRefusesToOpen)
{
    // No register is written and the fiscal year is changed. open therefore finds no register
    // master, shows exactly one warning and returns false.
    session.fiscalYear = QStringLiteral("2023");
    CashEntry e(session, prompts, dialogs, sysLog);
    EXPECT_FALSE(e.open(QStringLiteral("2403150001")));
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning),
              QStringList{"Der Kassenstamm wurde nicht gefunden. Abbruch."});
}

TEST_F(CashEntryTest, NineDigitRegisterNumberGivesTheOpeningDate)
{
    // With a nine-digit number 403150001, the single year digit 4 still yields 2024, giving the
    // same date as the ten-digit form.
    putRegister({}, QStringLiteral("403150001"));
    CashEntry e(session, prompts, dialogs, sysLog);
    ASSERT_TRUE(e.open(QStringLiteral("403150001")));
    EXPECT_EQ(e.defaultVoucherDate(), QDate(2024, 3, 15));
}

TEST_F(CashEntryTest, NewLineTakesEveryDefault)
{
    // The first value is the carried-forward balance and 41 the register's last voucher number.
    // With suggestion switched on, the new line gets 42.
    putRegister({0.0, 41});
    session.options.setSuggestsVoucherNumbers(true);
    auto e = openEntry();
    EXPECT_EQ(e->newLine().focus, (FocusMove{FocusTarget::VoucherDate, false}));
    store::MemTable &l = e->lines();
    const auto get = [&](const char *name) { return l.fieldByName(QLatin1String(name)).asString(); };
    EXPECT_EQ(get("BelegNummer"), "42");
    EXPECT_EQ(get("GegenKTO"), "1000");
    EXPECT_EQ(get("Waehrung"), "EUR");
    EXPECT_EQ(l.fieldByName(QStringLiteral("Belegdatum")).asDate(), QDate(2024, 3, 15));
    EXPECT_EQ(get("KTONR"), "0");
    EXPECT_EQ(get("KstNr"), "0");
    EXPECT_EQ(get("EA"), "A");
    EXPECT_EQ(l.fieldByName(QStringLiteral("Brutto")).asFloat(), 0.0);
    EXPECT_EQ(get("MwStSchl"), "0");
    EXPECT_EQ(get("Zeile"), "1");
    // Datum is 20 March, while Belegdatum keeps the register's 15 March; the two dates come from
    // different sources.
    EXPECT_EQ(l.fieldByName(QStringLiteral("Datum")).asDate(), QDate(2024, 3, 20));
    EXPECT_EQ(get("Kuerzel"), "ADMIN");
    EXPECT_FALSE(l.fieldByName(QStringLiteral("FIBU")).asBoolean());
    EXPECT_EQ(get("A1"), "");
    EXPECT_EQ(e->status(), LineStatus::Ordinary);

    // The next line carries the values of this one.
    l.fieldByName(QStringLiteral("EA")).setString(QStringLiteral("E"));
    // leaveKind and leaveGross run the rules for those fields. That way the kind, amount, date and
    // text count as the line's values and are carried into the next new line, whose voucher number
    // goes from 42 to 43.
    e->leaveKind();
    l.fieldByName(QStringLiteral("Brutto")).setFloat(12.5);
    e->rules().leaveGross();
    l.fieldByName(QStringLiteral("Belegdatum")).setDate(QDate(2024, 3, 18));
    l.fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("Einlage"));
    ASSERT_TRUE(e->newLine().ok);
    EXPECT_EQ(get("EA"), "E");
    EXPECT_EQ(get("BuchungsText"), "Einlage");
    EXPECT_EQ(get("BelegNummer"), "43");
    EXPECT_EQ(get("Zeile"), "2");
    EXPECT_EQ(l.fieldByName(QStringLiteral("Belegdatum")).asDate(), QDate(2024, 3, 18));
    EXPECT_TRUE(e->linesModified());
}

TEST_F(CashEntryTest, VoucherNumbersContinueAndStepBack)
{
    putRegister({0.0, 41});
    session.options.setSuggestsVoucherNumbers(true);
    auto e = openEntry();
    // Suggested 42 from the register's 41. Deleting the only line with Yes returns the counter to
    // 0, and the next typed line gets 42 again instead of 43.
    ASSERT_TRUE(e->newLine().ok);
    EXPECT_EQ(e->lines().fieldByName(QStringLiteral("BelegNummer")).asInteger(), 42);
    prompts.answerYes();
    e->deleteLine();
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question), QStringList{"Aktuelle Erfassung wirklich löschen?"});
    EXPECT_EQ(e->lineCounter(), 0);
    test::EntryFixture::typeLine(*e, QStringLiteral("A"), 5.0, QStringLiteral("Porto"));
    EXPECT_EQ(e->lines().fieldByName(QStringLiteral("BelegNummer")).asInteger(), 42);
    // A number typed by hand on the last line is continued.
    e->lines().fieldByName(QStringLiteral("BelegNummer")).setInteger(100);
    // leaveVoucherNumber adopts the hand-typed 100 as the last number, so the next new line gets
    // 101.
    e->leaveVoucherNumber();
    ASSERT_TRUE(e->newLine().ok);
    EXPECT_EQ(e->lines().fieldByName(QStringLiteral("BelegNummer")).asInteger(), 101);
}

TEST_F(CashEntryTest, WithoutNumberSuggestionANewLineCannotBePostedWithNumberZero)
{
    putRegister({0.0, 41});
    auto e = openEntry();
    // Without suggestion, the voucher number of a typed line stays 0, and postLine refuses it. The
    // focus goes to the voucher number and the line stays in Insert state, so nothing was stored.
    typeLine(*e, QStringLiteral("A"), 5.0, QStringLiteral("Porto"));
    EXPECT_EQ(e->lines().fieldByName(QStringLiteral("BelegNummer")).asInteger(), 0);
    const EventResult r = e->postLine();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.focus.target, FocusTarget::VoucherNumber);
    EXPECT_EQ(prompts.texts(), QStringList{"Die Belegnummer ist unzulässig ..."});
    EXPECT_EQ(e->lines().state(), store::DataSetState::Insert);
    // A refused post stops the new line as well, without a further message.
    EXPECT_FALSE(e->newLine().ok);
    EXPECT_EQ(prompts.texts().size(), 2);
}

TEST_F(CashEntryTest, DeletingRenumbersTheVisibleLines)
{
    putRegister({});
    auto e = openEntry();
    for (int i = 1; i <= 5; ++i)
        addLine(*e, QStringLiteral("A"), i, QStringLiteral("Zeile %1").arg(i));
    e->lines().first();
    e->lines().next();
    e->lines().next();
    e->lineBecameCurrent();
    prompts.answerYes();
    e->deleteLine();
    EXPECT_EQ(memoryLines(*e),
              (QStringList{"1|1|A|1|Zeile 1", "2|1|A|2|Zeile 2", "3|1|A|4|Zeile 4", "4|1|A|5|Zeile 5"}));
    EXPECT_EQ(e->lineCounter(), 4);
    ASSERT_TRUE(e->newLine().ok);
    EXPECT_EQ(e->lines().fieldByName(QStringLiteral("Zeile")).asInteger(), 5);

    // No keeps the line.
    e->lines().cancel();
    prompts.answerNo();
    e->deleteLine();
    EXPECT_EQ(e->visibleLineCount(), 4);
}

TEST_F(CashEntryTest, DuplicatesCopyEveryValueAndLeaveTheCounterAlone)
{
    putRegister({0.0, 7});
    session.options.setSuggestsVoucherNumbers(true);
    auto e = openEntry();
    // nullopt leaves the voucher number to the suggestion, giving 8 and 9 after the register's 7.
    addLine(*e, QStringLiteral("E"), 10.0, QStringLiteral("Miete"), std::nullopt);
    addLine(*e, QStringLiteral("A"), 3.0, QStringLiteral("Porto"), std::nullopt);
    e->lines().first();
    e->lineBecameCurrent();
    ASSERT_TRUE(e->prepareDuplicate());
    e->duplicate(3);
    EXPECT_EQ(memoryLines(*e),
              (QStringList{"1|8|E|10|Miete", "2|9|A|3|Porto", "3|8|E|10|Miete", "4|8|E|10|Miete", "5|8|E|10|Miete"}));
    EXPECT_EQ(e->lines().fieldByName(QStringLiteral("Zeile")).asInteger(), 1);
    EXPECT_EQ(e->lineCounter(), 5);
    ASSERT_TRUE(e->newLine().ok);
    EXPECT_EQ(e->lines().fieldByName(QStringLiteral("BelegNummer")).asInteger(), 10);
    EXPECT_EQ(e->lines().fieldByName(QStringLiteral("Zeile")).asInteger(), 6);
}

TEST_F(CashEntryTest, BalancesFollowEveryChange)
{
    putRegister({100.0});
    auto e = openEntry();
    e->display().voucherBalance = true;
    e->display().reconciliation = true;
    // Carried forward 100, plus 50 received, minus 80 paid, leaves a balance of 70 (700000 units).
    addLine(*e, QStringLiteral("E"), 50.0, QStringLiteral("Einlage"), 7);
    addLine(*e, QStringLiteral("A"), 80.0, QStringLiteral("Einkauf"), 8);
    EXPECT_EQ(e->balances().saldo.units(), 700000);
    EXPECT_EQ(e->balances().receipts.units(), 500000);
    EXPECT_EQ(e->balances().payments.units(), 800000);
    EXPECT_EQ(e->balances().vortrag.units(), 1000000);

    // The line in edit counts with what is typed, before any post.
    e->lines().edit();
    // The current line is the 80 payment. Typing 90 and leaving the field gives 100 + 50 - 90 = 60
    // before any post.
    e->lines().fieldByName(QStringLiteral("Brutto")).setFloat(90.0);
    e->rules().leaveGross();
    EXPECT_EQ(e->balances().saldo.units(), 600000);
    // With this line also on voucher 7, the voucher balance is +50 - 90 = -40.
    e->lines().fieldByName(QStringLiteral("BelegNummer")).setInteger(7);
    e->leaveVoucherNumber();
    EXPECT_EQ(e->balances().voucher.units(), -400000);
    // Cancelling the edit and telling the entry brings back the stored 80, and the balance returns
    // to 70.
    e->lines().cancel();
    e->lineBecameCurrent();
    EXPECT_EQ(e->balances().saldo.units(), 700000);

    // A counted cash of 75 against a book balance of 70 gives a shortfall of 5 (50000 units), and
    // the focus moves on to the voucher number.
    EXPECT_EQ(e->leaveReconciliation(75.0), (FocusMove{FocusTarget::VoucherNumber, false}));
    EXPECT_EQ(e->balances().shortfall.units(), 50000);
    e->leaveReconciliation(std::nullopt);
    EXPECT_EQ(e->balances().shortfall.units(), 0);
    // Typed in cents, divided only when changed.
    e->switches().kz1 = true;
    // With kz1 on, 7500 is read as cents and becomes 75. Typing 75 again equals the current value,
    // so it is not divided.
    e->leaveReconciliation(7500.0);
    EXPECT_DOUBLE_EQ(e->reconciliation(), 75.0);
    e->leaveReconciliation(75.0);
    EXPECT_DOUBLE_EQ(e->reconciliation(), 75.0);
    // Turning reconciliation display off and recounting resets both the counted cash and the
    // shortfall to zero.
    e->display().reconciliation = false;
    e->UpdateSalden();
    EXPECT_EQ(e->balances().shortfall.units(), 0);
    EXPECT_DOUBLE_EQ(e->reconciliation(), 0.0);

    e->lines().first();
    e->lineBecameCurrent();
    prompts.answerYes();
    // Deleting the 50 receipt leaves 100 - 80 = 20.
    e->deleteLine();
    EXPECT_EQ(e->balances().saldo.units(), 200000);
}

TEST_F(CashEntryTest, VoucherBalanceOfTwoLinesWithOneNumber)
{
    putRegister({});
    auto e = openEntry();
    addLine(*e, QStringLiteral("E"), 30.0, QStringLiteral("a"), 7);
    addLine(*e, QStringLiteral("A"), 50.0, QStringLiteral("b"), 7);
    addLine(*e, QStringLiteral("A"), 5.0, QStringLiteral("c"), 8);
    for (int row : {1, 2}) {
        e->lines().first();
        if (row == 2)
            e->lines().next();
        e->lineBecameCurrent();
        EXPECT_EQ(e->balances().voucher.units(), -200000) << row;
    }
}

TEST_F(CashEntryTest, NegativeBalanceNoticeOnlyWhenAsked)
{
    putRegister({10.0});
    auto e = openEntry();
    // The balance is about -0.004 here, but the notice is off, so nothing may be shown. A further
    // payment of 1 makes it clearly negative once the notice is on.
    addLine(*e, QStringLiteral("A"), 10.004, QStringLiteral("knapp"));
    EXPECT_TRUE(prompts.shown().isEmpty());
    e->display().negativeNotice = true;
    e->UpdateSalden();
    EXPECT_TRUE(prompts.shown().isEmpty()); // -0,004 rounds to 0
    addLine(*e, QStringLiteral("A"), 1.0, QStringLiteral("minus"));
    EXPECT_TRUE(prompts.texts().contains("ACHTUNG! Negativer Saldo (Kasse weist Minusbestand auf)!"));
}

TEST_F(CashEntryTest, StatusOfExportedSplitAndLockedLines)
{
    putRegister({0.0, 0, true});
    auto e = openEntry();
    addLine(*e, QStringLiteral("A"), 5.0, QStringLiteral("Porto"));
    store::MemTable &l = e->lines();
    // A1 set to "JA" makes the line split: amount, split and delete stay open, while receipt,
    // duplicate, account and tax key are closed.
    l.edit();
    l.fieldByName(QStringLiteral("A1")).setString(QStringLiteral("JA"));
    l.post();
    EXPECT_EQ(e->status(), LineStatus::Split);
    LineControls c = e->controls();
    EXPECT_TRUE(c.gross && c.split && c.deleteLine);
    EXPECT_FALSE(c.receipt || c.duplicate || c.account || c.taxKey);

    l.edit();
    // FIBU with A1 cleared makes the line exported: text, account and receipt can still change,
    // but amount, voucher number and delete cannot.
    l.fieldByName(QStringLiteral("FIBU")).setBoolean(true);
    l.fieldByName(QStringLiteral("A1")).clear();
    l.post();
    c = e->controls();
    EXPECT_EQ(e->status(), LineStatus::Exported);
    EXPECT_TRUE(c.text && c.account && c.saveLine && c.split && c.receipt);
    EXPECT_FALSE(c.gross || c.voucherNumber || c.deleteLine || c.duplicate);

    // With the sunnek switch on, L2 locks the line. Only new line and receipt are left among the
    // checked controls.
    e->switches().sunnek = true;
    l.edit();
    l.fieldByName(QStringLiteral("L2")).setBoolean(true);
    l.post();
    c = e->controls();
    EXPECT_EQ(e->status(), LineStatus::Locked);
    EXPECT_TRUE(c.newLine && c.receipt);
    EXPECT_FALSE(c.text || c.saveLine);
}

TEST_F(CashEntryTest, CheckDataSaveAsksAndNoCancelsTheEdit)
{
    putRegister({});
    auto e = openEntry();
    // Nothing is in edit, so CheckDataSave returns true without a question.
    EXPECT_TRUE(e->CheckDataSave(true)); // nothing in edit, nothing asked
    typeLine(*e, QStringLiteral("A"), 5.0, QStringLiteral("Porto"), 3);
    prompts.answerNo();
    // Answering No discards the typed line: visible lines and counter stay 0, and the call returns
    // false. Answering Yes stores the line and returns true.
    EXPECT_FALSE(e->CheckDataSave(true));
    EXPECT_EQ(prompts.texts(), QStringList{"Änderungen an der aktuellen Kassenzeile speichern?"});
    EXPECT_EQ(e->visibleLineCount(), 0);
    EXPECT_EQ(e->lineCounter(), 0);
    typeLine(*e, QStringLiteral("A"), 5.0, QStringLiteral("Porto"), 3);
    prompts.answerYes();
    EXPECT_TRUE(e->CheckDataSave(true));
    EXPECT_EQ(e->visibleLineCount(), 1);
}

} // namespace

namespace {

TEST_F(CashEntryTest, AdditionalDataStartWithTheVoucherDate)
{
    putRegister({});
    // With the statistics dialog option on, leaving the text field with Enter or Tab opens the
    // additional data once. The dialog starts its period at the voucher date, 15 March.
    session.options.setOpensStatisticsDialog(true);
    auto e = openEntry();
    int opened = 0;
    e->onAdditionalData = [&] { ++opened; };
    // Without a line there is nothing to attach the data to, so preparation fails and no dialog
    // opens.
    EXPECT_FALSE(e->prepareAdditionalData()); // no line
    typeLine(*e, QStringLiteral("A"), 5.0, QStringLiteral("Porto"), 1);
    e->rules().leaveText(LeftWith::EnterOrTab, true, true);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(e->lines().fieldByName(QStringLiteral("SPeriode")).asDate(), QDate(2024, 3, 15));
}

} // namespace

namespace {

// The balances counted afresh over every line, as the kept sums must give them.
Balances countedAfresh(CashEntry &e)
{
    // The current line's voucher number is read only when a line is in edit or insert, or when the
    // table has rows, because an empty table in browse has no current row.
    LineTable &lines = e.lines();
    const BalanceFields pos = BalanceFields::of(lines);
    const auto state = lines.state();
    store::Value current;
    if (state == store::DataSetState::Edit || state == store::DataSetState::Insert || !lines.isEmpty())
        current = lines.value(pos.number);
    qint64 receipts = 0, payments = 0, voucher = 0;
    // Lines for which lineAmount gives nothing, such as one without a kind, add to no sum. The
    // others add their units to receipts or payments, and also to the voucher balance when their
    // number equals the current one.
    forEachCountedLine(lines, [&](const QVector<store::Value> &v) {
        const auto amount = lineAmount(v, pos);
        if (!amount)
            return;
        (amount->receipt ? receipts : payments) += amount->units;
        if (!store::isNull(current) && store::valuesEqual(v.at(pos.number), current, false))
            voucher += amount->movement();
    });
    Balances b;
    b.receipts = common::Total(receipts);
    b.payments = common::Total(payments);
    // The balance is the register's carried-forward value, converted to units, plus receipts minus
    // payments.
    b.saldo = common::Total(common::toUnits(e.registerData().vortrag) + receipts - payments);
    b.voucher = common::Total(voucher);
    return b;
}

} // namespace

TEST_F(CashEntryTest, KeptBalancesEqualAFreshCountAfterEveryStep)
{
    putRegister({500.0});
    auto e = openEntry();
    // Sets a raw value without the field's leave rules, then recounts. The line is put into edit
    // first if it was only being browsed.
    const auto edit = [&](const char *field, const store::Value &v) {
        if (e->lines().state() == store::DataSetState::Browse)
            e->lines().edit();
        e->lines().setValue(e->lines().fieldPosition(QLatin1String(field)), v);
        e->UpdateSalden();
    };
    // Moves to the 1-based row and tells the entry, as the form's cursor change would.
    const auto go = [&](int row) {
        e->lines().first();
        for (int i = 1; i < row; ++i)
            e->lines().next();
        e->lineBecameCurrent();
    };
    // Each step changes the lines in one of the ways the entry allows: edits, posts, cancels,
    // deletes, duplicates, saves and reopening. After every step the loop below compares the kept
    // balances with a fresh count.
    const std::vector<std::pair<const char *, std::function<void()>>> steps{
        {"three lines, two of one voucher",
         [&] {
             addLine(*e, QStringLiteral("E"), 50.0, QStringLiteral("a"), 7);
             addLine(*e, QStringLiteral("A"), 20.0, QStringLiteral("b"), 7);
             addLine(*e, QStringLiteral("A"), 5.5, QStringLiteral("c"), 8);
         }},
        {"new line typed, not posted", [&] { typeLine(*e, QStringLiteral("E"), 3.0, QStringLiteral("d"), 7); }},
        {"its number changed", [&] { edit("BelegNummer", store::Value{qint64(8)}); }},
        {"its kind changed", [&] { edit("EA", store::Value{QStringLiteral("A")}); }},
        {"it is given up",
         [&] {
             e->lines().cancel();
             e->lineBecameCurrent();
         }},
        {"first line in edit with another amount",
         [&] {
             go(1);
             edit("Brutto", store::Value{12.5});
         }},
        {"and another number", [&] { edit("BelegNummer", store::Value{qint64(8)}); }},
        {"posted",
         [&] {
             ASSERT_TRUE(e->postLine().ok);
             e->lineBecameCurrent();
         }},
        {"second line without kind",
         [&] {
             go(2);
             edit("EA", store::Value{QString()});
         }},
        {"posted past the checks, as a line read from a file may be",
         [&] {
             // Posted through the table itself, so the line without a kind is stored and the
             // counts must skip it.
             ASSERT_TRUE(e->lines().post());
             e->lineBecameCurrent();
         }},
        {"on the third line", [&] { go(3); }},
        {"third line duplicated",
         [&] {
             ASSERT_TRUE(e->prepareDuplicate());
             e->duplicate(2);
         }},
        {"first line deleted",
         [&] {
             go(1);
             prompts.answerYes();
             e->deleteLine();
         }},
        {"saved", [&] { ASSERT_TRUE(e->ok()); }},
        {"a line after the save", [&] { addLine(*e, QStringLiteral("E"), 1.25, QStringLiteral("e"), 8); }},
        {"a stored line in edit",
         [&] {
             go(1);
             edit("Brutto", store::Value{99.0});
         }},
        {"and deleted",
         [&] {
             prompts.answerYes();
             e->deleteLine();
         }},
        {"opened again",
         [&] {
             ASSERT_TRUE(e->ok());
             // Reopening builds a new entry, so its balances are counted only from what the saves
             // stored.
             e = openEntry();
         }},
    };
    // The step name goes with each failed comparison, so a mismatch shows which change broke the
    // kept sums.
    for (const auto &[name, step] : steps) {
        step();
        const Balances fresh = countedAfresh(*e);
        const Balances &kept = e->balances();
        EXPECT_EQ(kept.receipts, fresh.receipts) << name;
        EXPECT_EQ(kept.payments, fresh.payments) << name;
        EXPECT_EQ(kept.saldo, fresh.saldo) << name;
        EXPECT_EQ(kept.voucher, fresh.voucher) << name;
    }
}
