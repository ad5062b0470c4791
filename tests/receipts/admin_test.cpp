/*
 * Runs quendo-admin receipt against a fresh demo installation and checks the file it writes and
 * the client's receipt counter. SetUp builds the installation and finds a split booking line.
 * receipt() adds the fixed directory, client and register to each call. counter() reads the
 * counter back from the client table, and pdfText() turns a written PDF into layout text for
 * counting.
 */
#include "store/store.h"
#include "store/tables.h"
#include "support/adminrun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

namespace t = store::tables;

// quendo-admin receipt on the demo installation: client 1000 (internal
// number 1000, receipt counter 0) with one register whose last line is split.
class AdminReceipt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const DemoInstallation demo = makeDemoInstallation(home.path());
        ASSERT_TRUE(demo.error.isEmpty()) << demo.error.toStdString();
        dir = demo.dir;
        clientDir = demo.clientDir;
        nummer = demo.nummer;
        store::Table lines;
        lines.setDirectory(clientDir);
        lines.setTableName(t::bookingTable(nummer));
        lines.setIndexName(QStringLiteral("Zeile"));
        lines.open();
        for (lines.first(); !lines.eof(); lines.next()) {
            // The loop runs to the end, so the last line marked JA is the one kept.
            if (lines.fieldByName(QStringLiteral("A1")).asString() == QLatin1String("JA"))
                splitZeile = lines.fieldByName(QStringLiteral("Zeile")).asString();
        }
        ASSERT_FALSE(splitZeile.isEmpty());
    }

    AdminRun receipt(QStringList extra)
    {
        return runAdmin(QStringList{"receipt", "--dir", dir, "--client", "1000", "--register", nummer} + extra,
                        {home.path(), {}, true});
    }

    qint64 counter()
    {
        store::Table receipts;
        receipts.setDirectory(dir);
        receipts.setTableName(t::kFStamm2);
        receipts.open();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_TRUE(receipts.locate(QStringLiteral("INT_FSTAMMNR"), {QStringLiteral("1000")}));
        return receipts.fieldByName(QStringLiteral("I1")).asInteger();
    }

    static QString pdfText(const QString &path)
    {
        QProcess p;
        // Needs pdftotext on PATH. Without it, or after 30 seconds, the text is empty and the
        // counts below fail.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QTemporaryDir home;
    QString dir;
    QString clientDir;
    QString nummer;
    QString splitZeile;
};

TEST_F(AdminReceipt, WritesTheReceiptAndAdvancesTheNumberAsPrintingDoes)
{
    const QString pdf = home.filePath(QStringLiteral("quittung.pdf"));
    AdminRun run = receipt({"--zeile", "1", "--out", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // On success, stdout holds only the written path and stderr holds nothing.
    EXPECT_EQ(run.out.trimmed(), pdf);
    EXPECT_EQ(run.err, QString());
    // One receipt moves the counter from 0 to 1.
    EXPECT_EQ(counter(), 1);
    const QString text = pdfText(pdf);
    EXPECT_EQ(text.count(QStringLiteral("Quittungs-Kopie zum Abheften")), 1) << text.toStdString();
    // The tax number, the place and the words line each appear twice, once on the receipt and once
    // on its copy, while the copy heading appears once.
    EXPECT_EQ(text.count(QStringLiteral("Steuer-Nr.:")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Musterstadt")), 2);
    EXPECT_EQ(text.count(QStringLiteral(" , 00/100")), 2) << "the words line on receipt and copy";

    // The split line's receipt, as a text file this time, carries the next number.
    const QString txt = home.filePath(QStringLiteral("teil.txt"));
    run = receipt({"--zeile", splitZeile, "--split", "2", "--out", txt});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The text output takes a receipt number just as the PDF did.
    EXPECT_EQ(counter(), 2);
}

TEST_F(AdminReceipt, RefusalsChangeNothing)
{
    const QString pdf = home.filePath(QStringLiteral("q.pdf"));
    const struct
    {
        QStringList args;
        int exitCode;
        const char *message;
    } cases[] = {
        {{"--zeile", "999", "--out", pdf}, 1, "Die Kasse hat keine Kassenzeile 999."},
        {{"--zeile", "1", "--split", "1", "--out", pdf}, 1, "Die Kassenzeile 1 hat keine 1. Aufteilungszeile."},
        {{"--zeile", splitZeile, "--split", "99", "--out", pdf}, 1, "Aufteilungszeile"},
        {{"--zeile", "1", "--out", home.filePath("q.xyz")}, 2, "wird nicht unterstützt"},
        {{"--zeile", "0", "--out", pdf}, 2, "--zeile"},
        {{"--out", pdf}, 2, "--zeile"},
    };
    for (const auto &c : cases) {
        const AdminRun run = receipt(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
    // Names a register number that does not exist in the installation.
    const AdminRun missing = runAdmin(
        {"receipt", "--dir", dir, "--client", "1000", "--register", "2401010099", "--zeile", "1", "--out", pdf},
        {home.path(), {}, true});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Die Kasse 2401010099 wurde nicht gefunden.")))
        << missing.err.toStdString();
    // Every case wrote to the same path, so its absence shows that no refusal wrote a file, and
    // the counter is still 0.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(counter(), 0);
}

} // namespace
} // namespace quendo::test
