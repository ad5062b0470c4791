/*
 * Tests the rights logic for one user on client 9996. It covers the Kasse_UserID row created on
 * first opening, choices that spread to sub-entries, profiles applied only after a yes, the size
 * of the profile menu, edition flags that hide entries, and refusals when tables or fields are
 * missing. The fixture stores user KASSE with both edition flags on. stored reads the saved row
 * directly, so saved values are checked apart from what the logic holds in memory. In the table, 1
 * means no access and 2 means access.
 */
#include "usersfixture.h"

#include "app/menumodel.h"
#include "store/tablefiles.h"
#include "users/userrights.h"

namespace quendo::test {
namespace {

using Kind = ScriptedPrompts::Kind;
using users::UserRights;

class UserRightsTest : public UsersTest
{
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        // Both edition flags are on here so every entry is listed; the editions test turns them
        // off.
        intNr = storeUser("KASSE", "Kasse", "Karl");
        session.olvenar = true;
        session.tesmo = true;
    }

    users::RightsTarget target() const { return {intNr, "Kasse", "Karl", "9996", "Vorlage"}; }

    // Looks the row up by client and internal number through the two-field index.
    bool hasRow()
    {
        store::Table rights;
        app::openTable(rights, inst.programDir(), store::tables::kUserId);
        rights.setIndexFieldNames("Mandant;USERID");
        return rights.findKey({"9996", intNr});
    }

    int stored(const QString &code)
    {
        store::Table rights;
        app::openTable(rights, inst.programDir(), store::tables::kUserId);
        rights.setIndexFieldNames("Mandant;USERID");
        if (!rights.findKey({"9996", intNr}))
            return -1;
        // -1 means there is no row at all, and an empty field reads as 0, so a missing row, an
        // empty field and a stored value can be told apart.
        return rights.fieldByName(code).isNull() ? 0 : int(rights.fieldByName(code).asInteger());
    }

    qint64 intNr = 0;
};

TEST_F(UserRightsTest, FirstOpeningCreatesTheRowWithoutAnyAccessAndTheMenuFollows)
{
    UserRights rights(session, prompts, target());
    ASSERT_TRUE(rights.open());
    EXPECT_EQ(rights.caption(), "Zugangsberechtigungen für Mandant  - (9996) Vorlage");
    EXPECT_EQ(rights.header(), "Benutzer: Kasse, Karl");
    for (const users::RightsEntry &e : rights.entries())
        EXPECT_EQ(rights.state(e.code), users::kNoAccess) << e.code;
    ASSERT_TRUE(rights.ok());
    // ok stores 1 in each rights field of the table.
    for (const QString &code : store::tables::rightsCodes())
        EXPECT_EQ(stored(code), 1) << code.toStdString();

    // This user has no access anywhere, so every menu entry whose code is a rights code must be
    // disabled. Entries with negative codes are skipped.
    app::SessionContext s = session;
    s.userIntNr = intNr;
    app::MenuModel menu = app::buildMainMenu();
    app::SetMenuItems(menu, s);
    for (const app::MenuEntry &e : menu.entries()) {
        if (e.code >= 0 && store::tables::rightsCodes().contains(QString::number(e.code)))
            EXPECT_FALSE(e.enabled) << e.code;
    }
}

TEST_F(UserRightsTest, AccessChoicesChangeTheEntryAndEverythingBelowIt)
{
    struct Case
    {
        int code;
        int value;
        QList<int> changed;
    };
    // Each case gives the chosen entry and every entry that must change with it. Entry 40 pulls in
    // 1000, 2000 and 41 to 45, entry 0 also changes 55, and entry 21 changes alone.
    const Case cases[] = {
        {30, 1, {30, 31, 32, 33}},
        {32, 1, {32, 33}},
        {40, 1, {40, 1000, 2000, 45, 41, 42, 43, 44}},
        {0, 1, {0, 55}},
        {21, 1, {21}},
    };
    for (const Case &c : cases) {
        // Both directions are checked: from all access with a no-access click, and from none with
        // an access click. Entries outside the changed list keep the start value.
        for (int start : {2, 1}) {
            const int value = start == 2 ? users::kNoAccess : users::kAccess;
            UserRights rights(session, prompts, target());
            ASSERT_TRUE(rights.open());
            rights.setAll(start);
            rights.select(c.code);
            if (value == users::kNoAccess)
                rights.KeinZugriffClick();
            else
                rights.ZugriffClick();
            for (const users::RightsEntry &e : rights.entries())
                EXPECT_EQ(rights.state(e.code), c.changed.contains(e.code) ? value : start)
                    << "code " << c.code << " entry " << e.code << " start " << start;
            // cancel drops the changes, so nothing is stored between cases.
            rights.cancel();
        }
    }
}

TEST_F(UserRightsTest, ProfileChangesOnlyTheRightsItSetsAndOnlyAfterYes)
{
    // The cashier profile leaves two rights open.
    {
        // Fields 10 and 44 of the Kasse profile are emptied, so the profile does not set them.
        store::Table profile;
        app::openTable(profile, inst.programDir(), store::tables::kProfile);
        ASSERT_TRUE(profile.locate("BESCHREIBUNG", {"Kasse"}));
        profile.edit();
        profile.fieldByName("10").clear();
        profile.fieldByName("44").clear();
        profile.post();
    }
    UserRights rights(session, prompts, target());
    ASSERT_TRUE(rights.open());
    EXPECT_EQ(rights.profiles(), (QStringList{"Administrator", "Kasse"}));
    rights.setAll(users::kAccess);
    const int kasse = int(rights.profiles().indexOf("Kasse"));

    // Answering no makes ProfileClick return false and leaves every state as it was.
    prompts.answerNo();
    EXPECT_FALSE(rights.ProfileClick(kasse));
    EXPECT_EQ(rights.state(11), users::kAccess);

    prompts.clear();
    prompts.answerYes();
    EXPECT_TRUE(rights.ProfileClick(kasse));
    EXPECT_EQ(prompts.texts(Kind::Question),
              QStringList{"Möchten Sie die aktuellen Rechte des Benutzers Kasse, Karl durch das Benutzerprofil Kasse "
                          "ersetzen?"});
    // Everything was set to access before, so 10 and 44 keep access while 11 takes the profile's
    // no access.
    EXPECT_EQ(rights.state(10), users::kAccess) << "not set by the profile";
    EXPECT_EQ(rights.state(44), users::kAccess) << "not set by the profile";
    EXPECT_EQ(rights.state(11), users::kNoAccess);
    EXPECT_EQ(rights.state(21), users::kAccess);
    EXPECT_EQ(stored("21"), 1) << "nothing is stored before OK";
    ASSERT_TRUE(rights.ok());
    EXPECT_EQ(stored("21"), 2);
    EXPECT_EQ(stored("11"), 1);
    // After ok, 10 is stored as 2, the value kept from before the profile was applied.
    EXPECT_EQ(stored("10"), 2);
}

TEST_F(UserRightsTest, ProfileMenuShowsAtMostTwentyProfiles)
{
    {
        store::Table profile;
        app::openTable(profile, inst.programDir(), store::tables::kProfile);
        // Twenty-two profiles P00 to P21 are added to the two that exist. The menu still holds
        // only kProfileMenuSize of them, with Administrator first.
        for (int i = 0; i < 22; ++i) {
            profile.append();
            profile.fieldByName("INTNR").setInteger(10 + i);
            profile.fieldByName("BESCHREIBUNG").setString(QString("P%1").arg(i, 2, 10, QChar('0')));
            profile.post();
        }
    }
    UserRights rights(session, prompts, target());
    ASSERT_TRUE(rights.open());
    EXPECT_EQ(rights.profiles().size(), users::kProfileMenuSize);
    EXPECT_EQ(rights.profiles().first(), "Administrator");
}

TEST_F(UserRightsTest, EditionsHideTheirEntriesAndOkLeavesThemAlone)
{
    // With both flags off, entries 18, 33 and 44 are hidden while 32 stays.
    session.olvenar = false;
    session.tesmo = false;
    UserRights rights(session, prompts, target());
    ASSERT_TRUE(rights.open());
    QList<int> codes;
    for (const users::RightsEntry &e : rights.entries())
        codes << e.code;
    for (int hidden : {18, 33, 44})
        EXPECT_FALSE(codes.contains(hidden)) << hidden;
    EXPECT_TRUE(codes.contains(32));
    rights.setAll(users::kAccess);
    // ok with all access stores 2 for 32. The hidden 33 and 44 keep 1, the value every new row
    // starts with.
    ASSERT_TRUE(rights.ok());
    EXPECT_EQ(stored("32"), 2);
    EXPECT_EQ(stored("33"), 1);
    EXPECT_EQ(stored("44"), 1);
}

TEST_F(UserRightsTest, MissingTablesAndFieldsStopBeforeAnythingChanges)
{
    struct Case
    {
        QLatin1String table;
        bool dropField; // the table stays, without the field "55"
        QString warning;
    };
    const Case cases[] = {
        {store::tables::kUserId, false, "Datei Benutzerrechte nicht gefunden."},
        {store::tables::kProfile, false, "Datei Benutzerprofile nicht gefunden."},
        {store::tables::kUserId, true,
         "In der Datei Benutzerrechte (Kasse_UserID.DB) fehlt das Feld 55 für das Recht \"Vornal Fernwartung "
         "(Teamviewer)\". Die Rechte können nicht bearbeitet werden."},
        {store::tables::kProfile, true,
         "In der Datei Benutzerprofile (Kasse_Profile.DB) fehlt das Feld 55 für das Recht \"Vornal Fernwartung "
         "(Teamviewer)\". Die Rechte können nicht bearbeitet werden."},
    };
    for (const Case &c : cases) {
        // Each case points the session's program directory at its own installation, so the shared
        // one is untouched.
        TempInstallation other;
        session.programDir = other.programDir();
        store::deleteTable(other.programDir(), c.table);
        // The table is recreated from its definition without field 55, so the check of every
        // rights field must fail on that field by name.
        if (c.dropField) {
            store::TableDef def =
                c.table == store::tables::kUserId ? store::tables::userId() : store::tables::profile();
            def.fields.removeIf([](const store::FieldDef &f) { return f.name == u"55"; });
            store::createTable(other.programDir(), c.table, def);
        }
        // Returns -1 when Kasse_UserID is absent and otherwise its record count; the count must
        // match before and after the refused open.
        const auto rows = [&] {
            if (!store::tableExists(other.programDir(), store::tables::kUserId))
                return -1;
            store::Table ids;
            app::openTable(ids, other.programDir(), store::tables::kUserId);
            return ids.recordCount();
        };
        const int before = rows();
        prompts.clear();
        UserRights rights(session, prompts, target());
        EXPECT_FALSE(rights.open());
        EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{c.warning});
        EXPECT_EQ(rows(), before) << "no row appended";
    }
}

} // namespace
} // namespace quendo::test
