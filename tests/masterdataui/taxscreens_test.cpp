/*
 * Drives the tax rate screen and the tax choice dialog against the template tax table of the
 * fixture's client. Each test first opens a TaxMaster or TaxChoice, since the screens are built on
 * an opened logic object. It then acts through widgets, buttons and the navigator, and checks the
 * table, the session and the log.
 */
#include "screenfixture.h"

#include "masterdata/ui/recordnavigator.h"
#include "masterdata/ui/tselsteuern.h"
#include "masterdata/ui/tsteuer.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/keypress.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace quendo;
using namespace quendo::masterdata;
using namespace quendo::masterdata::ui;

using TaxScreenTest = test::ScreenTest;

namespace {

using quendo::test::pressReturn;

} // namespace

TEST_F(TaxScreenTest, EnterInTheGridOrTheSearchLineChoosesTheKey)
{
    // Kept outside the braces below so it outlives the first dialog and its logic, which are
    // destroyed before the second pair opens.
    QStringList numbers;
    {
        TaxChoice logic(session, prompts);
        ASSERT_TRUE(logic.open("V"));
        TSelSteuern dialog(logic, look());
        dialog.show();
        EXPECT_TRUE(dialog.doneButton()->isDefault());
        numbers = test::column(dialog.grid(), 0);
        // At least two rows, so that row 1 exists for the pick in the grid.
        ASSERT_GE(numbers.size(), 2);
        dialog.grid()->setCurrentIndex(dialog.grid()->model()->index(1, 0));
        // Return in the grid accepts with the current row, row 1, and that row's key lands in
        // session.chosenTax.
        pressReturn(dialog.grid());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(session.status, 1);
        EXPECT_EQ(session.chosenTax.nummer, numbers.at(1));
    }
    TaxChoice logic(session, prompts);
    ASSERT_TRUE(logic.open("V"));
    TSelSteuern dialog(logic, look());
    dialog.show();
    // The last key from the first dialog, typed into the search line, is what Return there must
    // hand back.
    test::typeInto(dialog.searchEdit(), numbers.last());
    pressReturn(dialog.searchEdit());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(session.chosenTax.nummer, numbers.last());
}

TEST_F(TaxScreenTest, TaxScreenFiltersTypingAndResetsRatesOutOfRange)
{
    TaxMaster logic(session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(logic.open());
    TSteuer form(logic, session, services, look());
    EXPECT_TRUE(form.windowTitle().startsWith("Bearbeiten Steuersätze - Mandant 9996 Benutzer ADMIN"));
    const QStringList texts = test::visibleTexts(&form);
    for (const char *expected : {"Nummer", "Bezeichnung", "Steuerart", "Steuersatz", "Anteilige Steuer", "%",
                                 "FIBU-Konto", "&OK", "&Abbruch"})
        EXPECT_TRUE(texts.contains(expected)) << expected;
    EXPECT_EQ(test::headerTitles(form.grid()), QStringList({"Nummer", "Bezeichnung", "Steuersatz", "Anteilig"}));
    EXPECT_EQ(form.kindBox()->itemText(0), "Umsatzsteuer");
    EXPECT_EQ(form.kindBox()->itemText(1), "Vorsteuer");

    form.navigator()->click(RecordNavigator::Button::Insert);
    // A new record starts on the second kind, Vorsteuer.
    EXPECT_EQ(form.kindBox()->currentText(), "Vorsteuer");
    form.accountEdit()->clear();
    // 17-7x6 ends as 1776: the dash and the letter never reach the field.
    test::typeInto(form.accountEdit(), "17-7x6");
    EXPECT_EQ(form.accountEdit()->text(), "1776");

    struct Case
    {
        QString typed, shown;
    };
    for (const Case &c : {Case{"1a19", "0,00"}, Case{"7,5%", "7,50"}}) {
        form.rateEdit()->clear();
        test::typeInto(form.rateEdit(), c.typed);
        // Emitted directly so the rate is checked without moving focus. 1a19 ends as 0,00, and
        // 7,5% ends as 7,50.
        emit form.rateEdit()->editingFinished();
        EXPECT_EQ(form.rateEdit()->text(), c.shown) << c.typed.toStdString();
    }
    form.OkBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The last case left 7,50, so 7.5 is stored, together with the account typed above and the
    // kind set by the insert.
    EXPECT_EQ(logic.table().fieldByName("N1").asFloat(), 7.5);
    EXPECT_EQ(logic.table().fieldByName("STKTONR").asString(), "1776");
    EXPECT_TRUE(logic.table().fieldByName("A1").asString().startsWith("V"));
}

TEST_F(TaxScreenTest, DatevKeyIsEditedWhereTheTableHasItsField)
{
    {
        TaxMaster logic(session, prompts, sysLog, *dataModule);
        ASSERT_TRUE(logic.open());
        // The template's keys carry DATEV's keys for the same taxes.
        QHash<qint64, QString> keys;
        // Walks every record, keyed by Nummer, to collect the template's DATEVBU values.
        for (logic.table().first(); !logic.table().eof(); logic.table().next())
            keys.insert(logic.table().fieldByName("Nummer").asInteger(),
                        logic.table().fieldByName("DATEVBU").asString());
        // Record 1 carries 3, record 2 carries 2, record 3 carries 9 and record 4 carries 8.
        EXPECT_EQ(keys, (QHash<qint64, QString>{{1, "3"}, {2, "2"}, {3, "9"}, {4, "8"}}));
        // Back to record 1, so the form opens on the record whose key is 3 and the edit below
        // changes that record.
        logic.table().first();
        TSteuer form(logic, session, services, look());
        EXPECT_TRUE(test::visibleTexts(&form).contains("DATEV-BU-Schlüssel"));
        EXPECT_EQ(form.datevKeyEdit()->text(), "3");
        form.datevKeyEdit()->clear();
        test::typeInto(form.datevKeyEdit(), "1x9");
        EXPECT_EQ(form.datevKeyEdit()->text(), "19");
        form.OkBtnClick();
        logic.table().first();
        EXPECT_EQ(logic.table().fieldByName("DATEVBU").asString(), "19");
    }

    // A tax table of an older installation: shown and kept, the key not editable.
    store::TableDef old = store::tables::steuer();
    // Drops the last field of the table definition. The assert pins that A1 then ends it, which is
    // the layout this half of the test runs against.
    old.fields.removeLast();
    ASSERT_EQ(old.fields.last().name, "A1");
    store::deleteTable(session.clientDir, store::tables::kSteuer);
    // Recreated empty, so the single insert below leaves exactly one record.
    store::createTable(session.clientDir, store::tables::kSteuer, old);
    TaxMaster logic(session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(logic.open());
    TSteuer form(logic, session, services, look());
    EXPECT_FALSE(form.datevKeyEdit()->isEnabled());
    form.navigator()->click(RecordNavigator::Button::Insert);
    test::typeInto(form.accountEdit(), "1776");
    form.OkBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(logic.table().recordCount(), 1);
}

TEST_F(TaxScreenTest, TaxPrintButtonPreviewsTheList)
{
    TaxMaster logic(session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(logic.open());
    // A non-empty table gives the print something to list.
    ASSERT_FALSE(logic.table().isEmpty());
    TSteuer form(logic, session, services, look());
    form.DruckBtnClick();
    EXPECT_EQ(viewer.shown, 1);
    // The print writes exactly one start line and one end line to the system log around its single
    // preview.
    EXPECT_EQ(sysLog.lines(), QStringList({"Programmstart : Steuersatz-Druck", "Programmende : Steuersatz-Druck"}));
}

TEST_F(TaxScreenTest, TaxChoiceListsOneKindAndHandsBackTheKey)
{
    TaxChoice logic(session, prompts);
    ASSERT_TRUE(logic.open("U"));
    TSelSteuern dialog(logic, look());
    EXPECT_EQ(dialog.windowTitle(), "Auswahl des Steuersatzes...");
    EXPECT_TRUE(test::visibleTexts(&dialog).contains("Bitte wählen Sie den entsprechenden Steuersatz aus."));
    EXPECT_EQ(test::headerTitles(dialog.grid()),
              QStringList({"Nummer", "Beschreibung", "Art", " Satz (%)", "Ant.St.(%)"}));
    // Column 2 holds the kind, and after open("U") every row must show U.
    const QStringList kinds = test::column(dialog.grid(), 2);
    ASSERT_FALSE(kinds.isEmpty());
    EXPECT_EQ(kinds.count("U"), kinds.size());

    // Accepts the current row, whose kind starts with U like every listed row.
    dialog.FertigBtnClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(session.status, 1);
    EXPECT_TRUE(session.chosenTax.a1.startsWith("U"));
}
