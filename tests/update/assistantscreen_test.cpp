// The assistant's window: the four steps with their head lines, the buttons
// the steps enable, Enter on every step, and pictures of the steps.

#include "updatefixture.h"

#include "update/ui/tinetassis.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace quendo::test {
namespace {

// Adds to the update fixture what a shown window needs: a form look, waiting, pictures and key
// presses.
class AssistantScreen : public UpdateFixture
{
protected:
    ui::FormLook look() const
    {
        ui::FormLook look;
        look.programDir = programDir();
        // Keeps the form's user settings in a file in the fixture's directory.
        look.userSettings = app::userSettingsFile(m_dir.path() + QStringLiteral("/user.ini"));
        return look;
    }
    static void waitFor(const std::function<bool()> &condition)
    {
        // Polls every 10 ms for at most 10 s and then returns either way. Callers assert the
        // condition afterwards.
        const QDeadlineTimer deadline(10000);
        while (!condition() && !deadline.hasExpired())
            QTest::qWait(10);
    }
    static void shoot(QWidget &form, const char *name)
    {
        const QString dir = QStringLiteral("/work/shots/update");
        // Pictures are written only when the folder can be created; otherwise the step is skipped
        // without failing the test.
        if (QDir().mkpath(dir))
            form.grab().save(dir + QLatin1Char('/') + QLatin1String(name));
    }
    static void pressEnter(QWidget &form)
    {
        // Return goes to the widget that has focus, as a real key press would, so default-button
        // handling decides what it triggers. With nothing focused, the form itself gets the key.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QTest::keyClick(target, Qt::Key_Return);
    }
};

TEST_F(AssistantScreen, FourStepsWithEnterToTheHandOver)
{
    publish();
    update::UpdateEnvironment env = environment();
    // Replaces starting the installer, so the hand-over records the command line instead of
    // running anything.
    env.start = [this](const QString &program, const QStringList &arguments, const QString &) {
        m_started = QStringList{program} + arguments;
        return true;
    };
    update::UpdateAssistant logic(env);
    update::ui::TINETAssis form(logic, QStringLiteral("ADMIN"), look());
    form.setDelays(200, 0);
    form.show();
    // Activating the window gives it a focus widget for pressEnter to aim at.
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("INTERNET - Updateassistent - Benutzer: ADMIN"));
    EXPECT_EQ(form.headLine()->text(), QStringLiteral("Schritt 1 von 4 - Prüfen der Internetverbindung"));
    EXPECT_FALSE(form.backButton()->isEnabled());
    EXPECT_FALSE(form.nextButton()->isEnabled());
    EXPECT_TRUE(form.checkButton()->isDefault());

    pressEnter(form); // "&Verbindung prüfen"
    EXPECT_TRUE(logic.connectionActive());
    EXPECT_TRUE(form.nextButton()->isDefault());
    shoot(form, "schritt1.png");

    pressEnter(form); // weiter
    EXPECT_EQ(form.page(), 2);
    EXPECT_EQ(form.headLine()->text(), QStringLiteral("Schritt 2 von 4 - Prüfen der Programmversionen"));
    // While the versions are read, a second Enter neither goes on nor cancels.
    EXPECT_FALSE(form.nextButton()->isEnabled());
    pressEnter(form);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.page(), 2);
    // The versions are read in the background, so next is only enabled some time after the page
    // opens.
    waitFor([&] { return form.nextButton()->isEnabled(); });
    ASSERT_TRUE(form.nextButton()->isEnabled());
    EXPECT_FALSE(form.backButton()->isEnabled());
    shoot(form, "schritt2.png");

    pressEnter(form); // weiter
    EXPECT_EQ(form.page(), 3);
    EXPECT_EQ(form.headLine()->text(), QStringLiteral("Schritt 3 von 4 - Download der Programme"));
    EXPECT_TRUE(form.downloadButton()->isDefault());
    pressEnter(form); // "&Download starten"
    ASSERT_TRUE(logic.downloadSucceeded()) << logic.statusBar().toStdString();
    EXPECT_FALSE(form.downloadButton()->isEnabled());
    EXPECT_TRUE(form.nextButton()->isDefault());
    shoot(form, "schritt3.png");

    pressEnter(form); // weiter
    EXPECT_EQ(form.page(), 4);
    EXPECT_EQ(form.headLine()->text(), QStringLiteral("Schritt 4 von 4 - Fertigstellen des Updates"));
    EXPECT_FALSE(form.nextButton()->isEnabled());
    EXPECT_TRUE(form.finishButton()->isDefault());
    shoot(form, "schritt4.png");

    pressEnter(form); // fertigstellen
    // Finishing after a successful download ends the program. It frees the user exactly once and
    // starts the installer with /silent as the first of its two arguments.
    EXPECT_EQ(form.result(), update::ui::TINETAssis::kEndProgram);
    EXPECT_EQ(m_freedUsers, 1);
    ASSERT_EQ(m_started.size(), 3);
    EXPECT_EQ(m_started.at(1), QStringLiteral("/silent"));
}

TEST_F(AssistantScreen, FailedStepsShowTheirStatus)
{
    // Step 1 fails at once because the description address answers 404.
    m_server.serve("/kasseupdate.ini", {404, "Not Found", "weg"});
    update::UpdateAssistant logic(environment());
    update::ui::TINETAssis form(logic, QStringLiteral("ADMIN"), look());
    form.show();
    form.checkButton()->click();
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("FEHLER : 404 Not Found"));
    EXPECT_FALSE(form.nextButton()->isEnabled());
    shoot(form, "schritt1-fehler.png");

    // A refused download ends with "fertigstellen", which only closes.
    QByteArray tampered = installerBytes();
    // The description is made from the untouched bytes, while the server delivers the bytes with
    // one extra character. The download check therefore refuses them.
    tampered.append('!');
    const update::UpdateDescription description = describe(installerBytes());
    publish(description, {200, "OK", tampered});
    update::UpdateAssistant second(environment());
    update::ui::TINETAssis again(second, QStringLiteral("ADMIN"), look());
    again.setDelays(0, 0);
    again.show();
    again.checkButton()->click();
    again.nextButton()->click();
    waitFor([&] { return again.nextButton()->isEnabled(); });
    again.nextButton()->click();
    again.downloadButton()->click();
    EXPECT_FALSE(again.nextButton()->isEnabled());
    EXPECT_TRUE(again.finishButton()->isDefault());
    shoot(again, "schritt3-fehler.png");
    again.finishButton()->click();
    // After a refused download, finish only accepts the dialog: no end of the program and no freed
    // user.
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(m_freedUsers, 0);
}

} // namespace
} // namespace quendo::test
