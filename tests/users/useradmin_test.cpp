#include "usersfixture.h"

#include "app/clientchoice.h"
#include "app/login.h"
#include "app/presence.h"
#include "users/usersearch.h"
#include "support/adminrun.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quendo::test {
namespace {


class UserAdminTest : public UsersTest
{
protected:
    QString passwordFile(const QString &password)
    {
        const QString path = inst.programDir() + "/pw.txt";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(password.toUtf8() + "\n");
        return path;
    }

    bool logsIn(const QString &kbz, const QString &password, const QString &enr)
    {
        app::SessionContext s = freshSession();
        app::LoginLogic login(s, prompts, sysLog);
        if (login.OKBtnClick(kbz, password) != app::LoginLogic::State::LoggedIn)
            return false;
        app::releasePresence(inst.programDir(), kbz);
        app::ClientChoiceLogic choice(s, prompts, app::ClientChoiceLogic::Mode::StartUp);
        choice.FormCreate();
        choice.SetStation(enr);
        return choice.OKBtnClick() == app::ClientChoiceLogic::State::Accepted;
    }
};

TEST_F(UserAdminTest, AddedAndGrantedUserLogsInAndChoosesTheClient)
{
    ASSERT_TRUE(QFileInfo(adminExecutable()).isExecutable()) << adminExecutable().toStdString();
    const QString dir = inst.programDir();
    AdminRun run = runAdmin({"user", "add", "--dir", dir, "--kbz", "KAS", "--name", "Kasse", "--vorname", "Karla",
                             "--bis", "31.12.2030", "--password-file", passwordFile("kassen-pw")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains("kassen-pw"));
    EXPECT_EQ(userField("KAS", "BIS"), "31.12.2030");
    EXPECT_FALSE(logsIn("KAS", "kassen-pw", "9996")) << "no client yet";

    run = runAdmin({"user", "grant", "--dir", dir, "--kbz", "KAS", "--client", "9996", "--profile", "Kasse"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(userField("KAS", "F1"), "9996");
    EXPECT_TRUE(logsIn("KAS", "kassen-pw", "9996")) << prompts.texts().join("|").toStdString();
    EXPECT_FALSE(logsIn("KAS", "falsch", "9996"));

    // A password typed at the prompt (here: piped) replaces the old one.
    run = runAdmin({"user", "passwd", "--dir", dir, "--kbz", "kas"}, {{}, "neues-pw\n"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(logsIn("KAS", "kassen-pw", "9996"));
    EXPECT_TRUE(logsIn("KAS", "neues-pw", "9996"));

    run = runAdmin({"user", "list", "--dir", dir});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("KAS\tKasse\tKarla\t31.12.2030\t9996")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("argon2")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("pw"));
}

TEST_F(UserAdminTest, RefusalsChangeNothing)
{
    const QString dir = inst.programDir();
    struct Case
    {
        QStringList args;
        int exitCode;
        QString message;
    };
    const QString pw = passwordFile("x");
    const Case cases[] = {
        {{"user", "add", "--dir", dir, "--kbz", "admin", "--name", "Doppelt", "--password-file", pw}, 1,
         "Das Benutzerkürzel (admin) wurde bereits für Administrator,  (hier: ADMIN) vergeben."},
        {{"user", "grant", "--dir", dir, "--kbz", "ADMIN", "--client", "9996", "--profile", "Gibtsnicht"}, 1,
         "Das Benutzerprofil Gibtsnicht gibt es nicht."},
        {{"user", "grant", "--dir", dir, "--kbz", "ADMIN", "--client", "4711", "--all", "2"}, 1,
         "Den Mandanten 4711 gibt es nicht."},
        {{"user", "grant", "--dir", dir, "--kbz", "ADMIN", "--client", "9996"}, 2, "--profile"},
        {{"user", "passwd", "--dir", dir, "--kbz", "NIEMAND", "--password-file", pw}, 1,
         "Den Benutzer NIEMAND gibt es nicht."},
    };
    const QString adminHash = userField("ADMIN", "PASS");
    for (const Case &c : cases) {
        const AdminRun run = runAdmin(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_EQ(userField("ADMIN", "PASS"), adminHash);
    EXPECT_EQ(users::searchUsers(dir).size(), 1);
}

} // namespace
} // namespace quendo::test
