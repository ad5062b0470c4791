// quendo-admin journal verify|list and report aenderungsprotokoll, run as
// the real program.

#include "journalfixture.h"

#include "support/adminrun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

class JournalAdminTest : public JournalFixture
{
protected:
    AdminRun journal(const QString &action, const QStringList &more = {}, bool client = true)
    {
        QStringList args{"journal", action, "--dir", inst.programDir()};
        if (client)
            args << "--client"
                 << "9996";
        return runAdmin(args + more);
    }

    static QString day(int offset) { return QDate::currentDate().addDays(offset).toString("dd.MM.yyyy"); }

    static QStringList firstFields(const QString &out)
    {
        QStringList result;
        for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
            result << line.section('\t', 0, 0);
        return result;
    }
};

TEST_F(JournalAdminTest, VerifyNamesTheFirstMissingRow)
{
    const AdminRun ok = journal("verify");
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, "Journal in Ordnung: 4 Einträge\n");

    tamper("DELETE FROM data WHERE LFDNR=2");
    const AdminRun broken = journal("verify");
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.err.startsWith("Journal fehlerhaft: Eintrag 2 ")) << broken.err.toStdString();
    EXPECT_TRUE(broken.out.isEmpty());
}

TEST_F(JournalAdminTest, WithoutClientTheProgramDirectorysJournalIsChecked)
{
    // The installation journals its users from the start: the administrator is in it.
    const qsizetype entries = store::journal::readAll(inst.programDir()).size();
    EXPECT_GE(entries, 2);
    const AdminRun users = journal("verify", {}, false);
    EXPECT_EQ(users.exitCode, 0) << users.err.toStdString();
    EXPECT_EQ(users.out, QStringLiteral("Journal in Ordnung: %1 Einträge\n").arg(entries));

    store::deleteTable(inst.programDir(), store::tables::kJournal);
    const AdminRun missing = journal("verify", {}, false);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("wird kein Änderungsprotokoll geführt")) << missing.err.toStdString();
}

TEST_F(JournalAdminTest, ListShowsOneLinePerEntryThroughTheFilters)
{
    const AdminRun all = journal("list");
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    const QStringList lines = all.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    const QStringList changed = lines.at(2).split('\t');
    ASSERT_EQ(changed.size(), 8) << lines.at(2).toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$").match(changed.at(1)).hasMatch());
    EXPECT_EQ(changed.mid(2, 4), QStringList({"KA", "00001234", "Geändert", "Kasse_Bu0001"}));
    EXPECT_TRUE(changed.at(7).startsWith("Brutto=12,5")) << changed.at(7).toStdString();
    EXPECT_TRUE(changed.at(7).contains(" -> Brutto=13")) << changed.at(7).toStdString();

    const struct
    {
        QStringList filter;
        QStringList seqs;
    } cases[] = {
        {{"--register", "0002"}, {"2"}},
        {{"--register", "0001", "--from", day(0), "--to", day(0)}, {"1", "3"}},
        {{"--from", day(1)}, {}},
        {{"--to", day(-1)}, {}},
    };
    for (const auto &c : cases) {
        const AdminRun run = journal("list", c.filter);
        EXPECT_EQ(run.exitCode, 0) << c.filter.join(' ').toStdString();
        EXPECT_EQ(firstFields(run.out), c.seqs) << c.filter.join(' ').toStdString();
    }

    const AdminRun bad = journal("list", {"--from", "31.02.2026"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("Das Von-Datum \"31.02.2026\" ist kein gültiges Datum")) << bad.err.toStdString();
}

TEST_F(JournalAdminTest, ReportIsWrittenAsPdf)
{
    QTemporaryDir out;
    const QString pdf = out.filePath("journal.pdf");
    const AdminRun run = runAdmin({"report", "aenderungsprotokoll", "--dir", inst.programDir(), "--client", "9996",
                                   "--register", "0001", "--out", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains("Änderungsprotokoll"));
    EXPECT_TRUE(content.contains("Kasse: 0001"));
    EXPECT_TRUE(content.contains("Journal in Ordnung: 4 Einträge")) << content.toStdString();
    EXPECT_FALSE(content.contains("Kasse_Bu0002"));
}

} // namespace
} // namespace quendo::test
