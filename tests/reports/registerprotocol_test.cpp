/*
 * Tests the cash protocol report (TKAS_Protokoll) on the fixture's tables. Each test writes
 * accounts and lines, calls prepare with the scripted prompts, paginates report() and compares the
 * flattened band rows. Covered are: split lines expanded under their own accounts, headings for
 * known, missing and empty accounts, order by account then voucher, account and grand totals,
 * headings repeated on later pages, the refusal warnings of prepare, alternating row shading, and
 * the text-group edition used when session.tesmo is set.
 */
#include "registerfixture.h"

#include "reports/engine/paginator.h"
#include "reports/register/kassenprotokoll.h"

namespace quendo::test {
namespace {

using Kind = ScriptedPrompts::Kind;

class CashProtocolTest : public RegisterFixture
{
};

TEST_F(CashProtocolTest, SplitLineBecomesOneRowMarkedAPerSplitLineUnderItsOwnAccount)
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
    // Both split lines carry key "2" and so belong to the payment of voucher 8; that parent line
    // itself gives no row.
    createSplitLines({
        {.kto = "4930", .brutto = 40.0, .tax = 6.39, .text = "Büro", .splitKey = "2"},
        {.kto = "4711", .brutto = 60.0, .tax = 9.58, .text = "Ware", .splitKey = "2"},
    });
    reports::TKAS_Protokoll protokoll(session);
    ASSERT_TRUE(protokoll.prepare(prompts));
    const QStringList rows = bandRows(reports::paginate(protokoll.report()));

    // Footers show tax, net, receipts and payments: 4711 has 60.00 - 9.58 = 50.42 net. In the
    // summary the payments' amounts count negative: tax -(6.39 + 9.58) = -15.97, net 500.00 -
    // 84.03 = 415.97, balance 0 + 500 - 100 = 400.00. Receipt rows show no kind letter.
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

TEST_F(CashProtocolTest, HeadingsForKnownMissingAndEmptyAccounts)
{
    createAccounts({{4711, "Wareneingang"}});
    createLines({
        {.zeile = 1, .beleg = 1, .kto = "4711", .brutto = 1.0},
        {.zeile = 2, .beleg = 2, .kto = "815", .brutto = 1.0},
        {.zeile = 3, .beleg = 3, .kto = "", .brutto = 1.0},
    });
    reports::TKAS_Protokoll protokoll(session);
    ASSERT_TRUE(protokoll.prepare(prompts));
    // Headings follow the stored account text, so "" comes before "4711" and "4711" before "815".
    // An empty account reads "ohne Konto", and an unknown one gets "?" and "Konto nicht
    // vorhanden"; numbers are padded to eight digits.
    EXPECT_EQ(rowsOf(reports::paginate(protokoll.report()), "KontoHeader"),
              QStringList(
                  {"- 00000000 -  ohne Konto ", "S 00004711 - Wareneingang", "? 00000815 -  Konto nicht vorhanden "}));
}

TEST_F(CashProtocolTest, CashBalanceIsBroughtForwardPlusReceiptsMinusPayments)
{
    // The balance is 100 brought forward + 500 - 300 - 20.50 = 279.50.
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

TEST_F(CashProtocolTest, RowsFollowAccountThenVoucherNumber)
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
    // The lines use the default kind "E", whose rows have no kind letter, so field 1 after the
    // band name is the voucher: 4930 gives 4, 5 and 8400 gives 3, 9.
    for (const QString &row : rowsOf(reports::paginate(protokoll.report()), "Detail"))
        vouchers.append(row.section('|', 1, 1));
    EXPECT_EQ(vouchers, QStringList({"4", "5", "3", "9"}));
}

TEST_F(CashProtocolTest, AccountHeadingRepeatsOnEveryFurtherPage)
{
    createAccounts({{4930, "Bürobedarf"}});
    QVector<TestLine> lines;
    // 80 lines of one account are enough to run past the first page.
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

TEST_F(CashProtocolTest, PreparingRefusesWithItsWarning)
{
    // The warning naming the register is shared by the last three cases.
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
        // Each case gets its own client folder, so tables of one case cannot reach the next.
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

TEST_F(CashProtocolTest, RowsAlternateInTheSchemeColourStartingAfreshPerAccount)
{
    createAccounts({{4930, "Bürobedarf"}, {8400, "Erlöse"}});
    createLines({
        {.zeile = 1, .beleg = 1, .kto = "4930", .brutto = 1.0},
        {.zeile = 2, .beleg = 2, .kto = "4930", .brutto = 1.0},
        {.zeile = 3, .beleg = 3, .kto = "4930", .brutto = 1.0},
        {.zeile = 4, .beleg = 4, .kto = "8400", .brutto = 1.0},
        {.zeile = 5, .beleg = 5, .kto = "8400", .brutto = 1.0},
    });
    const QColor shade(0xC0, 0xDC, 0xC0);
    // The same data is run without and with a row shade.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        reports::TKAS_Protokoll protokoll(session);
        if (on)
            protokoll.setRowShade(shade);
        ASSERT_TRUE(protokoll.prepare(prompts));
        const reports::DisplayList list = reports::paginate(protokoll.report());
        // A detail row counts as shaded when it holds a box, and that box's fill must be the
        // shade.
        QString pattern; // per detail row: "-" white, "#" shaded
        int occurrence = -1;
        for (const reports::PageItem &item : list.pages.first().items) {
            if (item.bandName != "Detail")
                continue;
            if (item.bandOccurrence != occurrence) {
                occurrence = item.bandOccurrence;
                pattern += '-';
            }
            if (item.kind == reports::PageItem::Kind::Box) {
                EXPECT_EQ(item.fill, shade);
                pattern.back() = '#';
            }
        }
        // With the shade, every second row of an account is shaded, restarting per account: three
        // 4930 rows give "-#-" and two 8400 rows give "-#". Only the first page is read.
        EXPECT_EQ(pattern, on ? "-#--#" : "-----");
    }
}

TEST_F(CashProtocolTest, EditionWithTextGroupsOnAccountsBeginningWithNine)
{
    session.tesmo = true;
    createAccounts({{9000, "Durchlaufende Posten"}, {4930, "Bürobedarf"}});
    // The cost-centre table uses the accounts schema and knows only centre 100.
    store::createTable(session.clientDir, store::tables::kKst, store::tables::konten());
    {
        store::Table kst;
        open(kst, store::tables::kKst);
        kst.append();
        kst.fieldByName("KTONR").setInteger(100);
        kst.fieldByName("LBZ1").setString("Verwaltung");
        ASSERT_TRUE(kst.post());
    }
    createLines({
        {.ea = "E", .zeile = 1, .beleg = 1, .kto = "9000", .brutto = 10.0, .text = "Spende"},
        {.ea = "E", .zeile = 2, .beleg = 2, .kto = "9000", .brutto = 3.0, .text = "Pfand"},
        {.ea = "E", .zeile = 3, .beleg = 3, .kto = "9000", .brutto = 20.0, .text = "Spende"},
        {.ea = "A", .zeile = 4, .beleg = 4, .kto = "9000", .brutto = 1.0, .text = "Porto"},
        {.ea = "A", .zeile = 5, .beleg = 5, .kto = "4930", .brutto = 2.0, .text = "Porto", .kst = "100"},
        {.ea = "A", .zeile = 6, .beleg = 6, .kto = "4930", .brutto = 4.0, .text = "Porto", .kst = "100"},
        {.ea = "A", .zeile = 7, .beleg = 7, .kto = "4930", .brutto = 8.0, .text = "Papier", .kst = "200"},
    });
    reports::TKAS_Protokoll protokoll(session);
    ASSERT_TRUE(protokoll.prepare(prompts));
    QStringList rows;
    // For detail rows only the fourth field is kept, which in this edition's rows is the booking
    // text.
    for (const QString &row : bandRows(reports::paginate(protokoll.report()))) {
        if (!row.startsWith("Detail"))
            rows.append(row);
        else
            rows.append("Detail|" + row.section('|', 3, 3));
    }
    // Account 4930 is split by cost centre, and the unknown centre 200 reads "KST nicht
    // vorhanden". On 9000 the twice-booked "Spende" gets its own group of 30.00; the one-off
    // "Pfand" and "Porto" share the "sonstiges" group (3.00 in, 1.00 out). Summary: receipts 33,
    // payments 1 + 2 + 4 + 8 = 15, balance 18.
    const QStringList expected{
        "KontoHeader|S 00004930 - Bürobedarf - (100 - Verwaltung)",
        "Detail|Porto",
        "Detail|Porto",
        "KontoFooter|Zwischensummen Konto (00004930) - Kostenstelle (100)|0,00|6,00|0,00|6,00",
        "KontoHeader|S 00004930 - Bürobedarf - (200 -  KST nicht vorhanden )",
        "Detail|Papier",
        "KontoFooter|Zwischensummen Konto (00004930) - Kostenstelle (200)|0,00|8,00|0,00|8,00",
        "KontoHeader|S 00009000 - Durchlaufende Posten",
        "Detail|Spende",
        "Detail|Spende",
        "TextgruppeFooter|Zwischensummen (Spende)|0,00|30,00|30,00|0,00",
        "Detail|Pfand",
        "Detail|Porto",
        "TextgruppeFooter|Zwischensummen (sonstiges - Durchlaufende Posten)|0,00|4,00|3,00|1,00",
        "KontoFooter|Zwischensummen Konto (00009000)|0,00|34,00|33,00|1,00",
        "Summary|Gesamtsummen|0,00|18,00|33,00|15,00|Vortrag|0,00|Kassenbestand :|18,00",
    };
    EXPECT_EQ(rows, expected);
}

} // namespace
} // namespace quendo::test
