/*
 * Checks the report engine by paginating a small in-memory table through a Report and inspecting
 * the resulting DisplayList, page by page and band by band. SetUp fills MT1 with three rows, two
 * in account 1000 and one in 4711. It also gives each band a label, so every text shows which band
 * printed it. Tests then add groups, children, sub-details or event handlers before calling
 * paginate. The beforePrint and afterPrint handlers run while paginate walks the table, so they
 * can read mt1's current row or suppress a band through their bool argument. A last test checks
 * GroupExpression parsing and evaluation on its own.
 */
#include "reportfixtures.h"

#include "reports/engine/paginator.h"
#include "reports/engine/report.h"

#include "common/money.h"
#include "store/memtable.h"

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

using reports::Band;
using reports::BandType;
using reports::DisplayList;
using reports::GroupExpression;
using reports::PageItem;
using reports::Report;

// A report over MT1 (KTONR, A2, Text, Betrag) with every band type labelled
// by its name, so the display list tells which band printed what.
class EngineTest : public ::testing::Test
{
protected:
    // Every band gets a height so paginate can stack them; the page footer's height of 6 is what
    // tests later subtract from the printable bottom to find where the footer sits.
    void SetUp() override
    {
        fillTable(mt1, {"KTONR", "A2", "Text", "Betrag"},
                  {{"1000", "V0000000001", "Porto", "10,00"},
                   {"1000", "U0000000002", "Bürobedarf", "20,00"},
                   {"4711", "V0000000003", "Miete", "30,00"}});
        report.setDataSet(&mt1);
        // A fixed print date keeps the footer text stable; it is expected as "Datum: 15.03.2024".
        report.setPrintDate(QDate(2024, 3, 15));
        report.pageHeader().setHeight(10);
        report.pageHeader().addLabel("Titel", QRectF(0, 0, 100, 5), "Kopf");
        report.columnHeader().setHeight(5);
        report.columnHeader().addLabel("Spalten", QRectF(0, 0, 100, 5), "Spalten");
        report.detail().setHeight(5);
        report.detail().addDataField("Text", QRectF(0, 0, 60, 5), "Text");
        report.pageFooter().setHeight(6);
        report.pageFooter().addPageNumber("Seite", QRectF(0, 0, 30, 5), "Seite ");
        report.pageFooter().addPrintDate("Datum", QRectF(40, 0, 30, 5), "Datum: ");
    }

    // Adds a group that breaks when MT1.KTONR changes; its bands appear in the display list as
    // KontoHeader and KontoFooter. The footer pointer is tested because a group may have no footer
    // band, as the running-heading test asks for with footerHeight 0.
    reports::Group &addKontoGroup(double footerHeight = 5)
    {
        reports::Group &group = report.addGroup("Konto", GroupExpression::parse("[MT1.KTONR]"), 5, footerHeight);
        group.header->addDataField("Konto", QRectF(0, 0, 40, 5), "KTONR");
        if (group.footer)
            group.footer->addLabel("Summe", QRectF(0, 0, 40, 5), "Summe");
        return group;
    }

    // count rows "Zeile 1".. of one account, with details tall enough to fill pages.
    void fillManyRows(int count)
    {
        // All rows share account 1000, so no group break happens; the table is closed before
        // fillTable refills it, which replaces the three SetUp rows.
        QVector<QStringList> rows;
        for (int i = 1; i <= count; ++i)
            rows.append({"1000", "V", QStringLiteral("Zeile %1").arg(i), "1,00"});
        mt1.close();
        fillTable(mt1, {"KTONR", "A2", "Text", "Betrag"}, rows);
        // Details 7 units tall make 120 rows run over more than two pages.
        report.detail().setHeight(7);
    }

    // Detail texts of every page, page after page.
    static QStringList detailTexts(const DisplayList &list)
    {
        QStringList texts;
        // Collects in page order, so the result can be compared directly with the row order of the
        // table.
        for (int p = 0; p < list.pageCount(); ++p)
            texts += list.textsOfBand(p, "Detail");
        return texts;
    }

    store::MemTable mt1{"MT1"};
    Report report{"Testbericht"};
};

TEST_F(EngineTest, BandsPrintInTheirOrderWithGroupsSummaryAndFooter)
{
    addKontoGroup();
    report.summary().setHeight(5);
    report.summary().addLabel("Gesamt", QRectF(0, 0, 40, 5), "Gesamt");

    const DisplayList list = reports::paginate(report);

    ASSERT_EQ(list.pageCount(), 1);
    EXPECT_EQ(list.title, "Testbericht");
    // Each account gets its header, its details and its footer; the summary follows the last group
    // and comes before the page footer, which closes the page.
    EXPECT_EQ(list.bandSequence(0),
              QStringList({"PageHeader", "ColumnHeader", "KontoHeader", "Detail", "Detail", "KontoFooter",
                           "KontoHeader", "Detail", "KontoFooter", "Summary", "PageFooter"}));
    EXPECT_EQ(list.textsOfBand(0, "KontoHeader"), QStringList({"1000", "4711"}));
    EXPECT_EQ(list.textsOfBand(0, "PageFooter"), QStringList({"Seite 1", "Datum: 15.03.2024"}));
    // The page footer sits at the bottom margin, whatever the body's length.
    const PageItem *footer = list.findText(0, "Seite 1");
    ASSERT_NE(footer, nullptr);
    // The footer's top must equal the printable bottom minus the footer height 6, even though the
    // body ends far above it.
    EXPECT_DOUBLE_EQ(footer->rect.top(), report.pageSetup().printableArea().bottom() - 6);
}

TEST_F(EngineTest, GroupFooterSeesTheLastRowOfItsGroupAndHeaderTheFirst)
{
    reports::Group &group = addKontoGroup();
    QStringList seen;
    // The handlers record the Text of the row mt1 stands on when each band prints: the footer of
    // account 1000 sees Bürobedarf, the last row of that group, not Miete, the row that caused the
    // break.
    group.header->beforePrint = [&](Band &, bool &) { seen << "Kopf " + mt1.fieldByName("Text").asString(); };
    group.footer->beforePrint = [&](Band &, bool &) { seen << "Fuss " + mt1.fieldByName("Text").asString(); };

    reports::paginate(report);

    EXPECT_EQ(seen, QStringList({"Kopf Porto", "Fuss Bürobedarf", "Kopf Miete", "Fuss Miete"}));
}

TEST_F(EngineTest, GroupOnFirstCharacterChangesWheneverTheKindChanges)
{
    // The group value is the first character of A2; rows V, U, V give three groups because a break
    // happens on every change between neighbouring rows, even when V comes back.
    reports::Group &group = report.addGroup("Art", GroupExpression::parse("Copy([MT1.A2],1,1)"), 5);
    group.header->addLabel("Art", QRectF(0, 0, 40, 5));
    // The header label is filled at print time from the row it is printed for.
    group.header->beforePrint = [&](Band &band, bool &) {
        band.setText("Art", mt1.fieldByName("A2").asString().startsWith('U') ? "Umsatzsatzsteuer" : "Vorsteuer");
    };

    const DisplayList list = reports::paginate(report);

    EXPECT_EQ(list.textsOfBand(0, "ArtHeader"), QStringList({"Vorsteuer", "Umsatzsatzsteuer", "Vorsteuer"}));
}

TEST_F(EngineTest, SuppressedBandLeavesNoTrace)
{
    // Setting print to false for Bürobedarf drops that row's detail band.
    report.detail().beforePrint = [&](Band &, bool &print) {
        print = mt1.fieldByName("Text").asString() != "Bürobedarf";
    };

    const DisplayList list = reports::paginate(report);

    EXPECT_EQ(detailTexts(list), QStringList({"Porto", "Miete"}));
    const PageItem *porto = list.findText(0, "Porto");
    const PageItem *miete = list.findText(0, "Miete");
    ASSERT_TRUE(porto && miete);
    // Miete sits one detail height (5) below Porto, so the suppressed band took no space.
    EXPECT_DOUBLE_EQ(miete->rect.top(), porto->rect.top() + 5);
}

TEST_F(EngineTest, ChildPrintsAfterItsParentAndNotWithoutIt)
{
    // The child band, 4 units tall, is attached to the detail and shows the row's amount.
    Band &child = report.detail().addChild("DetailChild", 4);
    child.addDataField("Betrag", QRectF(0, 0, 30, 4), "Betrag");
    // Details print only for account 1000; for 4711 the child is left out as well, so only 10,00
    // and 20,00 appear.
    report.detail().beforePrint = [&](Band &, bool &print) { print = mt1.fieldByName("KTONR").asString() == "1000"; };

    const DisplayList list = reports::paginate(report);

    EXPECT_EQ(list.bandSequence(0), QStringList({"PageHeader", "ColumnHeader", "Detail", "DetailChild", "Detail",
                                                 "DetailChild", "PageFooter"}));
    EXPECT_EQ(list.textsOfBand(0, "DetailChild"), QStringList({"10,00", "20,00"}));
}

TEST_F(EngineTest, SubDetailWalksTheSecondDataSetForEachDetailRow)
{
    store::MemTable splits{"AT"};
    fillTable(splits, {"KTONR", "Text"}, {{"1000", "Teil A"}, {"4711", "Teil B"}, {"4711", "Teil C"}});
    // The callback runs for each detail row and filters the second table to that row's account
    // before its rows are walked: account 1000 gets Teil A, 4711 gets Teil B and Teil C.
    Band &sub = report.addSubDetail("Aufteilung", 4, &splits, [&] {
        splits.setFilter("KTONR='" + mt1.fieldByName("KTONR").asString() + "'");
        splits.setFiltered(true);
    });
    sub.addDataField("Text", QRectF(5, 0, 50, 4), "Text");

    const DisplayList list = reports::paginate(report);

    // mid(2, 9) skips the page header and column header texts, leaving details, sub-details and
    // the two footer texts in print order.
    EXPECT_EQ(list.texts(0).mid(2, 9), QStringList({"Porto", "Teil A", "Bürobedarf", "Teil A", "Miete", "Teil B",
                                                    "Teil C", "Seite 1", "Datum: 15.03.2024"}));
}

TEST_F(EngineTest, PaginationNeverSplitsABandAndNumbersThePages)
{
    fillManyRows(120);

    const DisplayList list = reports::paginate(report);

    ASSERT_GT(list.pageCount(), 2);
    // Footer top; no detail band may reach below it.
    const double bottom = report.pageSetup().printableArea().bottom() - 6;
    QStringList texts;
    for (int p = 0; p < list.pageCount(); ++p) {
        EXPECT_EQ(list.textsOfBand(p, "PageHeader"), QStringList({"Kopf"})) << p;
        EXPECT_EQ(list.textsOfBand(p, "PageFooter").first(), QStringLiteral("Seite %1").arg(p + 1));
        for (const PageItem &item : list.pages.at(p).items) {
            if (item.bandName == "Detail") {
                // A detail of height 7 must end above the footer; the 1e-9 allows for rounding in
                // the sum of band heights.
                EXPECT_LE(item.rect.top() + 7, bottom + 1e-9) << item.text.toStdString();
            }
        }
        texts += list.textsOfBand(p, "Detail");
    }
    // All 120 rows appear once each across the pages, the last one on the last page.
    EXPECT_EQ(texts.size(), 120);
    EXPECT_EQ(texts.last(), "Zeile 120");
}

// A page is handed over as soon as it is full, while rows are still to
// come, and the pages handed over are those of the display list.
TEST_F(EngineTest, PagesAreHandedOverAsTheyAreLaidOut)
{
    fillManyRows(120);

    QVector<int> rowWhenHandedOver;
    QVector<QStringList> handedOver;
    // With a callback, paginate hands each finished page to it and returns the number of pages;
    // the callback records where the table stands at that moment, with -1 once it is at eof.
    const int pages = reports::paginate(report, [&](reports::Page &page) {
        rowWhenHandedOver.append(mt1.eof() ? -1 : mt1.recNo());
        QStringList texts;
        for (const PageItem &item : page.items)
            texts.append(item.text);
        handedOver.append(texts);
    });

    // A second run without the callback gives the display list the handed-over pages are compared
    // with.
    const DisplayList list = reports::paginate(report);
    ASSERT_EQ(pages, list.pageCount());
    ASSERT_GT(pages, 2);
    for (int p = 0; p < pages; ++p)
        EXPECT_EQ(handedOver.at(p), list.texts(p)) << p;
    // The first page arrives while the table is still on a row between 1 and 119, so pages are
    // passed on before all rows are read.
    EXPECT_GT(rowWhenHandedOver.first(), 0);
    EXPECT_LT(rowWhenHandedOver.first(), 120);
}

TEST_F(EngineTest, RunningGroupHeadingRepeatsOnFollowingPagesOnlyWhenAsked)
{
    QVector<QStringList> rows;
    // Rows 1 to 60 are account 1000 and 61 to 80 account 4711; with details 6 units tall, the test
    // expects page 2 to start inside account 1000.
    for (int i = 1; i <= 80; ++i)
        rows.append({i <= 60 ? "1000" : "4711", "V", QStringLiteral("Zeile %1").arg(i), "1,00"});
    mt1.close();
    fillTable(mt1, {"KTONR", "A2", "Text", "Betrag"}, rows);
    report.detail().setHeight(6);
    // Footer height 0, so each group contributes only its header.
    reports::Group &group = addKontoGroup(0);

    const DisplayList plain = reports::paginate(report);
    ASSERT_GE(plain.pageCount(), 2);
    // Without repeatHeaderOnNewPage, page 2 goes from the column header straight to a detail.
    EXPECT_EQ(plain.bandSequence(1).mid(0, 3), QStringList({"PageHeader", "ColumnHeader", "Detail"}));

    group.repeatHeaderOnNewPage = true;
    const DisplayList repeated = reports::paginate(report);
    ASSERT_GE(repeated.pageCount(), 2);
    // Page 2 begins inside group 1000: its heading comes right under the headers.
    EXPECT_EQ(repeated.bandSequence(1).mid(0, 4), QStringList({"PageHeader", "ColumnHeader", "KontoHeader", "Detail"}));
    EXPECT_EQ(repeated.textsOfBand(1, "KontoHeader").first(), "1000");
    // The repeated heading carries a flag that tells it apart from a heading that opens a group.
    EXPECT_TRUE(repeated.findText(1, "1000")->repeated);
}

TEST_F(EngineTest, TotalsResetAfterTheSummaryGiveTheSameResultOnEveryRun)
{
    common::Total total;
    int reports = 0;
    // Each printed detail adds its amount to total; 10,00 + 20,00 + 30,00 gives 60,00.
    report.detail().afterPrint = [&](Band &) { total.add(mt1.fieldByName("Betrag").asFloat()); };
    report.summary().setHeight(5);
    report.summary().addLabel("Summe", QRectF(0, 0, 40, 5));
    report.summary().beforePrint = [&](Band &band, bool &) {
        band.setText("Summe", common::formatAmount(total.value()));
    };
    // Resetting after the summary lets the second run start from zero; otherwise the second
    // summary would show 120,00.
    report.summary().afterPrint = [&](Band &) { total = common::Total(); };
    report.afterReport = [&] { ++reports; };

    const DisplayList first = reports::paginate(report);
    const DisplayList second = reports::paginate(report);

    EXPECT_EQ(first.textsOfBand(0, "Summary"), QStringList({"60,00"}));
    EXPECT_EQ(second.textsOfBand(0, "Summary"), QStringList({"60,00"}));
    // afterReport runs once per paginate call.
    EXPECT_EQ(reports, 2);
}

TEST_F(EngineTest, EmptyDataSetStillPrintsHeadersSummaryAndFooter)
{
    // With no rows, neither the group header nor any detail prints, but page header, column
    // header, summary and page footer still do.
    mt1.emptyTable();
    report.summary().setHeight(5);
    report.summary().addLabel("Gesamt", QRectF(0, 0, 40, 5), "Gesamt");
    addKontoGroup();

    const DisplayList list = reports::paginate(report);

    EXPECT_EQ(list.bandSequence(0), QStringList({"PageHeader", "ColumnHeader", "Summary", "PageFooter"}));
}

TEST(GroupExpressionTest, ReadsFieldReferencesAndCopy)
{
    store::MemTable mt1{"MT1"};
    fillTable(mt1, {"KTONR", "A2", "KSTNR"}, {{"4711", "U0000000003", "17"}});
    // Each case pairs an expression with its value on the single row 4711 / U0000000003 / 17.
    const struct
    {
        const char *text;
        const char *value;
    } cases[] = {
        {"[MT1.KTONR]", "4711"},
        {"[KTONR]", "4711"},
        {"Copy([MT1.A2],1,1)", "U"},
        {"copy( [MT1.A2] , 2 , 3 )", "000"},
        {"[MT1.KTONR]+[MT1.KSTNR]", "471117"},
    };
    // [KTONR] without a table name finds the same field. Copy is matched regardless of case and
    // spaces and counts from 1, so Copy([MT1.A2],2,3) takes "000" from "U0000000003". The +
    // operator joins texts, giving 471117 rather than a sum.
    for (const auto &c : cases)
        EXPECT_EQ(GroupExpression::parse(c.text).evaluate(mt1), QString::fromUtf8(c.value)) << c.text;
    // An unknown function such as Left makes parse throw std::invalid_argument.
    EXPECT_THROW(GroupExpression::parse("Left(A2)"), std::invalid_argument);
}

} // namespace
} // namespace quendo::test
