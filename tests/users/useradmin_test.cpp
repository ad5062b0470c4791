/*
 * Runs the quendo-admin executable as a separate process against the test installation and checks
 * its user commands add, grant, passwd and list. Each run yields an exit code, standard output and
 * standard error. Successful runs are then proven through the same login and client-choice logic
 * the program uses. Refused runs are proven by showing that the user table is unchanged.
 */
#include "usersfixture.h"

#include "app/clientchoice.h"
#include "app/login.h"
#include "app/presence.h"
#include "users/usersearch.h"
#include "support/adminrun.h"

#include "store/changejournal.h"
#include "support/journalrows.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace quendo::test {
namespace {


class UserAdminTest : public UsersTest
{
protected:
    // Writes the password and a newline to a file in the program directory, overwriting any
    // earlier content, so the tool reads it through --password-file and never from the command
    // line.
    QString passwordFile(const QString &password)
    {
        const QString path = inst.programDir() + "/pw.txt";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(password.toUtf8() + "\n");
        return path;
    }

    // Builds a fresh session and returns false when the password check does not reach LoggedIn. It
    // then releases the short name's presence entry and returns true only if the client choice
    // accepts enr. A user without a granted client therefore fails at the second step.
    bool logsIn(const QString &kbz, const QString &password, const QString &enr)
    {
        app::SessionContext s = freshSession();
        app::LoginLogic login(s, prompts, sysLog);
        if (login.OKBtnClick(kbz, password) != app::LoginLogic::State::LoggedIn)
            return false;
        app::releasePresence(inst.programDir(), kbz, nullptr);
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
    // The output of add must not echo the password read from the file.
    EXPECT_FALSE(run.out.contains("kassen-pw"));
    EXPECT_EQ(userField("KAS", "BIS"), "31.12.2030");
    // The user now exists with a password but has no client slot, so the client choice refuses
    // 9996.
    EXPECT_FALSE(logsIn("KAS", "kassen-pw", "9996")) << "no client yet";

    run = runAdmin({"user", "grant", "--dir", dir, "--kbz", "KAS", "--client", "9996", "--profile", "Kasse"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Granting with a profile writes the client number into the first slot, F1, of the user row.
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
    // The list is tab separated: short name, name, first name, valid-until date, then the granted
    // clients. Neither a hash marker nor any password text may appear in it.
    EXPECT_TRUE(run.out.contains("KAS\tKasse\tKarla\t31.12.2030\t9996")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("argon2")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("pw"));
}

// quendo-admin asks for no login: its changes name the account that ran it.
// And the list shows every granted slot, also those of Kasse_User2.DB.
TEST_F(UserAdminTest, ChangesAreJournaledWithTheAccountAndTheListShowsEverySlot)
{
    const QString dir = inst.programDir();
    const qint64 before = journalEnd(dir);
    AdminRun run = runAdmin(
        {"user", "add", "--dir", dir, "--kbz", "KAS", "--name", "Kasse", "--password-file", passwordFile("kassen-pw")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = runAdmin({"user", "grant", "--dir", dir, "--kbz", "KAS", "--client", "9996", "--all", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString()) << "a success prints its result only";

    // The expected actor is built from the login name of the effective user. Every journal row
    // written by both runs must carry it.
    const passwd *entry = getpwuid(geteuid());
    const QString actor = QStringLiteral("quendo-admin (%1)").arg(QString::fromLocal8Bit(entry->pw_name));
    const QVector<store::journal::Entry> rows = journalRowsAfter(dir, before);
    ASSERT_FALSE(rows.isEmpty());
    for (const store::journal::Entry &e : rows)
        EXPECT_EQ(e.user, actor) << e.table.toStdString();

    {
        // This second-table row is written directly, without the tool, holding slots 6 and 25. The
        // list must read it and append those clients after slot 1, giving 9996,1000,2000.
        store::Table users2;
        users2.setDirectory(dir);
        users2.setTableName(store::tables::kUser2);
        users2.open();
        users2.append();
        users2.fieldByName("USERID").setInteger(userField("KAS", "INTNR").toLongLong());
        users2.fieldByName("F6").setString("1000");
        users2.fieldByName("F25").setString("2000");
        ASSERT_TRUE(users2.post());
    }
    run = runAdmin({"user", "list", "--dir", dir});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("\t9996,1000,2000\n")) << run.out.toStdString();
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
    // Exit code 1 is a refusal by the tool's own checks. A grant with neither --profile nor --all
    // is expected to exit with 2 and name --profile in its message.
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
    // The administrator's hash is read before the runs, so the refused passwd and grant can be
    // shown to leave it unchanged. Afterwards only one user exists, so the refused add wrote
    // nothing.
    const QString adminHash = userField("ADMIN", "PASS");
    for (const Case &c : cases) {
        const AdminRun run = runAdmin(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        // A refusal prints nothing on standard output.
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_EQ(userField("ADMIN", "PASS"), adminHash);
    EXPECT_EQ(users::searchUsers(dir).size(), 1);
}

} // namespace
} // namespace quendo::test
