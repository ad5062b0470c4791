/*
 * Drives the split dialog TBelAufteilung, which opens modally from the cash entry screen
 * TBuchungen, against a fixture register and scripted prompts. Each test first stores one 100,00
 * line, then builds the screen on a fresh CashEntry and clicks "AufteilenBtn". Because the dialog
 * is modal, that click returns only after the dialog closes. So a zero-delay timer queued before
 * the click runs inside the dialog's event loop, types values and closes it. What it sees is
 * gathered into a local list and compared once the click returns.
 */
#include "entry/entryfixture.h"
#include "masterdataui/screenfixture.h"

#include "entry/linefields.h"
#include "entry/ui/linesmodel.h"
#include "entry/ui/tbelaufteilung.h"
#include "entry/ui/tbuchungen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace quendo;
using entry::ui::TBelAufteilung;
using entry::ui::TBuchungen;

namespace {

class SplitScreenTest : public test::EntryFixture
{
protected:
    // The client number and short name set here are the ones that appear in the expected dialog
    // title, "(9996) Muster".
    void SetUp() override
    {
        EntryFixture::SetUp();
        session.clientNr = QStringLiteral("9996");
        session.clientKbz = QStringLiteral("Muster");
        session.options.setSuggestsVoucherNumbers(true);
    }

    // Settings are read from a user.ini inside the fixture's temporary directory, so each test
    // starts with its own settings file.
    ui::FormLook look() const
    {
        ui::FormLook l;
        l.programDir = install.programDir();
        l.userSettings = app::userSettingsFile(home.path() + QStringLiteral("/user.ini"));
        return l;
    }

    // Uses EXPECT rather than ASSERT, so a missing child is reported by its object name and the
    // test goes on. In that case the caller receives nullptr.
    template <typename T> static T *child(QWidget &form, const char *name)
    {
        T *w = form.findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Delivers a key press straight to w with sendEvent, so it does not depend on which widget has
    // the focus. The event stays on the stack.
    static void press(QWidget *w, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }

    // Types into the widget that has the focus, then leaves it with Enter.
    static void typeAndEnter(const QString &text)
    {
        // ASSERT inside this void helper only leaves the helper when no line edit has the focus;
        // the test itself continues.
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        // Clearing the old text first makes the typed text replace the field's value instead of
        // being appended to it. Return then lets the dialog take the value.
        edit->selectAll();
        edit->del();
        test::typeInto(edit, text);
        press(edit, Qt::Key_Return);
    }

    // Always checks that the grab produced a picture. The file is written only when
    // QUENDO_SCREENSHOT_DIR is set, and the directory is not created here.
    static void keep(QWidget &form, const QString &name)
    {
        const QPixmap picture = form.grab();
        EXPECT_FALSE(picture.isNull());
        const QByteArray dir = qgetenv("QUENDO_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            picture.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
    }

    // Holds user.ini for look() and lives as long as the fixture does.
    QTemporaryDir home;
};

// The user splits a payment of 100,00 from the entry screen: types 60,00,
// sees the shortfall in red, types 40,00, and OK brings the line back split.
TEST_F(SplitScreenTest, SplitTypedInTheScreenIsSavedAndTheLineShowsIt)
{
    putRegister({100.0, 0}); // the payment does not make the register negative
    {
        auto e = openEntry();
        addLine(*e, "A", 100.0, "Wareneinkauf", 1);
        // The line must already be saved so that openRegister loads it into the screen before it
        // is split.
        ASSERT_TRUE(e->save(true, false));
    }
    // The clock lambda returns the fixture's now, so dates written by the entry logic do not
    // depend on the real time.
    entry::CashEntry logic(session, prompts, dialogs, sysLog, [this] { return now; });
    TBuchungen form(logic, session, prompts, dialogs, look());
    ASSERT_TRUE(form.openRegister(QLatin1String(kNummer)));
    form.show();

    QStringList seen;
    // Runs once control reaches the modal dialog's event loop, which is the first point at which
    // the dialog exists as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *split = qobject_cast<TBelAufteilung *>(QApplication::activeModalWidget());
        ASSERT_NE(split, nullptr);
        // Making the dialog the active window lets the setFocus calls below actually move the
        // focus while running offscreen.
        QApplication::setActiveWindow(split);
        seen << split->windowTitle();
        // With no close button, the dialog can be left only through its own buttons.
        EXPECT_FALSE(split->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(child<QPushButton>(*split, "QuittungBtn")->isEnabled()) << "no receipt hook";
        EXPECT_EQ(test::headerTitles(split->grid()), (QStringList{"Brutto", "St. Schl.", "%", "Netto", "Belegtext"}));

        child<QPushButton>(*split, "NeueZeileBtn")->click();
        child<QLineEdit>(*split, "BruttoDBEdit")->setFocus();
        typeAndEnter(QStringLiteral("60,00"));
        QLabel *fehlbetrag = child<QLabel>(*split, "FehlbetragLabel");
        // Records the shortfall after the first split line: 100,00 minus 60,00 gives "40,00".
        seen << fehlbetrag->text();
        EXPECT_EQ(fehlbetrag->palette().color(QPalette::WindowText), QColor(Qt::red));
        keep(*split, QStringLiteral("tbelaufteilung-fehlbetrag.png"));

        // OK refuses a split that does not add up.
        child<QPushButton>(*split, "OKBtn")->click();
        // The warning that this refusal raises is checked after the dialog returns, in the prompt
        // list.
        EXPECT_TRUE(split->isVisible());

        child<QPushButton>(*split, "NeueZeileBtn")->click();
        child<QLineEdit>(*split, "BruttoDBEdit")->setFocus();
        typeAndEnter(QStringLiteral("40,00"));
        child<QLineEdit>(*split, "BuchungstextEdit")->setFocus();
        typeAndEnter(QStringLiteral("Porto"));
        // After the text field, Enter moves the focus back to "new line", so another split line
        // can be started at once.
        EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(*split, "NeueZeileBtn"));
        child<QPushButton>(*split, "SpeichernBtn")->click();
        // After saving the second line, the shortfall is 100,00 minus 60,00 minus 40,00, which is
        // "0,00", and the total is 60,00 plus 40,00, which is "100,00".
        seen << fehlbetrag->text() << child<QLabel>(*split, "IstLabel")->text();
        EXPECT_EQ(fehlbetrag->palette().color(QPalette::WindowText), QColor(Qt::black));
        // The first split line keeps the original line's text, and the second has the typed one.
        EXPECT_EQ(test::column(split->grid(), 4), (QStringList{"Wareneinkauf", "Porto"}));
        EXPECT_EQ(split->grid()->model()->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
                  QColor(Qt::red));
        keep(*split, QStringLiteral("tbelaufteilung-passend.png"));

        // Escape does not close it; OK does.
        press(split, Qt::Key_Escape);
        EXPECT_TRUE(split->isVisible());
        child<QPushButton>(*split, "OKBtn")->click();
        EXPECT_FALSE(split->isVisible());
    });
    child<QPushButton>(form, "AufteilenBtn")->click();

    // The order follows the callback: title, shortfall after 60,00, shortfall after 40,00, then
    // the total.
    EXPECT_EQ(seen,
              (QStringList{"Belegaufteilung - Mandant: (9996) Muster Benutzer: ADMIN", "40,00", "0,00", "100,00"}));
    // Exactly one warning was raised, by the OK click that was refused.
    EXPECT_EQ(prompts.texts(test::ScriptedPrompts::Kind::Warning),
              QStringList{entry::VoucherSplit::sumMismatchMessage()});
    // Field kA1 set to "JA" marks the booking line as split.
    EXPECT_EQ(logic.lines().fieldByName(entry::fields::kA1).asString(), "JA");
    // The split line is also marked on the entry screen by this background colour in column A.
    EXPECT_EQ(
        form.linesGrid()->model()->index(0, entry::ui::LinesModel::A).data(Qt::BackgroundRole).value<QBrush>().color(),
        QColor(249, 126, 123));
    EXPECT_FALSE(child<QPushButton>(form, "QuittungBtn")->isEnabled());

    // Saving the entry writes the split lines under the line's voucher number.
    form.OKBtnClick();
    EXPECT_TRUE(entry::hasStoredSplitLines(session.clientDir, QLatin1String(kNummer),
                                           logic.lines().fieldByName(entry::fields::kBelegnummer2).asString()));
}

} // namespace

namespace {

// The split screen keeps running its rules after an error escaped a field
// event, refuses an amount beyond the limit and takes no more text than the
// field holds.
TEST_F(SplitScreenTest, SplitLinesKeepTheFieldLimitsAndSurviveAnError)
{
    putRegister({100.0, 0, true});
    // Replaces the dialogs object for both the setup entry and the screen, so the account choice
    // reached from the split dialog throws.
    test::FailingAccountChoice failing;
    {
        entry::CashEntry e(session, prompts, failing, sysLog, [this] { return now; });
        ASSERT_TRUE(e.open(QLatin1String(kNummer)));
        addLine(e, "A", 100.0, "Wareneinkauf", 1);
        ASSERT_TRUE(e.save(true, false));
    }
    entry::CashEntry logic(session, prompts, failing, sysLog, [this] { return now; });
    TBuchungen form(logic, session, prompts, failing, look());
    ASSERT_TRUE(form.openRegister(QLatin1String(kNummer)));
    form.show();

    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto *split = qobject_cast<TBelAufteilung *>(QApplication::activeModalWidget());
        ASSERT_NE(split, nullptr);
        QApplication::setActiveWindow(split);
        // The booking text field accepts at most 40 characters.
        EXPECT_EQ(child<QLineEdit>(*split, "BuchungstextEdit")->maxLength(), 40);
        child<QPushButton>(*split, "NeueZeileBtn")->click();
        QLineEdit *konto = child<QLineEdit>(*split, "KontoEdit");
        konto->setFocus();
        // Straight into the screen's filter: Qt's event delivery does not unwind
        // an error cleanly (the program catches it in its application object).
        QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
        // The call goes through a QObject reference, where eventFilter is public, and dispatches
        // virtually to the dialog's filter. F9 on the account field reaches the throwing account
        // choice.
        EXPECT_THROW(static_cast<QObject &>(*split).eventFilter(konto, &f9), store::StoreError);

        QLineEdit *brutto = child<QLineEdit>(*split, "BruttoDBEdit");
        brutto->setFocus();
        typeAndEnter(QStringLiteral("1.000.000.000,00"));
        EXPECT_EQ(QApplication::focusWidget(), brutto);
        // The same field still takes a valid amount after both the error and the refusal. The
        // shortfall below shows 100,00 minus 60,00.
        typeAndEnter(QStringLiteral("60,00"));
        seen << child<QLabel>(*split, "FehlbetragLabel")->text();
        prompts.answerNo(); // neither the split line in edit
        prompts.answerNo(); // nor the split is kept
        // Cancelling consumes the two scripted No answers queued above.
        child<QPushButton>(*split, "AbbruchBtn")->click();
    });
    child<QPushButton>(form, "AufteilenBtn")->click();

    EXPECT_EQ(seen, QStringList{"40,00"});
    // Only the limit message was raised as information; the thrown error produced no prompt of
    // that kind.
    EXPECT_EQ(prompts.texts(test::ScriptedPrompts::Kind::Information),
              QStringList{"Der Betrag ist zu groß (höchstens 999.999.999,99)."});
}

} // namespace
