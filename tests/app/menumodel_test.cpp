/*
 * Tests how SetMenuItems enables or disables main menu, button menu and button entries from the
 * rights row of the session's user and client. Other tests check that buildMainMenu gives each
 * entry its rights code, that applyEditions hides the entries of editions not in use, and that
 * statusTexts formats the status bar panes. The rights table is changed through setRight or the
 * table files in the installation's program directory before SetMenuItems runs. The two helpers
 * read the model only through entries, find and at.
 */
#include "shellfixture.h"

#include "app/menumodel.h"

#include "store/memtable.h"

namespace quendo::test {
namespace {

using app::MenuModel;
using app::MenuPlace;

// Returns the captions of enabled, non-separator entries at one place, in model order.
QStringList enabledCaptions(const MenuModel &menu, MenuPlace place)
{
    QStringList result;
    for (const app::MenuEntry &e : menu.entries()) {
        if (e.place == place && !e.separator && e.enabled)
            result << e.caption;
    }
    return result;
}

bool allEnabled(const MenuModel &menu, MenuPlace place, const QString &caption)
{
    const QVector<int> found = menu.find(place, caption);
    // Starts false when nothing matches, so a caption that is not found never counts as enabled;
    // otherwise every match must be enabled.
    bool all = !found.isEmpty();
    for (int i : found)
        all = all && menu.at(i).enabled;
    return all;
}

class SetMenuItemsTest : public ShellTest
{
protected:
    // Taken from the installation so its user and client match the rights row that setRight
    // changes.
    app::SessionContext session = inst.session();
    MenuModel menu = app::buildMainMenu();
};

TEST_F(SetMenuItemsTest, NoAccessOnCode21DisablesEveryEntryWithThatCode)
{
    // Per the test name, this value in field 21 of the rights row means no access for code 21.
    setRight("9996", 1, "21", 1);
    app::SetMenuItems(menu, session);
    for (const app::MenuEntry &e : menu.entries()) {
        if (!e.separator) {
            // Each non-separator entry is disabled exactly when its code is 21, whatever its
            // place.
            EXPECT_EQ(e.enabled, e.code != 21) << e.caption.toStdString();
        }
    }
    EXPECT_FALSE(allEnabled(menu, MenuPlace::MainMenu, "Kassenzeilen Erfassen"));
    EXPECT_FALSE(allEnabled(menu, MenuPlace::MainMenu, "&Quittung"));
    EXPECT_FALSE(allEnabled(menu, MenuPlace::ButtonMenu, "Kassenzeilen &Erfassen"));
    // The button follows its own code 20.
    EXPECT_TRUE(allEnabled(menu, MenuPlace::Button, "Erfassung"));
}

TEST_F(SetMenuItemsTest, EmptyValueDisablesAndMissingFieldKeepsTheDesignedState)
{
    // An empty value in field 11 must disable the entries carrying that code, just as a denying
    // value does.
    setRight("9996", 1, "11", QVariant());
    // A rights table of an older installation without the field for code 55.
    store::TableDef def = store::tables::userId();
    // The definition keeps every field but the one named "55".
    def.fields.removeIf([](const store::FieldDef &f) { return f.name == "55"; });
    {
        store::Table rights;
        app::openTable(rights, inst.programDir(), store::tables::kUserId);
        store::MemTable rows;
        // The rows are copied into memory before the table is recreated, because createTable
        // replaces the file together with its data.
        rows.loadFrom(rights);
        rights.close();
        store::createTable(inst.programDir(), store::tables::kUserId, def);
        app::openTable(rights, inst.programDir(), store::tables::kUserId);
        for (rows.first(); !rows.eof(); rows.next()) {
            rights.append();
            // Only fields still in the reduced definition are copied back, so field 55 is really
            // absent afterwards.
            for (const store::FieldDef &f : def.fields)
                rights.fieldByName(f.name).setString(rows.fieldByName(f.name).asString());
            rights.post();
        }
    }
    // Disabled beforehand so the last check can show that SetMenuItems left these entries alone.
    for (int i : menu.entriesOf(app::Command::Fernwartung))
        menu.at(i).enabled = false;
    app::SetMenuItems(menu, session);
    EXPECT_FALSE(allEnabled(menu, MenuPlace::MainMenu, "K&assen"));
    EXPECT_TRUE(allEnabled(menu, MenuPlace::MainMenu, "K&onten bearbeiten"));
    // Code 55 names no field: the entry keeps the state it had.
    EXPECT_FALSE(menu.at(menu.entriesOf(app::Command::Fernwartung).first()).enabled);
}

TEST_F(SetMenuItemsTest, WithoutRightsTableOnlyTheAlwaysEnabledEntriesStay)
{
    // Without a rights table every coded entry is disabled; only four main menu entries and the
    // Ende button stay enabled.
    store::deleteTable(inst.programDir(), "Kasse_UserID.DB");
    app::SetMenuItems(menu, session);
    EXPECT_EQ(enabledCaptions(menu, MenuPlace::MainMenu),
              QStringList({"Ende", "Hilfe", "&Inhalt", "&Über Vornal Quendo' ..."}));
    EXPECT_EQ(enabledCaptions(menu, MenuPlace::Button), QStringList{"Ende"});
}

TEST_F(SetMenuItemsTest, WithoutRowForUserAndClientNothingChanges)
{
    // No rights row exists for user 99, so SetMenuItems changes nothing: the entries disabled by
    // hand stay off and the rest stay on.
    session.userIntNr = 99;
    for (int i : menu.entriesOf(app::Command::Kassen))
        menu.at(i).enabled = false;
    app::SetMenuItems(menu, session);
    EXPECT_FALSE(allEnabled(menu, MenuPlace::MainMenu, "K&assen"));
    EXPECT_TRUE(allEnabled(menu, MenuPlace::MainMenu, "Kassenzeilen Erfassen"));
}

TEST(MenuTree, EntriesCarryTheirCodesAndEditionsHideTheirEntries)
{
    MenuModel menu = app::buildMainMenu();
    struct Case
    {
        const char *caption;
        int code;
    };
    // Each caption must occur exactly once in the main menu; Hilfe carries -1, the code of entries
    // without a right of their own.
    for (const Case &c :
         {Case{"Konten/Kostenstellen/Kostenträger &importieren", 15}, Case{"Kassenabschlussbericht", 33},
          Case{"Benutzer &freigeben", 2000}, Case{"Daten&sicherung", 54},
          Case{"Vornal Fernwartung (Teamviewer) starten", 55}, Case{"Hilfe", -1}}) {
        const QVector<int> found = menu.find(MenuPlace::MainMenu, c.caption);
        ASSERT_EQ(found.size(), 1) << c.caption;
        EXPECT_EQ(menu.at(found.first()).code, c.code) << c.caption;
    }
    QStringList buttons;
    // Parent -1 selects the top-level buttons, listed in model order with their codes.
    for (int i : menu.children(MenuPlace::Button, -1))
        buttons << menu.at(i).caption + "(" + QString::number(menu.at(i).code) + ")";
    EXPECT_EQ(buttons,
              QStringList({"Stammdaten(10)", "Erfassung(20)", "Drucken(30)", "Dienstprogramme(40)", "Ende(-1)"}));

    // The first flag governs the Tesmo edition, as the second call shows; with both false, both
    // editions are hidden.
    app::applyEditions(menu, false, false);
    int hiddenTesmo = 0;
    int hiddenOlvenar = 0;
    for (const app::MenuEntry &e : menu.entries()) {
        // Entries whose parent belongs to the same edition are skipped, so a hidden submenu counts
        // once and not once per child.
        if (e.visible || (e.parent >= 0 && menu.at(e.parent).edition == e.edition))
            continue; // count the entries themselves, not what hangs under them
        if (e.edition == app::MenuEdition::Tesmo)
            ++hiddenTesmo;
        if (e.edition == app::MenuEdition::Olvenar)
            ++hiddenOlvenar;
    }
    EXPECT_EQ(hiddenTesmo, 4);
    EXPECT_EQ(hiddenOlvenar, 8);
    app::applyEditions(menu, true, false);
    EXPECT_TRUE(menu.at(menu.find(MenuPlace::MainMenu, "Tesmo Spezial").first()).visible);
}

TEST(StatusBar, PanesShowClientUserAndYear)
{
    app::SessionContext s;
    s.clientNr = "1000";
    s.clientKbz = "Muster";
    s.userKbz = "ADMIN";
    s.fiscalYear = "2024";
    // The client pane joins number and short name, the user pane is the short name alone, and the
    // year pane adds the fiscal year.
    const app::StatusTexts t = app::statusTexts(s);
    EXPECT_EQ(t.client, "Mandant: (1000) Muster");
    EXPECT_EQ(t.user, "ADMIN");
    EXPECT_EQ(t.fiscalYear, "Geschäftsjahr: 2024");
    s.fiscalYear.clear();
    // An empty fiscal year gives a fixed text instead of an empty number.
    EXPECT_EQ(app::statusTexts(s).fiscalYear, "Geschäftsjahr nicht angelegt");
}

} // namespace
} // namespace quendo::test
