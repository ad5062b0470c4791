#include "entry/entryfixture.h"
#include "masterdataui/screenfixture.h"

#include "app/bookinglock.h"
#include "app/printercheck.h"
#include "app/runcontext.h"
#include "entry/ui/entrycommands.h"
#include "entry/ui/linesmodel.h"
#include "entry/ui/tbuchungen.h"
#include "masterdata/registerchoice.h"
#include "shell/testhook.h"
#include "shell/thauptpgm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace quendo;
using entry::ui::LinesModel;
using entry::ui::TBuchungen;
using test::ScriptedPrompts;

namespace {

class AnyPrinter : public app::PrinterCheck
{
public:
    bool GetPrinter() override { return true; }
};

class EntryScreenTest : public test::EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        session.clientNr = QStringLiteral("9996");
        session.clientKbz = QStringLiteral("Muster");
        session.options.setSuggestsVoucherNumbers(true);
    }

    ui::FormLook look() const
    {
        ui::FormLook l;
        l.programDir = install.programDir();
        l.userSettings = app::userSettingsFile(home.path() + QStringLiteral("/user.ini"));
        return l;
    }

    // A register holding a receipt, a payment and an exported payment.
    void putLines()
    {
        putRegister({100.0, 3});
        auto e = openEntry();
        addLine(*e, "E", 50.0, "Einlage", 1);
        addLine(*e, "A", 80.0, "Büromaterial", 2);
        addLine(*e, "A", 12.5, "Porto", 3);
        e->lines().edit();
        e->lines().fieldByName(QStringLiteral("FIBU")).setBoolean(true);
        e->lines().post();
        ASSERT_TRUE(e->save(true, false));
    }

    std::unique_ptr<TBuchungen> openForm(entry::CashEntry &logic)
    {
        auto form = std::make_unique<TBuchungen>(logic, session, prompts, dialogs, look());
        EXPECT_TRUE(form->openRegister(QLatin1String(kNummer)));
        form->show();
        QApplication::setActiveWindow(form.get());
        return form;
    }

    template <typename T> T *child(QWidget &form, const char *name)
    {
        T *w = form.findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    static void press(QWidget *w, int key, const QString &text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &event);
    }

    // Types into the widget that has the focus, then leaves it with Enter.
    void typeAndEnter(QWidget &form, const QString &text)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (auto *edit = qobject_cast<QLineEdit *>(focus)) {
            edit->selectAll();
            edit->del();
            test::typeInto(edit, text);
        }
        Q_UNUSED(form);
        press(focus, Qt::Key_Return);
    }

    QTemporaryDir home;
};

TEST_F(EntryScreenTest, GridShowsTheLinesWithTheirColumnsAndColours)
{
    putLines();
    entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
    auto form = openForm(logic);
    QTableView *grid = form->linesGrid();
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(test::headerTitles(grid).mid(0, 9),
              (QStringList{"Belegdatum", "Belegnummer", "", "Betrag", "St. Schl.", "%", "Belegtext", "Zeile", "A"}));
    EXPECT_TRUE(grid->isColumnHidden(LinesModel::Fibu));
    EXPECT_TRUE(grid->isColumnHidden(LinesModel::Locked));
    EXPECT_EQ(test::column(grid, LinesModel::Betrag), (QStringList{"50,00", "80,00", "12,50"}));
    const auto colour = [&](int row) {
        return grid->model()->index(row, LinesModel::Belegtext).data(Qt::ForegroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(colour(0), QColor(Qt::black));
    EXPECT_EQ(colour(1), QColor(Qt::red));
    EXPECT_EQ(colour(2), QColor(Qt::gray));
    EXPECT_EQ(grid->model()->index(0, LinesModel::A).data(Qt::ToolTipRole).toString(),
              "Es sind KEINE Aufteilungsbuchungen vorhanden ...");

    EXPECT_EQ(form->windowTitle(), "Belegerfassungen - Mandant: (9996) Muster Benutzer: ADMIN");
    EXPECT_TRUE(test::visibleTexts(form.get()).contains("Geöffnete Kasse: Hauptkasse"));
    EXPECT_TRUE(test::visibleTexts(form.get()).contains("Kassenzeilen: 3"));
    // Carried forward 100 + 50 - 80 - 12.50.
    EXPECT_EQ(child<QLabel>(*form, "SaldoLabel")->text(), "57,50");
    EXPECT_EQ(child<QLabel>(*form, "VortragLabel")->text(), "100,00");
    EXPECT_FALSE(child<QLabel>(*form, "EinnahmenLabel")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(*form, "NeueZeileBtn"));

    // The exported line allows only its text.
    grid->selectRow(2);
    EXPECT_FALSE(child<QLineEdit>(*form, "BruttoDBEdit")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(*form, "BuchungstextEdit")->isEnabled());
    grid->selectRow(0);
    EXPECT_EQ(child<QLineEdit>(*form, "BuchungstextEdit")->text(), "Einlage");
    EXPECT_TRUE(child<QLineEdit>(*form, "BruttoDBEdit")->isEnabled());
    // Nothing changed: Abbruch closes without a question.
    form->AbbruchBtnClick();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// A bookkeeper enters a whole line without the mouse: Enter runs each
// field's rules and moves on; Enter on "neue Zeile ..." posts and begins the next.
TEST_F(EntryScreenTest, ALineTypedByKeyboardIsPostedAndSaved)
{
    putRegister({0.0, 41});
    entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
    auto form = openForm(logic);
    QWidget *neu = child<QPushButton>(*form, "NeueZeileBtn");
    press(neu, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), child<QLineEdit>(*form, "BelegdatumEdit"));
    EXPECT_EQ(child<QLineEdit>(*form, "BelegnummerEdit")->text(), "42");

    typeAndEnter(*form, "16.03.2024");
    ASSERT_EQ(QApplication::focusWidget(), child<QLineEdit>(*form, "BelegnummerEdit"));
    typeAndEnter(*form, "42");
    ASSERT_EQ(QApplication::focusWidget(), child<QComboBox>(*form, "EAComboBox"));
    child<QComboBox>(*form, "EAComboBox")->setCurrentIndex(0); // Einnahme
    press(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), child<QLineEdit>(*form, "BruttoDBEdit"));
    typeAndEnter(*form, "x12,34"); // the letter is refused as it is typed
    EXPECT_EQ(child<QLineEdit>(*form, "BruttoDBEdit")->text(), "12,34");
    ASSERT_EQ(QApplication::focusWidget(), child<QLineEdit>(*form, "BuchungstextEdit"));
    typeAndEnter(*form, "Kaffeekasse");
    ASSERT_EQ(QApplication::focusWidget(), neu);
    EXPECT_EQ(child<QLabel>(*form, "SaldoLabel")->text(), "12,34");

    // Enter on the button posts the line and begins the next one.
    press(neu, Qt::Key_Return);
    EXPECT_EQ(form->linesGrid()->model()->rowCount(), 1);
    EXPECT_EQ(child<QLineEdit>(*form, "BelegnummerEdit")->text(), "43");
    EXPECT_EQ(child<QLineEdit>(*form, "BuchungstextEdit")->text(), "Kaffeekasse");
    EXPECT_TRUE(prompts.shown().isEmpty());

    // The begun line is dropped; OK saves the posted one.
    prompts.answerYes();
    form->LoeschenBtnClick();
    form->OKBtnClick();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(storedLines(), QStringList{"1|42|E|12,34|Kaffeekasse"});
}

TEST_F(EntryScreenTest, RefusedLineKeepsTheFocusOnTheFieldToMend)
{
    putRegister({});
    session.options.setSuggestsVoucherNumbers(false); // voucher number 0 until typed
    entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
    auto form = openForm(logic);
    form->NeueZeileBtnClick();
    form->SpeichernBtnClick();
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Information), QStringList{"Die Belegnummer ist unzulässig ..."});
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(*form, "BelegnummerEdit"));
    EXPECT_EQ(logic.lines().state(), store::DataSetState::Insert);
}

// Escape and "Abb&ruch" ask the entry's question; No leaves the disk as it was.
TEST_F(EntryScreenTest, EscapeAsksWhetherToSaveTheSession)
{
    putLines();
    const auto before = clientFiles();
    entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
    auto form = openForm(logic);
    form->NeueZeileBtnClick();
    QLineEdit *text = child<QLineEdit>(*form, "BuchungstextEdit");
    QLineEdit *brutto = child<QLineEdit>(*form, "BruttoDBEdit");
    brutto->setFocus();
    typeAndEnter(*form, "5");
    text->setFocus();
    typeAndEnter(*form, "Briefmarken");

    prompts.answerYes(); // keep the line in edit
    prompts.answerNo();  // but do not save the session
    press(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    const QStringList questions = prompts.texts(ScriptedPrompts::Kind::Question);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions.at(0), "Änderungen an der aktuellen Kassenzeile speichern?");
    EXPECT_EQ(questions.at(1), entry::CashEntry::cancelQuestion());
    EXPECT_TRUE(changedFiles(before, clientFiles()).isEmpty());
}

// The menu command: register choice for entry, the booking lock around the
// screen with its protocol lines, the lock released after the screen closed.
TEST_F(EntryScreenTest, CommandOpensTheScreenUnderTheBookingLock)
{
    putLines();
    sysLog.clear();
    app::RunContext run;
    run.session = session;
    run.session.eventLogDir = home.path();
    AnyPrinter printer;
    shell::THauptPGM window(run, prompts, sysLog, dialogs, printer, look());
    entry::ui::installEntryCommands(window, run, prompts, sysLog, dialogs);
    QAction *action = window.action(run.menu.entriesOf(app::Command::Buchen).first());
    ASSERT_TRUE(action->isEnabled());

    dialogs.registerChosen(QLatin1String(kNummer), QStringLiteral("Hauptkasse"));
    bool lockHeldWhileOpen = false;
    int shownLines = -1;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TBuchungen *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shownLines = form->linesGrid()->model()->rowCount();
        app::BookingLock other(run.session, prompts, sysLog, [] { return QStringLiteral("aa-bb-cc-dd-ee-ff"); });
        lockHeldWhileOpen = other.heldElsewhere();
        form->AbbruchBtnClick();
    });
    action->trigger();

    EXPECT_EQ(dialogs.registerModes(), QStringList{"BUCH"});
    EXPECT_EQ(shownLines, 3);
    EXPECT_TRUE(lockHeldWhileOpen);
    EXPECT_EQ(sysLog.lines(), (QStringList{"Programmstart : Buchen", "Programmende : Buchen"}));
    app::BookingLock after(run.session, prompts, sysLog, [] { return QStringLiteral("aa-bb-cc-dd-ee-ff"); });
    EXPECT_FALSE(after.heldElsewhere());
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/KASSE_BUCH.LCK")));
}

// Under the test hook the register choice answers the hook's register, so
// the entry screen of that register opens with no window in between.
TEST_F(EntryScreenTest, TheTestHookChoosesTheRegisterOfTheEntryScreen)
{
    putLines();
    qputenv("QUENDO_TEST_HOOK", QByteArray("login=ADMIN;password=geheim;client=9996;register=") + kNummer);
    const std::optional<shell::TestHook> hook = shell::TestHook::fromEnvironment();
    qunsetenv("QUENDO_TEST_HOOK");
    ASSERT_TRUE(hook);
    app::RunContext run;
    run.session = session;
    run.session.eventLogDir = home.path();
    shell::TestHookDialogs hookDialogs(*hook);
    hookDialogs.setRegisterLookup([&](const QString &mode, const QString &nummer, app::CurrentRegister &chosen) {
        return masterdata::chooseRegisterByNumber(mode, nummer, run.session, prompts, chosen);
    });
    AnyPrinter printer;
    shell::THauptPGM window(run, prompts, sysLog, hookDialogs, printer, look());
    entry::ui::installEntryCommands(window, run, prompts, sysLog, hookDialogs);

    int shownLines = -1;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TBuchungen *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shownLines = form->linesGrid()->model()->rowCount();
        form->AbbruchBtnClick();
    });
    window.action(run.menu.entriesOf(app::Command::Buchen).first())->trigger();
    EXPECT_EQ(shownLines, 3);
    EXPECT_EQ(run.session.currentRegister.nummer, QLatin1String(kNummer));
    EXPECT_TRUE(prompts.shown().isEmpty());
}

} // namespace

namespace {

// Renders the screen with a split line, a negative balance and every balance
// item shown; with QUENDO_SCREENSHOT_DIR set the picture is kept there to be looked at.
TEST_F(EntryScreenTest, ScreenRendersWithLinesAndANegativeBalance)
{
    putRegister({10.0, 3});
    {
        auto e = openEntry();
        addLine(*e, "E", 50.0, "Einlage", 1);
        addLine(*e, "A", 80.0, "Büromaterial", 2);
        addLine(*e, "A", 12.5, "Porto", 3);
        e->lines().edit();
        e->lines().fieldByName(QStringLiteral("A1")).setString(QStringLiteral("JA"));
        e->lines().post();
        prompts.answerYes(); // save it negative all the same
        ASSERT_TRUE(e->save(true, false));
    }
    entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
    auto form = openForm(logic);
    for (QAction *a : form->findChildren<QAction *>())
        if (a->text() == "Einnahmen/Ausgaben der Sitzung anzeigen" || a->text() == "Saldo pro Belegnummer anzeigen")
            a->setChecked(true);
    EXPECT_EQ(child<QLabel>(*form, "SaldoLabel")->text(), "-32,50");
    EXPECT_EQ(child<QLabel>(*form, "AusgabenLabel")->text(), "92,50");
    EXPECT_EQ(form->linesGrid()->model()->index(2, LinesModel::A).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(249, 126, 123));
    const QPixmap picture = form->grab();
    EXPECT_FALSE(picture.isNull());
    const QByteArray dir = qgetenv("QUENDO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        picture.save(QString::fromLocal8Bit(dir) + QStringLiteral("/tbuchungen.png"));
    form->AbbruchBtnClick();
}

} // namespace

namespace {

// F9 in the account opens the account choice; the chosen number lands in
// the field and the focus moves on as the rules say.
TEST_F(EntryScreenTest, F9InTheAccountTakesTheChosenAccount)
{
    putRegister({0.0, 0, true});
    entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
    auto form = openForm(logic);
    form->NeueZeileBtnClick();
    QLineEdit *konto = child<QLineEdit>(*form, "KontoEdit");
    ASSERT_TRUE(konto->isEnabled());
    konto->setFocus();
    dialogs.account(app::ChosenAccount{QStringLiteral("4930"), QStringLiteral("A"), QStringLiteral("Bürobedarf"),
                                       QStringLiteral("Büro"), false});
    press(konto, Qt::Key_F9);
    EXPECT_EQ(dialogs.opened(), QStringList{"Konto 0"});
    EXPECT_EQ(konto->text(), "4930");
    EXPECT_EQ(logic.lines().fieldByName(QStringLiteral("KTONR")).asString(), "4930");
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(*form, "BuchungstextEdit"));
}

} // namespace

namespace {

// The menu items come back checked at the next opening, all but the cost-unit check.
TEST_F(EntryScreenTest, OptionsMenuKeepsItsItemsBetweenOpenings)
{
    putRegister({0.0, 0, true, false, true});
    const auto item = [](QWidget &form, const QString &text) -> QAction * {
        for (QAction *a : form.findChildren<QAction *>())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    {
        entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
        auto form = openForm(logic);
        item(*form, "Saldo pro Belegnummer anzeigen")->setChecked(true);
        item(*form, "Gültigkeit des Kostenträgers prüfen")->setChecked(true);
        EXPECT_TRUE(logic.display().voucherBalance);
        EXPECT_TRUE(logic.switches().checkCostUnit);
        EXPECT_TRUE(child<QLabel>(*form, "BelegSaldoLabel")->isEnabled());
        form->AbbruchBtnClick();
    }
    entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
    auto form = openForm(logic);
    EXPECT_TRUE(item(*form, "Saldo pro Belegnummer anzeigen")->isChecked());
    EXPECT_FALSE(item(*form, "Gültigkeit des Kostenträgers prüfen")->isChecked());
    EXPECT_TRUE(item(*form, "Gültigkeit des Kostenträgers prüfen")->isEnabled());
    EXPECT_FALSE(item(*form, "Gültigkeit der Kostenstelle prüfen")->isEnabled()); // register without cost centres
    EXPECT_TRUE(logic.display().voucherBalance);
    EXPECT_FALSE(logic.switches().checkCostUnit);
    form->AbbruchBtnClick();
}

} // namespace

namespace {

// The keys and menus a bookkeeper uses between lines: F6 keeps the line as a
// template, F5 takes the current template over, the template grid's context
// menu deletes one, F10 opens the additional voucher data, "Beleg
// duplizieren..." appends the chosen number of copies.
TEST_F(EntryScreenTest, TemplateKeysVoucherDataAndDuplicatesFromTheScreen)
{
    session.options.setUsesLineTemplates(true);
    putLines();
    {
        store::Table muster;
        muster.setDirectory(session.clientDir);
        muster.setTableName(store::tables::kMuster);
        muster.open();
        muster.emptyTable();
    }
    entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
    auto form = openForm(logic);
    QTableView *grid = form->linesGrid();
    QTableView *templates = child<QTableView>(*form, "MusterGrid");
    QLineEdit *text = child<QLineEdit>(*form, "BuchungstextEdit");

    grid->selectRow(1);
    text->setFocus();
    press(text, Qt::Key_F6);
    ASSERT_EQ(templates->model()->rowCount(), 1);
    EXPECT_EQ(templates->model()->index(0, 0).data().toString(), "Büromaterial");

    form->NeueZeileBtnClick();
    text->setFocus();
    press(text, Qt::Key_F5);
    EXPECT_EQ(text->text(), "Büromaterial");
    EXPECT_EQ(logic.lines().fieldByName(QStringLiteral("EA")).asString(), "A");

    // F10 on the new line: the period and reference land in the line.
    dialogs.voucherDataOk(QDate(2024, 2, 1), QStringLiteral("R-77"));
    press(form.get(), Qt::Key_F10);
    EXPECT_EQ(dialogs.shown().last(), "TZusatzBelegdaten");
    EXPECT_EQ(logic.lines().fieldByName(QStringLiteral("SPeriode")).asDate(), QDate(2024, 2, 1));
    EXPECT_EQ(logic.lines().fieldByName(QStringLiteral("BezBelNr")).asString(), "R-77");

    templates->selectRow(0);
    QAction *remove = nullptr;
    for (QAction *a : templates->actions())
        if (a->text() == "Mustererfassungszeile löschen")
            remove = a;
    ASSERT_NE(remove, nullptr);
    prompts.answerYes();
    remove->trigger();
    EXPECT_EQ(templates->model()->rowCount(), 0);
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question),
              QStringList{"Zeile \"Büromaterial\" aus Mustererfassung löschen?"});

    // Duplicating posts the line first, then appends two copies of it.
    QLineEdit *brutto = child<QLineEdit>(*form, "BruttoDBEdit");
    brutto->setFocus();
    typeAndEnter(*form, "7,50");
    dialogs.copyCountChosen(2);
    child<QPushButton>(*form, "DuplizierenBtn")->click();
    EXPECT_EQ(grid->model()->rowCount(), 6);
    EXPECT_EQ(test::column(grid, LinesModel::Belegtext).mid(3),
              (QStringList{"Büromaterial", "Büromaterial", "Büromaterial"}));
    form->OKBtnClick();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(storedLines().size(), 6);
}

} // namespace

namespace {

// A voucher number the field cannot hold is refused with its own message;
// the line stays editable and every later rule runs (tax, balance, post).
// An amount beyond the limit and a text beyond the field's width likewise.
TEST_F(EntryScreenTest, ValuesTheFieldsCannotHoldKeepTheLineEditable)
{
    putRegister({0.0, 41});
    entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
    auto form = openForm(logic);
    form->NeueZeileBtnClick();
    QLineEdit *nummer = child<QLineEdit>(*form, "BelegnummerEdit");
    QLineEdit *brutto = child<QLineEdit>(*form, "BruttoDBEdit");
    QLineEdit *text = child<QLineEdit>(*form, "BuchungstextEdit");
    nummer->setFocus();
    typeAndEnter(*form, "12345678901234567890");
    EXPECT_EQ(prompts.texts(), QStringList{"Die Belegnummer ist zu groß."});
    EXPECT_EQ(QApplication::focusWidget(), nummer);
    typeAndEnter(*form, "43");
    ASSERT_EQ(QApplication::focusWidget(), child<QComboBox>(*form, "EAComboBox"));
    child<QComboBox>(*form, "EAComboBox")->setCurrentIndex(0); // Einnahme
    press(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), brutto);

    typeAndEnter(*form, "1.000.000.000,00");
    EXPECT_EQ(prompts.texts().last(), "Der Betrag ist zu groß (höchstens 999.999.999,99).");
    EXPECT_EQ(QApplication::focusWidget(), brutto);
    EXPECT_EQ(brutto->text(), "0,00");
    typeAndEnter(*form, "12,34");
    EXPECT_EQ(child<QLabel>(*form, "SaldoLabel")->text(), "12,34");

    EXPECT_EQ(text->maxLength(), 40);
    text->setFocus();
    typeAndEnter(*form, QString(45, QLatin1Char('k')));
    EXPECT_EQ(text->text(), QString(40, QLatin1Char('k')));
    EXPECT_EQ(prompts.texts().size(), 2);

    form->SpeichernBtnClick();
    EXPECT_EQ(prompts.texts().size(), 2);
    EXPECT_EQ(logic.lines().state(), store::DataSetState::Browse);
    form->OKBtnClick();
    EXPECT_EQ(storedLines(), QStringList{"1|43|E|12,34|" + QString(40, QLatin1Char('k'))});
}

// An error escaping one field's rules leaves the next field's rules running.
TEST_F(EntryScreenTest, AnErrorInAFieldEventDoesNotStopTheRules)
{
    putRegister({0.0, 0, true});
    test::FailingAccountChoice failing;
    entry::CashEntry logic(session, prompts, failing, sysLog, [this] { return now; });
    TBuchungen form(logic, session, prompts, failing, look());
    ASSERT_TRUE(form.openRegister(QLatin1String(kNummer)));
    form.show();
    QApplication::setActiveWindow(&form);
    form.NeueZeileBtnClick();
    QLineEdit *konto = child<QLineEdit>(form, "KontoEdit");
    konto->setFocus();
    // Straight into the screen's filter: Qt's event delivery does not unwind
    // an error cleanly (the program catches it in its application object).
    QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    EXPECT_THROW(static_cast<QObject &>(form).eventFilter(konto, &f9), store::StoreError);

    child<QLineEdit>(form, "BruttoDBEdit")->setFocus();
    typeAndEnter(form, "5,00");
    EXPECT_EQ(child<QLabel>(form, "SaldoLabel")->text(), "-5,00");
    EXPECT_EQ(QApplication::focusWidget(), konto);
}

// Leaving a field that makes the balance negative warns once, not once per
// recomputation.
TEST_F(EntryScreenTest, TheNegativeBalanceNoticeComesOncePerFieldLeft)
{
    putRegister({});
    entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
    auto form = openForm(logic);
    for (QAction *a : form->findChildren<QAction *>())
        if (a->text() == "Hinweis anzeigen falls Saldo negativ")
            a->setChecked(true);
    ASSERT_TRUE(logic.display().negativeNotice);
    form->NeueZeileBtnClick();
    child<QLineEdit>(*form, "BruttoDBEdit")->setFocus();
    typeAndEnter(*form, "5,00"); // a payment
    EXPECT_EQ(prompts.texts(), QStringList{"ACHTUNG! Negativer Saldo (Kasse weist Minusbestand auf)!"});
}

// A voucher date outside the fiscal year is asked about; No keeps the focus
// in the date, Yes keeps the date, and the grid shows it.
TEST_F(EntryScreenTest, AnImplausibleDateIsAskedAboutAndShownInTheGrid)
{
    putRegister({100.0, 0});
    entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
    auto form = openForm(logic);
    form->NeueZeileBtnClick();
    QLineEdit *datum = child<QLineEdit>(*form, "BelegdatumEdit");
    ASSERT_EQ(QApplication::focusWidget(), datum);
    prompts.answerNo();
    typeAndEnter(*form, "20.03.2023");
    EXPECT_EQ(QApplication::focusWidget(), datum);
    prompts.answerYes();
    press(datum, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(*form, "BelegnummerEdit"));
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question),
              QStringList(2, QStringLiteral("Das Belegdatum 20.03.2023 liegt außerhalb des Geschäftsjahres 2024. "
                                            "Soll das Datum trotzdem übernommen werden?")));
    typeAndEnter(*form, "7");
    child<QLineEdit>(*form, "BruttoDBEdit")->setFocus();
    typeAndEnter(*form, "3,00");
    child<QLineEdit>(*form, "BuchungstextEdit")->setFocus();
    typeAndEnter(*form, "Porto");
    form->SpeichernBtnClick();
    QTableView *grid = form->linesGrid();
    EXPECT_EQ(grid->model()->headerData(LinesModel::Belegdatum, Qt::Horizontal).toString(), "Belegdatum");
    EXPECT_EQ(test::column(grid, LinesModel::Belegdatum), QStringList{"20.03.2023"});
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question).size(), 2);
    form->OKBtnClick();
}

// Moving through the grid goes on from the line the user is on: a click on
// line 9 and Down show line 10, and the grid keeps its rows (no rebuild
// that would put the current row back to the top).
TEST_F(EntryScreenTest, ArrowKeysMoveOnFromTheClickedLine)
{
    putRegister({100.0, 0});
    {
        auto e = openEntry();
        for (int i = 1; i <= 12; ++i)
            addLine(*e, "E", i, QStringLiteral("Posten %1").arg(i), i);
        ASSERT_TRUE(e->save(true, false));
    }
    entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
    auto form = openForm(logic);
    QTableView *grid = form->linesGrid();
    ASSERT_EQ(grid->model()->rowCount(), 12);
    int resets = 0;
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    QLineEdit *text = child<QLineEdit>(*form, "BuchungstextEdit");

    const QRect line9 = grid->visualRect(grid->model()->index(8, LinesModel::Belegtext));
    ASSERT_TRUE(grid->viewport()->rect().contains(line9.center()));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, line9.center());
    EXPECT_EQ(text->text(), "Posten 9");
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 9);
    EXPECT_EQ(text->text(), "Posten 10");
    EXPECT_EQ(child<QLineEdit>(*form, "BruttoDBEdit")->text(), "10,00");
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(text->text(), "Posten 9");

    // A changed line is posted when the user moves on and the grid shows it.
    text->setFocus();
    typeAndEnter(*form, "Porto");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(text->text(), "Posten 10");
    EXPECT_EQ(test::column(grid, LinesModel::Belegtext).at(8), "Porto");
    EXPECT_EQ(resets, 0);
    form->OKBtnClick();
}

} // namespace
