/*
 * Runs the tax evaluation report against register lines created through the fixture and compares
 * its paginated bands as pipe-joined strings. Lines are grouped by tax key in key order; each
 * group gets a header with its tax type, detail rows and a footer of net, tax and gross subtotals.
 * The summary adds the subtotals per type and subtracts input tax from output tax; prepare must
 * succeed before report() is paginated, and refuses with a warning when lines are missing.
 */
#include "registerfixture.h"

#include "reports/engine/paginator.h"
#include "reports/register/steuerauswertung.h"

namespace quendo::test {
namespace {

using Kind = ScriptedPrompts::Kind;

// No members of its own; it only gives these tests their own name over the register fixture.
class TaxEvaluationTest : public RegisterFixture
{
};

TEST_F(TaxEvaluationTest, GroupsFollowTheTaxKeysAndEndWithOutputMinusInputTax)
{
    // The carried-over amount and the stored balance appear unchanged at the end of the summary,
    // without thousands separators.
    session.currentRegister.vortrag = 1000.0;
    session.currentRegister.bestand = 1234.56; // as the last save stored it
    // Keys 1 (V), 2 (U), 3 (V): three groups in key order.
    createLines({
        {.ea = "A", .zeile = 1, .beleg = 1, .brutto = 476.0, .tax = 76.0, .a2 = "V1", .schl = "1"},
        {.ea = "E", .zeile = 2, .beleg = 2, .brutto = 1190.0, .tax = 190.0, .a2 = "U2", .schl = "2"},
        {.ea = "A", .zeile = 3, .beleg = 3, .brutto = 10.0, .a2 = "V3", .schl = "3", .splitKey = "3"},
    });
    // The third group comes from the line with split key 3 and its split line; its detail row
    // carries one more leading field than the others.
    createSplitLines({
        {.brutto = 10.0, .a2 = "V3", .schl = "3", .splitKey = "3"},
    });
    // Worked totals: input tax is 400/76/476 plus 10/0/10, giving 410/76/486; output tax
    // 1000/190/1190 minus that gives 590/114/704.
    reports::TKAS_Steuer steuer(session);
    ASSERT_TRUE(steuer.prepare(prompts));
    const QStringList expected{
        "SteuerartHeader|Vorsteuer",
        "Detail|1|1|0,00|0,00|400,00|76,00|476,00",
        "SteuerartFooter|Zwischensummen|400,00|76,00|476,00",
        "SteuerartHeader|Umsatzsatzsteuer",
        "Detail|2|2|0,00|0,00|1000,00|190,00|1190,00",
        "SteuerartFooter|Zwischensummen|1.000,00|190,00|1.190,00",
        "SteuerartHeader|Vorsteuer",
        "Detail|A|3|3|0,00|0,00|10,00|0,00|10,00",
        "SteuerartFooter|Zwischensummen|10,00|0,00|10,00",
        "Summary|Summe steuerfrei|0,00|0,00|0,00"
        "|Summen Umsatzsteuer|1.000,00|190,00|1.190,00"
        "| - |Summen Vorsteuer|410,00|76,00|486,00"
        "|Gesamtsummen|590,00|114,00|704,00"
        "|Vortrag|1000,00|Kassenbestand|1234,56",
    };
    // Keys 1 and 3 are both input tax yet stay separate groups, because groups follow the keys,
    // not the tax type.
    EXPECT_EQ(bandRows(reports::paginate(steuer.report())), expected);
}

TEST_F(TaxEvaluationTest, TaxFreeRowsHaveNoTaxTotal)
{
    // Key 0 with no tax text puts the line into the tax-free group.
    createLines({{.zeile = 1, .beleg = 1, .brutto = 20.0, .tax = 0.0, .a2 = "", .schl = "0"}});
    reports::TKAS_Steuer steuer(session);
    ASSERT_TRUE(steuer.prepare(prompts));
    const reports::DisplayList list = reports::paginate(steuer.report());
    EXPECT_EQ(rowsOf(list, "SteuerartHeader"), QStringList{"steuerfrei"});
    EXPECT_TRUE(rowsOf(list, "Summary").value(0).startsWith("Summe steuerfrei|20,00|0,00|20,00|"));
    // Output minus input tax is zero where the column's overall total is.
    EXPECT_TRUE(rowsOf(list, "Summary").value(0).contains("|Gesamtsummen|0,00|0,00|0,00|"));
    EXPECT_EQ(list.title, "Drucken Steuerauswertung - Mandant (1000) Muster GmbH");
}

TEST_F(TaxEvaluationTest, PreparingRefusesWithItsWarning)
{
    // No lines were created yet, so the first refusal warns that the lines file is missing.
    reports::TKAS_Steuer missing(session);
    EXPECT_FALSE(missing.prepare(prompts));
    // The file exists now but holds no lines, which gives the second warning.
    createLines({});
    reports::TKAS_Steuer empty(session);
    EXPECT_FALSE(empty.prepare(prompts));
    EXPECT_EQ(prompts.texts(Kind::Warning),
              QStringList({"Die Erfassungsdatei Kasse_Bu2403150001 wurde nicht gefunden. Abbruch.",
                           "Für die Kasse 2403150001 wurden keine Erfassungen gefunden. Abbruch."}));
}

TEST_F(TaxEvaluationTest, CashAccountOnlyForRegistersWithAccounts)
{
    createLines({{.zeile = 1, .beleg = 1, .brutto = 1.0}});
    // The same lines are printed twice, with and without an account on the register, and only the
    // first page's header is checked.
    for (const bool kto : {true, false}) {
        session.currentRegister.kto = kto;
        reports::TKAS_Steuer steuer(session);
        ASSERT_TRUE(steuer.prepare(prompts));
        EXPECT_EQ(reports::paginate(steuer.report()).textsOfBand(0, "PageHeader").contains("Kassenkonto"), kto);
    }
}

} // namespace
} // namespace quendo::test
