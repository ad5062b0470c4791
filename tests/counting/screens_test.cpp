// The count screen and the denomination assistant wired to their logic,
// offscreen. With QUENDO_SHOTS_DIR set, both screens are saved as pictures.

#include "countingfixture.h"

#include "app/usersettings.h"
#include "counting/amountdenomination.h"
#include "counting/countlist.h"
#include "counting/ui/tkassensturz.h"
#include "counting/ui/tstueck.h"
#include "ui/formlook.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace quendo::test {
namespace {

// Saves a picture only when QUENDO_SHOTS_DIR is set.
void saveShot(QWidget &form, const QString &name)
{
    const QString dir = qEnvironmentVariable("QUENDO_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // Pending events are handled first so that layout and painting reach the grabbed picture.
    QApplication::processEvents();
    form.grab().save(QDir(dir).filePath(name));
}

class CountingScreenTest : public CountingFixture
{
protected:
    // Builds the look from the installation's program directory and a user settings file under the
    // temporary home directory.
    ui::FormLook look() const
    {
        ui::FormLook l;
        l.programDir = install.programDir();
        l.userSettings = app::userSettingsFile(home.path() + QStringLiteral("/user.ini"));
        return l;
    }

    QTemporaryDir home;
};

TEST_F(CountingScreenTest, TypingCountsUpdatesTotalAndDifference)
{
    putRegister(QStringLiteral("2403150001"), QStringLiteral("Hauptkasse"), 106.57);
    session.currentRegister.nummer = QStringLiteral("2403150001");
    // The fixed date 20.03.2024 given to the logic is the date that later appears as the register
    // stamp.
    counting::CountList logic(session, prompts, sysLog, dialogs, [] { return QDate(2024, 3, 20); });
    logic.FormCreate();
    counting::ui::TKassensturz form(logic, services, look());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Aktueller Kassenbestand - Benutzer ADMIN"));
    EXPECT_EQ(form.registerLabel()->text(), QStringLiteral("Hauptkasse"));
    EXPECT_EQ(form.bookCaptionLabel()->text(), QStringLiteral("Kassen-Soll in 2024 :"));

    // A click selects the "0" for overtyping.
    const auto type = [](QLineEdit *edit, const QString &text) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, text);
    };
    QLineEdit *fifty = form.countEdit(3);
    // The x is refused, leaving 2.
    type(fifty, QStringLiteral("2x"));
    EXPECT_EQ(fifty->text(), QStringLiteral("2"));
    type(form.countEdit(7), QStringLiteral("3"));
    type(form.countEdit(14), QStringLiteral("7"));
    // 2 x 50 + 3 x 2 + 7 x 0,01 = 106,07, and 106,07 - 106,57 = -0,50, shown in red.
    EXPECT_EQ(form.countedLabel()->text(), QStringLiteral("106,07 EUR"));
    EXPECT_EQ(form.bookLabel()->text(), QStringLiteral("106,57 EUR"));
    EXPECT_EQ(form.differenceLabel()->text(), QStringLiteral("-0,50EUR"));
    EXPECT_EQ(form.differenceLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
    saveShot(form, QStringLiteral("zaehlliste.png"));

    // Clicking into the filled field sets it to 0, so 106,07 - 100 = 6,07.
    QTest::mouseClick(fifty, Qt::LeftButton);
    EXPECT_EQ(fifty->text(), QStringLiteral("0"));
    EXPECT_EQ(form.countedLabel()->text(), QStringLiteral("6,07 EUR"));

    // One 200 piece makes 206,07, which is 99,50 over the book balance and shown in black.
    type(form.countEdit(1), QStringLiteral("1"));
    EXPECT_EQ(form.differenceLabel()->text(), QStringLiteral("99,50EUR"));
    EXPECT_EQ(form.differenceLabel()->palette().color(QPalette::WindowText), QColor(Qt::black));

    // Enter goes on to the next count and leaves the screen open.
    form.countEdit(1)->setFocus();
    QTest::keyClick(form.countEdit(1), Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), form.countEdit(2));
    EXPECT_TRUE(form.isVisible());

    // Printing shows the list, closes the dialog as accepted, stamps the register, and leaves no
    // scratch table behind.
    QTest::mouseClick(form.printButton(), Qt::LeftButton);
    EXPECT_EQ(viewer.shown.size(), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(registerD2(QStringLiteral("2403150001")), QDate(2024, 3, 20));
    EXPECT_FALSE(store::tableExists(session.privateDir, store::tables::kKassensturz));
}

TEST_F(CountingScreenTest, AssistantRunsItsThreeStepsOnEnter)
{
    session.currentRegister.waehrung = QStringLiteral("EUR");
    counting::AmountDenomination logic(session);
    counting::ui::TStueck form(logic, services, look());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Betragsaufteilung - Mandant 9996 Benutzer:ADMIN"));
    EXPECT_FALSE(form.backButton()->isEnabled());
    EXPECT_FALSE(form.finishButton()->isEnabled());
    saveShot(form, QStringLiteral("betragsaufteilung-1.png"));

    // Return in the spin box with 3 moves to step 2 with three grid rows.
    form.countBox()->selectAll();
    QTest::keyClicks(form.countBox(), QStringLiteral("3"));
    QTest::keyClick(form.countBox(), Qt::Key_Return);
    ASSERT_EQ(logic.step(), 2);
    EXPECT_EQ(form.stepTitle()->text(), QStringLiteral("Schritt 2 von 3 - Erfassung der einzelnen Beträge"));
    ASSERT_EQ(form.grid()->rowCount(), 3);

    // Each Return stores the amount in the next row with two decimals; after the last row, focus
    // moves to the next button.
    for (const QString &amount : {QStringLiteral("10"), QStringLiteral("0,5"), QStringLiteral("5")}) {
        form.amountEdit()->selectAll();
        QTest::keyClicks(form.amountEdit(), amount);
        QTest::keyClick(form.amountEdit(), Qt::Key_Return);
    }
    EXPECT_EQ(form.grid()->item(0, 2)->text(), QStringLiteral("10,00"));
    EXPECT_EQ(form.grid()->item(1, 2)->text(), QStringLiteral("0,50"));
    EXPECT_EQ(form.grid()->item(2, 2)->text(), QStringLiteral("5,00"));
    EXPECT_EQ(form.focusWidget(), form.nextButton());
    saveShot(form, QStringLiteral("betragsaufteilung-2.png"));

    // 10 + 0,50 + 5 = 15,50, with one piece each at label indexes 5, 6 and 9.
    QTest::keyClick(form.nextButton(), Qt::Key_Return);
    ASSERT_EQ(logic.step(), 3);
    EXPECT_EQ(form.totalLabel()->text(), QStringLiteral("15,50EUR"));
    EXPECT_EQ(form.pieceLabel(5)->text(), QStringLiteral("1"));
    EXPECT_EQ(form.pieceLabel(6)->text(), QStringLiteral("1"));
    EXPECT_EQ(form.pieceLabel(9)->text(), QStringLiteral("1"));
    EXPECT_FALSE(form.nextButton()->isEnabled());
    saveShot(form, QStringLiteral("betragsaufteilung-3.png"));

    // Back, change the first amount in the grid, forward: all totals anew.
    QTest::mouseClick(form.backButton(), Qt::LeftButton);
    ASSERT_EQ(logic.step(), 2);
    // An edit made directly in the grid cell reaches the logic: 20 replaces 10, giving 25,50 with
    // one piece at index 4 and none at index 5.
    form.grid()->item(0, 2)->setText(QStringLiteral("20"));
    QTest::mouseClick(form.nextButton(), Qt::LeftButton);
    EXPECT_EQ(form.totalLabel()->text(), QStringLiteral("25,50EUR"));
    EXPECT_EQ(form.pieceLabel(4)->text(), QStringLiteral("1"));
    EXPECT_EQ(form.pieceLabel(5)->text(), QStringLiteral("0"));

    QTest::mouseClick(form.printButton(), Qt::LeftButton);
    EXPECT_EQ(viewer.shown.size(), 1);
    // Finish closes the form after the list has been shown.
    QTest::mouseClick(form.finishButton(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
} // namespace quendo::test
