/*
 * Runs the master-data list printouts (Kassen, Konten, Kostenstellen, Kostentraeger, Steuer)
 * through printMasterListCommand and printMasterListFromScreen against tables written into a
 * temporary client directory. Prompts, system log, printer and viewer are test doubles gathered in
 * one ReportServices, so each test reads back the dialogs shown, the log lines written and the
 * DisplayList handed to the viewer. The fixture gives the session client 1000 and fiscal year
 * 2024, and helpers create and fill a table before a command runs. Detail lines are read from the
 * first page only, grouped by band occurrence.
 */
#include "reportfixtures.h"

#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"

#include "reports/lists/masterlistcommands.h"
#include "reports/lists/masterlists.h"
#include "reports/reportservices.h"

#include "app/sessioncontext.h"
#include "app/version.h"
#include "store/store.h"
#include "store/tables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

using reports::MasterList;
using Kind = ScriptedPrompts::Kind;
namespace tables = store::tables;

// Each test gets a fresh temporary directory that serves as both the client directory and the
// event log directory.
class ListsTest : public ::testing::Test
{
protected:
    // Commands look for their tables in the temporary directory, so only what a helper created
    // there is found. The client's number and name build the list titles, e.g. "Mandant (1000)
    // Müller & Söhne".
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        session.clientDir = dir.path();
        session.eventLogDir = dir.path();
        session.clientNr = "1000";
        session.clientKbz = "Müller & Söhne";
        session.userKbz = "ADMIN";
        // The year picks the register table through registerTable("2024"), which the Kassen list
        // needs; one test clears it to see the refusal.
        session.fiscalYear = "2024";
    }

    // Adds two registers out of number order so the list's sort is tested: a closed Nebenkasse and
    // the active Hauptkasse. Boolean fields show as X or - in the list.
    void createKassen()
    {
        store::createTable(dir.path(), tables::registerTable("2024"), tables::kassen());
        store::Table t;
        t.setDirectory(dir.path());
        t.setTableName(tables::registerTable("2024"));
        t.open();
        auto add = [&](const QString &nr, const QString &text, const QString &kto, const QString &kst, bool aktuell,
                       double vortrag, double bestand, const QString &ausKasse) {
            t.append();
            t.fieldByName("Nummer").setString(nr);
            t.fieldByName("Beschreibung").setString(text);
            t.fieldByName("KASKTONR").setString(kto);
            t.fieldByName("KSTNR").setString(kst);
            t.fieldByName("Waehrung").setString("EUR");
            t.fieldByName("Aktuell").setBoolean(aktuell);
            t.fieldByName("Anfang").setDate(QDate(2024, 3, 15));
            t.fieldByName("Periode").setInteger(3);
            t.fieldByName("FIBU").setBoolean(true);
            t.fieldByName("KTO").setBoolean(true);
            t.fieldByName("KST").setBoolean(false);
            t.fieldByName("L1").setBoolean(false);
            t.fieldByName("Vortrag").setFloat(vortrag);
            t.fieldByName("Bestand").setFloat(bestand);
            t.fieldByName("I1").setString(ausKasse);
            // Only the inactive register gets an end date, so the active one's Ende column stays
            // empty.
            if (!aktuell)
                t.fieldByName("Ende").setDate(QDate(2024, 3, 31));
            ASSERT_TRUE(t.post());
        };
        // Nebenkasse is added first but listed second. Its account "0" and empty cost field show
        // as "-", and its I1 names the Hauptkasse; the Hauptkasse's I1 of "0" also shows as "-".
        add("2403150002", "Nebenkasse", "0", "", false, 0.0, 12.5, "2403150001");
        add("2403150001", "Hauptkasse Büro", "1000", "20", true, 100.5, 1234.56, "0");
    }

    // Adds four tax keys in mixed order so the list must sort: output tax U before input tax V,
    // each by number. A1 is the kind letter followed by the number padded to ten digits, e.g. V
    // and 2 give V0000000002.
    void createSteuer()
    {
        store::createTable(dir.path(), tables::kSteuer, tables::steuer());
        store::Table t;
        t.setDirectory(dir.path());
        t.setTableName(tables::kSteuer);
        t.open();
        const struct
        {
            int nummer;
            const char *kz;
            const char *text;
            double satz;
        } keys[] = {{2, "V", "Vorsteuer 19 %", 19},
                    {3, "U", "Umsatzsteuer 7 %", 7},
                    {1, "V", "Vorsteuer 7 %", 7},
                    {4, "U", "Umsatzsteuer 19 %", 19}};
        for (const auto &k : keys) {
            t.append();
            t.fieldByName("Nummer").setInteger(k.nummer);
            t.fieldByName("KZ").setString(k.kz);
            t.fieldByName("Beschreibung").setString(k.text);
            t.fieldByName("N1").setFloat(k.satz);
            t.fieldByName("A1").setString(k.kz + QString::number(k.nummer).rightJustified(10, '0'));
            ASSERT_TRUE(t.post());
        }
    }

    // Creates the named table with the Konten definition, which Kst and Ktr reuse here. Rows are
    // added from rows*100 down to 100 so the list must reorder them, and only number 100 has KST
    // set.
    void createNumbered(const QString &tableName, int rows)
    {
        store::createTable(dir.path(), tableName, tables::konten());
        store::Table t;
        t.setDirectory(dir.path());
        t.setTableName(tableName);
        t.open();
        for (int i = rows; i >= 1; --i) {
            t.append();
            t.fieldByName("KTONR").setInteger(i * 100);
            t.fieldByName("LBZ1").setString(QStringLiteral("Bezeichnung %1 äöü").arg(i));
            t.fieldByName("KTOART").setString("00");
            t.fieldByName("KST").setBoolean(i == 1);
            ASSERT_TRUE(t.post());
        }
    }

    // Detail lines of the first page, each as its texts.
    static QVector<QStringList> detailLines(const reports::DisplayList &list)
    {
        QVector<QStringList> lines;
        int occurrence = -1;
        for (const reports::PageItem &item : list.pages.at(0).items) {
            if (item.bandName != "Detail")
                continue;
            if (item.bandOccurrence != occurrence)
                lines.append(QStringList());
            occurrence = item.bandOccurrence;
            lines.last().append(item.text);
        }
        return lines;
    }

    // Runs a list as the menu command with the fixture's session and doubles. It returns false
    // when the command gave up.
    bool runCommand(MasterList list) { return reports::printMasterListCommand(list, session, services); }

    QTemporaryDir dir;
    app::SessionContext session;
    ScriptedPrompts prompts;
    RecordingSysLog sysLog;
    FixedPrinter printer;
    RecordingViewer viewer;
    reports::ReportServices services{prompts, sysLog, printer, viewer};
};

TEST_F(ListsTest, RegisterListShowsEveryColumnInNumberOrder)
{
    createKassen();

    ASSERT_TRUE(runCommand(MasterList::Kassen));

    ASSERT_EQ(viewer.shown.size(), 1);
    const reports::DisplayList &list = viewer.shown.first();
    // The title joins the list name with the client's number and name, and the register list is
    // printed landscape.
    EXPECT_EQ(list.title, "Drucken Kassenstamm - Mandant (1000) Müller & Söhne");
    EXPECT_EQ(list.pageSetup.orientation, QPageLayout::Landscape);
    const QVector<QStringList> lines = detailLines(list);
    ASSERT_EQ(lines.size(), 2);
    // Amounts appear with a decimal comma and two places, booleans as X or -, and an empty or "0"
    // reference as "-".
    EXPECT_EQ(lines[0], QStringList({"2403150001", "Hauptkasse Büro", "1000", "20", "EUR", "X", "15.03.2024", "3", "X",
                                     "X", "-", "-", "100,50", "", "-", "1234,56"}));
    EXPECT_EQ(lines[1], QStringList({"2403150002", "Nebenkasse", "-", "-", "EUR", "-", "15.03.2024", "3", "X", "X", "-",
                                     "-", "0,00", "31.03.2024", "2403150001", "12,50"}));
    const QStringList header = list.textsOfBand(0, "ColumnHeader");
    for (const char *text : {"Kassenstamm",  "Vornal Quendo'",
                             "Mandant",      "(1000) Müller & Söhne",
                             "Druckdatum",   "Benutzer",
                             "ADMIN",        "Nummer",
                             "Beschreibung", "Konto-Nr.",
                             "KST-Nr.",      "Währ.",
                             "Aktiv",        "Anfang",
                             "Periode",      "FIBU",
                             "KTO",          "KST",
                             "KTR",          "Vortrag",
                             "Ende",         "aus Kasse",
                             "Bestand"})
        EXPECT_TRUE(header.contains(QString::fromUtf8(text))) << text;
    // The header carries today's print date.
    EXPECT_TRUE(header.contains(QDate::currentDate().toString("dd.MM.yyyy")));
    EXPECT_EQ(list.textsOfBand(0, "PageFooter"),
              QStringList({app::reportCreationNote(QDate::currentDate().year()), "Seite:", "1"}));
    // A successful run logs start and end under its program name, shows no prompt and leaves
    // session.mode empty.
    EXPECT_EQ(sysLog.lines(), QStringList({"Programmstart : Kassen-Druck", "Programmende : Kassen-Druck"}));
    EXPECT_TRUE(prompts.texts().isEmpty());
    EXPECT_TRUE(session.mode.isEmpty());
}

TEST_F(ListsTest, TaxListShowsOutputTaxBeforeInputTaxEachByNumber)
{
    createSteuer();

    ASSERT_TRUE(runCommand(MasterList::Steuer));

    const reports::DisplayList &list = viewer.shown.first();
    EXPECT_EQ(list.title, "Drucken Steuersätze - Mandant (1000) Müller & Söhne");
    QStringList order;
    // Each line is reduced to column 2 (kind) plus column 0 (number), then column 4 (rate): U, 3
    // and 7,00 give "U3 7,00".
    for (const QStringList &line : detailLines(list))
        order << line.at(2) + line.at(0) + " " + line.at(4);
    EXPECT_EQ(order, QStringList({"U3 7,00", "U4 19,00", "V1 7,00", "V2 19,00"}));
    EXPECT_EQ(sysLog.lines(), QStringList({"Programmstart : Steuersatz-Druck", "Programmende : Steuersatz-Druck"}));
}

TEST_F(ListsTest, NumberedListsShowTheirColumns)
{
    const struct
    {
        MasterList list;
        QString table;
        QString title;
        QStringList firstLine;
    } cases[] = {
        {MasterList::Konten,
         tables::kKonten,
         "Drucken Kontenstamm - Mandant (1000) Müller & Söhne",
         {"100", "Bezeichnung 1 äöü", "00", "X", "-"}},
        {MasterList::Kostenstellen,
         tables::kKst,
         "Drucken Kostenstellenstamm - Mandant (1000) Müller & Söhne",
         {"100", "Bezeichnung 1 äöü"}},
        {MasterList::Kostentraeger,
         tables::kKtr,
         "Drucken Kostenträgerstamm - Mandant (1000) Müller & Söhne",
         {"100", "Bezeichnung 1 äöü"}},
    };
    for (const auto &c : cases) {
        // Each case creates a different table. Clearing the viewer makes first() this case's list,
        // and its first line is number 100 even though rows were added from 300 down.
        createNumbered(c.table, 3);
        viewer.shown.clear();
        ASSERT_TRUE(runCommand(c.list)) << c.title.toStdString();
        const reports::DisplayList &list = viewer.shown.first();
        EXPECT_EQ(list.title, c.title);
        EXPECT_EQ(detailLines(list).size(), 3);
        EXPECT_EQ(detailLines(list).first(), c.firstLine) << c.title.toStdString();
    }
}

TEST_F(ListsTest, LongListFlowsOverPagesWithHeaderOnEach)
{
    // 130 rows need at least three pages. Every page repeats the column header, and its footer
    // ends with its page number counted from 1.
    createNumbered(tables::kKonten, 130);

    ASSERT_TRUE(runCommand(MasterList::Konten));

    const reports::DisplayList &list = viewer.shown.first();
    ASSERT_GE(list.pageCount(), 3);
    for (int p = 0; p < list.pageCount(); ++p) {
        EXPECT_TRUE(list.textsOfBand(p, "ColumnHeader").contains("Kontenstamm"));
        EXPECT_EQ(list.textsOfBand(p, "PageFooter").last(), QString::number(p + 1));
    }
}

TEST_F(ListsTest, MissingTableIsReportedPerList)
{
    // No table exists, so each list warns and stops. The log lines differ per list: Konten and
    // Steuer write none, and the Kassen line names the file expected for fiscal year 2024.
    const struct
    {
        MasterList list;
        QString warning;
        QStringList lines;
    } cases[] = {
        {MasterList::Kassen,
         "Der Kassenstamm wurde nicht gefunden. Abbruch.",
         {"Datei fehlt: Kassenstamm >" + dir.path() + "/Kasse_Kassen2024.DB< nicht gefunden. Abbruch."}},
        {MasterList::Konten, "Der Kontenstamm wurde nicht gefunden. Abbruch.", {}},
        {MasterList::Kostenstellen,
         "Der Kostenstellenstamm wurde nicht gefunden. Abbruch.",
         {"KST-Stammaufruf: KST-Stamm wurde nicht gefunden. Abbruch."}},
        {MasterList::Kostentraeger,
         "Der Kostenträgerstamm wurde nicht gefunden. Abbruch.",
         {"KTR-Stammaufruf: KTR-Stamm wurde nicht gefunden. Abbruch."}},
        {MasterList::Steuer, "Der Steuerstamm wurde nicht gefunden. Abbruch.", {}},
    };
    for (const auto &c : cases) {
        prompts.clear();
        sysLog.clear();
        EXPECT_FALSE(runCommand(c.list));
        EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{c.warning});
        EXPECT_EQ(sysLog.lines(), c.lines) << c.warning.toStdString();
        EXPECT_TRUE(session.mode.isEmpty());
    }
    // No case reaches the viewer.
    EXPECT_TRUE(viewer.shown.isEmpty());
}

TEST_F(ListsTest, EmptyTableIsReportedPerList)
{
    store::createTable(dir.path(), tables::registerTable("2024"), tables::kassen());
    store::createTable(dir.path(), tables::kKonten, tables::konten());
    store::createTable(dir.path(), tables::kKst, tables::konten());
    store::createTable(dir.path(), tables::kKtr, tables::konten());
    store::createTable(dir.path(), tables::kSteuer, tables::steuer());
    // Every table exists but is empty, so each list shows one information prompt. Kassen,
    // Kostenstellen and Kostentraeger log start and abort, while Konten and Steuer log nothing.
    const struct
    {
        MasterList list;
        QString information;
        QStringList lines;
    } cases[] = {
        {MasterList::Kassen,
         "Es wurden noch keine Kassen angelegt.",
         {"Programmstart : Kassen-Druck", "Drucken Kassenstamm: keine Kassen angelegt. Abbruch."}},
        {MasterList::Konten, "Es wurden noch keine Konten angelegt.", {}},
        {MasterList::Kostenstellen,
         "Es wurden noch keine Kostenstellen angelegt.",
         {"Programmstart : Kostenstellen-Druck", "Druck Kostenstellen: keine KST angelegt. Abbruch."}},
        {MasterList::Kostentraeger,
         "Es wurden noch keine Kostenträger angelegt.",
         {"Programmstart : Kostenträger-Druck", "Druck Kostenträger: keine KTR angelegt. Abbruch."}},
        {MasterList::Steuer, "Es wurden noch keine Steuersätze angelegt.", {}},
    };
    for (const auto &c : cases) {
        prompts.clear();
        sysLog.clear();
        EXPECT_FALSE(runCommand(c.list));
        EXPECT_EQ(prompts.texts(), QStringList{c.information});
        EXPECT_EQ(sysLog.lines(), c.lines) << c.information.toStdString();
    }
    EXPECT_TRUE(viewer.shown.isEmpty());
}

TEST_F(ListsTest, WithoutPrinterNothingIsPrinted)
{
    // A FixedPrinter built from false and an empty value stands for no installed printer, as the
    // expected prompts show. It is passed in through a separate ReportServices.
    FixedPrinter none({false, {}});
    reports::ReportServices noPrinter{prompts, sysLog, none, viewer};
    createKassen();
    const struct
    {
        MasterList list;
        bool protocol;
    } cases[] = {{MasterList::Kassen, true},
                 {MasterList::Konten, false},
                 {MasterList::Kostenstellen, true},
                 {MasterList::Kostentraeger, true},
                 {MasterList::Steuer, false}};
    for (const auto &c : cases) {
        prompts.clear();
        sysLog.clear();
        EXPECT_FALSE(reports::printMasterListCommand(c.list, session, noPrinter));
        EXPECT_EQ(prompts.texts(),
                  QStringList({"Es wurde kein Standarddrucker definiert! \r\rBitte wählen Sie einen Standarddrucker "
                               "aus, bevor Sie versuchen, einen Liste zu drucken!",
                               "Es wurden noch kein Drucker installiert."}));
        // Every list shows both printer dialogs, but only Kassen, Kostenstellen and Kostentraeger
        // log the abort.
        EXPECT_EQ(sysLog.lines(), c.protocol ? QStringList{"Kein Drucker installiert. Abbruch."} : QStringList{});
    }
    EXPECT_TRUE(viewer.shown.isEmpty());
}

TEST_F(ListsTest, RegisterListNeedsAFiscalYear)
{
    createKassen();
    // With the fiscal year cleared, the Kassen list stops with an information prompt before it
    // logs anything.
    session.fiscalYear.clear();

    EXPECT_FALSE(runCommand(MasterList::Kassen));

    EXPECT_EQ(prompts.texts(Kind::Information), QStringList{"Es wurde noch kein Geschäftsjahr angelegt!"});
    EXPECT_TRUE(sysLog.lines().isEmpty());
}

TEST_F(ListsTest, MaintenanceScreensWriteTheirOwnLines)
{
    createNumbered(tables::kKonten, 2);
    createNumbered(tables::kKst, 2);
    createNumbered(tables::kKtr, 2);
    createSteuer();
    createKassen();
    const struct
    {
        MasterList list;
        const char *title;
    } cases[] = {{MasterList::Kassen, "Kassen-Druck"},
                 {MasterList::Konten, "KTO-Druck"},
                 {MasterList::Kostenstellen, "KST-Druck"},
                 {MasterList::Kostentraeger, "KTR-Druck"},
                 {MasterList::Steuer, "Steuersatz-Druck"}};
    for (const auto &c : cases) {
        sysLog.clear();
        // Opened from its maintenance screen, each list logs start and end under that screen's own
        // title, and all five lists reach the viewer.
        EXPECT_TRUE(reports::printMasterListFromScreen(c.list, session, services));
        EXPECT_EQ(sysLog.lines(), QStringList({QStringLiteral("Programmstart : ") + c.title,
                                               QStringLiteral("Programmende : ") + c.title}));
    }
    EXPECT_EQ(viewer.shown.size(), 5);
}

TEST_F(ListsTest, ListOpenedWithoutItsTableWarnsWithTheListText)
{
    // Opens TPrintSt directly on the empty directory with missingText() as the warning. Opening
    // fails and that text is shown as a warning.
    reports::TPrintSt list(session);
    EXPECT_FALSE(list.open(prompts, reports::TPrintSt::missingText()));
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{"Die Steuersätze wurde nicht gefunden. Abbruch."});
}

} // namespace
} // namespace quendo::test
