#include "support/adminrun.h"

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

TEST(AdminOutput, SuccessPrintsTheResultAndNothingElse)
{
    ASSERT_TRUE(QFileInfo(adminExecutable()).isExecutable()) << adminExecutable().toStdString();
    QTemporaryDir home;
    const QString dir = home.path() + "/quendo";

    const AdminRun demo = runAdmin({"demo", dir}, {home.path(), {}, true});
    EXPECT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    EXPECT_EQ(demo.err, QString()) << "nothing but the tool's own messages";
    EXPECT_FALSE(demo.out.isEmpty());

    const AdminRun list = runAdmin({"register", "list", "--dir", dir, "--client", "1000"}, {home.path(), {}, true});
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_EQ(list.err, QString());

    // The boxes a command shows on its way ("Das Geschäftsjahr ... wurde angelegt.")
    // are no result: a success prints its result on stdout and nothing on stderr.
    const QString year = QString::number(QDate::currentDate().year() + 1);
    const AdminRun added =
        runAdmin({"year", "add", "--dir", dir, "--client", "1000", "--year", year, "--ja"}, {home.path(), {}, true});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.err, QString());
    EXPECT_FALSE(added.out.isEmpty());

    // A refusal still gives its German reason.
    const AdminRun refused = runAdmin({"register", "list", "--dir", dir, "--client", "4711"}, {home.path(), {}, true});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(refused.err.isEmpty());
}

} // namespace
} // namespace quendo::test
