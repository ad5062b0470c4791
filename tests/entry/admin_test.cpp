#include "store/store.h"
#include "store/tables.h"
#include "support/adminrun.h"
#include "support/journalrows.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace quendo::test {
namespace {

namespace t = store::tables;

// quendo-admin lines import on the demo installation (client 1000, one register).
class AdminLinesImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const DemoInstallation demo = makeDemoInstallation(home.path());
        ASSERT_TRUE(demo.error.isEmpty()) << demo.error.toStdString();
        dir = demo.dir;
        clientDir = demo.clientDir;
        nummer = demo.nummer;
        // A row like the register's last line, which the rules accept.
        store::Table lines;
        lines.setDirectory(clientDir);
        lines.setTableName(t::bookingTable(nummer));
        lines.setIndexName(QStringLiteral("Zeile"));
        lines.open();
        lines.last();
        const auto text = [&](const char *name) { return lines.fieldByName(QLatin1String(name)).asString(); };
        rowStart = text("Belegdatum") + QStringLiteral(";1;A;");
        rowEnd = QStringLiteral(";0;") + text("KTONR") + QStringLiteral(";0;0;Entnahme\n");
    }

    AdminRun import(const QString &amount)
    {
        const QString csv = home.filePath(QStringLiteral("zeilen.csv"));
        QFile file(csv);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("Belegdatum;Belegnummer;EA;Brutto;MWSTSCHL;KTONR;KSTNR;KTR;Buchungstext\n").toUtf8());
        file.write((rowStart + amount + rowEnd).toUtf8());
        file.close();
        return runAdmin({"lines", "import", "--dir", dir, "--client", "1000", "--register", nummer, "--file", csv},
                        {home.path(), {}, true});
    }

    // The client's event-log folder, where the protocol and the booking lock live.
    QString eventLogDir() const
    {
        const QString clientLog = dir + QStringLiteral("/1000/Kasse/Kasse_EventLog");
        return QDir(clientLog).exists() ? clientLog : dir;
    }

    // Every line of the protocol files.
    QString protocolText() const
    {
        QString all;
        for (const QString &name : QDir(eventLogDir()).entryList(QDir::Files)) {
            QFile file(eventLogDir() + QLatin1Char('/') + name);
            if (name.endsWith(QLatin1String(".DB")) || !file.open(QIODevice::ReadOnly))
                continue;
            all += QString::fromLatin1(file.readAll());
        }
        return all;
    }

    QTemporaryDir home;
    QString dir;
    QString clientDir;
    QString nummer;
    QString rowStart;
    QString rowEnd;
};

// Saved all the same, but not without a word: stderr and the protocol.
TEST_F(AdminLinesImport, ANegativeBalanceIsReportedNotSwallowed)
{
    const AdminRun run = import(QStringLiteral("999.999.999,99"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.trimmed(), "1");
    const QString prefix = QStringLiteral("Warnung: ");
    ASSERT_TRUE(run.err.startsWith(prefix)) << run.err.toStdString();
    const QString warning = run.err.trimmed().mid(prefix.size());
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Der Kassenbestand wird am "))) << warning.toStdString();
    EXPECT_TRUE(warning.endsWith(QStringLiteral(").")));
    EXPECT_TRUE(protocolText().contains(warning));
}

// The tool asks for no login: what it writes, from the demo's users, masters,
// registers and lines to an imported line, names the account that ran it
// and the host it ran on.
TEST_F(AdminLinesImport, EveryRowTheToolWritesNamesItsAccountAndHost)
{
    const qint64 demoRows = journalEnd(clientDir);
    const AdminRun run = import(QStringLiteral("1,00"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_GT(journalEnd(clientDir), demoRows) << "the import is journaled";
    const QString actor = QStringLiteral("quendo-admin (%1)").arg(QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
    for (const QString &journalDir : {dir, clientDir}) {
        SCOPED_TRACE(journalDir.toStdString());
        const QVector<store::journal::Entry> rows = journalRowsAfter(journalDir, 0);
        ASSERT_FALSE(rows.isEmpty());
        for (const store::journal::Entry &e : rows) {
            EXPECT_EQ(e.user, actor) << e.seq << " " << e.table.toStdString();
            EXPECT_EQ(e.terminal, QSysInfo::machineHostName()) << e.seq;
        }
    }
}

// Another station enters lines: the refusal speaks of the import, not of
// starting a program.
TEST_F(AdminLinesImport, AForeignBookingLockRefusesTheImport)
{
    QFile lock(eventLogDir() + QStringLiteral("/KASSE_BUCH.LCK"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("00-ff-ff-ff-ff-ff: Lock-Datei angelegt von Benutzer X am/um 01.01.2024 08:00:00 f\xFCr Kasse 1\n");
    lock.close();
    const AdminRun run = import(QStringLiteral("1,00"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Die Kassenzeilen können nicht eingelesen werden.")))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("Programm")));
}

} // namespace
} // namespace quendo::test
