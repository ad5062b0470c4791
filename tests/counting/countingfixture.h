/*
 * Gives the counting tests a throwaway installation with one client and a current fiscal year,
 * plus recorders for everything a run shows or writes. SetUp marks 2024 as the current year in the
 * fiscal-year table and copies the register template into that year's register table.
 * removeRegisters, putRegister and registerD2 therefore need SetUp to have run, and they always
 * address the table named by session.fiscalYear. The scripted prompts and dialogs, the system log,
 * the printer and the viewer are shared by each derived fixture and bundled into services, which
 * the report code receives. pdfText turns an exported PDF back into text for assertions.
 */
#pragma once

#include "app/bookingtables.h"
#include "app/sessioncontext.h"
#include "reports/engine/displaylist.h"
#include "reports/reportfixtures.h"
#include "reports/reportservices.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/recordingsyslog.h"
#include "support/scripteddialogs.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace quendo::test {

// The text of a PDF as pdftotext lays it out. With QUENDO_SHOTS_DIR set
// the file is kept there for a look at the printed page.
inline QString pdfText(const QString &path)
{
    // An unset or empty variable skips only the copy; the page is still converted to text.
    const QString shots = qEnvironmentVariable("QUENDO_SHOTS_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        const QString kept = QDir(shots).filePath(QFileInfo(path).fileName());
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is
        // removed first.
        QFile::remove(kept);
        QFile::copy(path, kept);
    }
    QProcess p;
    // -layout keeps a caption and its value on one line, and the trailing "-" sends the text to
    // standard output, which is read back below; tests then match caption and value with \s+
    // between them.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits at most 30000 ms; whatever was written by then is returned, and an empty string if the
    // process could not start.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Client 9996 with the current fiscal year 2024 and its register table; the
// prompts, protocol, dialogs, printer and preview of a run recorded.
class CountingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp ends the setup, and gtest then skips the test body.
        ASSERT_TRUE(install.isValid());
        session = install.session();
        // The short name that the printed headers show after the client number, as in "(9996)
        // Muster".
        session.clientKbz = QStringLiteral("Muster");
        // One row in the fiscal-year table, flagged current; CountCommandTest later flips this
        // flag through setYearCurrent.
        store::Table gesch;
        gesch.setDirectory(session.clientDir);
        gesch.setTableName(store::tables::kGesch);
        gesch.open();
        gesch.append();
        gesch.fieldByName(QStringLiteral("Jahr")).setString(QStringLiteral("2024"));
        gesch.fieldByName(QStringLiteral("AKTUELL")).setBoolean(true);
        gesch.post();
        // Must be set before the copy below, because registerTable derives the register table's
        // name from the year.
        session.fiscalYear = QStringLiteral("2024");
        // Copies the register template from the program's source directory into the client
        // directory under that year's name, which is the name the helpers below open.
        app::copyTemplateTable(store::tables::sourceDir(session.programDir), store::tables::kKassenTemplate,
                               session.clientDir, store::tables::registerTable(session.fiscalYear));
    }

    void removeRegisters()
    {
        store::Table kassen;
        kassen.setDirectory(session.clientDir);
        kassen.setTableName(store::tables::registerTable(session.fiscalYear));
        kassen.open();
        // Deletes records until none is left, so a case can start from no registers and add only
        // the ones it needs.
        while (!kassen.isEmpty())
            kassen.deleteRecord();
    }

    // Appends one register in EUR; passing aktuell as false makes it a closed register, which the
    // command's check does not accept.
    void putRegister(const QString &nummer, const QString &beschreibung, double bestand, bool aktuell = true)
    {
        store::Table kassen;
        kassen.setDirectory(session.clientDir);
        kassen.setTableName(store::tables::registerTable(session.fiscalYear));
        kassen.open();
        kassen.append();
        kassen.fieldByName(QStringLiteral("Nummer")).setString(nummer);
        kassen.fieldByName(QStringLiteral("Beschreibung")).setString(beschreibung);
        kassen.fieldByName(QStringLiteral("Bestand")).setFloat(bestand);
        kassen.fieldByName(QStringLiteral("Waehrung")).setString(QStringLiteral("EUR"));
        kassen.fieldByName(QStringLiteral("Aktuell")).setBoolean(aktuell);
        kassen.post();
    }

    QDate registerD2(const QString &nummer)
    {
        store::Table kassen;
        kassen.setDirectory(session.clientDir);
        kassen.setTableName(store::tables::registerTable(session.fiscalYear));
        kassen.open();
        // Returns the D2 date of the register with that number, or an invalid QDate when no row
        // matches; the tests read it as the date stamp that printing writes.
        return kassen.locate(QStringLiteral("Nummer"), {nummer}) ? kassen.fieldByName(QStringLiteral("D2")).asDate()
                                                                 : QDate();
    }

    TempInstallation install;
    app::SessionContext session;
    ScriptedPrompts prompts;
    ScriptedDialogs dialogs;
    RecordingSysLog sysLog;
    FixedPrinter printer;
    RecordingViewer viewer;
    // Built from the recorders above, which are initialized first because they are declared before
    // it.
    reports::ReportServices services{prompts, sysLog, printer, viewer};
};

} // namespace quendo::test
