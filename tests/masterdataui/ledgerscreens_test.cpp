/*
 * Tests for the ledger master screens (accounts, cost centres, cost units) and their choice
 * dialogs. Each test replaces a ledger table's rows with fill, opens a LedgerMaster or
 * LedgerChoice on that table, and builds the matching form or dialog on the opened logic. The
 * master screens are checked on their panel, grid order, locks and saving. The choice dialogs are
 * checked on what they hand back through the session: status 1 with the chosen number on accept,
 * and -1 on cancel.
 */
#include "screenfixture.h"

#include "masterdata/ui/recordnavigator.h"
#include "masterdata/ui/tkto.h"
#include "masterdata/ui/tselkonto.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/keypress.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace quendo;
using namespace quendo::masterdata;
using namespace quendo::masterdata::ui;

namespace {

class LedgerScreenTest : public test::ScreenTest
{
protected:
    // Replaces the rows of a ledger table: number, kind, name, used count.
    void fill(const QString &tableName, const QList<std::tuple<int, QString, QString, int>> &rows)
    {
        // The table is opened and emptied first, so rows from an earlier call or from the fixture
        // never mix with the given ones.
        store::Table t;
        t.setDirectory(session.clientDir);
        t.setTableName(tableName);
        t.open();
        t.emptyTable();
        for (const auto &[nr, kind, name, used] : rows) {
            t.append();
            t.fieldByName("KTONR").setInteger(nr);
            t.fieldByName("KTOART").setString(kind);
            t.fieldByName("LBZ1").setString(name);
            // The long name LBZ1 and the short name KBZ get the same text, so checks on either the
            // grid or the panel see it.
            t.fieldByName("KBZ").setString(name);
            t.fieldByName("Bebucht").setInteger(used);
            // Each row is posted before the next append starts a new one.
            t.post();
        }
    }
};

using quendo::test::pressReturn;

} // namespace

TEST_F(LedgerScreenTest, AccountScreenShowsItsPanelAndSortsOnlyByListedColumns)
{
    // The rows are given out of order on purpose: by long name the order is Amt, Bank, Kasse,
    // while by number it is 1000, 1200, 70001.
    fill(store::tables::kKonten, {{1200, "00", "Bank", 0}, {1000, "00", "Kasse", 0}, {70001, "02", "Amt", 0}});
    LedgerMaster logic(Ledger::Konten, session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(logic.open());
    TKTO form(logic, session, services, look());

    EXPECT_TRUE(form.windowTitle().startsWith("Bearbeiten Kontenstamm - Mandant 9996 Benutzer ADMIN"));
    const QStringList texts = test::visibleTexts(&form);
    for (const char *expected : {"  Bezeichnung  ", "  Zusatzdaten  ", "Nummer", "Kontenart", "Bezeichnung 1",
                                 "Bezeichnung 2", "Bezeichnung 3", "Kostenstelle erforderlich ...",
                                 "Kostenträger erforderlich ...", "&OK", "&Abbruch"})
        EXPECT_TRUE(texts.contains(expected)) << expected;
    // The grid lists three columns; only these can be used as sort keys.
    EXPECT_EQ(test::headerTitles(form.grid()), QStringList({"Kontonummer", "Kontenart", "Bezeichnung 1"}));

    // Opened in the order of the long name.
    EXPECT_EQ(test::column(form.grid(), 2), QStringList({"Amt", "Bank", "Kasse"}));
    // The panel shows the first grid row, which is Amt with number 70001 in name order.
    EXPECT_EQ(form.numberEdit()->text(), "70001");
    // A click on the header of column 0 re-sorts by account number.
    emit form.grid()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(test::column(form.grid(), 0), QStringList({"1000", "1200", "70001"}));
    // The panel follows a click in the grid.
    form.GridClick(form.grid()->model()->index(1, 0));
    EXPECT_EQ(form.shortNameEdit()->text(), "Bank");
}

TEST_F(LedgerScreenTest, CostUnitBoxFollowsTheCostCentreBoxWithoutLosingItsValue)
{
    fill(store::tables::kKonten, {{1000, "00", "Kasse", 0}});
    LedgerMaster logic(Ledger::Konten, session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(logic.open());
    TKTO form(logic, session, services, look());

    // The cost unit box is enabled only while the cost centre box is checked. Unchecking the cost
    // centre box disables the cost unit box but keeps its check.
    form.costCentreBox()->setChecked(true);
    EXPECT_TRUE(form.costUnitBox()->isEnabled());
    form.costUnitBox()->setChecked(true);
    form.costCentreBox()->setChecked(false);
    EXPECT_FALSE(form.costUnitBox()->isEnabled());
    EXPECT_TRUE(form.costUnitBox()->isChecked());
    form.OkBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The checked cost unit is still saved to L1, while KST goes false with the unchecked cost
    // centre box.
    EXPECT_TRUE(logic.table().fieldByName("L1").asBoolean());
    EXPECT_FALSE(logic.table().fieldByName("KST").asBoolean());
}

TEST_F(LedgerScreenTest, UsedCostCentreIsLockedAfterEveryMove)
{
    // Vertrieb has a used count of 3 and Verwaltung has 0. A used row locks its number and name
    // and hides Delete.
    fill(store::tables::kKst, {{1, "09", "Verwaltung", 0}, {2, "09", "Vertrieb", 3}});
    LedgerMaster logic(Ledger::Kst, session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(logic.open());
    TKST form(logic, session, services, look());
    EXPECT_TRUE(form.windowTitle().startsWith("Bearbeiten Kostenstellenstamm - Mandant 9996"));
    EXPECT_EQ(test::headerTitles(form.grid()), QStringList({"KST-Nummer", "Bezeichnung"}));
    QToolButton *deleteButton = form.navigator()->button(RecordNavigator::Button::Delete);

    EXPECT_FALSE(form.numberEdit()->isReadOnly());
    EXPECT_FALSE(deleteButton->isHidden());
    form.navigator()->click(RecordNavigator::Button::Next);
    EXPECT_EQ(form.nameEdit()->text(), "Vertrieb");
    EXPECT_TRUE(form.numberEdit()->isReadOnly());
    EXPECT_TRUE(form.nameEdit()->isReadOnly());
    EXPECT_TRUE(deleteButton->isHidden());
    // Moving back to the unused row lifts the locks again, so they are worked out anew on every
    // move, not only once.
    form.GridClick(form.grid()->model()->index(0, 0));
    EXPECT_FALSE(form.numberEdit()->isReadOnly());
    EXPECT_FALSE(deleteButton->isHidden());

    // A new row continues the numbering.
    form.navigator()->click(RecordNavigator::Button::Insert);
    // The highest existing number is 2, so the new row proposes 3.
    EXPECT_EQ(form.numberEdit()->text(), "3");
    // No is queued for the save question that the cancel raises. The unsaved insert is dropped,
    // and the table keeps its two rows.
    prompts.answerNo();
    form.AbbruchBtnClick();
    EXPECT_TRUE(prompts.texts().contains("Änderungen speichern?"));
    store::Table kst;
    kst.setDirectory(session.clientDir);
    kst.setTableName(store::tables::kKst);
    kst.open();
    EXPECT_EQ(kst.recordCount(), 2);
}

TEST_F(LedgerScreenTest, PrintButtonPreviewsTheListBetweenItsProtocolLines)
{
    fill(store::tables::kKtr, {{10, "10", "Projekt", 0}});
    LedgerMaster logic(Ledger::Ktr, session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(logic.open());
    TKTRStamm form(logic, session, services, look());
    EXPECT_EQ(test::headerTitles(form.grid()), QStringList({"KTR-Nummer", "Bezeichnung"}));
    // The print button shows one preview and writes a start line and an end line for the list to
    // the system log.
    form.DruckBtnClick();
    EXPECT_EQ(viewer.shown, 1);
    EXPECT_EQ(sysLog.lines(), QStringList({"Programmstart : KTR-Druck", "Programmende : KTR-Druck"}));
}

TEST_F(LedgerScreenTest, EnterInTheGridOrTheSearchLineChoosesTheEntry)
{
    // One case per ledger: its enum value, its table, and the kind code written to each row.
    struct Case
    {
        Ledger ledger;
        QString tableName;
        QString kind;
    };
    const Case cases[] = {{Ledger::Konten, store::tables::kKonten, "00"},
                          {Ledger::Kst, store::tables::kKst, "09"},
                          {Ledger::Ktr, store::tables::kKtr, "10"}};
    // All cases share the fixture's session. fill replaces the rows each time, so every case sees
    // the same three names.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tableName.toStdString());
        fill(c.tableName, {{1, c.kind, "Anton", 0}, {2, c.kind, "Berta", 0}, {3, c.kind, "Cäsar", 0}});
        // Returns the session field that the choice of this ledger fills. Ktr leaves the switch
        // and takes the line after it.
        const auto chosen = [this, &c] {
            switch (c.ledger) {
            case Ledger::Konten: return session.chosenAccount.ktoNr;
            case Ledger::Kst: return session.chosenKst.ktoNr;
            case Ledger::Ktr: break;
            }
            return session.chosenKtr.ktoNr;
        };
        {
            LedgerChoice logic(c.ledger, session, prompts);
            ASSERT_TRUE(logic.open());
            TSelLedger dialog(logic, c.ledger, look());
            dialog.show();
            // The done button is the default, so Return in the dialog accepts it.
            EXPECT_TRUE(dialog.doneButton()->isDefault());
            dialog.grid()->setCurrentIndex(dialog.grid()->model()->index(1, 0));
            // Return on grid row 1 chooses Berta: status 1 and number "2".
            pressReturn(dialog.grid());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(session.status, 1);
            EXPECT_EQ(chosen(), "2");
        }
        {
            LedgerChoice logic(c.ledger, session, prompts);
            ASSERT_TRUE(logic.open());
            TSelLedger dialog(logic, c.ledger, look());
            dialog.show();
            // "cä" finds "Cäsar" although the case differs. Return in the search line then accepts
            // the found row, number "3".
            test::typeInto(dialog.searchEdit(), "cä");
            pressReturn(dialog.searchEdit());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(chosen(), "3");
        }
    }
    // No prompt was raised in any case.
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(LedgerScreenTest, ChoiceOfTheRegisterScreenOpensOnTheCurrentValue)
{
    fill(store::tables::kKst, {{1, "09", "Anton", 0}, {2, "09", "Berta", 0}, {3, "09", "Cäsar", 0}});
    LedgerChoice logic(Ledger::Kst, session, prompts);
    ASSERT_TRUE(logic.open());
    // The logic is positioned before the dialog is built, and the dialog opens on that row (row 1
    // for "2").
    ASSERT_TRUE(logic.positionOn("2"));
    TSelKst dialog(logic, look());
    dialog.show();
    EXPECT_EQ(dialog.grid()->currentIndex().row(), 1);
    pressReturn(dialog.grid());
    EXPECT_EQ(session.chosenKst.ktoNr, "2");
}

TEST_F(LedgerScreenTest, AccountChoiceFiltersByGroupAndHandsBackTheRow)
{
    fill(store::tables::kKonten, {{1000, "00", "Kasse", 0}, {70001, "02", "Amt", 0}, {70002, "02", "Zoll", 0}});
    LedgerChoice logic(Ledger::Konten, session, prompts);
    ASSERT_TRUE(logic.open());
    TSelKonto dialog(logic, look());
    EXPECT_EQ(dialog.windowTitle(), "Auswahl des Kontos...");
    EXPECT_TRUE(test::visibleTexts(&dialog).contains("Bitte wählen Sie das entsprechende Konto aus."));
    EXPECT_EQ(test::headerTitles(dialog.grid()), QStringList({"Kontonummer", "Kontenart", "Bezeichnung"}));
    ASSERT_NE(dialog.groupBox(), nullptr);

    // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand to apply
    // group index 2. Only rows of kind "02" remain.
    dialog.groupBox()->setCurrentIndex(2);
    emit dialog.groupBox()->activated(2);
    EXPECT_EQ(test::column(dialog.grid(), 1), QStringList({"02", "02"}));
    test::typeInto(dialog.searchEdit(), "Zo");
    // In the filtered grid, row 1 is Zoll. The double-click accepts it, and the session gets
    // 70002.
    emit dialog.grid()->doubleClicked(dialog.grid()->model()->index(1, 0));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(session.status, 1);
    EXPECT_EQ(session.chosenAccount.ktoNr, "70002");
}

TEST_F(LedgerScreenTest, CostCentreChoiceSortsByAnyColumnAndCancels)
{
    // The rows are inserted with numbers 2, 1. The grid opens in name order, Anton then Berta, so
    // the numbers read 2, 1 until the header click sorts by number.
    fill(store::tables::kKst, {{2, "09", "Anton", 0}, {1, "09", "Berta", 0}});
    LedgerChoice logic(Ledger::Kst, session, prompts);
    ASSERT_TRUE(logic.open());
    TSelKst dialog(logic, look());
    EXPECT_EQ(dialog.windowTitle(), "Auswahl der Kostenstelle ...");
    // The cost centre dialog has no group filter.
    EXPECT_EQ(dialog.groupBox(), nullptr);
    EXPECT_EQ(test::column(dialog.grid(), 0), QStringList({"2", "1"}));
    emit dialog.grid()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(test::column(dialog.grid(), 0), QStringList({"1", "2"}));
    // Cancel sets the session status to -1.
    dialog.AbbruchBtnClick();
    EXPECT_EQ(session.status, -1);
}
