/*
 * Builds the shared world of the register tests. A temporary installation provides the session, a
 * fiscal-year table (kGesch) holds one row per year with the counters Journalseite, I1 and I2, and
 * each year has a register table copied from a template. Helpers write rows straight into these
 * tables, read counters back and build RegisterMaster screens. The data module and the masters get
 * the session, prompts, log and a clock lambda that reads the member now, so a test can move the
 * time any later stamp uses. SetUp must run before any helper, because each helper opens tables in
 * session.clientDir.
 */
#pragma once

#include "app/bookingtables.h"
#include "app/datamodule.h"
#include "app/sessioncontext.h"
#include "masterdata/registermaster.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <memory>
#include <optional>

namespace quendo::test {

// Client 9996 with the fiscal year 2024 (current, counters 0 / 0..999) and
// its empty register table; "now" is 15.03.2024 10:00 for every stamp.
class RegisterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the installation is invalid, this fatal assertion ends SetUp at once and gtest skips
        // the test body.
        ASSERT_TRUE(install.isValid());
        session = install.session();
        addYear(QStringLiteral("2024"), true);
        session.fiscalYear = QStringLiteral("2024");
        // The clock lambda captures this and reads now on each call, so changing now after SetUp
        // changes later stamps.
        dataModule = std::make_unique<app::TDatamodule1>(session, prompts, sysLog, [this] { return now; });
    }

    // Appends a year row with Journalseite 0 and the range I1 0 to I2 999. With withRegisterTable
    // false the year exists without its register table, which the year-end test needs for the
    // YearChangedOnly outcome.
    void addYear(const QString &year, bool current, bool withRegisterTable = true)
    {
        store::Table gesch;
        gesch.setDirectory(session.clientDir);
        gesch.setTableName(store::tables::kGesch);
        gesch.open();
        gesch.append();
        gesch.fieldByName(QStringLiteral("Jahr")).setString(year);
        gesch.fieldByName(QStringLiteral("AKTUELL")).setBoolean(current);
        gesch.fieldByName(QStringLiteral("I1")).setInteger(0);
        gesch.fieldByName(QStringLiteral("I2")).setInteger(999);
        gesch.fieldByName(QStringLiteral("Journalseite")).setInteger(0);
        gesch.post();
        if (withRegisterTable)
            app::copyTemplateTable(store::tables::sourceDir(session.programDir), store::tables::kKassenTemplate,
                                   session.clientDir, store::tables::registerTable(year));
    }

    // Journalseite (nullopt: empty), I1 and I2 of a fiscal year.
    void setCounters(const QString &year, std::optional<qint64> journalseite, qint64 i1, qint64 i2)
    {
        store::Table gesch;
        gesch.setDirectory(session.clientDir);
        gesch.setTableName(store::tables::kGesch);
        gesch.open();
        // A fatal assertion in a void helper only returns from the helper, and the calling test
        // goes on after the failure.
        ASSERT_TRUE(gesch.locate(QStringLiteral("Jahr"), {year}));
        gesch.edit();
        // nullopt clears the field rather than writing 0; the numbering test expects an empty
        // Journalseite to act like 0, so the first number ends in 0001.
        if (journalseite)
            gesch.fieldByName(QStringLiteral("Journalseite")).setInteger(*journalseite);
        else
            gesch.fieldByName(QStringLiteral("Journalseite")).clear();
        gesch.fieldByName(QStringLiteral("I1")).setInteger(i1);
        gesch.fieldByName(QStringLiteral("I2")).setInteger(i2);
        gesch.post();
    }

    // Reads only Journalseite and AKTUELL. A missing year gives an empty map, whose values then
    // read as 0 and false.
    QVariantMap yearRow(const QString &year)
    {
        store::Table gesch;
        gesch.setDirectory(session.clientDir);
        gesch.setTableName(store::tables::kGesch);
        gesch.open();
        if (!gesch.locate(QStringLiteral("Jahr"), {year}))
            return {};
        return {{QStringLiteral("Journalseite"), gesch.fieldByName(QStringLiteral("Journalseite")).asInteger()},
                {QStringLiteral("AKTUELL"), gesch.fieldByName(QStringLiteral("AKTUELL")).asBoolean()}};
    }

    // Picks the field setter from the variant's type id, with Int and LongLong both going to
    // setInteger. Any other type, including strings and string literals, is written through
    // toString() with setString.
    static void setValues(store::DataSet &row, const QVariantMap &values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            store::Field f = row.fieldByName(it.key());
            switch (it.value().typeId()) {
            case QMetaType::Bool:
                f.setBoolean(it.value().toBool());
                break;
            case QMetaType::Double:
                f.setFloat(it.value().toDouble());
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                f.setInteger(it.value().toLongLong());
                break;
            case QMetaType::QDate:
                f.setDate(it.value().toDate());
                break;
            default:
                f.setString(it.value().toString());
                break;
            }
        }
    }

    // A register row written straight into the year's table, without defaults.
    void putRegister(const QVariantMap &values, const QString &year = QStringLiteral("2024"))
    {
        // Only append and post are used, so no number is drawn from the counters and no
        // RegisterMaster rule runs; a row written here can carry any number, even an empty one.
        store::Table kassen;
        kassen.setDirectory(session.clientDir);
        kassen.setTableName(store::tables::registerTable(year));
        kassen.open();
        kassen.append();
        setValues(kassen, values);
        kassen.post();
    }

    bool createBookingTable(const QString &nummer)
    {
        // Builds a temporary RegisterRules over the shared data module for each call and returns
        // its result.
        return masterdata::RegisterRules(session, prompts, sysLog, *dataModule).createBookingTable(nummer);
    }

    std::unique_ptr<masterdata::RegisterMaster> openMaster()
    {
        auto master =
            std::make_unique<masterdata::RegisterMaster>(session, prompts, sysLog, *dataModule, [this] { return now; });
        // A non-fatal check: the master is returned even if open fails, so the caller keeps
        // running.
        EXPECT_TRUE(master->open());
        return master;
    }

    // A register opened on 15.03.2024 through the navigator, then given the values.
    std::unique_ptr<masterdata::RegisterMaster> masterWithRegister(const QVariantMap &values = {})
    {
        auto master = openMaster();
        // insert draws the number from the year's counters and dates the row from now.
        EXPECT_TRUE(master->insert());
        // The values go straight onto the row while it is still in edit, not through handlers such
        // as leaveVortrag or leaveAnfang, and ok then stores the row.
        setValues(master->table(), values);
        EXPECT_TRUE(master->ok());
        // Clearing prompts and log here lets each test see only the messages of its own steps.
        prompts.clear();
        sysLog.clear();
        return master;
    }

    QStringList registerNumbers(const QString &year = QStringLiteral("2024"))
    {
        store::Table kassen;
        kassen.setDirectory(session.clientDir);
        kassen.setTableName(store::tables::registerTable(year));
        // Reading in Nummer index order gives the expectations a fixed sequence.
        kassen.setIndexFieldNames(QStringLiteral("Nummer"));
        kassen.open();
        QStringList out;
        for (kassen.first(); !kassen.eof(); kassen.next())
            out << kassen.fieldByName(QStringLiteral("Nummer")).asString();
        return out;
    }

    // A field of the row the master shows.
    QString shown(masterdata::RegisterMaster &master, const QString &field)
    {
        return master.table().fieldByName(field).asString();
    }

    TempInstallation install;
    app::SessionContext session;
    ScriptedPrompts prompts;
    RecordingSysLog sysLog;
    // The fixed clock for every stamp; insert proposes this date, which is why new 2024 registers
    // start with 240315.
    QDateTime now{QDate(2024, 3, 15), QTime(10, 0)};
    // Declared last, so it is destroyed first, before the session, prompts and log it was given.
    std::unique_ptr<app::TDatamodule1> dataModule;
};

} // namespace quendo::test
