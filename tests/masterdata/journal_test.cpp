/*
 * Tests that RegisterMaster's saves write change-journal entries for every register row and
 * booking line they touch. The fixture extends RegisterFixture by creating the journal. Each test
 * records the journal end before acting, answers Yes to the prompts, and inspects only the entries
 * written afterwards. It finds each entry by action, table base name and key, then checks its old
 * and new values, written as Field=value with decimal commas and dd.MM.yyyy dates.
 */
#include "registerfixture.h"

#include "masterdata/registermaster.h"
#include "store/changejournal.h"
#include "support/journalrows.h"

using namespace quendo;
using namespace quendo::test;
using masterdata::ClosingOutcome;

namespace {

// The register screen's saves journal the register rows they write: the
// closed register and its successor, the carry-forward into the next year,
// the export resets (with the lines they give back) and the deletion.
class RegisterJournalTest : public RegisterFixture
{
protected:
    // The journal is created and checked before any test action, so a missing journal fails setup
    // instead of the later row lookups.
    void SetUp() override
    {
        RegisterFixture::SetUp();
        store::journal::createIfMissing(session.clientDir);
        ASSERT_TRUE(store::journal::exists(session.clientDir));
    }

    // end marks the journal position, and rowsAfter returns only the entries written after it, so
    // saves made while the fixture set up the register are excluded.
    qint64 end() const { return journalEnd(session.clientDir); }
    QVector<store::journal::Entry> rowsAfter(qint64 start) const { return journalRowsAfter(session.clientDir, start); }
};

// Closing on 31 March journals the register going from Abschluss nein to ja with its new Ende. It
// also journals successor 2404010002 as new in the same year table, with Vortrag equal to the
// closed Bestand (250,50), I1 holding the closed number, and no old values.
TEST_F(RegisterJournalTest, ClosingChangesTheRegisterAndInsertsItsSuccessor)
{
    auto master = masterWithRegister({{"Beschreibung", "Hauptkasse"}, {"Vortrag", 100.0}, {"Bestand", 250.5}});
    const QString closed = shown(*master, "Nummer");
    const qint64 start = end();
    prompts.answerYes();
    ASSERT_EQ(master->leaveEnde(QDate(2024, 3, 31)), ClosingOutcome::Successor);

    const auto rows = rowsAfter(start);
    const auto closing = journalRow(rows, "Geändert", "Kasse_Kassen2024", closed);
    EXPECT_EQ(closing.kasse, closed);
    EXPECT_TRUE(hasValue(closing.oldValues, "Abschluss=nein")) << closing.oldValues.toStdString();
    EXPECT_TRUE(hasValue(closing.newValues, "Abschluss=ja")) << closing.newValues.toStdString();
    EXPECT_TRUE(hasValue(closing.newValues, "Ende=31.03.2024")) << closing.newValues.toStdString();

    const auto successor = journalRow(rows, "Neu", "Kasse_Kassen2024", "2404010002");
    EXPECT_EQ(successor.kasse, "2404010002");
    EXPECT_TRUE(hasValue(successor.newValues, "Vortrag=250,50")) << successor.newValues.toStdString();
    EXPECT_TRUE(hasValue(successor.newValues, "I1=" + closed)) << successor.newValues.toStdString();
    EXPECT_TRUE(successor.oldValues.isEmpty());
}

// An Ende of 31 December places the successor in the 2025 table as 2501010001, starting 1 January
// 2025 and carrying Bestand 80 as Vortrag 80,00.
TEST_F(RegisterJournalTest, CarryForwardInsertsTheSuccessorInTheNextYearsTable)
{
    auto master = masterWithRegister({{"Anfang", QDate(2024, 12, 1)}, {"Bestand", 80.0}, {"Bebucht", 2024}});
    const QString closed = shown(*master, "Nummer");
    const qint64 start = end();
    prompts.answerYes();
    ASSERT_EQ(master->leaveEnde(QDate(2024, 12, 31)), ClosingOutcome::Successor);

    const auto rows = rowsAfter(start);
    const auto closing = journalRow(rows, "Geändert", "Kasse_Kassen2024", closed);
    EXPECT_TRUE(hasValue(closing.newValues, "Abschluss=ja")) << closing.newValues.toStdString();
    const auto successor = journalRow(rows, "Neu", "Kasse_Kassen2025", "2501010001");
    EXPECT_TRUE(hasValue(successor.newValues, "Vortrag=80,00")) << successor.newValues.toStdString();
    EXPECT_TRUE(hasValue(successor.newValues, "Anfang=01.01.2025")) << successor.newValues.toStdString();
}

// The register is closed and marked as exported both ways. Its two booking lines differ only in
// FIBU: the first is ja, the second nein. Each line is keyed as number/INTNR.
TEST_F(RegisterJournalTest, ExportResetsJournalTheRegisterAndTheLinesGivenBack)
{
    auto master = masterWithRegister({{"Abschluss", true},
                                      {"Aktuell", false},
                                      {"Export", true},
                                      {"ExportDat", QDate(2024, 3, 14)},
                                      {"ExportKuerzel", "MUE"},
                                      {"ExportFibu", true},
                                      {"ExportFibuDat", QDate(2024, 3, 13)},
                                      {"ExportFibuKuerzel", "MUE"}});
    const QString nummer = shown(*master, "Nummer");
    ASSERT_TRUE(createBookingTable(nummer));
    QStringList keys;
    {
        store::Table lines;
        lines.setDirectory(session.clientDir);
        lines.setTableName(store::tables::bookingTable(nummer));
        lines.open();
        // keys.size() + 1 numbers the lines as Zeile 1 and 2. INTNR is read after post, because
        // that is the value the journal key uses.
        for (bool fibu : {true, false}) {
            lines.append();
            lines.fieldByName("Zeile").setInteger(keys.size() + 1);
            lines.fieldByName("FIBU").setBoolean(fibu);
            lines.post();
            keys << nummer + '/' + lines.fieldByName("INTNR").asString();
        }
    }

    qint64 start = end();
    prompts.answerYes();
    // Only the first line changes (FIBU ja to nein); the second line was already nein and writes
    // no entry. Together with the register row, that makes exactly two entries.
    ASSERT_TRUE(master->resetQuendoExport()); // F11
    auto rows = rowsAfter(start);
    const auto line = journalRow(rows, "Geändert", "Kasse_Bu" + nummer, keys[0]);
    EXPECT_EQ(line.oldValues, "FIBU=ja");
    EXPECT_EQ(line.newValues, "FIBU=nein");
    const auto f11 = journalRow(rows, "Geändert", "Kasse_Kassen2024", nummer);
    EXPECT_TRUE(hasValue(f11.oldValues, "Export=ja")) << f11.oldValues.toStdString();
    EXPECT_TRUE(hasValue(f11.oldValues, "ExportKuerzel=MUE")) << f11.oldValues.toStdString();
    EXPECT_TRUE(hasValue(f11.newValues, "Export=nein")) << f11.newValues.toStdString();
    EXPECT_EQ(rows.size(), 2) << journalSummary(rows).join('\n').toStdString();

    start = end();
    prompts.answerYes();
    // The FIBU reset touches the register row alone, so exactly one entry follows it.
    ASSERT_TRUE(master->resetFibuExport()); // F12
    rows = rowsAfter(start);
    ASSERT_EQ(rows.size(), 1) << journalSummary(rows).join('\n').toStdString();
    const auto f12 = journalRow(rows, "Geändert", "Kasse_Kassen2024", nummer);
    EXPECT_TRUE(hasValue(f12.oldValues, "ExportFibu=ja")) << f12.oldValues.toStdString();
    EXPECT_TRUE(hasValue(f12.newValues, "ExportFibu=nein")) << f12.newValues.toStdString();
}

// Deleting a register journals its row as Gelöscht with old values and empty new values. Its
// booking lines are journaled under the booking table's own base name with key number/1, and the
// booking table itself is removed.
TEST_F(RegisterJournalTest, DeletionJournalsTheRegisterRowWithItsOldValuesAndItsLines)
{
    auto master = masterWithRegister({{"Beschreibung", "Bar"}, {"Vortrag", 12.5}});
    const QString nummer = shown(*master, "Nummer");
    const QString lineTable = store::tables::bookingTable(nummer);
    // The booking table is created only when it is absent, so the test works whether or not the
    // register already has one.
    if (!store::tableExists(session.clientDir, lineTable))
        store::createTable(session.clientDir, lineTable, store::tables::buchungen());
    {
        store::Table lines;
        lines.setDirectory(session.clientDir);
        lines.setTableName(lineTable);
        lines.open();
        lines.append();
        lines.fieldByName("BuchungsText").setString("Porto");
        lines.fieldByName("Brutto").setFloat(5.0);
        ASSERT_TRUE(lines.post());
    }
    const qint64 start = end();
    prompts.answerYes();
    ASSERT_TRUE(master->deleteCurrent());

    const auto rows = rowsAfter(start);
    const auto deleted = journalRow(rows, "Gelöscht", "Kasse_Kassen2024", nummer);
    EXPECT_EQ(deleted.kasse, nummer);
    EXPECT_TRUE(hasValue(deleted.oldValues, "Beschreibung=Bar")) << deleted.oldValues.toStdString();
    EXPECT_TRUE(hasValue(deleted.oldValues, "Vortrag=12,50")) << deleted.oldValues.toStdString();
    EXPECT_TRUE(deleted.newValues.isEmpty());
    // The lines go with their register, each journaled under its own table.
    const auto line = journalRow(rows, "Gelöscht", store::tables::baseName(lineTable), nummer + "/1");
    EXPECT_TRUE(hasValue(line.oldValues, "BuchungsText=Porto")) << line.oldValues.toStdString();
    EXPECT_FALSE(store::tableExists(session.clientDir, lineTable));
}

} // namespace
