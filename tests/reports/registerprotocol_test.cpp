#include "registerfixture.h"

#include "reports/engine/paginator.h"
#include "reports/register/kassenprotokoll.h"

namespace quendo::test {
namespace {

using Kind = ScriptedPrompts::Kind;

class ProtocolTest : public RegisterFixture
{
};

TEST_F(ProtocolTest, SplitLineBecomesOneRowMarkedAPerSplitLineUnderItsOwnAccount)
{
    createAccounts({{4711, "Wareneingang"}, {4930, "Bürobedarf"}, {8400, "Erlöse"}});
    createLines({
        {.ea = "E", .zeile = 1, .beleg = 7, .kto = "8400", .brutto = 500.0, .text = "Verkauf"},
        {.ea = "A",
         .zeile = 2,
         .beleg = 8,
         .kto = "0",
         .brutto = 100.0,
         .text = "Baumarkt",
         .splitKey = "2",
         .date = "2024-03-20"},
    });
    createSplitLines({
        {.kto = "4930", .brutto = 40.0, .tax = 6.39, .text = "Büro", .splitKey = "2"},
        {.kto = "4711", .brutto = 60.0, .tax = 9.58, .text = "Ware", .splitKey = "2"},
    });
    reports::TKAS_Protokoll protokoll(session);
    ASSERT_TRUE(protokoll.prepare(prompts));
    const QStringList rows = bandRows(reports::paginate(protokoll.report()));

    const QStringList expected{
        "KontoHeader|S 00004711 - Wareneingang",
        "Detail|A|20.03.2024|8|Ware|0,00|0,00|9,58|50,42|0,00|60,00",
        "KontoFooter|Zwischensummen Konto (00004711)|9,58|50,42|0,00|60,00",
        "KontoHeader|S 00004930 - Bürobedarf",
        "Detail|A|20.03.2024|8|Büro|0,00|0,00|6,39|33,61|0,00|40,00",
        "KontoFooter|Zwischensummen Konto (00004930)|6,39|33,61|0,00|40,00",
        "KontoHeader|S 00008400 - Erlöse",
        "Detail|15.03.2024|7|Verkauf|0,00|0,00|0,00|500,00|500,00|0,00",
        "KontoFooter|Zwischensummen Konto (00008400)|0,00|500,00|500,00|0,00",
        // Net and tax of payments count against those of receipts.
        "Summary|Gesamtsummen|-15,97|415,97|500,00|100,00|Vortrag|0,00|Kassenbestand :|400,00",
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(ProtocolTest, HeadingsForKnownMissingAndEmptyAccounts)
{
    createAccounts({{4711, "Wareneingang"}});
    createLines({
        {.zeile = 1, .beleg = 1, .kto = "4711", .brutto = 1.0},
        {.zeile = 2, .beleg = 2, .kto = "815", .brutto = 1.0},
        {.zeile = 3, .beleg = 3, .kto = "", .brutto = 1.0},
    });
    reports::TKAS_Protokoll protokoll(session);
    ASSERT_TRUE(protokoll.prepare(prompts));
    EXPECT_EQ(rowsOf(reports::paginate(protokoll.report()), "KontoHeader"),
              QStringList(
                  {"- 00000000 -  ohne Konto ", "S 00004711 - Wareneingang", "? 00000815 -  Konto nicht vorhanden "}));
}

TEST_F(ProtocolTest, CashBalanceIsBroughtForwardPlusReceiptsMinusPayments)
{
    session.currentRegister.vortrag = 100.0;
    createAccounts({{8400, "Erlöse"}, {4930, "Bürobedarf"}});
    createLines({
        {.ea = "E", .zeile = 1, .beleg = 1, .kto = "8400", .brutto = 500.0},
        {.ea = "A", .zeile = 2, .beleg = 2, .kto = "4930", .brutto = 300.0},
        {.ea = "A", .zeile = 3, .beleg = 3, .kto = "4930", .brutto = 20.5},
    });
    reports::TKAS_Protokoll protokoll(session);
    ASSERT_TRUE(protokoll.prepare(prompts));
    const reports::DisplayList list = reports::paginate(protokoll.report());
    const QString summary = rowsOf(list, "Summary").value(0);
    EXPECT_TRUE(summary.endsWith("Vortrag|100,00|Kassenbestand :|279,50")) << summary.toStdString();
    // The account total restarts with each account.
    EXPECT_EQ(rowsOf(list, "KontoFooter"), QStringList({"Zwischensummen Konto (00004930)|0,00|320,50|0,00|320,50",
                                                        "Zwischensummen Konto (00008400)|0,00|500,00|500,00|0,00"}));
    // A second output run sums afresh.
    EXPECT_EQ(rowsOf(reports::paginate(protokoll.report()), "Summary"), rowsOf(list, "Summary"));
}

TEST_F(ProtocolTest, RowsFollowAccountThenVoucherNumber)
{
    createAccounts({{4930, "Bürobedarf"}, {8400, "Erlöse"}});
    createLines({
        {.zeile = 1, .beleg = 9, .kto = "8400", .brutto = 1.0},
        {.zeile = 2, .beleg = 5, .kto = "4930", .brutto = 1.0},
        {.zeile = 3, .beleg = 3, .kto = "8400", .brutto = 1.0},
        {.zeile = 4, .beleg = 4, .kto = "4930", .brutto = 1.0},
    });
    reports::TKAS_Protokoll protokoll(session);
    ASSERT_TRUE(protokoll.prepare(prompts));
    QStringList vouchers;
    for (const QString &row : rowsOf(reports::paginate(protokoll.report()), "Detail"))
        vouchers.append(row.section('|', 1, 1));
    EXPECT_EQ(vouchers, QStringList({"4", "5", "3", "9"}));
}

TEST_F(ProtocolTest, AccountHeadingRepeatsOnEveryFurtherPage)
{
    createAccounts({{4930, "Bürobedarf"}});
    QVector<TestLine> lines;
    for (int i = 1; i <= 80; ++i)
        lines.append({.ea = "A", .zeile = i, .beleg = i, .kto = "4930", .brutto = 1.0});
    createLines(lines);
    reports::TKAS_Protokoll protokoll(session);
    ASSERT_TRUE(protokoll.prepare(prompts));
    const reports::DisplayList list = reports::paginate(protokoll.report());
    ASSERT_GT(list.pageCount(), 1);
    EXPECT_TRUE(bandRows(list).contains("KontoHeader(wiederholt)|S 00004930 - Bürobedarf"));
    EXPECT_TRUE(list.findText(0, "Kassenprotokoll für Kasse: Hauptkasse"));
    EXPECT_TRUE(list.findText(1, "03/2024"));
    EXPECT_EQ(list.title, "Drucken Kassenprotokoll - Mandant (1000) Muster GmbH");
}

TEST_F(ProtocolTest, PreparingRefusesWithItsWarning)
{
    const QString noLines = "Für die Kasse 2403150001 wurden keine Erfassungen gefunden. Abbruch.";
    const struct
    {
        const char *name;
        bool accounts;
        bool booking;
        QVector<TestLine> lines;
        bool splitTable;
        QString warning;
    } cases[] = {
        {"no accounts table", false, true, {}, false, "Der Kontenstamm wurde nicht gefunden. Abbruch."},
        {"no booking table",
         true,
         false,
         {},
         false,
         "Für die gewählte Kasse wurden keine Erfassungen gefunden. Abbruch."},
        {"no line", true, true, {}, false, noLines},
        // A split line without its split table contributes no row.
        {"split table removed", true, true, {{.zeile = 1, .beleg = 1, .brutto = 5.0, .splitKey = "1"}}, false, noLines},
        {"empty voucher key", true, true, {{.zeile = 1, .beleg = 1, .brutto = 5.0, .splitKey = " "}}, true, noLines},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        session.clientDir = caseDir.path();
        if (c.accounts)
            createAccounts({});
        if (c.booking)
            createLines(c.lines);
        if (c.splitTable)
            createSplitLines({{.brutto = 5.0, .splitKey = "1"}});
        prompts.clear();
        reports::TKAS_Protokoll protokoll(session);
        EXPECT_FALSE(protokoll.prepare(prompts));
        EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{c.warning});
    }
}

} // namespace
} // namespace quendo::test
