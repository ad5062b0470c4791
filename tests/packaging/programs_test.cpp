// What the package shows of the programs: `quendo-admin help` and the manual
// page come from one table, --version says what the about box says, and the
// desktop files pass the desktop's own checks.

#include "app/version.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

struct ProcessRun
{
    // -1 stands for a run that timed out or did not exit normally.
    int exitCode = -1;
    QString out;
    QString err;
};

ProcessRun run(const QString &program, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the GUI program start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Under AddressSanitizer, leak reports at exit would otherwise change the exit code and stderr
    // that the tests compare.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ProcessRun result;
    // If the program has not exited after two minutes, the run is reported as -1 with no output.
    if (!process.waitForFinished(120000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Paths come from build definitions, so the tests run the freshly built binaries.
const QString kAdmin = QStringLiteral(QUENDO_ADMIN_EXECUTABLE);
const QString kQuendo = QStringLiteral(QUENDO_EXECUTABLE);

// The roff of the manual page back to plain text.
QString plain(QString roff)
{
    // Undoes the roff escapes so help's lines can be compared as plain text; for example
    // quendo\-admin becomes quendo-admin.
    roff.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    roff.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    roff.replace(QStringLiteral("\\&"), QString());
    return roff;
}

TEST(AdminManual, EveryCommandOfHelpIsInTheManualPageWithItsTextAndAnExample)
{
    const ProcessRun help = run(kAdmin, {QStringLiteral("help")});
    const ProcessRun man = run(kAdmin, {QStringLiteral("--man")});
    ASSERT_EQ(help.exitCode, 0) << help.err.toStdString();
    ASSERT_EQ(man.exitCode, 0) << man.err.toStdString();
    const QStringList manLines = plain(man.out).split(QLatin1Char('\n'));

    // help: "  synopsis" starts a command, "      text" continues it.
    QStringList helpCommands;
    for (const QString &line : help.out.split(QLatin1Char('\n'))) {
        // Checked before the two-space case, since a six-space line also starts with two spaces.
        if (line.startsWith(QLatin1String("      "))) {
            EXPECT_TRUE(manLines.contains(line.trimmed())) << "missing in the manual page: " << line.toStdString();
        } else if (line.startsWith(QLatin1String("  "))) {
            // The command's name is the first word of its synopsis.
            helpCommands << line.trimmed().section(QLatin1Char(' '), 0, 0);
            // The manual page must carry each synopsis as a bold line.
            EXPECT_TRUE(manLines.contains(QStringLiteral(".B ") + line.trimmed()))
                << "synopsis missing in the manual page: " << line.toStdString();
        }
    }
    // Fewer than five commands would mean help's layout is no longer parsed.
    ASSERT_GE(helpCommands.size(), 5);

    // The manual page has exactly the commands of help, each (but help
    // itself) with an example.
    QStringList manCommands;
    QSet<QString> withExample;
    for (const QString &line : manLines) {
        // A .SS line starts a command. A later Beispiel: line marks the most recent command as
        // having an example.
        if (line.startsWith(QLatin1String(".SS ")))
            manCommands << line.mid(4);
        else if (line == QLatin1String("Beispiel:") && !manCommands.isEmpty())
            withExample << manCommands.last();
    }
    // Compared as lists, so the manual page must also keep help's order.
    EXPECT_EQ(manCommands, helpCommands);
    for (const QString &command : manCommands) {
        if (command != QLatin1String("help")) {
            EXPECT_TRUE(withExample.contains(command)) << "no example for " << command.toStdString();
        }
    }

    // Exit codes, and the page is German roff with a title line.
    EXPECT_TRUE(man.out.startsWith(QLatin1String(".TH QUENDO\\-ADMIN 1 ")));
    // The section must list 0, 1 and 2 as bold lines after its heading. Searching from the heading
    // keeps earlier mentions of these lines from counting.
    const int codes = man.out.indexOf(QStringLiteral(".SH RÜCKGABEWERT"));
    ASSERT_GE(codes, 0);
    for (const char *code : {".B 0\n", ".B 1\n", ".B 2\n"})
        EXPECT_GT(man.out.indexOf(QLatin1String(code), codes), codes) << code;
}

TEST(ProgramVersion, BothProgramsPrintTheAboutBoxVersion)
{
    const struct
    {
        QString program;
        QString name;
    } cases[] = {{kAdmin, QStringLiteral("quendo-admin")}, {kQuendo, QStringLiteral("quendo")}};
    for (const auto &c : cases) {
        // No display and no program folder: --version needs neither.
        const ProcessRun version = run(c.program, {QStringLiteral("--version")});
        EXPECT_EQ(version.exitCode, 0) << c.name.toStdString() << version.err.toStdString();
        // All of standard output must be exactly this one line.
        EXPECT_EQ(version.out, c.name + QLatin1Char(' ') + app::versionText() + QLatin1Char('\n'));
    }
    EXPECT_TRUE(app::versionText().contains(QLatin1String(" Build ")));
}

TEST(DesktopFiles, PassTheDesktopChecksWhenTheToolsArePresent)
{
    // The desktop file is checked in the source tree and the metainfo in the build tree.
    const struct
    {
        const char *tool;
        QStringList arguments;
    } checks[] = {
        {"desktop-file-validate", {QStringLiteral(QUENDO_SOURCE_DIR "/packaging/de.vornal.quendo.desktop")}},
        {"appstreamcli",
         {QStringLiteral("validate"), QStringLiteral("--no-net"),
          QStringLiteral(QUENDO_BINARY_DIR "/packaging/de.vornal.quendo.metainfo.xml")}},
    };
    // Counts the checks that actually ran; with none, the test is skipped rather than passed.
    int ran = 0;
    for (const auto &check : checks) {
        // Each tool is looked up on PATH, and a missing tool only skips its own check.
        const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(check.tool));
        if (tool.isEmpty())
            continue;
        ++ran;
        const ProcessRun result = run(tool, check.arguments);
        EXPECT_EQ(result.exitCode, 0) << check.tool << ":\n" << result.out.toStdString() << result.err.toStdString();
    }
    if (ran == 0)
        GTEST_SKIP() << "neither desktop-file-validate nor appstreamcli is installed";
}

} // namespace
} // namespace quendo::test
