#include "support/adminrun.h"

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

    // A refusal still gives its German reason.
    const AdminRun refused = runAdmin({"register", "list", "--dir", dir, "--client", "4711"}, {home.path(), {}, true});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(refused.err.isEmpty());
}

} // namespace
} // namespace quendo::test
