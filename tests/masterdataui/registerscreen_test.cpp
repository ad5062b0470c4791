/*
 * Tests for the register master form and the register choice dialog, built on the register
 * fixture. openForm opens a RegisterMaster, keeps it in the fixture and shows a form on it. A test
 * that needs a row creates it through masterWithRegister and releases that master first, so the
 * form's own master reads the stored row. editable takes a snapshot of which controls accept
 * input, keyed by name, which each case compares with its list. press, type and leave send key and
 * focus events straight to a widget, so rules tied to typing and to leaving a field run offscreen.
 * The choice tests add three fixed registers and read the list back as text.
 */
#include "masterdata/registerfixture.h"
#include "screenfixture.h"

#include "masterdata/registerchoice.h"
#include "masterdata/ui/recordnavigator.h"
#include "masterdata/ui/tkas.h"
#include "masterdata/ui/tselkasse.h"
#include "support/scripteddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace quendo;
using masterdata::ui::RecordNavigator;
using masterdata::ui::TKAS;
using masterdata::ui::TSelKasse;

namespace {

// Sends a key press and its release straight to the widget, so it gets them whether or not it has
// focus.
void press(QWidget *widget, int key, const QString &text = {})
{
    QKeyEvent pressed(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &pressed);
    QKeyEvent released(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &released);
}

// Digits go out as Qt::Key_0 plus their value ('7' becomes Key_7). Any other character uses its
// Unicode value as the key code. The character itself is always the event text.
void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        press(widget, c.isDigit() ? Qt::Key_0 + c.digitValue() : c.unicode(), QString(c));
}

// The register fixture (client 9996, fiscal year 2024, "today" 15.03.2024)
// with what the two forms need offscreen.
class RegisterFormTest : public test::RegisterFixture
{
protected:
    // The base setup runs first. Then the form look gets the program directory and a user settings
    // file in the temporary home.
    void SetUp() override
    {
        test::RegisterFixture::SetUp();
        look.programDir = install.programDir();
        look.userSettings = app::userSettingsFile(home.path() + QStringLiteral("/user.ini"));
    }

    // The form gets *master, which lives in the fixture. A test that rebuilds the form must reset
    // the form before master, as the state cases do.
    std::unique_ptr<TKAS> openForm()
    {
        master = openMaster();
        auto form = std::make_unique<TKAS>(*master, session, dialogs, services, look);
        form->show();
        return form;
    }

    // Which of the screen's controls take input, by field.
    static QMap<QString, bool> editable(TKAS &form)
    {
        QMap<QString, bool> out;
        for (const char *field : {"Beschreibung", "Anfang", "BELEGNR", "Vortrag", "Ende", "KASKTONR", "KSTNR"})
            out[field] = form.edit(field)->isEnabled();
        for (const char *field : {"I1", "KASKTONR", "KSTNR"})
            out[QStringLiteral("Suche ") + field] = form.searchButton(field)->isEnabled();
        for (const char *field : {"KTO", "KST", "L1", "FIBU"})
            out[QStringLiteral("Option ") + field] = form.option(field)->isEnabled();
        out["Kassenabschluss"] = form.closingButton()->isEnabled();
        out["Löschen"] = form.navigator()->button(RecordNavigator::Button::Delete)->isEnabled();
        return out;
    }

    // Deletes the first row until the 2024 register table is empty, so the next case starts with
    // no register.
    void removeRegisters()
    {
        store::Table kassen;
        kassen.setDirectory(session.clientDir);
        kassen.setTableName(store::tables::registerTable(QStringLiteral("2024")));
        kassen.open();
        while (!kassen.isEmpty()) {
            kassen.first();
            kassen.deleteRecord();
        }
    }

    // A focus-out with tab reason runs the screen's rules for leaving a field, without moving
    // focus anywhere.
    static void leave(QWidget *widget)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(widget, &out);
    }

    QTemporaryDir home;
    quendo::ui::FormLook look;
    test::ScriptedDialogs dialogs;
    test::InstalledPrinter printers;
    test::CountingViewer viewer;
    // The members are built in declaration order, so printers and viewer exist before services
    // takes them.
    reports::ReportServices services{prompts, sysLog, printers, viewer};
    std::unique_ptr<masterdata::RegisterMaster> master;
};

TEST_F(RegisterFormTest, EmptyTableShowsTheCaptionGroupsAndNothingToEdit)
{
    auto form = openForm();
    EXPECT_EQ(form->windowTitle(), "Bearbeiten Kassenstamm - Mandant 9996 Benutzer ADMIN");
    QStringList groups;
    // The group titles come in the order findChildren returns them, which is the order the test
    // expects.
    for (const QGroupBox *g : form->findChildren<QGroupBox *>())
        groups << g->title();
    EXPECT_EQ(groups, QStringList({"  Kassendaten  ", "  Kassenabschluss  ", "   Kassenstatus  ", "  Optionen  ",
                                   " Export an FIBU ", " Export an Quendo' ", " Import aus Quendo' "}));
    // With no row to show, every control in the snapshot is disabled; only Insert stays usable.
    for (bool on : editable(*form))
        EXPECT_FALSE(on);
    EXPECT_TRUE(form->navigator()->button(RecordNavigator::Button::Insert)->isEnabled());
    EXPECT_FALSE(form->waehrung()->isEnabled());
    QStringList codes;
    for (int i = 0; i < form->waehrung()->count(); ++i)
        codes << form->waehrung()->itemText(i);
    EXPECT_EQ(codes, QStringList({"AUD", "CAD", "DKK", "EUR", "GBP", "TRL", "USD", "VDO"}));
    // The bank option belongs to another edition.
    EXPECT_TRUE(form->option("L2")->isHidden());
    // With no row, the status text is empty.
    EXPECT_EQ(form->statusLabel()->text(), "");
}

// Each state of a register row, as the screen shows it after opening on it.
TEST_F(RegisterFormTest, EachRegisterStateEnablesItsControls)
{
    // Each case gives the row's field values, the expected status text and the names in the
    // snapshot that must be enabled.
    struct Case
    {
        const char *name;
        QVariantMap row;
        QString status;
        QStringList enabled;
    };
    // These controls come on whenever KTO is set on an open register.
    const QStringList optionsWithKonten = {"Option KTO", "Option KST", "Option L1", "Option FIBU", "KASKTONR",
                                           "Suche KASKTONR"};
    const Case cases[] = {
        {"open without movements",
         {{"KTO", true}},
         "Die Kasse weist keine Bewegungen auf...",
         QStringList{"Beschreibung", "Anfang", "BELEGNR", "Vortrag", "Suche I1", "Kassenabschluss", "Löschen"} +
             optionsWithKonten},
        {"open with movements",
         {{"KTO", true}, {"KST", true}, {"Bebucht", 2024}},
         "Die Kasse weist Bewegungen auf...",
         QStringList{"Beschreibung", "Vortrag", "Ende", "Suche I1", "Kassenabschluss", "Löschen", "KSTNR",
                     "Suche KSTNR"} +
             optionsWithKonten},
        {"closed", {{"Abschluss", true}, {"Aktuell", false}, {"KTO", true}}, "Die Kasse ist abgeschlossen...",
         {"Löschen"}},
        {"closed import not exported",
         {{"Abschluss", true}, {"Aktuell", false}, {"Import", true}},
         "Die Kasse ist abgeschlossen...",
         {"Ende", "Option KTO", "Löschen"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The creating master is released at once, so the form opens on the stored row.
        auto created = masterWithRegister(c.row);
        created.reset();
        auto form = openForm();
        EXPECT_EQ(form->statusLabel()->text(), c.status);
        const QMap<QString, bool> shown = editable(*form);
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            EXPECT_EQ(it.value(), c.enabled.contains(it.key())) << it.key().toStdString();
        EXPECT_EQ(form->waehrung()->currentText(), "EUR");
        EXPECT_FALSE(form->waehrung()->isEnabled());
        EXPECT_TRUE(form->edit("Nummer")->isReadOnly());
        // The form goes before master, because it holds a reference to master. Emptying the table
        // then leaves the next case with only its own row.
        form.reset();
        master.reset();
        removeRegisters();
    }
}

TEST_F(RegisterFormTest, InsertShowsTheNewRegisterAndOptionsFollowArbeitMitKonten)
{
    auto form = openForm();
    form->navigator()->click(RecordNavigator::Button::Insert);
    // Here the number is the opening date as yymmdd followed by 0001: 15.03.2024 gives 2403150001.
    // The renumbering test gives 2404010001 for 01.04.2024 in the same way.
    EXPECT_EQ(form->edit("Nummer")->text(), "2403150001");
    EXPECT_EQ(form->edit("Beschreibung")->text(), "Kasse 2403150001");
    EXPECT_EQ(form->edit("Anfang")->text(), "15.03.2024");
    EXPECT_EQ(form->edit("Bestand")->text(), "0,00");
    EXPECT_EQ(form->edit("I1")->text(), "0");
    EXPECT_EQ(form->statusLabel()->text(), "Die Kasse weist keine Bewegungen auf...");
    EXPECT_FALSE(form->option("KST")->isEnabled());

    // Checking KTO enables the KST option and the account search. The cost centre search waits
    // until KST is checked too.
    form->option("KTO")->click();
    EXPECT_TRUE(form->option("KST")->isEnabled());
    EXPECT_TRUE(form->searchButton("KASKTONR")->isEnabled());
    EXPECT_FALSE(form->searchButton("KSTNR")->isEnabled());
    form->option("KST")->click();
    form->option("FIBU")->click();
    EXPECT_TRUE(form->searchButton("KSTNR")->isEnabled());

    // Unchecking KTO clears and disables all three dependent options, and disables the cost centre
    // search again.
    form->option("KTO")->click();
    for (const char *dependent : {"KST", "L1", "FIBU"}) {
        EXPECT_FALSE(form->option(dependent)->isChecked()) << dependent;
        EXPECT_FALSE(form->option(dependent)->isEnabled()) << dependent;
    }
    EXPECT_FALSE(form->searchButton("KSTNR")->isEnabled());
}

TEST_F(RegisterFormTest, LeavingFieldsRunsTheRulesOfTheScreen)
{
    auto created = masterWithRegister();
    created.reset();
    auto form = openForm();

    // A new opening date renumbers the register.
    form->edit("Anfang")->setText("01.04.2024");
    leave(form->edit("Anfang"));
    EXPECT_EQ(form->edit("Nummer")->text(), "2404010001");
    // The period follows the new opening month, 4.
    EXPECT_EQ(form->edit("Periode")->text(), "4");

    // With amounts typed in cents the comma is refused and 12345 is 123,45.
    session.options.setAmountsWithoutComma(true);
    form->edit("Vortrag")->clear();
    // Each character is a separate key event. The comma is refused, so "123,45" arrives as
    // "12345", and leaving the field shows it as 123,45 in both Vortrag and Bestand.
    type(form->edit("Vortrag"), "123,45");
    EXPECT_EQ(form->edit("Vortrag")->text(), "12345");
    leave(form->edit("Vortrag"));
    EXPECT_EQ(form->edit("Vortrag")->text(), "123,45");
    EXPECT_EQ(form->edit("Bestand")->text(), "123,45");

    // The closing button proposes the month's last day; leaving the date closes.
    prompts.answerYes();
    form->closingButton()->click();
    // The opening date is 01.04.2024, so the last day of that month is 30.04.2024.
    EXPECT_EQ(form->edit("Ende")->text(), "30.04.2024");
    EXPECT_TRUE(form->edit("Ende")->isEnabled());
    prompts.answerNo(); // no successor
    leave(form->edit("Ende"));
    EXPECT_EQ(form->statusLabel()->text(), "Die Kasse ist abgeschlossen...");
    // Once closed, the register no longer offers its closing date or the closing button.
    EXPECT_FALSE(form->edit("Ende")->isEnabled());
    EXPECT_FALSE(form->closingButton()->isEnabled());
}

TEST_F(RegisterFormTest, ATypedClosingDateAsksBeforeItCloses)
{
    // A used row (Bebucht set) enables Ende, as in the "open with movements" case.
    auto created = masterWithRegister({{"Bebucht", 2024}});
    created.reset();
    auto form = openForm();
    ASSERT_TRUE(form->edit("Ende")->isEnabled());

    form->edit("Ende")->setText("31.03.2024");
    // No to the confirmation keeps the register open, and Ende loses the typed date.
    prompts.answerNo();
    leave(form->edit("Ende"));
    EXPECT_EQ(prompts.texts(), QStringList{"Möchten Sie diese Kasse wirklich abschließen?\n\r\n\r"
                                           "Sie können danach für diese Kasse keine Bewegungen mehr erfassen!"});
    EXPECT_EQ(form->statusLabel()->text(), "Die Kasse weist Bewegungen auf...");
    EXPECT_NE(form->edit("Ende")->text(), "31.03.2024") << "the row keeps its empty closing date";
}

TEST_F(RegisterFormTest, SearchButtonAndExportKeysReachTheLogic)
{
    // The first register is closed and carries a FIBU export date and user. insert and ok then
    // store a second register, so the form opens on a different number.
    auto first = masterWithRegister({{"Beschreibung", "Filiale"},
                                     {"Abschluss", true},
                                     {"Aktuell", false},
                                     {"ExportFibu", true},
                                     {"ExportFibuDat", QDate(2024, 3, 13)},
                                     {"ExportFibuKuerzel", "MUE"}});
    const QString firstNummer = shown(*first, "Nummer");
    first->insert();
    first->ok();
    first.reset();
    auto form = openForm();
    EXPECT_NE(form->edit("Nummer")->text(), firstNummer);

    // The scripted choice returns the first number. The search asks for mode KAS and moves the
    // form to that register.
    dialogs.registerChosen(firstNummer);
    form->SuchenBtnClick();
    EXPECT_EQ(dialogs.registerModes(), QStringList{"KAS"});
    EXPECT_EQ(form->edit("Nummer")->text(), firstNummer);
    EXPECT_EQ(form->exportLine(0)->text(), "Zuletzt am 13.03.2024 von Benutzer \"MUE\" exportiert.");
    EXPECT_TRUE(form->exportLine(0)->isEnabled());
    EXPECT_EQ(form->exportLine(0)->toolTip(), "Taste F12 ermöglicht einen erneuten Export ...");
    EXPECT_EQ(form->exportLine(1)->text(), "Es wurden noch keine Daten exportiert.");
    EXPECT_FALSE(form->exportLine(1)->isEnabled());
    EXPECT_EQ(form->exportLine(2)->text(), "Es wurden noch keine Daten importiert.");

    prompts.clear();
    prompts.answerYes();
    press(form.get(), Qt::Key_F12);
    EXPECT_EQ(prompts.texts().size(), 1);
    EXPECT_EQ(form->exportLine(0)->text(), "Es wurden noch keine Daten exportiert.");
    EXPECT_FALSE(form->exportLine(0)->isEnabled());
}

// Registers of 2024: an open one with a balance, a closed one, an open one.
class RegisterChoiceFormTest : public RegisterFormTest
{
protected:
    void SetUp() override
    {
        RegisterFormTest::SetUp();
        // Only the second register is closed and has Abschluss set; the first and third have
        // Aktuell set.
        putRegister({{"Nummer", "2401020001"}, {"Beschreibung", "Kasse Nord"}, {"Periode", 1}, {"Bestand", 12.5},
                     {"Aktuell", true}});
        putRegister({{"Nummer", "2402010002"}, {"Beschreibung", "Kasse Süd"}, {"Periode", 2}, {"Bestand", 3.0},
                     {"Abschluss", true}});
        putRegister({{"Nummer", "2403010003"}, {"Beschreibung", "Kasse West"}, {"Periode", 3}, {"Aktuell", true}});
    }

    // Joins the four columns with " | " and adds " (grau)" when column 0 is drawn in gray.
    static QStringList rows(TSelKasse &dialog)
    {
        QStringList out;
        for (int i = 0; i < dialog.list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = dialog.list()->topLevelItem(i);
            const bool grey = item->foreground(0).color() == QColor(Qt::gray);
            out << item->text(0) + " | " + item->text(1) + " | " + item->text(2) + " | " + item->text(3) +
                       (grey ? " (grau)" : "");
        }
        return out;
    }
};

TEST_F(RegisterChoiceFormTest, ListsTheRegistersOfTheModeWithClosedOnesInGrey)
{
    masterdata::RegisterChoice all(QStringLiteral("KAS"), session, prompts);
    ASSERT_TRUE(all.open());
    app::CurrentRegister chosen;
    TSelKasse dialog(all, chosen, look);
    EXPECT_EQ(dialog.windowTitle(), "Auswahl der Kasse...");
    EXPECT_FALSE(dialog.findChildren<QLabel *>().isEmpty());
    EXPECT_EQ(dialog.findChildren<QLabel *>().first()->text(), "Bitte wählen Sie die entsprechende Kasse aus.");
    // Mode KAS lists all three registers with the balance as a two-decimal comma amount. Only the
    // closed register is gray.
    EXPECT_EQ(rows(dialog), QStringList({"2401020001 | Kasse Nord | 1 | 12,50", "2402010002 | Kasse Süd | 2 | 3,00 (grau)",
                                         "2403010003 | Kasse West | 3 | 0,00"}));

    // Mode KASVOR with 2403010003 lists only the closed register.
    masterdata::RegisterChoice closed(QStringLiteral("KASVOR"), session, prompts, QStringLiteral("2403010003"));
    ASSERT_TRUE(closed.open());
    TSelKasse vorDialog(closed, chosen, look);
    EXPECT_EQ(rows(vorDialog), QStringList({"2402010002 | Kasse Süd | 2 | 3,00 (grau)"}));
}

TEST_F(RegisterChoiceFormTest, SearchEnterAndFertigChooseTheRegister)
{
    masterdata::RegisterChoice logic(QStringLiteral("KAS"), session, prompts);
    ASSERT_TRUE(logic.open());
    app::CurrentRegister chosen;
    TSelKasse dialog(logic, chosen, look);
    dialog.show();
    // "2403" selects the row whose number starts with it. The extra "9" makes "24039", which
    // matches nothing, so the selection stays.
    type(dialog.searchLine(), "2403");
    EXPECT_EQ(dialog.list()->currentItem()->text(0), "2403010003");
    // A number that does not exist leaves the row where it was.
    type(dialog.searchLine(), "9");
    EXPECT_EQ(dialog.list()->currentItem()->text(0), "2403010003");

    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(1));
    // Return on row 1 fills the current register's number and description and sets status 1.
    press(dialog.list(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(chosen.nummer, "2402010002");
    EXPECT_EQ(chosen.beschreibung, "Kasse Süd");
    EXPECT_EQ(session.status, 1);
}

TEST_F(RegisterChoiceFormTest, NoRegisterOfTheModeEndsTheChoiceAtOnce)
{
    app::CurrentRegister chosen;
    // Mode FEXP finds no register. The call returns false after one prompt and leaves chosen
    // empty.
    EXPECT_FALSE(masterdata::ui::chooseRegisterWithDialog(QStringLiteral("FEXP"), session, prompts, look, nullptr,
                                                          chosen));
    EXPECT_EQ(prompts.texts(), QStringList{"Keine gültige Kasse gefunden!"});
    EXPECT_TRUE(chosen.nummer.isEmpty());
}

} // namespace
