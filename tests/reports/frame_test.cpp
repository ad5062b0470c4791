/*
 * Checks the report front end against test doubles. ScriptedPrompts records messages and gives
 * scripted answers, FixedPrinter reports a fixed default printer, RecordingViewer keeps each
 * display list shown and RecordingGaugeView logs gauge calls. Free tests cover the printer check,
 * the no-data check, previewing and the progress gauge. ProtocolPrintTest points the session's
 * event log directory at a temporary folder and writes protocol files there. It then drives
 * printProtocolFile and deleteProtocolFile through a ReportServices bundle, checking titles,
 * printed lines, messages and sys log lines.
 */
#include "reportfixtures.h"

#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"

#include "reports/engine/report.h"
#include "reports/gauge.h"
#include "reports/lists/tprot.h"
#include "reports/previewreport.h"
#include "reports/printercheck.h"
#include "reports/protocolprint.h"
#include "reports/reportservices.h"

#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "common/latin1file.h"
#include "store/store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

using Kind = ScriptedPrompts::Kind;
using reports::ProtocolFile;

// A printer whose first flag is true but whose name is empty is refused without a warning; only
// the case with the flag false warns, with the fixed German text.
TEST(GetPrinterTest, WarnsOnlyWhenNoPrinterIsInstalled)
{
    const struct
    {
        reports::DefaultPrinter printer;
        bool result;
        bool warned;
    } cases[] = {
        {{true, "Büro"}, true, false},
        {{true, ""}, false, false},
        {{false, ""}, false, true},
    };
    for (const auto &c : cases) {
        ScriptedPrompts prompts;
        FixedPrinter printers(c.printer);
        EXPECT_EQ(reports::GetPrinter(prompts, printers), c.result);
        EXPECT_EQ(prompts.texts(Kind::Warning).size(), c.warned ? 1 : 0);
        if (c.warned) {
            EXPECT_EQ(prompts.texts().first(),
                      "Es wurde kein Standarddrucker definiert! \r\rBitte wählen Sie einen Standarddrucker aus, bevor "
                      "Sie versuchen, einen Liste zu drucken!");
        }
    }
}

// A data set counts as empty only when it is open, has an INTNR field and holds no rows; a table
// without INTNR, a closed one and a report without a data set all pass.
TEST(ReportHasDataTest, RefusesOnlyAnOpenDataSetWithEmptyIntNr)
{
    store::MemTable withIntNr;
    withIntNr.setFieldDefs({{"INTNR", store::FieldType::AutoInc}, {"Text", store::FieldType::Text, 20}});
    withIntNr.open();
    store::MemTable withoutIntNr;
    fillTable(withoutIntNr, {"Text"}, {});

    reports::Report report;
    ScriptedPrompts prompts;
    EXPECT_TRUE(reports::ReportHasData(report, prompts)); // no data set
    // Open with no rows but without an INTNR field: accepted.
    report.setDataSet(&withoutIntNr);
    EXPECT_TRUE(reports::ReportHasData(report, prompts));
    report.setDataSet(&withIntNr);
    EXPECT_FALSE(reports::ReportHasData(report, prompts));
    // The refusal shows its message once; the later accepted calls add none, hence size 1 at the
    // end.
    EXPECT_EQ(prompts.texts(), QStringList{"Es sind keine Daten für die gewählte Auswertung vorhanden."});

    withIntNr.append();
    withIntNr.fieldByName("Text").setString("eins");
    withIntNr.post();
    EXPECT_TRUE(reports::ReportHasData(report, prompts));
    withIntNr.close();
    EXPECT_TRUE(reports::ReportHasData(report, prompts)); // closed
    EXPECT_EQ(prompts.texts().size(), 1);
}

TEST(PreviewReportTest, ShowsOnlyAReportWithData)
{
    ScriptedPrompts prompts;
    RecordingViewer viewer;
    // A null report is refused and nothing is shown.
    EXPECT_FALSE(reports::PreviewReport(nullptr, prompts, viewer));

    store::MemTable empty;
    empty.setFieldDefs({{"INTNR", store::FieldType::AutoInc}});
    empty.open();
    reports::Report report("Leer");
    report.setDataSet(&empty);
    // The INTNR table is open and empty, so the no-data check refuses it.
    EXPECT_FALSE(reports::PreviewReport(&report, prompts, viewer));

    report.setDataSet(nullptr);
    // Without a data set, the report is paginated and its list handed to the viewer under the
    // report's title.
    EXPECT_TRUE(reports::PreviewReport(&report, prompts, viewer));
    ASSERT_EQ(viewer.shown.size(), 1);
    EXPECT_EQ(viewer.shown.first().title, "Leer");
}

TEST(GaugeTest, CountsStepsAndClosesItselfWhenAsked)
{
    RecordingGaugeView view;
    reports::Gauge gauge(view);
    // The third argument makes the box close once the last step is reached.
    gauge.GaugeShow("Datensicherung", 3, true);
    gauge.GaugeShow("Zweite Box", 9, false); // ignored while one is open
    gauge.GaugeNext();
    gauge.GaugeSetPosition(7); // held at the last step, which completes the box
    gauge.GaugeNext();         // no box any more
    // Only one open and one close are logged; calls made while no box is open leave no trace.
    EXPECT_EQ(view.calls, QStringList({"open Datensicherung 3", "pos 1", "pos 3", "close"}));
    EXPECT_FALSE(gauge.isShown());

    view.calls.clear();
    // Without auto-close the box stays open at step 2 of 2 until GaugeClose; the second GaugeClose
    // logs nothing.
    gauge.GaugeShow("Export", 2, false);
    gauge.GaugeNext();
    gauge.GaugeNext();
    EXPECT_TRUE(gauge.isShown());
    gauge.GaugeClose();
    gauge.GaugeClose();
    EXPECT_EQ(view.calls, QStringList({"open Export 2", "pos 1", "pos 2", "close"}));
}

class ProtocolPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Protocol files are looked up in eventLogDir, and the client number appears in the system
        // protocol's title.
        ASSERT_TRUE(dir.isValid());
        session.eventLogDir = dir.path();
        session.clientNr = "1000";
    }

    void writeProtocol(const QString &name, const QStringList &lines)
    {
        // Lines are appended as Latin-1 text, and the call's ok flag must be set.
        ASSERT_TRUE(common::appendLatin1Lines(dir.filePath(name), lines).ok);
    }

    QTemporaryDir dir;
    app::SessionContext session;
    ScriptedPrompts prompts;
    RecordingSysLog sysLog;
    FixedPrinter printer;
    RecordingViewer viewer;
    // All services share the fixture's doubles, so each test inspects prompts, sysLog and viewer
    // directly.
    reports::ReportServices services{prompts, sysLog, printer, viewer};
    const QDate today{2024, 3, 15};
};

TEST_F(ProtocolPrintTest, ProtocolPrintoutShowsTheLinesUnchanged)
{
    writeProtocol("Kasse_FIBUExport.log", {"Zeile eins: Größe", "   eingerückt  ", "Übergabe fertig"});

    EXPECT_TRUE(reports::printProtocolFile(ProtocolFile::FibuExport, session, services, today));

    ASSERT_EQ(viewer.shown.size(), 1);
    const reports::DisplayList &list = viewer.shown.first();
    EXPECT_EQ(list.title, "Ereignisprotokoll Datenexport Finanzbuchhaltung");
    EXPECT_EQ(list.textsOfBand(0, "PageHeader"), QStringList{"Ereignisprotokoll Datenexport Finanzbuchhaltung"});
    // Leading and trailing spaces survive, so lines are printed as read, not trimmed.
    EXPECT_EQ(list.textsOfBand(0, "Detail"), QStringList({"Zeile eins: Größe", "   eingerückt  ", "Übergabe fertig"}));
    const QStringList footer = list.textsOfBand(0, "PageFooter");
    // The footer holds a Datum: label, an unchecked value at index 1, the Seite label and the page
    // number.
    EXPECT_EQ(footer.at(0), "Datum:");
    EXPECT_EQ(footer.at(2), "Seite");
    EXPECT_EQ(footer.at(3), "1");
    // Printing this protocol writes nothing to the sys log.
    EXPECT_TRUE(sysLog.lines().isEmpty());
}

TEST_F(ProtocolPrintTest, ProtocolOfAMissingFilePrintsEmpty)
{
    reports::TProt protocol("Test", dir.path(), "fehlt.log");
    RecordingViewer v;
    EXPECT_TRUE(reports::PreviewReport(&protocol.report(), prompts, v));
    EXPECT_EQ(v.shown.first().pageCount(), 1);
    EXPECT_TRUE(v.shown.first().textsOfBand(0, "Detail").isEmpty());
}

TEST_F(ProtocolPrintTest, MissingFilesGiveTheirMessages)
{
    const struct
    {
        ProtocolFile file;
        Kind kind;
        QString text;
        QStringList lines;
    } cases[] = {
        {ProtocolFile::System,
         Kind::Error,
         "Die Protokolldatei ist nicht vorhanden. Ausdruck nicht möglich.",
         {"Programmstart : System-Protokoll drucken", "Fehler  : System-Protokoll fehlt",
          "Programmende : System-Protokoll drucken"}},
        {ProtocolFile::Datensicherung,
         Kind::Information,
         "Die Protokolldatei ist nicht vorhanden. Ausdruck nicht möglich.",
         {}},
        {ProtocolFile::FibuExport,
         Kind::Information,
         "Die Protokolldatei (Datenexport Finanzbuchhaltung) ist nicht vorhanden. Ausdruck nicht möglich.",
         {}},
        {ProtocolFile::KasseExport,
         Kind::Information,
         "Die Protokolldatei ist nicht vorhanden. Ausdruck nicht möglich.",
         {}},
        {ProtocolFile::KasseImport,
         Kind::Information,
         "Die Protokolldatei ist nicht vorhanden. Ausdruck nicht möglich.",
         {}},
    };
    // Prompts and sys log are cleared per case; only the system protocol reports an error and logs
    // start, failure and end lines.
    for (const auto &c : cases) {
        prompts.clear();
        sysLog.clear();
        EXPECT_FALSE(reports::printProtocolFile(c.file, session, services, today));
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.shown().first().kind, c.kind);
        EXPECT_EQ(prompts.shown().first().text, c.text);
        EXPECT_EQ(sysLog.lines(), c.lines);
    }
    // No protocol is shown when its file is missing.
    EXPECT_TRUE(viewer.shown.isEmpty());
}

TEST_F(ProtocolPrintTest, SystemProtocolPrintWritesItsLines)
{
    // The file name comes from sysLogFileName for today's date, the same date passed to
    // printProtocolFile.
    writeProtocol(app::sysLogFileName(today), {"15.03.2024 09:00:00|1000|ADMIN -> Programmstart : Buchen"});

    EXPECT_TRUE(reports::printProtocolFile(ProtocolFile::System, session, services, today));

    EXPECT_EQ(viewer.shown.first().title, "Ereignisprotokoll System Mandant 1000");
    // The print is logged between program start and end lines, naming the printed file.
    EXPECT_EQ(sysLog.lines(),
              QStringList({"Programmstart : System-Protokoll drucken", "System-Protokoll Kasse_Sys202403.log gedruckt",
                           "Programmende : System-Protokoll drucken"}));
}

TEST_F(ProtocolPrintTest, SystemAndBackupProtocolsNeedAPrinter)
{
    FixedPrinter none({false, {}});
    reports::ReportServices noPrinter{prompts, sysLog, none, viewer};
    writeProtocol(app::sysLogFileName(today), {"x"});
    writeProtocol(app::dasiLogFileName(today), {"x"});
    writeProtocol("Kasse_KasseImport.log", {"x"});

    // System and backup protocols stop with a warning when no printer is set, before any sys log
    // line is written; the import protocol prints anyway.
    EXPECT_FALSE(reports::printProtocolFile(ProtocolFile::System, session, noPrinter, today));
    EXPECT_FALSE(reports::printProtocolFile(ProtocolFile::Datensicherung, session, noPrinter, today));
    EXPECT_TRUE(reports::printProtocolFile(ProtocolFile::KasseImport, session, noPrinter, today));
    EXPECT_EQ(prompts.texts(Kind::Warning).size(), 2);
    EXPECT_TRUE(sysLog.lines().isEmpty());
    EXPECT_EQ(viewer.shown.first().title, "Ereignisprotokoll Datenimport Vornal Quendo' aus Vornal Quendo'");
}

TEST_F(ProtocolPrintTest, DeleteAsksFirstAndKeepsTheFileOnNo)
{
    const QString file = dir.filePath("Kasse_FIBUExport.log");
    // With no file, deleting only reports that and asks nothing.
    EXPECT_FALSE(reports::deleteProtocolFile(ProtocolFile::FibuExport, session, prompts));
    EXPECT_EQ(prompts.texts(), QStringList{"Die Protokolldatei ist nicht vorhanden. Löschen nicht möglich."});

    writeProtocol("Kasse_FIBUExport.log", {"x"});
    prompts.clear();
    // Answering No keeps the file and returns false; the question is asked before any deletion.
    prompts.answerNo();
    EXPECT_FALSE(reports::deleteProtocolFile(ProtocolFile::FibuExport, session, prompts));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(prompts.texts(Kind::Question), QStringList{"Möchten Sie die Protokolldatei wirklich löschen?"});

    prompts.answerYes();
    EXPECT_TRUE(reports::deleteProtocolFile(ProtocolFile::FibuExport, session, prompts));
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
} // namespace quendo::test
