// The client screen opens the program settings through the main window's
// action, so the screen needs no link to the update.

#include "update/ui/programparametersaction.h"

#include "app/datamodule.h"
#include "masterdata/clientmaster.h"
#include "masterdata/ui/tedtmand.h"
#include "support/recordingsyslog.h"
#include "support/scripteddialogs.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

// Finds the button by its visible text. Returns null when the form has no such button.
QPushButton *configureButton(const QWidget &form)
{
    for (QPushButton *button : form.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("... Einrichtungsart konfigurieren."))
            return button;
    }
    return nullptr;
}

TEST(ClientScreenButton, OpensTheProgramSettingsOfTheMainWindow)
{
    TempInstallation install;
    ASSERT_TRUE(install.isValid());
    app::SessionContext session = install.session();
    session.clientDir = install.clientDir();
    ScriptedPrompts prompts;
    RecordingSysLog sysLog;
    ScriptedDialogs dialogs;
    app::TDatamodule1 dataModule(session, prompts, sysLog);
    masterdata::ClientMaster logic(session, prompts, sysLog, dataModule);
    ASSERT_TRUE(logic.open());
    ui::FormLook look;
    look.programDir = install.programDir();
    look.userSettings = app::userSettingsFile(install.programDir() + QStringLiteral("/user.ini"));

    QMainWindow window;
    int opened = 0;
    // The window owns the action. Its object name is the only thing the test gives the form to
    // link it to the settings.
    auto *action = new QAction(&window);
    action->setObjectName(update::ui::kProgramParametersAction);
    QObject::connect(action, &QAction::triggered, [&opened] { ++opened; });
    {
        // The inner scope destroys the form before the window it is parented to.
        masterdata::ui::TEdtMAND form(logic, session, dialogs, look, &window);
        form.show();
        QPushButton *button = configureButton(form);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        button->click();
        EXPECT_EQ(opened, 1);
    }
    // Without the action (a screen test without the shell) the button is not offered.
    masterdata::ui::TEdtMAND alone(logic, session, dialogs, look);
    alone.show();
    ASSERT_NE(configureButton(alone), nullptr);
    EXPECT_FALSE(configureButton(alone)->isVisible());
}

} // namespace
} // namespace quendo::test
