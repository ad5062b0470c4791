/*
 * Tests drive the client master form and the setup assistant through their slots and widgets,
 * using the session, prompts, sysLog, dataModule and look supplied by the ScreenTest fixture. Each
 * test first opens a logic object and then builds the form on it. Any answer to a prompt or a
 * scripted dialog must be queued before the click that raises it. The checks read widget state,
 * the recorded prompt texts and gauge calls, and the store tables and directories that the logic
 * writes.
 */
#include "screenfixture.h"

#include "masterdata/clientcreation.h"
#include "masterdata/ui/recordnavigator.h"
#include "masterdata/ui/tassist.h"
#include "masterdata/ui/tedtmand.h"
#include "reports/gauge.h"
#include "store/table.h"
#include "store/tablefiles.h"
#include "support/scripteddialogs.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace quendo;
using namespace quendo::masterdata;
using namespace quendo::masterdata::ui;

namespace {

// Stands in for the progress display and records each call. opened collects "caption/steps" per
// open, last is the latest position (-1 until one is set), and closed counts the closes.
class RecordingGauge : public reports::GaugeView
{
public:
    void openGauge(const QString &caption, int steps) override { opened << caption + "/" + QString::number(steps); }
    void setGaugePosition(int position) override { last = position; }
    void closeGauge() override { ++closed; }
    QStringList opened;
    int last = -1;
    int closed = 0;
};

// Gathers the titles of the tabs that are visible, in tab order, so tabs the form hid drop out of
// the comparison.
QStringList visibleTabs(const QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->isTabVisible(i))
            titles << tabs->tabText(i);
    }
    return titles;
}

class ClientScreenTest : public test::ScreenTest
{
protected:
    // Scripted answers for the form's dialogs; a test queues them before the action that opens the
    // dialog.
    test::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(ClientScreenTest, ClientMasterShowsEveryTabOnlyForTheCurrentClient)
{
    {
        // The inner block ends the creation before the master opens. Clearing sysLog drops the
        // lines the creation wrote, so the screen's own logging starts from empty.
        ClientCreation creation(session, prompts, sysLog);
        ASSERT_TRUE(creation.createClient("12", "Zweiter"));
        sysLog.clear();
    }
    ClientMaster logic(session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(logic.open());
    TEdtMAND form(logic, session, dialogs, look());
    EXPECT_EQ(form.windowTitle(), "Bearbeiten Mandantenstamm - Benutzer ADMIN");
    const QStringList texts = test::visibleTexts(&form);
    for (const char *expected :
         {"9996 Vorlage", "Mandantennr.", "Kurzbezeichnung", "Name &1", "Name &2", "z. Hd. Te&xt", "S&traße",
          "&Postleitzahl", "&Ort", "&Telefon", "&Telefax", "FIBU-Firma", "UST-ID", "Steuer-Nr.:", "Quittungs-Nr:",
          "Aktuelles Geschäftsjahr :", "Nicht angelegt", "Erste Kassennummer", "letzte Kassennummer",
          "Aktuelle Kassennummer", "FIBU-Konto", "&Neu", "&Wechseln", "Beträge ohne Komma erfassen",
          "Kassenzeilen mit Steuern erfassen", "Umsatzsteuerschlüssel an Buchhaltung übergeben", "Sprache"})
        EXPECT_TRUE(texts.contains(expected)) << expected;
    EXPECT_FALSE(texts.contains("Mandant von:")); // the consolidated report is an edition extra
    EXPECT_EQ(visibleTabs(form.tabs()),
              QStringList({"allg. Stammdaten", "weitere Daten", "Geschäftsjahr", "Optionen"}));
    EXPECT_FALSE(form.languageBox()->isEnabled());
    QToolButton *deleteButton = form.navigator()->button(RecordNavigator::Button::Delete);
    EXPECT_TRUE(deleteButton->isHidden());

    // Option 6 is enabled only while option 4 is checked, and this is tested in both directions.
    form.optionBox(4)->setChecked(false);
    EXPECT_FALSE(form.optionBox(6)->isEnabled());
    form.optionBox(4)->setChecked(true);
    EXPECT_TRUE(form.optionBox(6)->isEnabled());

    // Tab 3 is made current first, so the test can show that moving to another client falls back
    // to tab 0 once only the first tab stays visible.
    form.tabs()->setCurrentIndex(3);
    form.navigator()->click(RecordNavigator::Button::First); // "12" sorts first
    EXPECT_EQ(visibleTabs(form.tabs()), QStringList({"allg. Stammdaten"}));
    EXPECT_EQ(form.tabs()->currentIndex(), 0);
    EXPECT_FALSE(deleteButton->isHidden());
    // The queued No answers the prompt that the cancel raises, if it raises one.
    prompts.answerNo();
    form.AbbruchBtnClick();
}

TEST_F(ClientScreenTest, RegisterRangeAndNewYearGoThroughTheScreen)
{
    ClientMaster logic(session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(logic.open(QDate(2024, 5, 2)));
    TEdtMAND form(logic, session, dialogs, look());

    // The year dialog's answer is queued before the click. The dialog also records what the form
    // proposed, and the form proposes the year of the opening date 2.5.2024.
    dialogs.fiscalYearOk("2024");
    form.NeuBtnClick();
    EXPECT_EQ(dialogs.fiscalYearProposals().value(0), "2024");
    EXPECT_EQ(form.currentYearLabel()->text(), "2024");
    // A new fiscal year creates its own register table, named after the year.
    EXPECT_TRUE(store::tableExists(session.clientDir, "Kasse_Kassen2024.DB"));

    form.firstRegisterEdit()->clear();
    test::typeInto(form.firstRegisterEdit(), "10");
    form.lastRegisterEdit()->clear();
    test::typeInto(form.lastRegisterEdit(), "5");
    // editingFinished is emitted by hand to run the range check on 10 and 5. The screen warns, but
    // the field keeps 5, and OK still stores I1 = 10 and I2 = 5 in the row for 2024.
    emit form.lastRegisterEdit()->editingFinished();
    EXPECT_EQ(prompts.texts().last(), "Kassennummer von GRÖßER Kassennummer bis?");
    EXPECT_EQ(form.lastRegisterEdit()->text(), "5");
    form.OkBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The fiscal year table is read back directly to see what OK wrote.
    store::Table gesch;
    gesch.setDirectory(session.clientDir);
    gesch.setTableName("Kasse_Gesch.DB");
    gesch.open();
    ASSERT_TRUE(gesch.locate("Jahr", {"2024"}));
    EXPECT_EQ(gesch.fieldByName("I1").asString(), "10");
    EXPECT_EQ(gesch.fieldByName("I2").asString(), "5");
}

TEST_F(ClientScreenTest, AssistantDropsNonDigitsAndCreatesTheClient)
{
    ClientCreation logic(session, prompts, sysLog);
    RecordingGauge gauge;
    TAssist assistant(logic, look(), &gauge);
    EXPECT_EQ(assistant.windowTitle(), "Einrichtungsassistent - Mandantenstamm");
    EXPECT_EQ(assistant.nextButton()->text(), "weiter");
    EXPECT_EQ(assistant.backButton()->text(), "zurück");
    EXPECT_EQ(assistant.cancelButton()->text(), "A&bbrechen");

    // The first Weiter moves from the welcome page to the data page 2.
    assistant.WeiterBtnClick();
    ASSERT_EQ(assistant.page(), 2);
    // The number edit drops every character that is not a digit, so "4a7/" leaves "47".
    test::typeInto(assistant.numberEdit(), "4a7/");
    EXPECT_EQ(assistant.numberEdit()->text(), "47");

    // An existing short name keeps the assistant on page 2.
    assistant.shortNameEdit()->setText("Vorlage");
    assistant.WeiterBtnClick();
    EXPECT_EQ(assistant.page(), 2);
    // The one prompt is the warning about the existing short name "Vorlage".
    EXPECT_EQ(prompts.texts().size(), 1);

    assistant.shortNameEdit()->setText("Neu");
    assistant.WeiterBtnClick();
    ASSERT_EQ(assistant.page(), 3);
    EXPECT_TRUE(test::visibleTexts(&assistant).contains("Mandant fertigstellen"));
    // Weiter on page 3 creates the client. It makes a directory named after the number under the
    // program directory, and opens and closes the gauge once each.
    assistant.WeiterBtnClick();
    ASSERT_EQ(assistant.page(), 4);
    EXPECT_EQ(assistant.nextButton()->text(), "Fertig");
    EXPECT_EQ(assistant.createdLine()->text(), "(47) Neu");
    EXPECT_TRUE(QDir(install.programDir() + "/47").exists());
    ASSERT_EQ(gauge.opened.size(), 1);
    // The gauge caption is followed by "/" and the step count, so only the prefix is compared.
    EXPECT_TRUE(gauge.opened.first().startsWith("... bitte warten. Der neue Mandant wird angelegt./"));
    EXPECT_EQ(gauge.closed, 1);
    // On page 4 the next button reads "Fertig", and clicking it accepts the assistant.
    assistant.WeiterBtnClick();
    EXPECT_EQ(assistant.result(), QDialog::Accepted);
}
