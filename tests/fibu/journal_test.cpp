#include "fibufixture.h"

#include "fibu/formatfile.h"
#include "store/changejournal.h"
#include "support/journalrows.h"

#include <QFile>

namespace quendo::test {

namespace {

// The accounting export marks what it exported: each line, split line and
// the register row gets one journal row, and a failed export none.
class FibuJournalTest : public FibuFixture
{
protected:
    void SetUp() override
    {
        FibuFixture::SetUp();
        Line main;
        main.a1 = QStringLiteral("JA");
        main.belegnummer2 = QStringLiteral("S1");
        addLine(main);
        Line part;
        part.belegnummer2 = QStringLiteral("S1");
        addLine(part, true);
        // The entry screen stores its lines as not exported.
        for (const QString &name :
             {store::tables::bookingTable(QLatin1String(kNummer)), store::tables::splitTable(QLatin1String(kNummer))}) {
            store::Table t;
            open(t, session.clientDir, name);
            t.edit();
            t.fieldByName(QStringLiteral("FIBU")).setBoolean(false);
            t.post();
            keys << QLatin1String(kNummer) + QLatin1Char('/') + t.fieldByName(QStringLiteral("INTNR")).asString();
        }
        store::journal::createIfMissing(session.clientDir);
        ASSERT_TRUE(store::journal::exists(session.clientDir));
        start = journalEnd(session.clientDir);
    }

    QStringList keys; // of the line and the split line
    qint64 start = 0;
};

TEST_F(FibuJournalTest, ExportFlagsAreJournaledForLinesSplitLinesAndTheRegister)
{
    fibu::writeDefaultFormatFiles(session.programDir);
    installFakeGenerator();
    ASSERT_EQ(runExport().outcome, fibu::RunOutcome::Exported);

    const auto rows = journalRowsAfter(session.clientDir, start);
    EXPECT_EQ(rows.size(), 3) << journalSummary(rows).join('\n').toStdString();
    const auto line = journalRow(rows, "Geändert", "Kasse_Bu2403150001", keys[0]);
    EXPECT_EQ(line.oldValues, "FIBU=nein");
    EXPECT_EQ(line.newValues, "FIBU=ja");
    const auto split = journalRow(rows, "Geändert", "Kasse_Bu2403150001_AT", keys[1]);
    EXPECT_EQ(split.newValues, "FIBU=ja");
    const auto reg = journalRow(rows, "Geändert", "Kasse_Kassen2024", QLatin1String(kNummer));
    EXPECT_TRUE(hasValue(reg.newValues, "ExportFibu=ja")) << reg.newValues.toStdString();
    for (const auto &row : rows)
        EXPECT_EQ(row.kasse, QLatin1String(kNummer));
    // The export protocol records the journal's point after the flags.
    EXPECT_TRUE(logText().contains(store::journal::anchorText(store::journal::current(session.clientDir))))
        << logText().toStdString();
}

TEST_F(FibuJournalTest, FailedExportWritesNoJournalRow)
{
    // Where the export table's folder belongs there is a file.
    QFile blocker(store::tables::fibuKasBuDir(session.privateDir, session.clientNr));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_EQ(runExport().outcome, fibu::RunOutcome::TransferFailed);
    EXPECT_TRUE(journalRowsAfter(session.clientDir, start).isEmpty());
}

} // namespace

} // namespace quendo::test
