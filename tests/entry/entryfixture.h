/*
 * A gtest fixture that builds a temporary installation and points the session at fiscal year 2024
 * with user ADMIN. It then copies the register template table into the client folder, so
 * putRegister can add the register row that openEntry needs before it can open register kNummer.
 * typeLine and addLine drive a CashEntry through the same field-leave calls the screen makes.
 * storedLines, memoryLines, registerRow and the file digests read back what the entry wrote, from
 * disk or from memory. The prompts, dialogs, syslog and clock members are handed to every entry
 * that openEntry creates, so tests script answers and the current time through them.
 */
#pragma once

#include "choicedialogs.h"

#include "app/bookingtables.h"
#include "app/sessioncontext.h"
#include "entry/cashentry.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>

#include <memory>

namespace quendo::test {

// Client 9996 in fiscal year 2024 with register 2403150001 (opened on
// 15.03.2024, cash account 1000); "now" is 20.03.2024 10:00.
class EntryFixture : public ::testing::Test
{
protected:
    // Register number used by every helper by default; the booking table name and the register row
    // lookup are both derived from it.
    static constexpr const char *kNummer = "2403150001";

    // Only the register columns that tests vary; putRegister writes the rest as fixed values. A
    // braced list such as {100.0} sets vortrag alone and leaves the number at 0 and every switch
    // off.
    struct Register
    {
        double vortrag = 0.0;
        qint64 belegNr = 0;
        bool kto = false;
        bool kst = false;
        bool l1 = false;
    };

    // An invalid temporary installation ends the test here, before any folder is made or table
    // copied.
    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        session = install.session();
        session.fiscalYear = QStringLiteral("2024");
        session.userKbz = QStringLiteral("ADMIN");
        // The client folder must exist before the template table can be copied into it.
        QDir().mkpath(session.clientDir);
        // The register table name depends on the fiscal year, so the year has to be set before
        // this copy; putRegister and registerRow later open the same name.
        app::copyTemplateTable(store::tables::sourceDir(session.programDir), store::tables::kKassenTemplate,
                               session.clientDir, store::tables::registerTable(session.fiscalYear));
    }

    // Each call appends and posts one new row; description, cash account 1000 and Aktuell=true are
    // the same for every row.
    void putRegister(const Register &r, const QString &nummer = QLatin1String(kNummer))
    {
        store::Table kassen;
        kassen.setDirectory(session.clientDir);
        kassen.setTableName(store::tables::registerTable(session.fiscalYear));
        kassen.open();
        kassen.append();
        kassen.fieldByName(QStringLiteral("Nummer")).setString(nummer);
        kassen.fieldByName(QStringLiteral("Beschreibung")).setString(QStringLiteral("Hauptkasse"));
        kassen.fieldByName(QStringLiteral("KASKTONR")).setString(QStringLiteral("1000"));
        kassen.fieldByName(QStringLiteral("Vortrag")).setFloat(r.vortrag);
        kassen.fieldByName(QStringLiteral("BelegNr")).setInteger(r.belegNr);
        kassen.fieldByName(QStringLiteral("KTO")).setBoolean(r.kto);
        kassen.fieldByName(QStringLiteral("KST")).setBoolean(r.kst);
        kassen.fieldByName(QStringLiteral("L1")).setBoolean(r.l1);
        kassen.fieldByName(QStringLiteral("Aktuell")).setBoolean(true);
        kassen.post();
    }

    // The clock lambda reads now at each call, so a test that changes now after opening still
    // changes the time the entry sees. A failed open is recorded, but the entry is still returned
    // to the caller.
    std::unique_ptr<entry::CashEntry> openEntry()
    {
        auto e = std::make_unique<entry::CashEntry>(session, prompts, dialogs, sysLog, [this] { return now; });
        EXPECT_TRUE(e->open(QLatin1String(kNummer)));
        return e;
    }

    // "neue Zeile ..." and the fields typed and left as the user does; the
    // line stays in insert.
    static void typeLine(entry::CashEntry &e, const QString &ea, double brutto, const QString &text,
                         std::optional<qint64> number = std::nullopt)
    {
        // The fields are written and left in screen order (number, kind, gross, text), so each
        // leave rule sees the fields before it already filled.
        ASSERT_TRUE(e.newLine().ok);
        store::MemTable &lines = e.lines();
        // With no number given, the voucher number stays as newLine left it and its leave rule is
        // not run.
        if (number) {
            lines.fieldByName(QStringLiteral("BelegNummer")).setInteger(*number);
            e.leaveVoucherNumber();
        }
        lines.fieldByName(QStringLiteral("EA")).setString(ea);
        e.leaveKind();
        lines.fieldByName(QStringLiteral("Brutto")).setFloat(brutto);
        // The gross field is left through the entry's rules object, not through the entry itself
        // as kind and voucher number are.
        e.rules().leaveGross();
        lines.fieldByName(QStringLiteral("BuchungsText")).setString(text);
    }

    // Unlike typeLine, the number defaults to 1, so a plain call posts a line with voucher number
    // 1.
    static void addLine(entry::CashEntry &e, const QString &ea, double brutto, const QString &text,
                        std::optional<qint64> number = 1)
    {
        typeLine(e, ea, brutto, text, number);
        ASSERT_TRUE(e.postLine().ok);
    }

    // Zeile|Belegnummer|EA|Brutto|Text per stored line, in line order.
    QStringList storedLines(const QString &name = QString())
    {
        // An empty name means the register's booking table; the Zeile index makes first/next run
        // in line order.
        store::Table t;
        t.setDirectory(session.clientDir);
        t.setTableName(name.isEmpty() ? store::tables::bookingTable(QLatin1String(kNummer)) : name);
        t.setIndexName(QStringLiteral("Zeile"));
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(t.fieldByName(QStringLiteral("Zeile")).asString(),
                            t.fieldByName(QStringLiteral("BelegNummer")).asString(),
                            t.fieldByName(QStringLiteral("EA")).asString(),
                            t.fieldByName(QStringLiteral("Brutto")).asString(),
                            t.fieldByName(QStringLiteral("BuchungsText")).asString());
        return out;
    }

    // Zeile|Belegnummer|EA|Brutto|Text of the visible lines in memory.
    static QStringList memoryLines(entry::CashEntry &e)
    {
        store::MemTable &t = e.lines();
        // first/next move the same cursor the entry works on, so the position is saved and
        // restored afterwards, but only when it was a valid bookmark.
        const store::Bookmark here = t.bookmark();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(t.fieldByName(QStringLiteral("Zeile")).asString(),
                            t.fieldByName(QStringLiteral("BelegNummer")).asString(),
                            t.fieldByName(QStringLiteral("EA")).asString(),
                            t.fieldByName(QStringLiteral("Brutto")).asString(),
                            t.fieldByName(QStringLiteral("BuchungsText")).asString());
        if (here.valid())
            t.gotoBookmark(here);
        return out;
    }

    // Returns an empty map when no row has number kNummer; otherwise these five columns as
    // strings.
    QVariantMap registerRow()
    {
        store::Table kassen;
        kassen.setDirectory(session.clientDir);
        kassen.setTableName(store::tables::registerTable(session.fiscalYear));
        kassen.open();
        if (!kassen.locate(QStringLiteral("Nummer"), {QLatin1String(kNummer)}))
            return {};
        QVariantMap row;
        for (const char *name : {"BelegNr", "Bestand", "Bebucht", "Datum", "Zeit"})
            row.insert(QLatin1String(name), kassen.fieldByName(QLatin1String(name)).asString());
        return row;
    }

    // Digest of every file of the client folder, by name. The companion files
    // of the row locks carry no data (the kernel holds the locks), so the
    // first edit of a table may create one.
    QMap<QString, QByteArray> clientFiles()
    {
        // Files that cannot be opened are left out, so a comparison treats them as absent.
        QMap<QString, QByteArray> digests;
        const QDir dir(session.clientDir);
        for (const QString &name : dir.entryList(QDir::Files)) {
            if (name.endsWith(QLatin1String(".RLK")))
                continue;
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            digests.insert(name, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
        }
        return digests;
    }

    // Names of the files that differ between two digests (added, removed or changed).
    static QStringList changedFiles(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
    {
        // The first loop finds changed and removed names: a key missing from after yields an empty
        // array, which differs from any digest. The second loop adds names that are new in after.
        // Before {A:x, B:y} and after {A:x, C:z} give B, then C.
        QStringList names;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (after.value(it.key()) != it.value())
                names << it.key();
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!before.contains(it.key()))
                names << it.key();
        return names;
    }

    TempInstallation install;
    app::SessionContext session;
    ScriptedPrompts prompts;
    ChoiceDialogs dialogs;
    RecordingSysLog sysLog;
    QDateTime now{QDate(2024, 3, 20), QTime(10, 0)};
};

} // namespace quendo::test
