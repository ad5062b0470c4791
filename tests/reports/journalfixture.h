#pragma once

#include "support/tempinstallation.h"

#include "store/changejournal.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/journalrows.h"

#include <QDir>
#include <QTemporaryDir>


#include <gtest/gtest.h>

namespace quendo::test {

// Client 9996 of a fresh installation with a change journal and four rows:
// 1 a line of register 0001, 2 a line of register 0002 with a long text,
// 3 the change of the first line, 4 an account.
class JournalFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inst.isValid());
        clientDir = inst.clientDir();
        ASSERT_TRUE(QDir().mkpath(clientDir));
        // A client gets its journal with its tables; a folder made by hand here would not.
        store::journal::createIfMissing(clientDir);
        ASSERT_TRUE(store::journal::readAll(clientDir).isEmpty());
        session.setActor(QStringLiteral("KA"), QStringLiteral("00001234"));
        session.activate();
        store::Table one(&session), two(&session), konten(&session);
        open(one, store::tables::bookingTable(QStringLiteral("0001")), store::tables::buchungen());
        open(two, store::tables::bookingTable(QStringLiteral("0002")), store::tables::buchungen());
        addLine(one, QStringLiteral("Porto"), 12.5);
        addLine(two, QString(120, QLatin1Char('x')), 7.0);
        one.first();
        one.edit();
        one.fieldByName(QStringLiteral("Brutto")).setFloat(13.0);
        ASSERT_TRUE(one.post());
        open(konten, store::tables::kKonten, store::tables::konten());
        konten.append();
        konten.fieldByName(QStringLiteral("KTONR")).setString(QStringLiteral("98765"));
        ASSERT_TRUE(konten.post());
        ASSERT_EQ(store::journal::readAll(clientDir).size(), 4);
    }

    void open(store::Table &t, const QString &name, const store::TableDef &def)
    {
        if (!store::tableExists(clientDir, name))
            store::createTable(clientDir, name, def);
        t.setDirectory(clientDir);
        t.setTableName(name);
        t.open();
    }

    static void addLine(store::Table &t, const QString &text, double brutto)
    {
        t.append();
        t.fieldByName(QStringLiteral("BuchungsText")).setString(text);
        t.fieldByName(QStringLiteral("Brutto")).setFloat(brutto);
        t.fieldByName(QStringLiteral("EA")).setString(QStringLiteral("E"));
        ASSERT_TRUE(t.post());
    }

    // Changes the journal file behind the program's back.
    void tamper(const char *sql) { tamperJournal(clientDir, sql); }

    TempInstallation inst;
    QString clientDir;
    store::Session session;
};

} // namespace quendo::test
