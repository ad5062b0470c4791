// The manual behind the help buttons: every page a screen opens exists, the
// pages link only to each other's existing pages, and a missing page keeps
// the program's old message.

#include "app/helpandsupport.h"
#include "support/scriptedprompts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

// Comes from the build's QUENDO_SOURCE_DIR definition, so the tests read the checked-in sources
// and manual.
const QString kSourceDir = QStringLiteral(QUENDO_SOURCE_DIR);
const QString kManualDir = kSourceDir + QStringLiteral("/doc/handbuch");

QString readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty and so yields no matches.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct PageUse
{
    QString page;
    // Source path relative to kSourceDir, used in failure messages.
    QString where;
};

// What the screens ask for: "kHelpTopic = N" declares a numbered topic, and
// connectHelp(..., QStringLiteral("x.html"), ...) a named page.
struct ScreenHelp
{
    QList<PageUse> uses;
    // The first counter counts every connectHelp(...); text found. The second counts those whose
    // arguments take one of the two accepted forms. The first test requires both to be equal.
    int connectCalls = 0;
    int connectCallsUnderstood = 0;
};

ScreenHelp scanScreens()
{
    static const QRegularExpression topic(QStringLiteral(R"(kHelpTopic\s*=\s*(\d+))"));
    // [^;]* also matches line breaks, so a call spread over several lines is captured whole up to
    // its closing );.
    static const QRegularExpression call(QStringLiteral(R"(connectHelp\(([^;]*)\);)"));
    // Matches a page name of word characters and dashes ending in .html, as in
    // QStringLiteral("thema-23.html").
    static const QRegularExpression named(QStringLiteral(R"re(QStringLiteral\("([\w-]+\.html)"\))re"));
    static const QRegularExpression byTopic(QStringLiteral(R"(topicPageName\(\s*[\w:]*kHelpTopic\s*\))"));
    ScreenHelp help;
    QDirIterator it(kSourceDir + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Skips helpbutton.cpp and helpbutton.h, because their own connectHelp text is not a call
        // made by a screen.
        if (QFileInfo(path).baseName() == QLatin1String("helpbutton"))
            continue;
        const QString text = readAll(path);
        const QString where = QDir(kSourceDir).relativeFilePath(path);
        for (auto m = topic.globalMatch(text); m.hasNext();)
            help.uses.append({app::topicPageName(m.next().captured(1).toInt()), where});
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const QString arguments = m.next().captured(1);
            ++help.connectCalls;
            const auto page = named.match(arguments);
            if (page.hasMatch()) {
                help.uses.append({page.captured(1), where});
                ++help.connectCallsUnderstood;
            } else if (byTopic.match(arguments).hasMatch()) {
                ++help.connectCallsUnderstood;
            }
        }
    }
    return help;
}

TEST(HelpPages, EveryPageAScreenOpensExists)
{
    const ScreenHelp help = scanScreens();
    // Zero calls would mean the patterns no longer match the sources, which would let every check
    // below pass with nothing checked.
    ASSERT_GT(help.connectCalls, 0) << "no screen connects its help: the scan no longer sees them";
    // A page given any other way would escape this test.
    EXPECT_EQ(help.connectCallsUnderstood, help.connectCalls)
        << "connectHelp takes QStringLiteral(\"page.html\") or topicPageName(...kHelpTopic)";
    bool sawTopic = false;
    for (const PageUse &use : help.uses) {
        sawTopic |= use.page.startsWith(QLatin1String("thema-"));
        EXPECT_TRUE(QFileInfo(kManualDir + QLatin1Char('/') + use.page).isFile())
            << use.where.toStdString() << " opens the missing page " << use.page.toStdString();
    }
    // At least one page must come from a topic number, which shows the kHelpTopic pattern still
    // matches.
    EXPECT_TRUE(sawTopic) << "no kHelpTopic found in the sources";
}

TEST(HelpPages, LinksBetweenPagesResolve)
{
    // Values containing #, : or a quote do not match, so external links and links with a fragment
    // are not checked.
    static const QRegularExpression link(QStringLiteral(R"re((?:href|src)="([^"#:]+)")re"));
    const QStringList pages = QDir(kManualDir).entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    for (const QString &page : pages) {
        const QString text = readAll(kManualDir + QLatin1Char('/') + page);
        // The charset declaration must appear in exactly this spelling.
        EXPECT_TRUE(text.contains(QLatin1String("<meta charset=\"utf-8\">"))) << page.toStdString();
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            EXPECT_TRUE(QFileInfo(kManualDir + QLatin1Char('/') + target).isFile())
                << page.toStdString() << " links to the missing " << target.toStdString();
        }
    }
}

class HelpOpening : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_manual.isValid());
        write(QStringLiteral("index.html"));
        // The manual is found through this variable, not through the program folder, which stays
        // empty.
        qputenv("QUENDO_MANUAL_DIR", m_manual.path().toUtf8());
    }
    // Unset so the variable does not carry over into later tests in the same process.
    void TearDown() override { qunsetenv("QUENDO_MANUAL_DIR"); }
    void write(const QString &name)
    {
        QFile f(m_manual.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }
    app::OpenFile recorder()
    {
        // Records the path and reports success, so nothing is actually opened.
        return [this](const QString &path) {
            m_opened << path;
            return true;
        };
    }

    QTemporaryDir m_manual;
    QTemporaryDir m_programDir;
    QStringList m_opened;
    ScriptedPrompts m_prompts;
};

TEST_F(HelpOpening, TopicPageAndContentsOpenFromTheManual)
{
    write(app::topicPageName(23));
    app::showHelpPage(app::topicPageName(23), m_programDir.path(), m_prompts, recorder());
    app::showHelpContents(m_programDir.path(), m_prompts, recorder());
    // This also pins that topicPageName(23) yields thema-23.html and that the two calls open in
    // this order.
    EXPECT_EQ(m_opened, QStringList({m_manual.path() + QStringLiteral("/thema-23.html"),
                                     m_manual.path() + QStringLiteral("/index.html")}));
    // A successful opening shows no prompt.
    EXPECT_TRUE(m_prompts.texts().isEmpty());
}

TEST_F(HelpOpening, MissingPageKeepsTheHelpFileMessage)
{
    // Page 99 is never written, so nothing opens and one information prompt names the help file
    // under the program folder.
    app::showHelpPage(app::topicPageName(99), m_programDir.path(), m_prompts, recorder());
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(m_prompts.texts(ScriptedPrompts::Kind::Information),
              QStringList({QStringLiteral("Die Hilfedatei \"") + app::helpFilePath(m_programDir.path()) +
                           QStringLiteral("\" wurde nicht gefunden.")}));
}

} // namespace
} // namespace quendo::test
