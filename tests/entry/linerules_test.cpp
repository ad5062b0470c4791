/*
 * Tests LineRules, the field rules of one booking line. They check what leaving a field, an F9
 * choice or the check before a post does to the line's fields, which prompts are shown, and which
 * FocusMove is returned. SetUp appends one payment line (EA "A") in insert and fills the reference
 * lists. Each test turns on the switches in sw it needs, and the rules read them at each call.
 * Cases within a test run on the same line, so each case sets the fields it depends on before
 * calling the rule.
 */
#include "choicedialogs.h"

#include "entry/linerules.h"
#include "entry/referencelists.h"
#include "store/memtable.h"
#include "store/tables.h"
#include "support/scriptedprompts.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quendo;
using namespace quendo::entry;
using test::ScriptedPrompts;

namespace {

// One line in insert in a line table, with a small set of tax keys (key 9
// exists for both kinds), accounts and cost centres.
class LineRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lines.setFieldDefs(store::tables::buchungen().fields);
        lines.open();
        lines.append();
        set("EA", "A");
        // Key 9 is listed twice, with ids 1 (kind V) and 2 (kind U). Keys 5 and 6 differ only in
        // the sixth value, and the tax cases below give them half and all of the 19% tax.
        lists.setTaxKeys({
            {"1", "9", "19% Vorsteuer", "V", 19.0, 0.0, "1576", "VS19"},
            {"2", "9", "19% Umsatzsteuer", "U", 19.0, 0.0, "3806", "US19"},
            {"3", "8", "7% Vorsteuer", "V", 7.0, 0.0, "1571", ""},
            {"4", "5", "19% Vorsteuer halb", "V", 19.0, 50.0, "1576", ""},
            {"5", "6", "19% Vorsteuer voll", "V", 19.0, 100.0, "1576", ""},
        });
        // The cases below show 4000 enabling both cost fields, 70000 only the cost centre, and
        // 4100 and 10000 neither.
        lists.setAccounts({
            {"4000", "Material", "Mat", "00", true, true},
            {"4100", "Porto", "Porto", "00", false, false},
            {"10000", "Kunde", "Ku", "01", false, false},
            {"70000", "Lieferant", "Li", "02", true, false},
            {"91234567", "Bewirtung Tesmo", "Bewirtung", "00", false, false},
        });
        lists.setCostCentres({{"10", "Verwaltung"}, {"20", "Vertrieb"}});
        lists.setCostUnits({{"7", "Projekt"}});
    }

    // Every field is written as a string whatever its type; the rules then read it with their own
    // conversions.
    void set(const char *field, const QString &value) { lines.fieldByName(QLatin1String(field)).setString(value); }
    QString get(const char *field) { return lines.fieldByName(QLatin1String(field)).asString(); }
    double amount(const char *field) { return lines.fieldByName(QLatin1String(field)).asFloat(); }

    // Types a key and an amount and leaves both fields, as the user does.
    void typeTaxAndAmount(const QString &key, double brutto)
    {
        set("MwStSchl", key);
        // The key is left before the amount, so leaveGross computes with the rate the key has just
        // set.
        rules.leaveTaxKey();
        lines.fieldByName(QStringLiteral("Brutto")).setFloat(brutto);
        rules.leaveGross();
    }

    store::MemTable lines;
    ReferenceLists lists;
    LineSwitches sw;
    ScriptedPrompts prompts;
    test::ChoiceDialogs dialogs;
    LineRules rules{lines, lists, sw, prompts, dialogs};
};

TEST_F(LineRulesTest, CalcTaxSeparatesTheShareOfTheTax)
{
    // kz4 turns on the tax split; without it net equals gross, as the next test shows.
    sw.kz4 = true;
    // Worked numbers: key 9 on 119 gives 119 / 1.19 = 100 net and 19 tax. Key 8 on 10 gives 10 /
    // 1.07 = 9.3458, rounded to 9.35, with 0.65 tax. Amounts of a few cents keep no tax at all.
    struct Case
    {
        const char *key;
        double brutto;
        double netto;
        double tax;
    } cases[] = {
        {"9", 119.0, 100.0, 19.0},   {"5", 119.0, 109.5, 9.5}, {"6", 119.0, 100.0, 19.0}, {"9", -119.0, -100.0, -19.0},
        {"5", -119.0, -109.5, -9.5}, {"8", 10.0, 9.35, 0.65},  {"9", 0.01, 0.01, 0.0},    {"8", -0.05, -0.05, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.brutto));
        // Forgetting the remembered amount makes every case count as a newly typed amount rather
        // than a field that was only passed.
        rules.memory().amount.reset();
        typeTaxAndAmount(QString::fromLatin1(c.key), c.brutto);
        EXPECT_DOUBLE_EQ(amount("Netto"), c.netto);
        EXPECT_DOUBLE_EQ(amount("MwStBetrag"), c.tax);
        EXPECT_DOUBLE_EQ(amount("MwStBetragA"), 0.0);
    }
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// Without kz4, leaving gross clears key and rate and sets net to gross, even though key 9 and 19%
// were set.
TEST_F(LineRulesTest, WithoutTaxOptionNetEqualsGrossAndTaxIsCleared)
{
    set("MwStSchl", "9");
    set("I1", "1");
    lines.fieldByName(QStringLiteral("MwstSatz")).setFloat(19.0);
    lines.fieldByName(QStringLiteral("Brutto")).setFloat(119.0);
    rules.leaveGross();
    EXPECT_DOUBLE_EQ(amount("Netto"), 119.0);
    EXPECT_EQ(get("MwStSchl"), "0");
    EXPECT_DOUBLE_EQ(amount("MwstSatz"), 0.0);
}

// Rounding works on the double actually stored. 1.005 is stored just below 1.005 and so gives
// 1.00; 2.675 and 1.015 also round down. 0.125 is exact and rounds away from zero, to 0.13 and
// -0.13.
TEST_F(LineRulesTest, GrossAmountIsRoundedOnItsExactBinaryValue)
{
    struct Case
    {
        double typed;
        double kept;
    } cases[] = {
        {1.005, 1.0}, {-1.005, -1.0}, {2.675, 2.67}, {0.125, 0.13}, {-0.125, -0.13}, {1.015, 1.01}, {0.5049999, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        rules.memory().amount.reset();
        lines.fieldByName(QStringLiteral("Brutto")).setFloat(c.typed);
        rules.leaveGross();
        EXPECT_DOUBLE_EQ(amount("Brutto"), c.kept);
    }
}

TEST_F(LineRulesTest, CentsAreDividedOnlyWhenTheAmountChanged)
{
    // kz1 means amounts are typed in cents; 1234 becomes 12.34 only when the field differs from
    // the remembered amount.
    sw.kz1 = true;
    int balanceUpdates = 0;
    rules.onBalancesChanged = [&] { ++balanceUpdates; };
    rules.memory().amount = 0.0;
    set("Brutto", "1234");
    rules.leaveGross();
    EXPECT_DOUBLE_EQ(amount("Brutto"), 12.34);
    // The second leave finds 12.34 equal to the remembered amount, so it neither divides again nor
    // reports a balance change.
    rules.leaveGross();
    EXPECT_DOUBLE_EQ(amount("Brutto"), 12.34);
    EXPECT_EQ(balanceUpdates, 1);

    // A stored line scrolled to keeps its amount when the field is only passed.
    rules.memory().amount = 5.0;
    lines.fieldByName(QStringLiteral("Brutto")).setFloat(5.0);
    rules.leaveGross();
    EXPECT_DOUBLE_EQ(amount("Brutto"), 5.0);
    set("Brutto", "-500");
    rules.leaveGross();
    EXPECT_DOUBLE_EQ(amount("Brutto"), -5.0);
    EXPECT_EQ(balanceUpdates, 2);

    // An empty field stays empty.
    lines.fieldByName(QStringLiteral("Brutto")).clear();
    rules.leaveGross();
    EXPECT_TRUE(lines.fieldByName(QStringLiteral("Brutto")).isNull());
}

// The remembered kind is A, so the first leaveKind finds no change; switching to E then clears all
// tax fields, even though key 9 also exists for receipts.
TEST_F(LineRulesTest, KindChangeClearsTheTaxEvenWhenTheKeyExistsForBoth)
{
    sw.kz4 = true;
    rules.memory().kind = QStringLiteral("A");
    typeTaxAndAmount(QStringLiteral("9"), 119.0);
    ASSERT_EQ(get("I1"), "1");
    rules.leaveKind(); // unchanged kind keeps the key
    EXPECT_EQ(get("MwStSchl"), "9");
    EXPECT_DOUBLE_EQ(amount("Netto"), 100.0);

    set("EA", "E");
    rules.leaveKind();
    EXPECT_EQ(get("MwStSchl"), "0");
    EXPECT_EQ(get("I1"), "");
    EXPECT_EQ(get("MwStKTO"), "0");
    EXPECT_EQ(get("A2"), "");
    EXPECT_DOUBLE_EQ(amount("MwstSatz"), 0.0);
    EXPECT_DOUBLE_EQ(amount("MwStBetrag"), 0.0);
    EXPECT_DOUBLE_EQ(amount("Netto"), 119.0);
    EXPECT_EQ(rules.memory().kind, "E");
}

// Each case sets kind, gross 119 and key afresh. Key 9 gets I1 1 on a payment and 2 on a receipt,
// which are the ids of its V and U entries. A key that is not accepted is reset to 0, net becomes
// gross, and the focus move stays the default.
TEST_F(LineRulesTest, LeavingTheTaxKey)
{
    sw.kz4 = true;
    struct Case
    {
        const char *ea;
        const char *typed;
        const char *message; // "" none
        FocusMove focus;
        const char *schl;
        const char *i1;
        double netto;
    } cases[] = {
        {"A", "9", "", {}, "9", "1", 100.0},
        {"E", "9", "", {}, "9", "2", 100.0},
        // an input-tax key on a receipt is searched among output-tax keys only
        {"E", "8", "Der eingegebene Steuerschlüssel ist ungültig ...", {}, "0", "", 119.0},
        {"A", "0", "", {}, "0", "", 119.0},
        {"A", "77", "Der eingegebene Steuerschlüssel ist ungültig ...", {}, "0", "", 119.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.ea) + c.typed);
        prompts.clear();
        set("EA", QLatin1String(c.ea));
        lines.fieldByName(QStringLiteral("Brutto")).setFloat(119.0);
        set("MwStSchl", QLatin1String(c.typed));
        EXPECT_EQ(rules.leaveTaxKey(), c.focus);
        EXPECT_EQ(prompts.texts().join('|'), QString::fromUtf8(c.message));
        EXPECT_EQ(get("MwStSchl"), c.schl);
        EXPECT_EQ(get("I1"), c.i1);
        EXPECT_DOUBLE_EQ(amount("Netto"), c.netto);
    }
}

// A key that is no whole number is refused with an error, and focus stays, with the flag true. I1
// and the tax amount from the earlier key 9 are kept; an empty key also stays, but nothing is
// shown.
TEST_F(LineRulesTest, TaxKeyThatIsNoWholeNumberKeepsTheTaxData)
{
    sw.kz4 = true;
    typeTaxAndAmount(QStringLiteral("9"), 119.0);
    set("MwStSchl", "9a");
    EXPECT_EQ(rules.leaveTaxKey(), (FocusMove{FocusTarget::Stay, true}));
    ASSERT_EQ(prompts.texts(ScriptedPrompts::Kind::Error).size(), 1);
    EXPECT_EQ(get("I1"), "1");
    EXPECT_DOUBLE_EQ(amount("MwStBetrag"), 19.0);

    prompts.clear();
    set("MwStSchl", "");
    EXPECT_EQ(rules.leaveTaxKey(), (FocusMove{FocusTarget::Stay, true}));
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// Without a kind the choice cannot open and sends focus to Kind. With E it opens for U keys and
// copies key, account, A2 and rate from the chosen tax.
TEST_F(LineRulesTest, TaxChoiceNeedsTheKindAndOpensWithIt)
{
    sw.kz4 = true;
    set("EA", "");
    EXPECT_EQ(rules.taxKeyF9(), (FocusMove{FocusTarget::Kind, false}));
    EXPECT_EQ(prompts.texts(), QStringList{"Die Erfassungsart ist undefiniert ..."});

    set("EA", "E");
    lines.fieldByName(QStringLiteral("Brutto")).setFloat(107.0);
    dialogs.tax(app::ChosenTax{"2", "7", 7.0, 0.0, "Umsatzsteuer 7", "", "US7"});
    EXPECT_EQ(rules.taxKeyF9(), (FocusMove{FocusTarget::TaxKey, false}));
    EXPECT_EQ(dialogs.opened().last(), "Steuer U ");
    EXPECT_EQ(get("MwStSchl"), "7");
    EXPECT_EQ(get("MwStKTO"), "0");
    EXPECT_EQ(get("A2"), "US7");
    EXPECT_DOUBLE_EQ(amount("MwstSatz"), 7.0);
    // Tax id 2 is an output-tax key of the list, so the amounts follow.
    EXPECT_DOUBLE_EQ(amount("Netto"), 100.0);
    EXPECT_DOUBLE_EQ(amount("MwStBetrag"), 7.0);

    // A cancelled choice (nullopt) leaves the key as it was.
    dialogs.tax(std::nullopt);
    rules.taxKeyF9();
    EXPECT_EQ(get("MwStSchl"), "7");
}

// Each step mends the fault found in the step before and expects the next check to refuse, so the
// array order is the order of the checks. Voucher numbers 0 and -3 are refused like a missing one,
// and gross 0 is refused after the missing amount.
TEST_F(LineRulesTest, ChecksBeforePostInTheirOrder)
{
    sw.kto = true;
    struct Step
    {
        std::function<void()> mend; // makes the previous check pass
        const char *message;
        FocusTarget target;
    };
    const QDate date(2024, 3, 15);
    const Step steps[] = {
        {[] {}, "Es wurde kein Konto zugeordnet ...", FocusTarget::Account},
        {[&] { set("KTONR", "4000"); }, "Es wurde kein Belegdatum zugeordnet ...", FocusTarget::VoucherDate},
        {[&] { lines.fieldByName(QStringLiteral("Belegdatum")).setDate(date); }, "Die Belegnummer ist unzulässig ...",
         FocusTarget::VoucherNumber},
        {[&] { set("BelegNummer", "0"); }, "Die Belegnummer ist unzulässig ...", FocusTarget::VoucherNumber},
        {[&] { set("BelegNummer", "-3"); }, "Die Belegnummer ist unzulässig ...", FocusTarget::VoucherNumber},
        {[&] { set("BelegNummer", "1"); }, "Sie haben noch keinen Betrag eingegeben ...", FocusTarget::Gross},
        {[&] { set("Brutto", "0"); }, "Der Betrag NULL ist unzulässig ...", FocusTarget::Gross},
        {[&] {
             set("Brutto", "5");
             set("EA", "");
         },
         "Die Erfassungsart ist undefiniert ...", FocusTarget::Kind},
        {[&] { set("EA", "E"); }, "Sie haben noch keinen Belegtext erfasst ...", FocusTarget::Text},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.message);
        s.mend();
        prompts.clear();
        const auto refused = rules.checkBeforePost();
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->target, s.target);
        EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Information), QStringList{QString::fromUtf8(s.message)});
    }
    set("BuchungsText", "Porto");
    EXPECT_FALSE(rules.checkBeforePost().has_value());
    // Once every check passes, L2 is set only when sunnek is on.
    EXPECT_FALSE(lines.fieldByName(QStringLiteral("L2")).asBoolean());
    sw.sunnek = true;
    EXPECT_FALSE(rules.checkBeforePost().has_value());
    EXPECT_TRUE(lines.fieldByName(QStringLiteral("L2")).asBoolean());
}

// With no kind and no date or number the split check still passes; removing the text is refused.
TEST_F(LineRulesTest, SplitLineChecksSkipDateNumberAndKind)
{
    sw.kto = true;
    set("EA", "");
    set("KTONR", "4000");
    set("Brutto", "3");
    set("BuchungsText", "Teil");
    EXPECT_FALSE(rules.checkSplitLineBeforePost().has_value());
    set("BuchungsText", "");
    EXPECT_EQ(rules.checkSplitLineBeforePost()->target, FocusTarget::Text);
}

// Each case resets KTOSTAMM to x, KstNr to 20 and the remembered account, so the results show only
// what the rule changed. With the check on, an empty account is refused and set to 0 with focus on
// Text. 4711 is unknown: it is reset to 0 with the default move. 0 is accepted and leaves KTOSTAMM
// untouched. Known accounts set KTOSTAMM to S, D or K as listed. KstNr stays 20 only where the
// cost centre is enabled.
TEST_F(LineRulesTest, LeavingTheAccount)
{
    sw.kto = true;
    sw.kst = true;
    sw.l1 = true;
    struct Case
    {
        bool check;
        const char *typed;
        const char *rememberedAccount;
        const char *message;
        FocusMove focus;
        const char *ktoNr;
        const char *kstNr;
        const char *stamm;
        bool costCentre;
        bool costUnit;
    } cases[] = {
        {true,
         "",
         "4000",
         "Das eingegebene Konto ist ungültig.",
         {FocusTarget::Text, false},
         "0",
         "0",
         "",
         false,
         false},
        {true, "0", "4000", "", {}, "0", "0", "x", false, false},
        {true, "4711", "4000", "Das eingegebene Konto ist ungültig.", {}, "0", "0", "x", false, false},
        {true, "4000", "4100", "", {FocusTarget::CostCentre, false}, "4000", "20", "S", true, true},
        {true, "4100", "4000", "", {FocusTarget::Text, false}, "4100", "0", "S", false, false},
        {true, "10000", "4000", "", {FocusTarget::Text, false}, "10000", "0", "D", false, false},
        {true, "70000", "4000", "", {FocusTarget::CostCentre, false}, "70000", "20", "K", true, false},
        // without the check, only an account other than the remembered one drops the cost centre
        {false, "4711", "4711", "", {FocusTarget::Text, false}, "4711", "20", "x", false, false},
        {false, "4000", "4100", "", {FocusTarget::CostCentre, false}, "4000", "0", "x", true, true},
        {false, "4000", "4000", "", {FocusTarget::CostCentre, false}, "4000", "20", "x", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.check ? " check" : ""));
        prompts.clear();
        sw.checkAccount = c.check;
        rules.memory().account = QLatin1String(c.rememberedAccount);
        set("KTOSTAMM", "x");
        set("KstNr", "20");
        set("KTONR", QLatin1String(c.typed));
        EXPECT_EQ(rules.leaveAccount(LeftWith::EnterOrTab), c.focus);
        EXPECT_EQ(prompts.texts().join('|'), QString::fromUtf8(c.message));
        EXPECT_EQ(get("KTONR"), c.ktoNr);
        EXPECT_EQ(get("KstNr"), c.kstNr);
        EXPECT_EQ(get("KTOSTAMM"), c.stamm);
        EXPECT_EQ(rules.costCentreEnabled(), c.costCentre);
        // The cost unit state is not compared for the cases typed 0 and 4711.
        if (*c.typed != '0' && QByteArray(c.typed) != "4711") {
            EXPECT_EQ(rules.costUnitEnabled(), c.costUnit);
        }
    }
}

TEST_F(LineRulesTest, SplitLineDisablesCostFieldsAndSplitScreenMovesToTheAmount)
{
    sw.kto = sw.kst = sw.l1 = true;
    set("KTONR", "4000");
    set("A1", "JA");
    // With A1 "JA" the line is a split line, and both cost fields are disabled even for 4000,
    // which otherwise enables them.
    rules.SetKostState();
    rules.SetKtrState();
    EXPECT_FALSE(rules.costCentreEnabled());
    EXPECT_FALSE(rules.costUnitEnabled());

    // On the split screen, leaving the account with Enter or Tab moves to Gross; leaving it
    // another way gives the default move.
    LineRules split(lines, lists, sw, prompts, dialogs, LineScreen::Split);
    set("KTONR", "4100");
    EXPECT_EQ(split.leaveAccount(LeftWith::EnterOrTab), (FocusMove{FocusTarget::Gross, false}));
    set("KTONR", "4000");
    EXPECT_EQ(split.leaveAccount(LeftWith::Other), FocusMove{});
    EXPECT_TRUE(split.costCentreEnabled());
}

// Leaving the account copies the list's second value (the long name) into the text; the F9 choice
// copies the chosen fourth value instead.
TEST_F(LineRulesTest, TesmoTakesTheTextFromEightDigitNineAccounts)
{
    sw.kto = true;
    sw.tesmo = true;
    set("KTONR", "91234567");
    rules.leaveAccount(LeftWith::Other);
    EXPECT_EQ(get("BuchungsText"), "Bewirtung Tesmo");

    dialogs.account(app::ChosenAccount{"91234567", "00", "Bewirtung Tesmo", "Bewirtung", false});
    rules.accountF9();
    EXPECT_EQ(get("BuchungsText"), "Bewirtung");

    sw.tesmo = false;
    set("BuchungsText", "eigener Text");
    rules.leaveAccount(LeftWith::Other);
    EXPECT_EQ(get("BuchungsText"), "eigener Text");
}

// Choosing 4100 resets KstNr and I2 to 0 because neither cost field applies to it. Choosing 4000
// with group 02 sets KTOSTAMM to K and keeps KstNr.
TEST_F(LineRulesTest, AccountChoiceResetsCostFieldsThatNoLongerApply)
{
    sw.kto = sw.kst = sw.l1 = true;
    set("KstNr", "10");
    set("I2", "7");
    dialogs.account(app::ChosenAccount{"4100", "00", "Porto", "Porto", false});
    EXPECT_EQ(rules.accountF9(), (FocusMove{FocusTarget::Text, false}));
    EXPECT_EQ(get("KTONR"), "4100");
    EXPECT_EQ(get("KTOSTAMM"), "S");
    EXPECT_EQ(get("KstNr"), "0");
    EXPECT_EQ(get("I2"), "0");

    set("KstNr", "10");
    dialogs.account(app::ChosenAccount{"4000", "02", "Material", "Mat", true});
    EXPECT_EQ(rules.accountF9(), (FocusMove{FocusTarget::CostCentre, false}));
    EXPECT_EQ(get("KTOSTAMM"), "K");
    EXPECT_EQ(get("KstNr"), "10");

    // A cancelled account choice keeps 4000 and returns focus to the account field.
    dialogs.account(std::nullopt);
    EXPECT_EQ(rules.accountF9(), (FocusMove{FocusTarget::Account, false}));
    EXPECT_EQ(get("KTONR"), "4000");

    dialogs.entry(app::ChosenEntry{"20", "Vertrieb"});
    EXPECT_EQ(rules.costCentreF9(), (FocusMove{FocusTarget::CostCentre, false}));
    EXPECT_EQ(get("KstNr"), "20");
    dialogs.entry(app::ChosenEntry{"7", "Projekt"});
    EXPECT_EQ(rules.costUnitF9(), (FocusMove{FocusTarget::CostUnit, false}));
    EXPECT_EQ(get("I2"), "7");
}

TEST_F(LineRulesTest, CostCentreAndCostUnitChecks)
{
    sw.kto = sw.kst = sw.l1 = true;
    struct Case
    {
        bool unit;
        const char *typed;
        const char *message;
    } cases[] = {
        {false, "", "Die eingegebene Kostenstelle ist ungültig."},
        {false, "0", ""},
        {false, "10", ""},
        {false, "99", "Die eingegebene Kostenstelle ist ungültig."},
        {true, "", "Der eingegebene Kostenträger ist ungültig."},
        {true, "0", ""},
        {true, "7", ""},
        {true, "8", "Der eingegebene Kostenträger ist ungültig."},
    };
    // A refused value is kept in the field; the focus stays, with the flag true. With the checks
    // off, the same value passes silently.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.clear();
        sw.checkCostCentre = sw.checkCostUnit = true;
        set(c.unit ? "I2" : "KstNr", QLatin1String(c.typed));
        const FocusMove move = c.unit ? rules.leaveCostUnit() : rules.leaveCostCentre();
        const bool refused = *c.message != 0;
        EXPECT_EQ(move, (refused ? FocusMove{FocusTarget::Stay, true} : FocusMove{}));
        EXPECT_EQ(prompts.texts().join('|'), QString::fromUtf8(c.message));
        EXPECT_EQ(get(c.unit ? "I2" : "KstNr"), c.typed); // never cleared
        // Without the check nothing is said.
        prompts.clear();
        sw.checkCostCentre = sw.checkCostUnit = false;
        EXPECT_EQ(c.unit ? rules.leaveCostUnit() : rules.leaveCostCentre(), FocusMove{});
        EXPECT_TRUE(prompts.shown().isEmpty());
    }
}

// With empty lists an unknown account is kept, the cost centre is disabled, no check speaks, and
// the hint is empty.
TEST_F(LineRulesTest, MissingListsLeaveOnlyTheEmptyFieldMessage)
{
    ReferenceLists none;
    LineRules bare(lines, none, sw, prompts, dialogs);
    sw.kto = sw.kst = true;
    sw.checkAccount = sw.checkCostCentre = true;
    set("KTONR", "4711");
    bare.leaveAccount(LeftWith::Other);
    EXPECT_EQ(get("KTONR"), "4711");
    EXPECT_FALSE(bare.costCentreEnabled());
    set("KstNr", "99");
    EXPECT_EQ(bare.leaveCostCentre(), FocusMove{});
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(bare.accountHint(), "");
}

TEST_F(LineRulesTest, HintsNameKnownNumbersOnly)
{
    set("KTONR", "4000");
    set("KstNr", "20");
    set("I2", "7");
    // A hint shows the number in brackets followed by the list's name; a number not in the list
    // gives an empty hint.
    EXPECT_EQ(rules.accountHint(), "Konto (4000) Material");
    EXPECT_EQ(rules.costCentreHint(), "Kostenstelle (20) Vertrieb");
    EXPECT_EQ(rules.costUnitHint(), "Kostenträger (7) Projekt");
    set("KTONR", "1");
    EXPECT_EQ(rules.accountHint(), "");
}

TEST_F(LineRulesTest, TypedCharactersPerField)
{
    // Collects the characters the rule accepts, in order, so each expected string is the accepted
    // subset of all.
    const auto accepts = [this](InputField field, const char *chars) {
        QString result;
        for (const char *c = chars; *c; ++c)
            if (rules.acceptsCharacter(field, QLatin1Char(*c)))
                result += QLatin1Char(*c);
        return result;
    };
    const char *all = "05-,a.\b";
    // Digits and backspace pass in every field. Gross also takes minus and comma, and the tax key
    // takes any character. With kz1 set, gross and reconciliation refuse the comma.
    EXPECT_EQ(accepts(InputField::VoucherNumber, all), "05\b");
    EXPECT_EQ(accepts(InputField::Account, all), "05\b");
    EXPECT_EQ(accepts(InputField::ReferenceVoucher, all), "05\b");
    EXPECT_EQ(accepts(InputField::Gross, all), "05-,\b");
    EXPECT_EQ(accepts(InputField::TaxKey, all), all);
    sw.kz1 = true;
    EXPECT_EQ(accepts(InputField::Gross, all), "05-\b");
    EXPECT_EQ(accepts(InputField::Reconciliation, all), "05-\b");
}

TEST_F(LineRulesTest, LeavingTheTextOpensAdditionalDataAndMovesToTheButtons)
{
    int opened = 0;
    rules.onAdditionalData = [&] { ++opened; };
    // With Enter or Tab, a true second argument moves to the new-line button and false to the
    // save-line button. Any other way of leaving gives the default move. onAdditionalData is
    // called only when kz8 is set.
    EXPECT_EQ(rules.leaveText(LeftWith::EnterOrTab, true, true), (FocusMove{FocusTarget::NewLineButton, false}));
    EXPECT_EQ(rules.leaveText(LeftWith::EnterOrTab, false, true), (FocusMove{FocusTarget::SaveLineButton, false}));
    EXPECT_EQ(rules.leaveText(LeftWith::Other, true, true), FocusMove{});
    EXPECT_EQ(opened, 0);
    sw.kz8 = true;
    rules.leaveText(LeftWith::Other, true, true);
    EXPECT_EQ(opened, 1);
}

} // namespace
