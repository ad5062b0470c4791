#include "fibufixture.h"

#include "fibu/postingvoucher.h"
#include "support/adminrun.h"

namespace quendo::test {

class PostingVoucherTest : public FibuFixture
{
protected:
    struct Record
    {
        const char *buDat;
        const char *buArt;
        const char *sh;
        double betrag;
        const char *kostTr = "";
    };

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
    EXPECT_EQ(fibu::currencySuffix(QStringLiteral("31.12.2001"), QStringLiteral("03")), QStringLiteral(" DM"));
    EXPECT_EQ(fibu::currencySuffix(QStringLiteral("01.01.2002"), QStringLiteral("03")), QStringLiteral(" EUR"));
    EXPECT_EQ(fibu::currencySuffix(QStringLiteral("01.01.2024"), QStringLiteral("51")), QStringLiteral(" DM"));
}

TEST_F(PostingVoucherTest, TotalsPerCurrencyAndSideTheSameOnEveryPrint)
{
    writeRecords({{"31.12.2001", "03", "S", 10.0},
                  {"01.01.2002", "03", "S", 1234.5},
                  {"01.01.2002", "03", "H", 20.0},
                  {"15.03.2024", "51", "H", 5.0}});
    fibu::PostingVoucher voucher(session);
    ASSERT_TRUE(voucher.open(prompts));
    EXPECT_FALSE(voucher.landscape());
    for (int print = 0; print < 2; ++print) {
        const reports::DisplayList list = voucher.paginate(QDate(2024, 4, 2));
        const QStringList texts = list.allTexts();
        EXPECT_TRUE(texts.contains(QStringLiteral("10,00 DM"))) << print;
        EXPECT_TRUE(texts.contains(QStringLiteral("1.234,50 EUR"))) << print;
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
    writeRecords({{"01.01.2024", "03", "S", 10.0, "0"}, {"01.01.2024", "03", "H", 10.0, ""}});
    {
        fibu::PostingVoucher voucher(session);
        ASSERT_TRUE(voucher.open(prompts));
        EXPECT_FALSE(voucher.landscape());
        const reports::DisplayList list = voucher.paginate(QDate(2024, 4, 2));
        EXPECT_TRUE(list.textsOfBand(0, QStringLiteral("SummaryDM")).isEmpty());
        EXPECT_FALSE(list.allTexts().contains(QStringLiteral("Kostenträger")));
    }
    writeRecords({{"01.01.2024", "03", "S", 10.0, "0"}, {"01.01.2024", "03", "H", 10.0, "7"}});
    fibu::PostingVoucher voucher(session);
    ASSERT_TRUE(voucher.open(prompts));
    EXPECT_TRUE(voucher.landscape());
    const reports::DisplayList list = voucher.paginate(QDate(2024, 4, 2));
    EXPECT_EQ(list.pageSetup.orientation, QPageLayout::Landscape);
    EXPECT_TRUE(list.allTexts().contains(QStringLiteral("Kostenträger")));
}

TEST_F(PostingVoucherTest, MissingExportTableIsReported)
{
    fibu::PostingVoucher voucher(session);
    EXPECT_FALSE(voucher.open(prompts));
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning),
              QStringList{QStringLiteral(
                  "Die Datei Datenexport Finanzbuchhaltung wurde nicht gefunden. Ausdruck nicht möglich.")});
}

TEST_F(PostingVoucherTest, AdminRefusesUnknownSubcommandAndIneligibleRegister)
{
    EXPECT_EQ(runAdmin({QStringLiteral("fibu"), QStringLiteral("senden")}).exitCode, 2);
    const AdminRun run = runAdmin({QStringLiteral("fibu"), QStringLiteral("export"), QStringLiteral("--dir"),
                                   session.programDir, QStringLiteral("--client"), session.clientNr,
                                   QStringLiteral("--register"), QStringLiteral("2403150099")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
}

} // namespace quendo::test
