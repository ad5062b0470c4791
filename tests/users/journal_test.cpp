/*
 * Checks that storing a user through the master and changing one right through the rights logic
 * each append rows to the change journal in the program directory. Rows are read only past the
 * journal end taken before each step, so rows written earlier do not count. The plain password set
 * by storeUser must never reach the journal text.
 */
#include "usersfixture.h"

#include "store/changejournal.h"
#include "support/journalrows.h"
#include "users/userrights.h"

namespace quendo::test {
namespace {

// Users and their rights live in the program directory and are journaled
// there, the password only as "***".
TEST_F(UsersTest, AddedUserAndChangedRightsAreJournaledInTheProgramDirectory)
{
    const QString dir = inst.programDir();
    store::journal::createIfMissing(dir);
    ASSERT_TRUE(store::journal::exists(dir));
    qint64 start = journalEnd(dir);
    const qint64 intNr = storeUser("KASSE", "Kasse", "Karl");

    auto rows = journalRowsAfter(dir, start);
    const auto user = journalRow(rows, "Neu", "Kasse_User", QString::number(intNr));
    EXPECT_TRUE(hasValue(user.newValues, "KBZ=KASSE")) << user.newValues.toStdString();
    EXPECT_TRUE(hasValue(user.newValues, "NAME=Kasse")) << user.newValues.toStdString();
    EXPECT_TRUE(hasValue(user.newValues, "PASS=***")) << user.newValues.toStdString();
    EXPECT_FALSE(user.newValues.contains("pw-KASSE"));
    EXPECT_TRUE(user.kasse.isEmpty());

    const users::RightsTarget target{intNr, "Kasse", "Karl", "9996", "Vorlage"};
    {
        users::UserRights rights(session, prompts, target);
        ASSERT_TRUE(rights.open());
        ASSERT_TRUE(rights.ok());
    }
    const QString key = "9996/" + QString::number(intNr);
    // The first open and ok above create the rights row, so only the change of entry 21 from 1 to
    // 2 is journaled after this mark, under the key client/internal number.
    start = journalEnd(dir);
    users::UserRights rights(session, prompts, target);
    ASSERT_TRUE(rights.open());
    rights.select(21);
    rights.ZugriffClick();
    ASSERT_TRUE(rights.ok());
    rows = journalRowsAfter(dir, start);
    ASSERT_EQ(rows.size(), 1) << journalSummary(rows).join('\n').toStdString();
    const auto changed = journalRow(rows, "Geändert", "Kasse_UserID", key);
    EXPECT_EQ(changed.oldValues, "21=1");
    EXPECT_EQ(changed.newValues, "21=2");
}

} // namespace
} // namespace quendo::test
