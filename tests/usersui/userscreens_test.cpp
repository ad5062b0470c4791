/*
 * Drives the Qt screens for users on top of the logic: the user editor, the rights tree and the
 * user search. Each test builds a form over a master or a rights object, sets values through its
 * widgets, and sends Return to a widget. It then checks the dialog result and the stored tables.
 * keepPicture saves a form as PNG only when QUENDO_SCREENSHOTS names a folder.
 */
#include "masterdataui/screenfixture.h"

#include "app/opentable.h"
#include "masterdata/ui/recordnavigator.h"
#include "store/table.h"
#include "store/tables.h"
#include "users/ui/tbenutzerrechte.h"
#include "users/ui/tedtuser.h"
#include "users/ui/tselusr.h"
#include "users/usermaster.h"
#include "users/userrights.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace quendo::test {
namespace {

using users::ui::TBenutzerrechte;
using users::ui::TEdtUser;

// Sends a press and a release of Return directly to the widget, with no event loop. The widget and
// its dialog handle Enter as they would for a typed key.
void pressEnter(QWidget *widget)
{
    QKeyEvent pressed(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &pressed);
    QKeyEvent released(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &released);
}

// With QUENDO_SCREENSHOTS set, the screens are kept as pictures to look at.
void keepPicture(QWidget *form, const QString &name)
{
    const QString dir = qEnvironmentVariable("QUENDO_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    // The folder is created if missing, and the form is shown and events processed before grab, so
    // the picture shows the laid-out widgets.
    QDir().mkpath(dir);
    form->show();
    QApplication::processEvents();
    form->grab().save(dir + "/" + name + ".png");
}

class UserScreenTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Opened here, the master stands on ADMIN, which the editor's title and fields below show.
        master = std::make_unique<users::UserMaster>(session, prompts, sysLog, *dataModule);
        ASSERT_TRUE(master->open());
    }

    // Reads a field of the ADMIN row straight from the user table, apart from the master.
    QString adminField(const QString &field)
    {
        store::Table user;
        app::openTable(user, install.programDir(), store::tables::kUser);
        user.locate("KBZ", {"ADMIN"});
        return user.fieldByName(field).asString();
    }

    std::unique_ptr<users::UserMaster> master;
};

TEST_F(UserScreenTest, UserScreenShowsTheUserWithoutHisPasswordAndEnterSaves)
{
    TEdtUser form(*master, session, prompts, look());
    EXPECT_EQ(form.windowTitle(), "Bearbeiten Nutzer und Rechte - Benutzer ADMIN");
    EXPECT_EQ(form.headerLabel()->text(), "Administrator, ");
    QStringList tabs;
    for (int i = 0; i < form.tabs()->count(); ++i)
        tabs << form.tabs()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"allgemeine Daten", "Berechtigungen I", "Berechtigungen II", "Berechtigungen III",
                                 "Berechtigungen IV", "Berechtigungen V"}));
    EXPECT_EQ(form.kbzEdit()->text(), "ADMIN");
    // Both password fields start empty and masked, so nothing of the stored hash is shown.
    for (QLineEdit *edit : {form.passwordEdit(), form.repetitionEdit()}) {
        EXPECT_EQ(edit->text(), "");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    }
    ASSERT_NE(form.slotBox(25), nullptr);
    // A slot box holds the client number as its data and shows number, two spaces and client name.
    EXPECT_EQ(form.slotBox(1)->currentData().toString(), "9996");
    EXPECT_EQ(form.slotBox(1)->currentText(), "9996  Vorlage");
    keepPicture(&form, "TEdtUser");
    form.tabs()->setCurrentIndex(1);
    keepPicture(&form, "TEdtUser-Berechtigungen");
    form.tabs()->setCurrentIndex(0);

    // The hash is read before saving so that Return with empty password fields can be shown to
    // keep it.
    const QString hash = adminField("PASS");
    form.show();
    form.vornameEdit()->setFocus();
    typeInto(form.vornameEdit(), "Anna");
    // Return in the first-name field accepts the dialog and saves. LASTCHANGE then ends with the
    // short name of the logged-in user.
    pressEnter(form.vornameEdit());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(adminField("VORNAME"), "Anna");
    EXPECT_EQ(adminField("PASS"), hash);
    EXPECT_TRUE(adminField("LASTCHANGE").endsWith("/ADMIN"));
}

TEST_F(UserScreenTest, EnterInARefusedShortNameWarnsOnceAndStays)
{
    TEdtUser form(*master, session, prompts, look());
    form.show();
    // Insert on the navigator starts a new record before name and short name are typed.
    form.navigator()->click(masterdata::ui::RecordNavigator::Button::Insert);
    form.nameEdit()->setFocus();
    typeInto(form.nameEdit(), "Admiral");
    form.kbzEdit()->setFocus();
    typeInto(form.kbzEdit(), "admin");
    // Return with a short name already in use shows exactly one warning and keeps the dialog open
    // without accepting it.
    pressEnter(form.kbzEdit());
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(prompts.texts(),
              QStringList{"Das Benutzerkürzel (admin) wurde bereits für Administrator,  (hier: ADMIN) vergeben."});
}

TEST_F(UserScreenTest, RightsScreenSetsSubtreesAndEnterStoresThem)
{
    session.olvenar = true;
    const qint64 admin = adminField("INTNR").toLongLong();
    users::UserRights rights(session, prompts, {admin, "Administrator", "", "9996", "Vorlage"});
    ASSERT_TRUE(rights.open());
    TBenutzerrechte form(rights, look());
    EXPECT_EQ(form.windowTitle(), "Zugangsberechtigungen für Mandant  - (9996) Vorlage");
    EXPECT_TRUE(visibleTexts(&form).contains("Benutzer: Administrator, "));
    EXPECT_EQ(form.tree()->topLevelItemCount(), 6);
    EXPECT_TRUE(form.okButton()->isDefault());

    // The administrator has every right, so selecting 30 checks the access action. No access then
    // spreads to 30 to 33 and leaves 10 unchanged.
    form.tree()->setCurrentItem(form.itemOf(30));
    EXPECT_TRUE(form.zugriffAction()->isChecked()) << "the administrator has every right";
    form.keinZugriffAction()->trigger();
    for (int code : {30, 31, 32, 33})
        EXPECT_EQ(form.itemOf(code)->text(1), "KEIN Zugriff") << code;
    EXPECT_EQ(form.itemOf(10)->text(1), "Zugriff");
    form.tree()->setCurrentItem(form.itemOf(31));
    // The checked action follows the state of the current item.
    EXPECT_TRUE(form.keinZugriffAction()->isChecked());

    QStringList profiles;
    // The profile menu has 20 actions, and only those holding a profile are visible.
    for (QAction *a : form.profileMenu()->actions()) {
        if (a->isVisible())
            profiles << a->text();
    }
    EXPECT_EQ(profiles, (QStringList{"Administrator", "Kasse"}));
    EXPECT_EQ(form.profileMenu()->actions().size(), 20);
    keepPicture(&form, "TBenutzerrechte");

    form.show();
    // Return on the tree triggers the default OK button and stores the rights, so 33 is saved as 1
    // and 10 stays 2.
    pressEnter(form.tree());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    store::Table ids;
    app::openTable(ids, install.programDir(), store::tables::kUserId);
    ids.setIndexFieldNames("Mandant;USERID");
    ASSERT_TRUE(ids.findKey({"9996", admin}));
    EXPECT_EQ(ids.fieldByName("33").asInteger(), 1);
    EXPECT_EQ(ids.fieldByName("10").asInteger(), 2);
}

TEST_F(UserScreenTest, UserSearchListsUsersAndEnterChooses)
{
    // Rows are internal number, name, first name and short name. Choosing the second row and
    // pressing Return yields its internal number, 3.
    users::ui::TSelUSR search({{7, "Müller", "Hans", "MUE"}, {3, "Berg", "Eva", "BER"}}, look());
    EXPECT_EQ(search.windowTitle(), "Auswahl eines Benutzers ...");
    keepPicture(&search, "TSelUSR");
    search.show();
    search.list()->setCurrentItem(search.list()->topLevelItem(1));
    pressEnter(search.list());
    EXPECT_EQ(search.result(), QDialog::Accepted);
    EXPECT_EQ(search.chosenIntNr(), 3);
}

} // namespace
} // namespace quendo::test
