/*
 * Tests the cash report TKAS_Bericht and the cash protocol against lines and split lines written
 * by RegisterFixture. It covers split parts and their sums, sort order, the empty register, each
 * layout's column set, creating a missing booking table from the template, and the journal anchor
 * in the footer. run prepares a report with a layout and a sort letter, expects preparation to
 * succeed, and paginates the result. The tests compare the resulting bands as whole '|'-joined
 * rows.
 */
#include "registerfixture.h"

#include "reports/engine/paginator.h"
#include "reports/register/kassenbericht.h"
#include "reports/register/kassenprotokoll.h"
#include "store/changejournal.h"

#include <QDir>

namespace quendo::test {
namespace {

using reports::CashReportLayout;
using Kind = ScriptedPrompts::Kind;

class CashReportTest : public RegisterFixture
{
protected:
    // The sort letter defaults to 'B', which keeps line order.
    reports::DisplayList run(CashReportLayout layout, QChar sort = 'B')
    {
        reports::TKAS_Bericht bericht(session, layout);
        EXPECT_TRUE(bericht.prepare(prompts, sysLog, sort));
        return reports::paginate(bericht.report());
    }
};

// With cost units on and 10,00 brought forward, the split line "Fest" (splitKey 1) prints its own
// total once. One Aufteilung row follows per part with its account, KST and KTR, using "-" when a
// value is empty. The balance is 10 + 100 - 5 = 105.
TEST_F(CashReportTest, SplitLineShowsItsSumOnceAndItsPartsBelow)
{
    session.currentRegister.costUnits = true;
    session.currentRegister.vortrag = 10.0;
    createLines({
        {.ea = "E", .zeile = 1, .beleg = 1, .kto = "8400", .brutto = 100.0, .text = "Fest", .splitKey = "1"},
        {.ea = "A", .zeile = 2, .beleg = 2, .kto = "4930", .brutto = 5.0, .text = "Porto", .kst = "100"},
    });
    createSplitLines({
        {.kto = "8400", .brutto = 60.0, .text = "Eintritt", .kst = "200", .ktr = "17", .splitKey = "1"},
        {.kto = "8300", .brutto = 40.0, .text = "Getränke", .splitKey = "1"},
    });
    const QStringList expected{
        "Detail|15.03.2024|1|1|Fest|100,00|0,00|-|-|-|EUR|-|-|-",
        "Aufteilung|> Eintritt|60,00|0,00|0,00|0,00|60,00|EUR|8400|200|17",
        "Aufteilung|> Getränke|40,00|0,00|0,00|0,00|40,00|EUR|8300|-|-",
        "Detail|15.03.2024|2|2|Porto|0,00|5,00|0,00|0,00|5,00|EUR|4930|100|-",
        // The split line counts once: receipts 100,00, not 200,00.
        "Summary|Vortrag|10,00| + |Summe Einnahmen|100,00| - |Summe Ausgaben|5,00|Kassenbestand|105,00|Unterschrift",
    };
    reports::TKAS_Bericht bericht(session, CashReportLayout::I);
    ASSERT_TRUE(bericht.prepare(prompts, sysLog, 'B'));
    EXPECT_EQ(bandRows(reports::paginate(bericht.report())), expected);
    // A second output from the preview sums afresh.
    EXPECT_EQ(bandRows(reports::paginate(bericht.report())), expected);
}

// A line marked as split with no split table shows 0,00 in both amount columns and has no
// Aufteilung rows. It adds nothing to the sums, so the balance stays 0,00.
TEST_F(CashReportTest, SplitLineWithoutSplitTableShowsZeroAndNoParts)
{
    createLines({{.ea = "A", .zeile = 1, .beleg = 1, .brutto = 100.0, .text = "Weg", .splitKey = "1"}});
    EXPECT_EQ(bandRows(run(CashReportLayout::III)),
              QStringList({"Detail|15.03.2024|1|1|Weg|0,00|0,00|-|-|-|EUR|-",
                           "Summary|Vortrag|0,00| + |Summe Einnahmen|0,00| - |Summe Ausgaben|0,00|Kassenbestand|0,00|"
                           "Unterschrift"}));
}

// 'A' orders by voucher number, giving 3, 4, 5. 'B' keeps the line order 1, 2, 3, giving vouchers
// 5, 3, 4.
TEST_F(CashReportTest, SortChoiceOrdersByVoucherOrByLine)
{
    createLines({
        {.zeile = 1, .beleg = 5, .brutto = 1.0},
        {.zeile = 2, .beleg = 3, .brutto = 1.0},
        {.zeile = 3, .beleg = 4, .brutto = 1.0},
    });
    const struct
    {
        char sort;
        QStringList vouchers;
    } cases[] = {{'A', {"3", "4", "5"}}, {'B', {"5", "3", "4"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sort);
        QStringList vouchers;
        for (const QString &row : rowsOf(run(CashReportLayout::I, QLatin1Char(c.sort)), "Detail"))
            vouchers.append(row.section('|', 1, 1));
        EXPECT_EQ(vouchers, c.vouchers);
    }
}

// With no lines, one placeholder detail row is printed and the balance equals the 42,50 brought
// forward.
TEST_F(CashReportTest, EmptyRegisterPrintsThePlaceholderAndTheBroughtForwardBalance)
{
    session.currentRegister.vortrag = 42.5;
    createLines({});
    EXPECT_EQ(bandRows(run(CashReportLayout::I)),
              QStringList({"Detail|> keine Kassenzeile erfasst",
                           "Summary|Vortrag|42,50| + |Summe Einnahmen|0,00| - |Summe Ausgaben|0,00|Kassenbestand|"
                           "42,50|Unterschrift"}));
}

// Gross 11,90 with tax 1,90 gives net 10,00 in every layout. The cases differ in the columns that
// follow: KTR appears only with cost units on and never in III, KST is missing in III, a tax-rate
// heading appears in II and IILirvana, and period and related voucher appear only in IILirvana.
TEST_F(CashReportTest, LayoutsDifferInTheirColumns)
{
    createLines({{.ea = "A",
                  .zeile = 1,
                  .beleg = 1,
                  .kto = "4930",
                  .brutto = 11.9,
                  .tax = 1.9,
                  .text = "Papier",
                  .kst = "100",
                  .ktr = "17"}});
    {
        // SPeriode and BezBelNr are set afterwards on the stored row. Only IILirvana prints them,
        // as "02/2024" and "R-77".
        store::Table t;
        open(t, store::tables::bookingTable(kNummer));
        t.first();
        t.edit();
        t.fieldByName("SPeriode").setDate(QDate(2024, 2, 1));
        t.fieldByName("BezBelNr").setString("R-77");
        ASSERT_TRUE(t.post());
    }
    const struct
    {
        CashReportLayout layout;
        bool costUnits;
        QString detail;
        QString title;
    } cases[] = {
        {CashReportLayout::I, false, "15.03.2024|1|1|Papier|0,00|11,90|0,00|0,00|10,00|EUR|4930|100",
         "Drucken Kassenbericht - Mandant (1000) Muster GmbH"},
        {CashReportLayout::I, true, "15.03.2024|1|1|Papier|0,00|11,90|0,00|0,00|10,00|EUR|4930|100|17",
         "Drucken Kassenbericht - Mandant (1000) Muster GmbH"},
        {CashReportLayout::II, true, "15.03.2024|1|1|Papier|0,00|0,00|0,00|10,00|1,90|11,90|0,00|0,00|EUR|4930|100|17",
         "Drucken Kassenbericht (detailiert) - Mandant (1000) Muster GmbH"},
        {CashReportLayout::III, true, "15.03.2024|1|1|Papier|0,00|11,90|0,00|0,00|10,00|EUR|4930",
         "Drucken Kassenbericht - Mandant (1000) Muster GmbH"},
        {CashReportLayout::IILirvana, false,
         "15.03.2024|1|1|Papier|0,00|0,00|0,00|10,00|1,90|11,90|0,00|0,00|02/2024|R-77|4930|100",
         "Drucken Kassenbericht (detailiert) - Mandant (1000) Muster GmbH"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.detail.toStdString());
        session.currentRegister.costUnits = c.costUnits;
        const reports::DisplayList list = run(c.layout);
        EXPECT_EQ(rowsOf(list, "Detail"), QStringList{c.detail});
        EXPECT_EQ(list.title, c.title);
        const QStringList heads = list.textsOfBand(0, "PageHeader");
        EXPECT_EQ(heads.contains("KTR"), c.costUnits && c.layout != CashReportLayout::III);
        EXPECT_EQ(heads.contains("KST"), c.layout != CashReportLayout::III);
        EXPECT_EQ(heads.contains("S  t  e  u   e  r  s  a  t  z "), c.layout == CashReportLayout::II);
        EXPECT_EQ(heads.contains("S t e u e  r s a t z "), c.layout == CashReportLayout::IILirvana);
        EXPECT_EQ(heads.contains("stat. Per.") && heads.contains("BezBlg."), c.layout == CashReportLayout::IILirvana);
        EXPECT_TRUE(heads.contains("Kassenbericht für Kasse: Hauptkasse"));
    }
}

// The first prepare fails with the missing-table warning because no template exists yet. Once the
// template is created in the source directory, a new report builds the booking table from it
// without any prompt and logs the new file name once.
TEST_F(CashReportTest, MissingBookingTableIsCreatedFromTheTemplate)
{
    // Without a template it cannot be created.
    reports::TKAS_Bericht without(session, CashReportLayout::I);
    EXPECT_FALSE(without.prepare(prompts, sysLog, 'B'));
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{"Erfassungsdatei (Buchungen) fehlt! Abbruch!"});

    ASSERT_TRUE(QDir().mkpath(store::tables::sourceDir(session.programDir)));
    store::createTable(store::tables::sourceDir(session.programDir), store::tables::kBuchungenTemplate,
                       store::tables::buchungen());
    prompts.clear();
    reports::TKAS_Bericht with(session, CashReportLayout::I);
    EXPECT_TRUE(with.prepare(prompts, sysLog, 'B'));
    EXPECT_TRUE(prompts.texts().isEmpty());
    EXPECT_TRUE(store::tableExists(session.clientDir, store::tables::bookingTable(kNummer)));
    EXPECT_EQ(sysLog.lines(), QStringList{"Neue Erfassungsdatei Kasse_Bu2403150001.DB angelegt!"});
}

// The printed report in the folder anchors the journal it was made from:
// number and the first eight characters of the chain value of its newest row.
TEST_F(CashReportTest, CashReportAndCashProtocolCarryTheJournalPointInTheFooter)
{
    // current() is read after all writes, and both footers must name that newest entry.
    store::journal::createIfMissing(session.clientDir);
    createAccounts({{4930, "Bürobedarf"}});
    createLines({{.ea = "A", .zeile = 1, .beleg = 1, .kto = "4930", .brutto = 5.0, .text = "Porto"}});
    const store::journal::Anchor now = store::journal::current(session.clientDir);
    ASSERT_GT(now.seq, 0);
    // For example, seq 3 with a chain value starting "ab12cd34" gives "Journal: Nr. 3, Prüfwert
    // AB12CD34".
    const QString expected =
        QStringLiteral("Journal: Nr. %1, Prüfwert %2").arg(now.seq).arg(now.chain.left(8).toUpper());

    const reports::DisplayList report = run(CashReportLayout::I);
    reports::TKAS_Protokoll protokoll(session);
    ASSERT_TRUE(protokoll.prepare(prompts));
    const reports::DisplayList protocol = reports::paginate(protokoll.report());
    for (const reports::DisplayList *list : {&report, &protocol})
        EXPECT_TRUE(list->textsOfBand(0, "PageFooter").contains(expected))
            << list->textsOfBand(0, "PageFooter").join('|').toStdString();
}

} // namespace
} // namespace quendo::test
