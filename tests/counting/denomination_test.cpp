// The amount denomination: the greedy split on 1/10000 units, the assistant's
// steps and totals, the printed list without the rows of 0,00.

#include "countingfixture.h"

#include "common/money.h"
#include "counting/amountdenomination.h"
#include "counting/denominationreport.h"
#include "counting/denominations.h"
#include "reports/engine/exportformats.h"
#include "reports/engine/paginator.h"

#include <QTemporaryDir>

namespace quendo::test {
namespace {

using counting::AmountDenomination;
using counting::Counts;

// Pieces by caption of the denomination list ("500 EUR" ... "1 Cent").
Counts counts(const QList<QPair<const char *, int>> &pieces)
{
    // Counts{} starts every denomination at zero; a caption that matches none is ignored.
    Counts c{};
    for (const auto &[caption, n] : pieces) {
        // Each caption is looked up in the denomination list, so the order of the arguments does
        // not matter.
        for (int i = 0; i < counting::kDenominationCount; ++i) {
            if (QString::fromUtf8(counting::denominations()[i].listCaption) == QString::fromUtf8(caption))
                c[i] = n;
        }
    }
    return c;
}

// Largest piece first: 187,43 is 100 + 50 + 20 + 10 + 5 + 2, then 2 x 20 Cent + 2 Cent + 1 Cent,
// and 1500 uses 500 EUR three times. Below a cent, 0,0049 and 0,005 give no piece, 0,0051 gives
// one 1 Cent, 0,019 two 1 Cent pieces, and 0,0191 one 2 Cent piece. Zero and negative amounts give
// no pieces.
TEST(Denominate, LargestFirstOnWholeAndFractionalCents)
{
    const struct
    {
        const char *amount;
        Counts expected;
    } cases[] = {
        {"187,43", counts({{"100 EUR", 1},
                           {"50 EUR", 1},
                           {"20 EUR", 1},
                           {"10 EUR", 1},
                           {"5 EUR", 1},
                           {"2 EUR", 1},
                           {"20 Cent", 2},
                           {"2 Cent", 1},
                           {"1 Cent", 1}})},
        {"0,03", counts({{"2 Cent", 1}, {"1 Cent", 1}})},
        {"0,04", counts({{"2 Cent", 2}})},
        {"999,99", counts({{"500 EUR", 1},
                           {"200 EUR", 2},
                           {"50 EUR", 1},
                           {"20 EUR", 2},
                           {"5 EUR", 1},
                           {"2 EUR", 2},
                           {"50 Cent", 1},
                           {"20 Cent", 2},
                           {"5 Cent", 1},
                           {"2 Cent", 2}})},
        {"0,0049", counts({})},
        {"0,005", counts({})},
        {"0,0051", counts({{"1 Cent", 1}})},
        {"0,019", counts({{"1 Cent", 2}})},
        {"0,0191", counts({{"2 Cent", 1}})},
        {"1500", counts({{"500 EUR", 3}})},
        {"0", counts({})},
        {"-20", counts({})},
    };
    for (const auto &c : cases) {
        const auto amount = common::parseAmount(QString::fromUtf8(c.amount));
        // A failed parse tests false and stops the test before it is dereferenced.
        ASSERT_TRUE(amount) << c.amount;
        // toUnits turns the parsed amount into the 1/10000 units that denominate splits.
        EXPECT_EQ(counting::denominate(common::toUnits(*amount)), c.expected) << c.amount;
    }
}

class DenominationTest : public CountingFixture
{
protected:
    void SetUp() override
    {
        CountingFixture::SetUp();
        // The currency the assistant appends to its amounts, as in 15,00EUR.
        session.currentRegister.waehrung = QStringLiteral("EUR");
    }

    // Step 1 with the amounts' count, step 2 with the amounts, on to step 3.
    void splitAmounts(const QList<double> &amounts)
    {
        // A fatal assertion inside this void helper ends only the helper, not the calling test.
        ASSERT_TRUE(logic.setAmountCount(int(amounts.size())));
        logic.nextBTNClick();
        for (int i = 0; i < amounts.size(); ++i)
            logic.setAmount(i, amounts.at(i));
        // The second click computes the split and moves on to step 3.
        logic.nextBTNClick();
    }

    AmountDenomination logic{session};
};

// Back is off on step 1 and next is off on step 3; finish and print are on only on step 3.
TEST_F(DenominationTest, StepsEnableTheirButtons)
{
    const struct
    {
        const char *title;
        bool back, next, finish;
    } steps[] = {
        {"Schritt 1 von 3 - Anzahl der Beträge", false, true, false},
        {"Schritt 2 von 3 - Erfassung der einzelnen Beträge", true, true, false},
        {"Schritt 3 von 3 - Aufteilung der Beträge", true, false, true},
    };
    EXPECT_EQ(logic.caption(), QStringLiteral("Betragsaufteilung - Mandant 9996 Benutzer:ADMIN"));
    for (const auto &s : steps) {
        EXPECT_EQ(logic.stepTitle(), QString::fromUtf8(s.title));
        EXPECT_EQ(logic.backEnabled(), s.back) << s.title;
        EXPECT_EQ(logic.nextEnabled(), s.next) << s.title;
        EXPECT_EQ(logic.finishEnabled(), s.finish) << s.title;
        EXPECT_EQ(logic.printEnabled(), s.finish) << s.title;
        logic.nextBTNClick();
    }
}

// The count starts at 1 and stays there when 0, negatives or 1000 are refused. With 999, each row
// gets a three-digit running number, a text "Betrag n" and an amount of 0.
TEST_F(DenominationTest, OneToNineHundredNinetyNineAmounts)
{
    EXPECT_EQ(logic.amountCount(), 1);
    for (int refused : {0, -1, 1000})
        EXPECT_FALSE(logic.setAmountCount(refused)) << refused;
    EXPECT_EQ(logic.amountCount(), 1);
    ASSERT_TRUE(logic.setAmountCount(999));
    logic.nextBTNClick();
    ASSERT_EQ(logic.rowCount(), 999);
    EXPECT_EQ(logic.lfnr(0), QStringLiteral("001"));
    EXPECT_EQ(logic.text(0), QStringLiteral("Betrag 1"));
    EXPECT_EQ(logic.lfnr(998), QStringLiteral("999"));
    EXPECT_EQ(logic.text(998), QStringLiteral("Betrag 999"));
    EXPECT_EQ(logic.amount(998), 0.0);
}

// 10 + 0 + 5 = 15,00, giving one 10 EUR piece (index 5) and one 5 EUR piece (index 6); the zero
// amount has no pieces.
TEST_F(DenominationTest, TotalsOverAllAmounts)
{
    splitAmounts({10.0, 0.0, 5.0});
    EXPECT_EQ(logic.totalText(), QStringLiteral("15,00EUR"));
    EXPECT_EQ(logic.pieceTotals(), (counting::Totals{0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(logic.countsOf(1), Counts{});
    EXPECT_EQ(logic.countsOf(2), counts({{"5 EUR", 1}}));
}

TEST_F(DenominationTest, GoingBackKeepsOrDropsTheAmountsAndForwardRecomputes)
{
    splitAmounts({187.43, 0.03});
    // 187,43 + 0,03 = 187,46.
    EXPECT_EQ(logic.totalText(), QStringLiteral("187,46EUR"));

    // One step back keeps the amounts. Changing 0,03 to 0,04 and going forward gives 187,47, with
    // 2 Cent pieces 1 + 2 = 3 and the single 1 Cent from 187,43.
    logic.backBTNClick();
    EXPECT_EQ(logic.amount(0), 187.43);
    logic.setAmount(1, 0.04);
    logic.nextBTNClick();
    EXPECT_EQ(logic.totalText(), QStringLiteral("187,47EUR"));
    EXPECT_EQ(logic.countsOf(1), counts({{"2 Cent", 2}}));
    EXPECT_EQ(logic.pieceTotals()[13], 3); // 2 Cent
    EXPECT_EQ(logic.pieceTotals()[14], 1); // 1 Cent

    // Back to step 1 and forward again rebuilds the two rows with amounts of 0, even though the
    // count is unchanged.
    logic.backBTNClick();
    logic.backBTNClick();
    logic.nextBTNClick();
    ASSERT_EQ(logic.rowCount(), 2);
    EXPECT_EQ(logic.amount(0), 0.0);
    logic.nextBTNClick();
    EXPECT_EQ(logic.totalText(), QStringLiteral("0,00EUR"));
}

// Amounts without pieces get no Detail row: of 10, 0, 5 and 0,0051 only rows 001 and 003 are
// printed.
TEST_F(DenominationTest, PrintedListLeavesOutTheAmountsBelowOneCent)
{
    splitAmounts({10.0, 0.0, 5.0, 0.0051});
    ASSERT_TRUE(logic.PrintBtnClick(services));

    ASSERT_EQ(viewer.shown.size(), 1);
    const reports::DisplayList &list = viewer.shown.first();
    EXPECT_EQ(list.title, QStringLiteral("Betragsaufteilung - Mandant (9996) Muster"));
    EXPECT_EQ(list.bandSequence(0),
              (QStringList{"PageHeader", "MandantHeader", "Detail", "Detail", "MandantFooter", "PageFooter"}));
    const QStringList rows = list.textsOfBand(0, QStringLiteral("Detail"));
    // Each Detail row holds running number, text and amount followed by 15 piece counts, so the
    // second printed row starts at text 18.
    EXPECT_EQ(rows.mid(0, 3), (QStringList{"001", "Betrag 1", "10,00EUR"}));
    EXPECT_EQ(rows.mid(18, 3), (QStringList{"003", "Betrag 3", "5,00EUR"}));
    EXPECT_EQ(rows.mid(3, 15),
              (QStringList{"0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    const QStringList footer = list.texts(0);
    const int total = footer.indexOf(QStringLiteral("Gesamt-Betrag"));
    ASSERT_GE(total, 0);
    // The totals of the split, the removed 0,0051 with its cent included.
    EXPECT_EQ(footer.value(total + 1), QStringLiteral("15,01EUR"));
    // In the footer totals a zero prints as an empty text rather than 0.
    EXPECT_EQ(footer.mid(total + 2, 15), (QStringList{"", "", "", "", "", "1", "1", "", "", "", "", "", "", "", "1"}));
    EXPECT_TRUE(footer.contains(QStringLiteral("Betreuter:")));
    EXPECT_EQ(list.textsOfBand(0, QStringLiteral("PageFooter")).mid(1), (QStringList{"Seite:", "1"}));
}

TEST_F(DenominationTest, MissingScratchTableStopsTheList)
{
    splitAmounts({10.0});
    logic.FormClose();
    store::deleteTable(session.privateDir, store::tables::kStueckelung);
    // With the scratch table deleted after the split, printing stops with a single prompt and no
    // list.
    EXPECT_FALSE(logic.PrintBtnClick(services));
    EXPECT_EQ(prompts.texts(), QStringList{"Die Datei Betragsaufteilung wurde nicht gefunden. Abbruch!"});
    EXPECT_TRUE(viewer.shown.isEmpty());
}

TEST_F(DenominationTest, PrintedListReadsBackFromPdf)
{
    // 187,43 + 999,99 = 1187,42; the PDF must also keep the denomination headings on one line,
    // largest first.
    splitAmounts({187.43, 999.99});
    ASSERT_TRUE(logic.PrintBtnClick(services));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stueckelung.pdf"));
    reports::exportDocument(viewer.shown.first(), reports::ExportFormat::Pdf, pdf);

    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Betragsaufteilung"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("500 EUR\\s+200 EUR\\s+100 EUR"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("001\\s+Betrag 1\\s+187,43EUR"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Gesamt-Betrag\\s+1187,42EUR"))));
}

} // namespace
} // namespace quendo::test
