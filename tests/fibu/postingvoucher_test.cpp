/*
 * Tests PostingVoucher, which prints the records of the export table as a voucher. open loads the
 * table and warns through the prompts when it is missing. landscape tells whether a cost-unit
 * column is needed, and paginate lays out the pages for a given print date. writeRecords fills the
 * export table directly, so no export run is needed. currencySuffix picks DM or EUR per record
 * from its date and kind, and the last page sums each currency and side in its own band. The last
 * test drives the admin executable's fibu command.
 */
#include "fibufixture.h"

#include "fibu/postingvoucher.h"
#include "reports/engine/reportfont.h"
#include "support/adminrun.h"

namespace quendo::test {

class PostingVoucherTest : public FibuFixture
{
protected:
    // One export record; kostTr defaults to empty, so four-value initialisers leave the cost unit
    // blank.
    struct Record
    {
        const char *buDat;
        const char *buArt;
        const char *sh;
        double betrag;
        const char *kostTr = "";
    };

    // BELDAT gets the same date as BUDAT, and every record gets the text "Buchung".
    void writeRecords(const QVector<Record> &records)
    {
        const QString dir = store::tables::fibuKasBuDir(session.privateDir, session.clientNr);
        QDir().mkpath(dir);
        store::createTable(dir, store::tables::kFibuKasBu, store::tables::fibuKasBu(store::tables::fibuExport()));
        store::Table t;
        open(t, dir, store::tables::kFibuKasBu);
        for (const Record &r : records) {
            t.append();
            t.fieldByName(QStringLiteral("BUDAT")).setString(QLatin1String(r.buDat));
            t.fieldByName(QStringLiteral("BELDAT")).setString(QLatin1String(r.buDat));
            t.fieldByName(QStringLiteral("BUART")).setString(QLatin1String(r.buArt));
            t.fieldByName(QStringLiteral("SH")).setString(QLatin1String(r.sh));
            t.fieldByName(QStringLiteral("Betrag")).setCurrency(r.betrag);
            t.fieldByName(QStringLiteral("KOSTTR")).setString(QLatin1String(r.kostTr));
            t.fieldByName(QStringLiteral("TEXT")).setString(QStringLiteral("Buchung"));
            t.post();
        }
    }
};

TEST_F(PostingVoucherTest, CurrencyByDateAndKind)
{
    // Kind 03 follows the date: 31.12.2001 is DM, 01.01.2002 is EUR. Kind 51 gives DM even in
    // 2024.
    EXPECT_EQ(fibu::currencySuffix(QStringLiteral("31.12.2001"), QStringLiteral("03")), QStringLiteral(" DM"));
    EXPECT_EQ(fibu::currencySuffix(QStringLiteral("01.01.2002"), QStringLiteral("03")), QStringLiteral(" EUR"));
    EXPECT_EQ(fibu::currencySuffix(QStringLiteral("01.01.2024"), QStringLiteral("51")), QStringLiteral(" DM"));
}

TEST_F(PostingVoucherTest, TotalsPerCurrencyAndSideTheSameOnEveryPrint)
{
    // One DM record of kind 03 before 2002, two EUR records, and one kind-51 record, which counts
    // as DM despite its 2024 date.
    writeRecords({{"31.12.2001", "03", "S", 10.0},
                  {"01.01.2002", "03", "S", 1234.5},
                  {"01.01.2002", "03", "H", 20.0},
                  {"15.03.2024", "51", "H", 5.0}});
    fibu::PostingVoucher voucher(session);
    ASSERT_TRUE(voucher.open(prompts));
    EXPECT_FALSE(voucher.landscape());
    // Paginating twice with the same voucher shows that totals start again at zero on each print;
    // kept sums would show 2.469,00 EUR on the second pass.
    for (int print = 0; print < 2; ++print) {
        const reports::DisplayList list = voucher.paginate(QDate(2024, 4, 2));
        const QStringList texts = list.allTexts();
        // Amounts use a point for thousands and a comma for decimals, followed by the currency
        // suffix.
        EXPECT_TRUE(texts.contains(QStringLiteral("10,00 DM"))) << print;
        EXPECT_TRUE(texts.contains(QStringLiteral("1.234,50 EUR"))) << print;
        // EUR totals per side: S 1.234,50, H 20,00. DM totals: S 10,00 from 2001, H 5,00 from the
        // kind-51 record.
        const QStringList eur = list.textsOfBand(list.pageCount() - 1, QStringLiteral("Summary"));
        EXPECT_TRUE(eur.contains(QStringLiteral("1.234,50 EUR"))) << print;
        EXPECT_TRUE(eur.contains(QStringLiteral("20,00 EUR"))) << print;
        const QStringList dm = list.textsOfBand(list.pageCount() - 1, QStringLiteral("SummaryDM"));
        EXPECT_TRUE(dm.contains(QStringLiteral("10,00 DM"))) << print;
        EXPECT_TRUE(dm.contains(QStringLiteral("5,00 DM"))) << print;
    }
}

TEST_F(PostingVoucherTest, EurOnlyHasNoDmBandAndCostUnitSwitchesToLandscape)
{
    // A cost unit of "0" counts as none, just like an empty one, so the voucher stays upright.
    writeRecords({{"01.01.2024", "03", "S", 10.0, "0"}, {"01.01.2024", "03", "H", 10.0, ""}});
    {
        fibu::PostingVoucher voucher(session);
        ASSERT_TRUE(voucher.open(prompts));
        EXPECT_FALSE(voucher.landscape());
        const reports::DisplayList list = voucher.paginate(QDate(2024, 4, 2));
        // Without any DM record the SummaryDM band has no text on the only page.
        EXPECT_TRUE(list.textsOfBand(0, QStringLiteral("SummaryDM")).isEmpty());
        EXPECT_FALSE(list.allTexts().contains(QStringLiteral("Kostenträger")));
    }
    // A cost unit of "7" turns on the Kostenträger column and with it landscape.
    writeRecords({{"01.01.2024", "03", "S", 10.0, "0"}, {"01.01.2024", "03", "H", 10.0, "7"}});
    fibu::PostingVoucher voucher(session);
    ASSERT_TRUE(voucher.open(prompts));
    EXPECT_TRUE(voucher.landscape());
    const reports::DisplayList list = voucher.paginate(QDate(2024, 4, 2));
    EXPECT_EQ(list.pageSetup.orientation, QPageLayout::Landscape);
    EXPECT_TRUE(list.allTexts().contains(QStringLiteral("Kostenträger")));
}

// Every heading and every value of the voucher stays inside its own box,
// and no two boxes of a row overlap, at the longest value each column can
// hold, upright and in landscape.
TEST_F(PostingVoucherTest, HeadingsAndLongestValuesDoNotOverlap)
{
    // Runs once without and once with a cost unit, so both the upright and the landscape layout
    // are checked.
    for (const char *kostTr : {"", "7"}) {
        const QString dir = store::tables::fibuKasBuDir(session.privateDir, session.clientNr);
        QDir().mkpath(dir);
        const store::TableDef def = store::tables::fibuKasBu(store::tables::fibuExport());
        store::createTable(dir, store::tables::kFibuKasBu, def);
        store::Table t;
        open(t, dir, store::tables::kFibuKasBu);
        // Fills a text to the field's full size, or to 10 characters when the size is not
        // positive; an unknown field gives an empty string.
        const auto longest = [&](const char *field, QChar c) {
            for (const store::FieldDef &f : def.fields)
                if (f.name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                    return QString(f.size > 0 ? f.size : 10, c);
            return QString();
        };
        t.append();
        t.fieldByName(QStringLiteral("BUDAT")).setString(QStringLiteral("30.12.2024"));
        t.fieldByName(QStringLiteral("BELDAT")).setString(QStringLiteral("30.12.2024"));
        t.fieldByName(QStringLiteral("BelNr")).setString(longest("BelNr", QLatin1Char('8')));
        t.fieldByName(QStringLiteral("KTONR")).setString(longest("KTONR", QLatin1Char('8')));
        t.fieldByName(QStringLiteral("KOSTST")).setString(longest("KOSTST", QLatin1Char('8')));
        t.fieldByName(QStringLiteral("KOSTTR")).setString(*kostTr ? longest("KOSTTR", QLatin1Char('8'))
                                                                   : QString());
        t.fieldByName(QStringLiteral("SH")).setString(QStringLiteral("H"));
        // A negative amount with eight integer digits as the widest value the amount column shows.
        t.fieldByName(QStringLiteral("Betrag")).setCurrency(-88888888.88);
        t.fieldByName(QStringLiteral("PERIODE")).setString(QStringLiteral("1224"));
        t.fieldByName(QStringLiteral("TEXT")).setString(QStringLiteral("Buchung"));
        t.post();
        t.close();

        fibu::PostingVoucher voucher(session);
        ASSERT_TRUE(voucher.open(prompts));
        EXPECT_EQ(voucher.landscape(), *kostTr != 0);
        const reports::DisplayList list = voucher.paginate(QDate(2024, 4, 2));
        // The box a text covers where it is drawn.
        const auto inked = [](const reports::PageItem &item) {
            const double w = reports::textWidthMm(item.font, item.text);
            const double left = item.alignment & Qt::AlignRight ? item.rect.right() - w : item.rect.left();
            return QRectF(left, item.rect.top(), w, item.rect.height());
        };
        const QStringList headings{"Buchungsdat.", "Belegdatum", "Belegnr.",     "Konto",  "Kostenstelle",
                                   "Kostenträger", "Betrag",     "Buchungstext", "Periode"};
        // Header items are kept only when they are one of the headings; in the Detail band every
        // non-empty text counts.
        for (const char *band : {"ColumnHeader", "Detail"}) {
            QVector<const reports::PageItem *> row;
            for (const reports::PageItem &item : list.pages.at(0).items)
                if (item.kind == reports::PageItem::Kind::Text && item.bandName == QLatin1String(band) &&
                    !item.text.isEmpty() && (QLatin1String(band) == QLatin1String("Detail") || headings.contains(item.text)))
                    row << &item;
            // At least 8 items: the nine headings less Kostenträger when upright.
            ASSERT_GE(row.size(), 8) << band;
            for (const reports::PageItem *item : row) {
                // The 0.01 mm margin allows for rounding in the width measure.
                EXPECT_LE(inked(*item).width(), item->rect.width() + 0.01)
                    << band << " " << item->text.toStdString() << " " << kostTr;
                // Only items on the same line (same top) are compared, so items stacked on other
                // lines are not counted as overlaps.
                for (const reports::PageItem *other : row)
                    if (other != item && other->rect.top() == item->rect.top())
                        EXPECT_FALSE(inked(*item).intersects(inked(*other)) || item->rect.intersects(other->rect))
                            << item->text.toStdString() << " / " << other->text.toStdString() << " " << kostTr;
            }
        }
    }
}

TEST_F(PostingVoucherTest, MissingExportTableIsReported)
{
    fibu::PostingVoucher voucher(session);
    // With no export table written, open fails and shows exactly this one warning.
    EXPECT_FALSE(voucher.open(prompts));
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning),
              QStringList{QStringLiteral(
                  "Die Datei Datenexport Finanzbuchhaltung wurde nicht gefunden. Ausdruck nicht möglich.")});
}

TEST_F(PostingVoucherTest, AdminRefusesUnknownSubcommandAndIneligibleRegister)
{
    // An unknown fibu subcommand ends with exit code 2.
    EXPECT_EQ(runAdmin({QStringLiteral("fibu"), QStringLiteral("senden")}).exitCode, 2);
    const AdminRun run = runAdmin({QStringLiteral("fibu"), QStringLiteral("export"), QStringLiteral("--dir"),
                                   session.programDir, QStringLiteral("--client"), session.clientNr,
                                   QStringLiteral("--register"), QStringLiteral("2403150099")});
    // A register the client cannot export ends with exit code 1 and nothing on standard output.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
}

} // namespace quendo::test
