/*
 * Checks the start-up helpers that find the program directory and the database connection, prepare
 * the working folders and detect edition markers. programDirectoryFrom and databaseFrom look at
 * the command line first and the environment second; databaseFrom also falls back to a stored
 * setting. Each returns a DirectoryResult whose ok(), path, message and protocolLine the tests
 * check. The prepare*Directory helpers run against temporary folders to check creation with
 * parents, the mode of the private folder, refusal of unsafe folders and the fixed German texts
 * used when creation fails. The fixture gives each test two fresh temporary folders.
 */
#include "app/environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace quendo::app {
namespace {

// Creates an empty file at path, or truncates an existing one. The ASSERT only returns from this
// helper, so a failed open does not stop the calling test.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class EnvironmentTest : public ::testing::Test
{
protected:
    // The environment holds only QUENDO_DIR, so no variable from the real process can affect the
    // lookup.
    QProcessEnvironment environmentWith(const QString &dir) const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("QUENDO_DIR"), dir);
        return environment;
    }

    // dir is the folder the tests look up or create things in; other is a second existing folder,
    // used as the environment value that must lose and as a link target.
    QTemporaryDir dir;
    QTemporaryDir other;
};

TEST_F(EnvironmentTest, ProgramDirectoryFromArgumentOrEnvironment)
{
    const QString program = QStringLiteral("quendo");
    const QProcessEnvironment none;

    EXPECT_EQ(programDirectoryFrom({program, QStringLiteral("--dir"), dir.path()}, none).path, dir.path());
    // A trailing slash in the --dir= form is dropped: dir.path() plus "/" still comes back as
    // dir.path().
    EXPECT_EQ(programDirectoryFrom({program, QStringLiteral("--dir=") + dir.path() + QStringLiteral("/")}, none).path,
              dir.path());
    EXPECT_EQ(programDirectoryFrom({program}, environmentWith(dir.path())).path, dir.path());
    // The argument wins over the environment.
    EXPECT_EQ(programDirectoryFrom({program, QStringLiteral("--dir"), dir.path()}, environmentWith(other.path())).path,
              dir.path());
}

TEST_F(EnvironmentTest, DatabaseFromArgumentEnvironmentOrSettingAndNeverAPasswordInTheSetting)
{
    const QString program = QStringLiteral("quendo");
    QProcessEnvironment withVariable;
    withVariable.insert(QStringLiteral("QUENDO_DB"), QStringLiteral("service=umgebung"));
    const QProcessEnvironment none;
    // environment is a reference; this works because both referenced environments outlive the
    // loop. The rows check this order: --db (split or joined form) wins over QUENDO_DB, which wins
    // over the setting. A setting carrying a password, as password= or as user:password@ in a URL,
    // is refused, while a URL with only a user passes.
    const struct
    {
        QStringList arguments;
        const QProcessEnvironment &environment;
        QString setting;
        QString expected; // empty with error: refused
        bool error;
    } cases[] = {
        {{program}, none, {}, {}, false},
        {{program}, none, QStringLiteral("service=kasse"), QStringLiteral("service=kasse"), false},
        {{program}, withVariable, QStringLiteral("service=kasse"), QStringLiteral("service=umgebung"), false},
        {{program, QStringLiteral("--db"), QStringLiteral("host=a dbname=b")}, withVariable, {}, QStringLiteral("host=a dbname=b"), false},
        {{program, QStringLiteral("--db=service=x")}, withVariable, {}, QStringLiteral("service=x"), false},
        {{program, QStringLiteral("--db")}, none, {}, {}, true},
        {{program}, none, QStringLiteral("host=db user=kasse password=geheim"), {}, true},
        {{program}, none, QStringLiteral("postgresql://kasse:geheim@db/kasse"), {}, true},
        {{program}, none, QStringLiteral("postgresql://kasse@db/kasse"), QStringLiteral("postgresql://kasse@db/kasse"), false},
    };
    for (const auto &c : cases) {
        const DirectoryResult r = databaseFrom(c.arguments, c.environment, c.setting);
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + " | " + c.setting.toStdString());
        // ok() must be false in exactly the error rows; when this check fails, the streamed
        // message shows why.
        EXPECT_EQ(!r.ok(), c.error) << r.message.toStdString();
        // The path is compared only for accepted rows, because nothing is expected of a refused
        // row's path.
        if (!c.error)
            EXPECT_EQ(r.path, c.expected);
        // A refused setting's message never repeats the password.
        EXPECT_FALSE(r.message.contains(QStringLiteral("geheim")));
    }
}

TEST_F(EnvironmentTest, ProgramDirectoryMissingOrAbsentIsAnError)
{
    const QString program = QStringLiteral("quendo");
    const QProcessEnvironment none;
    // Four inputs must fail: neither argument nor variable, --dir with no value, a folder that
    // does not exist and an empty --dir= value.
    for (const QStringList &arguments :
         {QStringList{program}, QStringList{program, QStringLiteral("--dir")},
          QStringList{program, QStringLiteral("--dir"), dir.filePath(QStringLiteral("gibtsnicht"))},
          QStringList{program, QStringLiteral("--dir=")}}) {
        const DirectoryResult result = programDirectoryFrom(arguments, none);
        EXPECT_FALSE(result.ok()) << arguments.join(QLatin1Char(' ')).toStdString();
        // A failure must also carry a message to show.
        EXPECT_FALSE(result.message.isEmpty());
    }
}

TEST_F(EnvironmentTest, PrivateAndAppDataDirectoriesAreCreatedWithParents)
{
    // The helper appends quendo to the base and creates the missing parents tmp and user along the
    // way.
    const DirectoryResult priv = preparePrivateDirectory(dir.filePath(QStringLiteral("tmp/user")));
    ASSERT_TRUE(priv.ok()) << priv.message.toStdString();
    EXPECT_EQ(priv.path, dir.filePath(QStringLiteral("tmp/user/quendo")));
    EXPECT_TRUE(QFileInfo(priv.path).isDir());
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(priv.path).constData(), &st), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits, so the folder must be exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    const DirectoryResult appData = prepareAppDataDirectory(dir.filePath(QStringLiteral("home/.config")));
    ASSERT_TRUE(appData.ok()) << appData.message.toStdString();
    // The app-data helper appends a fixed two-level path under the given base.
    EXPECT_EQ(appData.path, dir.filePath(QStringLiteral("home/.config/Vornal/Kasse")));
    EXPECT_TRUE(QFileInfo(appData.path).isDir());

    // An existing directory is fine as it is.
    EXPECT_TRUE(preparePrivateDirectory(dir.filePath(QStringLiteral("tmp/user"))).ok());
}

TEST_F(EnvironmentTest, PrivateDirectoryOfAnotherUserOrOpenToOthersIsRefused)
{
    const QString base = dir.filePath(QStringLiteral("shared"));
    const QString folder = base + QStringLiteral("/quendo");
    struct Case
    {
        const char *what;
        uid_t owner;
        mode_t mode;
        bool refused;
    };
    // An own folder passes as long as group and others cannot write to it: 0755 passes, 0770 and
    // 0777 are refused. A folder owned by uid 65534 is refused even at 0700.
    const Case cases[] = {{"own, 0700", ::geteuid(), 0700, false},
                          {"own, 0755", ::geteuid(), 0755, false},
                          {"own, 0777", ::geteuid(), 0777, true},
                          {"own, 0770", ::geteuid(), 0770, true},
                          {"another user's, 0700", 65534, 0700, true}};
    for (const Case &c : cases) {
        // Each case starts from a new folder, so mode and owner cannot carry over from the
        // previous case.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        // A gid of -1 makes chown change only the owner and leave the group as it is.
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), c.owner, static_cast<gid_t>(-1)), 0);
        const DirectoryResult result = preparePrivateDirectory(base);
        EXPECT_EQ(!result.ok(), c.refused) << c.what;
        if (c.refused) {
            EXPECT_TRUE(result.message.contains(folder)) << result.message.toStdString();
            // A refusal gives both a user message naming the folder and a protocol line with the
            // fixed fatal-error prefix.
            EXPECT_TRUE(result.protocolLine.startsWith(QStringLiteral("Fataler Fehler! HauptPGM - "))) << c.what;
        }
    }
    // A link in its place, even to a folder of our own, is no private folder.
    QDir(folder).removeRecursively();
    // On Unix QFile::link makes a symbolic link. Here it points at other, an existing folder of
    // the current user, yet it must still be refused.
    ASSERT_TRUE(QFile::link(other.path(), folder));
    EXPECT_FALSE(preparePrivateDirectory(base).ok());
}

TEST_F(EnvironmentTest, DirectoriesThatCannotBeCreatedGiveTheirTexts)
{
    // A plain file where a folder is needed makes every prepare call fail, because no directory
    // can be made at it or below it.
    const QString blocker = dir.filePath(QStringLiteral("datei"));
    touch(blocker);

    const DirectoryResult priv = preparePrivateDirectory(blocker);
    EXPECT_EQ(priv.message, QStringLiteral("Es konnte kein temporäres Datenverzeichnis angelegt werden. Abbruch!"));
    EXPECT_EQ(priv.protocolLine, QStringLiteral("Fataler Fehler! HauptPGM - Temporäres Datenverzeichnis nicht anlegbar"));

    const DirectoryResult appData = prepareAppDataDirectory(blocker);
    EXPECT_EQ(appData.message, QStringLiteral("Das Programmverzeichnis (AppData) konnte nicht erzeugt werden. Abbruch!"));
    // Of the four helpers, only the app-data one reports failure without a protocol line.
    EXPECT_TRUE(appData.protocolLine.isEmpty());

    // The event-log and split helpers get their full path, so the failing folder lies two levels
    // below the file.
    const DirectoryResult eventLog = prepareEventLogDirectory(blocker + QStringLiteral("/Kasse/Kasse_EventLog"));
    EXPECT_EQ(eventLog.message, QStringLiteral("Es konnte kein Event-Log-Verzeichnis angelegt werden. Abbruch!"));
    EXPECT_EQ(eventLog.protocolLine, QStringLiteral("Fataler Fehler! HauptPGM - Event-Log-Verzeichnis nicht anlegbar"));

    const DirectoryResult split = prepareSplitDirectory(blocker + QStringLiteral("/Kasse/Kasse_Aufteilung"));
    EXPECT_EQ(split.message, QStringLiteral("Es konnte kein Kasse-Aufteilungs-Verzeichnis angelegt werden. Abbruch!"));
    EXPECT_EQ(split.protocolLine,
              QStringLiteral("Fataler Fehler! HauptPGM - Kasse-Aufteilung-Verzeichnis nicht anlegbar"));
}

TEST_F(EnvironmentTest, EditionMarkersAreFoundIgnoringLetterCase)
{
    // An empty folder sets none of the five flags.
    EditionFlags none = detectEditionMarkers(dir.path());
    EXPECT_FALSE(none.tesmo || none.sunnek || none.lirvana || none.scaling || none.olvenar);

    touch(dir.filePath(QStringLiteral("tesmotool.dll")));
    touch(dir.filePath(QStringLiteral("KASSE_SCALINGTOOL.DLL")));
    touch(dir.filePath(QStringLiteral("OLVENARTOOL.DLL")));
    // Because a folder with the marker's name must not count, lirvana stays false.
    QDir(dir.path()).mkdir(QStringLiteral("LIRVANATOOL.DLL")); // a folder is no marker

    // Case does not matter: lower-case tesmotool.dll sets tesmo and upper-case
    // KASSE_SCALINGTOOL.DLL sets scaling. The test still expects olvenar to be false despite
    // OLVENARTOOL.DLL being present.
    const EditionFlags flags = detectEditionMarkers(dir.path());
    EXPECT_TRUE(flags.tesmo);
    EXPECT_TRUE(flags.scaling);
    EXPECT_FALSE(flags.sunnek);
    EXPECT_FALSE(flags.lirvana);
    EXPECT_FALSE(flags.olvenar);
}

} // namespace
} // namespace quendo::app
