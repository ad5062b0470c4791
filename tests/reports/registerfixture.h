/*
 * Shared fixture and helpers for the register report tests. RegisterFixture fills a session for
 * client 1000 in a temporary folder, with "2403150001" as the current register, and offers
 * builders for the accounts, booking, split and register tables the reports read. TestLine carries
 * one line's values with defaults, and write puts them into the booking schema's fields. bandRows
 * and rowsOf flatten a paginated display list into "band|text|text" strings, so tests can compare
 * report output as plain string lists. SetUp creates no tables; each test builds the ones it
 * needs.
 */
#pragma once

#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"

#include "reports/engine/displaylist.h"

#include "app/sessioncontext.h"
#include "store/store.h"
#include "store/tables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {

// One cash line or split line as the tests write it.
struct TestLine
{
    QString ea = QStringLiteral("E");
    int zeile = 0;
    int beleg = 0;
    // The default account "0" is also what the split parent lines in the tests use.
    QString kto = QStringLiteral("0");
    double brutto = 0.0;
    // Left at 0, the net is derived in write as brutto minus tax, for example 40.00 - 6.39 =
    // 33.61.
    double netto = 0.0;
    double tax = 0.0;
    QString a2;   // tax code, "U.." or "V.."
    QString schl; // tax key
    QString text;
    QString kst = QStringLiteral("0");
    QString ktr = QStringLiteral("0");
    QString splitKey; // BelegNummer2; a line with a key is split ("JA" in A1)
    // ISO date parsed in write; an empty string gives an invalid date, which createSplitLines
    // relies on.
    QString date = QStringLiteral("2024-03-15");
};

// A client folder with one register "2403150001" and what its reports read.
class RegisterFixture : public ::testing::Test
{
protected:
    // The table-name builders and the register row all use this number, so the booking and split
    // tables belong to the session's register.
    static constexpr const char *kNummer = "2403150001";

    // Program, client and event-log folders all share the one temporary folder. Tax keys are on,
    // and the register works with accounts.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        session.programDir = dir.path();
        session.clientDir = dir.path();
        session.eventLogDir = dir.path();
        session.clientNr = QStringLiteral("1000");
        session.clientKbz = QStringLiteral("Muster GmbH");
        session.userKbz = QStringLiteral("ADMIN");
        session.fiscalYear = QStringLiteral("2024");
        session.options.setTaxKeys(true);
        app::CurrentRegister &kasse = session.currentRegister;
        kasse.nummer = QString::fromLatin1(kNummer);
        kasse.beschreibung = QStringLiteral("Hauptkasse");
        kasse.kasKtoNr = QStringLiteral("1000");
        kasse.waehrung = QStringLiteral("EUR");
        kasse.kto = true;
    }

    void open(store::Table &t, const QString &name)
    {
        t.setDirectory(session.clientDir);
        t.setTableName(name);
        t.open();
    }

    // Creates the accounts table anew; an empty list still gives an empty but existing table.
    void createAccounts(const QVector<QPair<int, QString>> &accounts)
    {
        store::createTable(session.clientDir, store::tables::kKonten, store::tables::konten());
        store::Table t;
        t.setDirectory(session.clientDir);
        t.setTableName(store::tables::kKonten);
        t.open();
        for (const auto &[nummer, name] : accounts) {
            t.append();
            t.fieldByName("KTONR").setInteger(nummer);
            t.fieldByName("LBZ1").setString(name);
            ASSERT_TRUE(t.post());
        }
    }

    // KTOSTAMM is always "S", I2 takes the cost unit, and each field is set by name from the
    // TestLine.
    static void write(store::Table &t, const TestLine &l)
    {
        t.append();
        t.fieldByName("EA").setString(l.ea);
        t.fieldByName("Zeile").setInteger(l.zeile);
        t.fieldByName("BelegNummer").setInteger(l.beleg);
        // Without a split key "0" is stored; a blank " " is not empty, so it is stored as the key.
        t.fieldByName("BelegNummer2").setString(l.splitKey.isEmpty() ? QStringLiteral("0") : l.splitKey);
        t.fieldByName("KTOSTAMM").setString("S");
        t.fieldByName("KTONR").setString(l.kto);
        t.fieldByName("Brutto").setFloat(l.brutto);
        t.fieldByName("Netto").setFloat(l.netto == 0.0 ? l.brutto - l.tax : l.netto);
        t.fieldByName("MwStBetrag").setFloat(l.tax);
        t.fieldByName("A2").setString(l.a2);
        t.fieldByName("MwStSchl").setString(l.schl);
        t.fieldByName("BuchungsText").setString(l.text);
        t.fieldByName("KstNr").setString(l.kst);
        t.fieldByName("I2").setString(l.ktr);
        t.fieldByName("Waehrung").setString("EUR");
        t.fieldByName("Belegdatum").setDate(QDate::fromString(l.date, Qt::ISODate));
        ASSERT_TRUE(t.post());
    }

    // The booking table with its lines; a line with a split key is marked split.
    void createLines(const QVector<TestLine> &lines)
    {
        const QString name = store::tables::bookingTable(QString::fromLatin1(kNummer));
        store::createTable(session.clientDir, name, store::tables::buchungen());
        store::Table t;
        open(t, name);
        for (const TestLine &l : lines) {
            write(t, l);
            if (!l.splitKey.isEmpty()) {
                t.edit();
                t.fieldByName("A1").setString("JA");
                ASSERT_TRUE(t.post());
            }
        }
    }

    // The split table; the split lines carry no kind, line or voucher of their own.
    void createSplitLines(const QVector<TestLine> &lines)
    {
        const QString name = store::tables::splitTable(QString::fromLatin1(kNummer));
        store::createTable(session.clientDir, name, store::tables::buchungen());
        store::Table t;
        open(t, name);
        for (TestLine l : lines) {
            l.ea.clear();
            l.date.clear();
            write(t, l);
        }
    }

    // The register table of fiscal year "2024", holding only the register's number and
    // description.
    void createRegisterTable()
    {
        store::createTable(session.clientDir, store::tables::registerTable("2024"), store::tables::kassen());
        store::Table t;
        open(t, store::tables::registerTable("2024"));
        t.append();
        t.fieldByName("Nummer").setString(QString::fromLatin1(kNummer));
        t.fieldByName("Beschreibung").setString("Hauptkasse");
        ASSERT_TRUE(t.post());
    }

    QTemporaryDir dir;
    app::SessionContext session;
    ScriptedPrompts prompts;
    RecordingSysLog sysLog;
};

// The bands of a display list as rows: band name and its non-empty texts
// joined by "|", page header, column header and page footer left out.
inline QStringList bandRows(const reports::DisplayList &list)
{
    QStringList rows;
    for (const reports::Page &page : list.pages) {
        int occurrence = -1;
        for (const reports::PageItem &item : page.items) {
            if (item.band == reports::BandType::PageHeader || item.band == reports::BandType::PageFooter ||
                item.band == reports::BandType::ColumnHeader || item.kind != reports::PageItem::Kind::Text)
                continue;
            if (item.bandOccurrence != occurrence) {
                occurrence = item.bandOccurrence;
                rows.append(item.bandName + (item.repeated ? QStringLiteral("(wiederholt)") : QString()));
            }
            // Empty texts add no field, so a band instance whose texts are all empty gives a row
            // with only its name.
            if (!item.text.isEmpty())
                rows.last() += QLatin1Char('|') + item.text;
        }
    }
    return rows;
}

// The rows of one band.
inline QStringList rowsOf(const reports::DisplayList &list, const QString &band)
{
    QStringList rows;
    for (const QString &row : bandRows(list)) {
        if (row.section(QLatin1Char('|'), 0, 0) == band)
            rows.append(row.section(QLatin1Char('|'), 1));
    }
    return rows;
}

} // namespace quendo::test
