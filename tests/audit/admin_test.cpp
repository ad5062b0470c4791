// quendo-admin audit-export end to end with the real binary.

#include "demofixture.h"
#include "readback.h"

#include "store/changejournal.h"
#include "support/adminrun.h"

#include <QFile>

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

TEST(AuditExportCommandLine, WritesTheExportAndPrintsFilesAndRecords)
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("z3"));
    // Runs the built admin binary on the shared audit demo, exporting client 1000's demo year into
    // a folder that does not exist yet.
    const AdminRun run = runAdmin(
        {"audit-export", "--dir", auditDemo().programDir, "--client", "1000", "--year", kDemoYear, "--to", folder});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // There are nine output lines: one per exported file with its record count, eight in all,
    // followed by a total line.
    ASSERT_EQ(lines.size(), 9) << run.out.toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("Kassen.csv: 2 Datensätze"));
    EXPECT_EQ(lines.at(1), QStringLiteral("Kassenzeilen.csv: 12 Datensätze"));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Gesamt: 8 Dateien, "))) << lines.last().toStdString();
    EXPECT_TRUE(readExport(folder).error.isEmpty());

    // index.xml anchors the journal: the journal is checked against it, and a
    // journal that ends before the point it names is reported.
    QFile index(folder + QStringLiteral("/index.xml"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(index.readAll());
    index.close();
    // The journal's current point is read after the export, and its anchor text must appear in
    // index.xml as written.
    const store::journal::Anchor point = store::journal::current(auditDemo().clientDir);
    ASSERT_GT(point.seq, 0);
    EXPECT_TRUE(xml.contains(store::journal::anchorText(point))) << xml.toStdString();
    const QStringList verify{"journal", "verify", "--dir", auditDemo().programDir, "--client", "1000", "--anker"};
    const AdminRun agrees = runAdmin(verify + QStringList{index.fileName()});
    EXPECT_EQ(agrees.exitCode, 0) << agrees.err.toStdString();
    // This copy of index.xml raises the anchor's sequence by 3, e.g. 40 becomes 43, so it names a
    // point beyond the journal's end. Verify must then exit with 1 and report that entries at the
    // end were removed.
    const QString later = tmp.filePath(QStringLiteral("later.xml"));
    QFile cut(later);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(QString(xml)
                  .replace(QStringLiteral("Journal: Nr. %1,").arg(point.seq),
                           QStringLiteral("Journal: Nr. %1,").arg(point.seq + 3))
                  .toUtf8());
    cut.close();
    const AdminRun behind = runAdmin(verify + QStringList{later});
    EXPECT_EQ(behind.exitCode, 1);
    EXPECT_TRUE(behind.err.contains(QStringLiteral("Einträge am Ende wurden entfernt"))) << behind.err.toStdString();
}

TEST(AuditExportCommandLine, RefusesMissingClientYearAndWrongUsage)
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("z3"));
    const QString dir = auditDemo().programDir;
    const struct
    {
        QStringList args;
        int exitCode;
        const char *message;
    } cases[] = {
        {{"audit-export", "--dir", dir, "--client", "4711", "--year", "2024", "--to", folder},
         1,
         "Der Mandant 4711 existiert nicht."},
        {{"audit-export", "--dir", dir, "--client", "1000", "--year", "2031", "--to", folder},
         1,
         "Das Geschäftsjahr 2031 ist nicht angelegt."},
        {{"audit-export", "--dir", dir, "--client", "1000", "--year", "24", "--to", folder},
         2,
         "Bitte geben Sie ein vierstelliges Geschäftsjahr ein."},
        {{"audit-export", "--dir", dir, "--client", "1000", "--year", "2024"}, 2, "audit-export --dir VERZEICHNIS"},
    };
    for (const auto &c : cases) {
        const AdminRun run = runAdmin(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
        // Nothing is written to standard output when the command fails.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
    // None of the refused runs creates the target folder.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
} // namespace quendo::test
