// The change-journal report "Änderungsprotokoll": its command, its rows and
// check footer, its filter's logic and dialog.

#include "journalfixture.h"
#include "reportfixtures.h"

#include "reports/journal/changejournalcommand.h"
#include "reports/journal/journalfilterchoice.h"
#include "reports/journal/journaltexts.h"
#include "reports/reportservices.h"
#include "reports/ui/journalfilterdialog.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

using Kind = ScriptedPrompts::Kind;
namespace texts = reports::journaltexts;

// Runs the change-journal command over JournalFixture's journal, which holds four entries across
// registers 0001 and 0002. It also keeps the register list that the filter offered.
class ChangeJournalReportTest : public JournalFixture
{
protected:
    // Runs the menu command; the filter dialog is answered with the texts.
    bool run(const QString &from = {}, const QString &to = {}, const QString &kasse = {})
    {
        // Built from the fixture's members on each run, so a printer reassigned in a test takes
        // part.
        reports::ReportServices services{prompts, sysLog, printer, viewer};
        return reports::printChangeJournalCommand(session, services, [&](reports::JournalFilterChoice &choice) {
            offered = choice.registerItems();
            // Submits the given dates with the index of the named register, or of "alle Kassen"
            // when kasse is empty. A name not offered gives index -1.
            return choice.OKBtnClick(from, to, int(offered.indexOf(kasse.isEmpty() ? "alle Kassen" : kasse)), prompts);
        });
    }

    // The first column of every detail row: the entry numbers, "" for the
    // further lines of an entry.
    QStringList numbers() const
    {
        // Only text items in detail bands whose left edge lies within one unit of the left margin
        // are counted. This picks out the first column on every page.
        QStringList result;
        const reports::DisplayList &list = viewer.shown.constLast();
        for (int p = 0; p < list.pageCount(); ++p) {
            for (const reports::PageItem &item : list.pages.at(p).items) {
                if (item.band == reports::BandType::Detail && item.kind == reports::PageItem::Kind::Text &&
                    item.rect.left() < list.pageSetup.marginLeft + 1)
                    result << item.text;
            }
        }
        return result;
    }

    app::SessionContext session = inst.session();
    ScriptedPrompts prompts;
    RecordingSysLog sysLog;
    FixedPrinter printer;
    RecordingViewer viewer;
    QStringList offered;
};

// The unfiltered run offers "alle Kassen" plus each register, logs start and end, prints in
// landscape, and ends with a check over all 4 entries. Numbers 1 to 4 together with more than five
// first-column texts show that wrapped lines add rows with empty numbers.
TEST_F(ChangeJournalReportTest, ListsEveryEntryWithItsValuesAndTheCheckAtTheEnd)
{
    ASSERT_TRUE(run());
    EXPECT_EQ(offered, QStringList({"alle Kassen", "0001", "0002"}));
    EXPECT_EQ(sysLog.lines(), QStringList({"Programmstart : Änderungsprotokoll", "Programmende : Änderungsprotokoll"}));
    const reports::DisplayList &list = viewer.shown.constLast();
    EXPECT_EQ(list.pageSetup.orientation, QPageLayout::Landscape);
    const QStringList all = list.allTexts();
    for (const char *head : {"Nr.", "Zeit", "Benutzer", "Terminal", "Aktion", "Tabelle", "Schlüssel", "Alte Werte",
                             "Neue Werte", "Änderungsprotokoll", "(9996) " /* client */})
        EXPECT_TRUE(all.filter(QString::fromUtf8(head)).size() > 0) << head;
    EXPECT_TRUE(all.contains("Zeitraum: alle Tage · Kasse: alle Kassen"));
    EXPECT_TRUE(all.contains("00001234"));
    EXPECT_TRUE(all.contains("Geändert"));
    EXPECT_TRUE(all.contains("Kasse_Bu0001"));
    EXPECT_FALSE(all.filter("Brutto=13").isEmpty());
    // The 120 characters of the second line's text wrap onto further lines of its entry.
    const QStringList nr = numbers();
    EXPECT_EQ(nr.first(), "1");
    EXPECT_EQ(nr.filter(QRegularExpression("^\\d+$")), QStringList({"1", "2", "3", "4"}));
    EXPECT_GT(nr.size(), 5);
    EXPECT_EQ(list.textsOfBand(list.pageCount() - 1, "Summary").filter("Journal").constFirst(),
              "Journal in Ordnung: 4 Einträge");
}

// Entry 3's stored values are changed directly. Filtering to 0001 then shows only entries 1 and 3,
// yet the check still covers the whole journal and reports it as faulty, naming 3.
TEST_F(ChangeJournalReportTest, FilterByRegisterKeepsTheCheckOfTheWholeJournal)
{
    tamper("UPDATE data SET NEU='Brutto=99,00' WHERE LFDNR=3");
    ASSERT_TRUE(run({}, {}, "0001"));
    EXPECT_EQ(numbers().filter(QRegularExpression("^\\d+$")), QStringList({"1", "3"}));
    const QStringList all = viewer.shown.constLast().allTexts();
    EXPECT_TRUE(all.contains("Zeitraum: alle Tage · Kasse: 0001"));
    const QString check = all.filter("Journal").constFirst();
    EXPECT_TRUE(check.startsWith("Journal fehlerhaft: ") && check.contains("3")) << check.toStdString();
}

// Three refusals in turn. A start date of tomorrow matches nothing but still logs start and end.
// With the journal file removed, the run only informs the user and logs nothing. With no printer
// as well, the single prompt is the printer warning, so the printer is checked first.
TEST_F(ChangeJournalReportTest, NothingShownWithoutJournalPrinterOrMatchingEntry)
{
    const QString tomorrow = QDate::currentDate().addDays(1).toString("dd.MM.yyyy");
    EXPECT_FALSE(run(tomorrow));
    EXPECT_EQ(prompts.texts(Kind::Information),
              QStringList{"Für die gewählte Auswahl sind keine Änderungen protokolliert."});
    EXPECT_EQ(sysLog.lines().size(), 2);

    prompts.clear();
    sysLog.clear();
    ASSERT_TRUE(QFile::remove(clientDir + "/" + store::tables::kJournal));
    EXPECT_FALSE(run());
    EXPECT_EQ(prompts.texts(Kind::Information),
              QStringList{"Für diesen Mandanten wird kein Änderungsprotokoll geführt."});
    EXPECT_TRUE(sysLog.lines().isEmpty());

    printer = FixedPrinter({false, {}});
    prompts.clear();
    EXPECT_FALSE(run());
    EXPECT_TRUE(viewer.shown.isEmpty());
    EXPECT_EQ(prompts.texts().size(), 1); // the printer check's own warning
}

// Dates are trimmed and parsed as day.month.year, and one-digit parts are accepted. Index 0 means
// all registers with an empty kasse, and index n picks the n-th register. An impossible date, a
// non-date, or a start after the end each give exactly one warning and no filter.
TEST(JournalFilterChoice, TakesValidDatesAndTheRegisterAndRefusesTheRest)
{
    const struct
    {
        const char *from;
        const char *to;
        int index;
        const char *warning; // empty when taken
        QDate fromDate;
        QDate toDate;
        const char *kasse;
    } cases[] = {
        {"", "", 0, "", {}, {}, ""},
        {" 1.2.2026 ", "28.02.2026", 2, "", {2026, 2, 1}, {2026, 2, 28}, "0002"},
        {"", "31.12.2026", 1, "", {}, {2026, 12, 31}, "0001"},
        {"31.02.2026", "", 0, "Das Von-Datum \"31.02.2026\" ist kein gültiges Datum (TT.MM.JJJJ).", {}, {}, ""},
        {"", "morgen", 0, "Das Bis-Datum \"morgen\" ist kein gültiges Datum (TT.MM.JJJJ).", {}, {}, ""},
        {"02.01.2026", "01.01.2026", 0, "Das Von-Datum liegt nach dem Bis-Datum.", {}, {}, ""},
    };
    for (const auto &c : cases) {
        // A fresh choice per case keeps a filter taken earlier from leaking into the next case.
        reports::JournalFilterChoice choice({"0001", "0002"});
        ScriptedPrompts prompts;
        const bool taken = choice.OKBtnClick(c.from, c.to, c.index, prompts);
        const QString warning = QString::fromUtf8(c.warning);
        EXPECT_EQ(taken, warning.isEmpty()) << c.from << " " << c.to;
        EXPECT_EQ(prompts.texts(Kind::Warning), warning.isEmpty() ? QStringList() : QStringList{warning});
        if (taken) {
            EXPECT_EQ(choice.filter().from, c.fromDate);
            EXPECT_EQ(choice.filter().to, c.toDate);
            EXPECT_EQ(choice.filter().kasse, QString::fromUtf8(c.kasse));
        }
    }
}

// wrapValues breaks between "; "-separated fields when whole fields fit the width, and otherwise
// cuts the text at the width. For example, "T=abcdefghijkl" at width 5 gives "T=abc", "defgh",
// "ijkl". Limited to 2 lines, the last line becomes "defg" plus an ellipsis so it stays 5 wide.
TEST(JournalTexts, ValuesWrapBetweenFieldsAndAreCutAfterTheLastLine)
{
    EXPECT_EQ(texts::wrapValues("A=1; B=2; C=3", 10, 5), QStringList({"A=1; B=2", "C=3"}));
    EXPECT_EQ(texts::wrapValues("T=abcdefghijkl", 5, 5), QStringList({"T=abc", "defgh", "ijkl"}));
    EXPECT_EQ(texts::wrapValues("T=abcdefghijkl", 5, 2), QStringList({"T=abc", "defg…"}));
    EXPECT_TRUE(texts::wrapValues("", 5, 2).isEmpty());
}

// Return in the from-date field submits the dialog. Day 32 gives one warning and leaves the dialog
// open. After the date is corrected, Return accepts, and the filter holds 01.01.2026 and register
// 0001 from index 1. The box lists "alle Kassen" plus one register, hence 2 items.
TEST(JournalFilterDialog, EnterInADateFieldIsOkAndAWrongDateKeepsTheDialogOpen)
{
    reports::JournalFilterChoice choice({"0001"});
    ScriptedPrompts prompts;
    reports::JournalFilterDialog dialog(choice, prompts);
    EXPECT_EQ(dialog.registerBox()->count(), 2);
    dialog.show();
    dialog.fromEdit()->setText("32.01.2026");
    dialog.registerBox()->setCurrentIndex(1);
    dialog.fromEdit()->setFocus();
    QTest::keyClick(dialog.fromEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompts.texts(Kind::Warning).size(), 1);

    dialog.fromEdit()->setText("01.01.2026");
    QTest::keyClick(dialog.fromEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(choice.filter().from, QDate(2026, 1, 1));
    EXPECT_EQ(choice.filter().kasse, "0001");
}

} // namespace
} // namespace quendo::test
