/*
 * Runs the admin command-line program end to end against a demo installation. The suite creates
 * the demo once and reads the register numbers of "Hauptkasse" and "Nebenkasse" from the
 * tab-separated register list. One test has each register report written as a PDF and checks its
 * text as printed by pdftotext. The other checks exit codes and messages for wrong calls and
 * refused reports: 2 for a wrong call, 1 for a refusal. setFlag changes the shared demo tables
 * directly, and the tax option it switches off is switched back right after its run.
 */
#include "support/adminrun.h"

#include "store/store.h"
#include "store/tables.h"

#include <QDate>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

// One demo installation for every test: the register "Hauptkasse" books to
// accounts with cost centres and cost units and has a split voucher.
class RegisterAdminTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite; the temporary folders live on the heap so they outlast each
    // test and are deleted in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_home = new QTemporaryDir;
        const AdminRun demo = runAdmin({"demo", demoDir()}, {s_home->path(), {}, true});
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
        const AdminRun list = runAdmin({"register", "list", "--dir", demoDir(), "--client", "1000"});
        ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
        // Each output line holds the register number in field 0 and the description in field 1. If
        // neither name is found, s_main or s_side stays empty, which the tests check with
        // ASSERT_FALSE before using them.
        for (const QString &line : list.out.split('\n', Qt::SkipEmptyParts)) {
            if (line.section('\t', 1, 1) == "Hauptkasse")
                s_main = line.section('\t', 0, 0);
            if (line.section('\t', 1, 1) == "Nebenkasse")
                s_side = line.section('\t', 0, 0);
        }
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        delete s_home;
    }

    // The demo is created in a "demo" folder with client 1000 below it.
    static QString demoDir() { return s_dir->path() + "/demo"; }
    static QString clientDir() { return demoDir() + "/1000"; }

    // Writes the report as "<name>.pdf" into this test's own output folder; more is appended for
    // extra options such as --sort.
    AdminRun report(const QString &name, const QString &nummer, const QStringList &more = {})
    {
        return runAdmin(QStringList{"report", name, "--dir", demoDir(), "--client", "1000", "--register", nummer,
                                    "--out", out.filePath(name + ".pdf")} +
                        more);
    }

    // -layout keeps the page's column layout, and "-" sends the text to standard output. The call
    // waits at most 30 seconds, and the text is empty if the tool printed nothing.
    static QString pdfText(const QString &path)
    {
        QProcess p;
        p.start("pdftotext", {"-layout", path, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Sets one logical field of the first row matching the key.
    static void setFlag(const QString &table, const QString &keyField, const QVariant &key, const QString &field,
                        bool value)
    {
        // Opens the table in the client folder, locates the first row whose key field matches, and
        // posts the changed field. A failed ASSERT here ends only this helper, not the test.
        store::Table t;
        t.setDirectory(clientDir());
        t.setTableName(table);
        t.open();
        ASSERT_TRUE(t.locate(keyField, {key}));
        t.edit();
        t.fieldByName(field).setBoolean(value);
        ASSERT_TRUE(t.post());
    }

    // One instance per test, so each test writes its PDFs into a fresh folder.
    QTemporaryDir out;
    static inline QTemporaryDir *s_dir = nullptr;
    static inline QTemporaryDir *s_home = nullptr;
    static inline QString s_main;
    static inline QString s_side;
};

TEST_F(RegisterAdminTest, EveryReportOfTheDemoRegisterIsWrittenAsPdf)
{
    // The PDF test needs the external pdftotext tool, so it is skipped where that tool is missing.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_FALSE(s_main.isEmpty());
    const struct
    {
        const char *name;
        QStringList texts;
    } cases[] = {
        {"kassenprotokoll",
         {"Kassenprotokoll für Kasse: Hauptkasse", "S 00004930 - Bürobedarf", "Zwischensummen Konto (00004930)",
          "Einkauf Baumarkt Büro", "Gesamtsummen", "Kassenbestand :", "416,30"}},
        {"kassenbericht1",
         {"Kassenbericht für Kasse: Hauptkasse", "> Einkauf Baumarkt Ware", "Summe Einnahmen", "610,50", "694,20",
          "416,30", "Unterschrift", "KTR"}},
        {"kassenbericht2", {"Kassenbericht für Kasse: Hauptkasse", "anteilig in %", "Steuer", "416,30"}},
        {"kassenbericht3", {"Kassenbericht für Kasse: Hauptkasse", "Kassenbestand", "416,30"}},
        {"steuerauswertung",
         {"Steuerauswertung für Kasse: Hauptkasse", "Umsatzsatzsteuer", "Vorsteuer", "steuerfrei", "Gesamtsummen",
          "416,30"}},
    };
    // Each report must exit with 0, write nothing to standard error, and contain every expected
    // text; SCOPED_TRACE names the report on failure.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const AdminRun run = report(c.name, s_main);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        const QString text = pdfText(out.filePath(QString::fromLatin1(c.name) + ".pdf"));
        for (const QString &expected : c.texts)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    }
    // The demo's cost units and centres reach the report columns.
    const QString bericht = pdfText(out.filePath("kassenbericht1.pdf"));
    // In QRegularExpression "." does not match a newline, so 3400, 300 and 17 must follow
    // "Baumarkt Ware" on the same layout line.
    EXPECT_TRUE(bericht.contains(QRegularExpression("Baumarkt Ware.*3400\\s+300\\s+17")));
}

TEST_F(RegisterAdminTest, RefusalsAndWrongCalls)
{
    ASSERT_FALSE(s_main.isEmpty());
    // A report call without --register is a wrong call, exit code 2, and the message names the
    // missing option.
    const AdminRun noRegister =
        runAdmin({"report", "kassenbericht1", "--dir", demoDir(), "--client", "1000", "--out", out.filePath("x.pdf")});
    EXPECT_EQ(noRegister.exitCode, 2);
    EXPECT_TRUE(noRegister.err.contains("--register")) << noRegister.err.toStdString();

    // "C" is not an accepted sort letter, so this is also a wrong call with code 2.
    const AdminRun badSort = report("kassenbericht1", s_main, {"--sort", "C"});
    EXPECT_EQ(badSort.exitCode, 2);

    const AdminRun unknown = report("kassenbericht1", "999");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("Die Kasse 999 wurde nicht gefunden. Abbruch.")) << unknown.err.toStdString();

    // The register table is named after the current year, and KTO is switched off for the side
    // register only.
    setFlag(store::tables::registerTable(QString::number(QDate::currentDate().year())), "Nummer", s_side, "KTO", false);
    const AdminRun withoutAccounts = report("kassenprotokoll", s_side);
    EXPECT_EQ(withoutAccounts.exitCode, 1);
    EXPECT_TRUE(withoutAccounts.err.contains("Die gewählte Kasse arbeitet nicht mit Konten."));
    EXPECT_TRUE(withoutAccounts.err.contains("Bitte nutzen Sie den Kassenbericht für Auswertungen."));
    // A refused report leaves no PDF behind.
    EXPECT_FALSE(QFileInfo::exists(out.filePath("kassenprotokoll.pdf")));

    setFlag(store::tables::kOptionen, "MandNr", "1000", "KZ4", false);
    const AdminRun withoutTax = report("steuerauswertung", s_main);
    // The tax option is switched back on before the checks, so that no expectation depends on this
    // test's order within the suite.
    setFlag(store::tables::kOptionen, "MandNr", "1000", "KZ4", true);
    EXPECT_EQ(withoutTax.exitCode, 1);
    EXPECT_EQ(withoutTax.err.trimmed(),
              "Diese Auswertung ist nur bei aktiver Option >Kassenzeilen mit Steuer erfassen< verfügbar.");
}

} // namespace
} // namespace quendo::test
