// The count list: counted total against the book balance, the screen's
// resets, the printed list with its remark, the register's date stamp and
// the menu command's checks.

#include "countingfixture.h"

#include "app/commandframe.h"
#include "app/printercheck.h"
#include "common/money.h"
#include "counting/countingcommands.h"
#include "counting/countlist.h"
#include "reports/engine/exportformats.h"

#include <QTemporaryDir>

namespace quendo::test {
namespace {

using counting::CountList;

// Indexes of the denominations on the screen, largest first.
constexpr int k200Euro = 1, k100Euro = 2, k50Euro = 3, k2Euro = 7, k1Cent = 14;

// Two registers on the books, Hauptkasse with 106,57 and Nebenkasse with 150,00, with Hauptkasse
// as the one being counted.
class CountListTest : public CountingFixture
{
protected:
    void SetUp() override
    {
        CountingFixture::SetUp();
        putRegister(QStringLiteral("2403150001"), QStringLiteral("Hauptkasse"), 106.57);
        putRegister(QStringLiteral("2403150002"), QStringLiteral("Nebenkasse"), 150.0);
        session.currentRegister.nummer = QStringLiteral("2403150001");
    }

    // The clock handed to CountList; the lambda captures this, so it returns the member's value at
    // the time of each call.
    QDate today{2024, 3, 20};
    // Declared after today so that the member the lambda reads already exists when the logic is
    // built.
    CountList logic{session, prompts, sysLog, dialogs, [this] { return today; }};
};

// One row of the table-driven count test: book balance, pieces typed per denomination, the
// screen's texts and the printed difference and remark.
struct CountCase
{
    const char *name;
    double book;
    QList<QPair<int, int>> counts; // denomination index, pieces
    const char *counted;
    const char *difference;
    // Whether the screen flags the difference as negative.
    bool red;
    // Printed without a sign; the remark tells the direction instead.
    const char *printedDifference;
    const char *remark;
};

TEST_F(CountListTest, CountedTotalAgainstBookBalanceOnScreenAndOnTheList)
{
    // In "short", 2 x 50 + 3 x 2 + 7 x 0,01 = 106,07 against 106,57 gives -0,50 on screen and 0,50
    // with the "zu wenig" remark; "over" counts 200 against 150, and "equal" counts 100 + 50
    // against 150 with no remark.
    const CountCase cases[] = {
        {"short",
         106.57,
         {{k50Euro, 2}, {k2Euro, 3}, {k1Cent, 7}},
         "106,07 EUR",
         "-0,50EUR",
         true,
         "0,50EUR",
         " zu wenig in der Kasse!"},
        {"over", 150.0, {{k200Euro, 1}}, "200,00 EUR", "50,00EUR", false, "50,00EUR", " zu viel in der Kasse!"},
        {"equal", 150.0, {{k100Euro, 1}, {k50Euro, 1}}, "150,00 EUR", "0,00EUR", false, "0,00EUR", ""},
    };
    for (const CountCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Only Nebenkasse has a book balance of 150,00, so the case's balance picks the register.
        session.currentRegister.nummer = c.book == 150.0 ? QStringLiteral("2403150002") : QStringLiteral("2403150001");
        // Cleared per case so that shown holds only this round's list.
        viewer.shown.clear();
        // Each case opens the form anew and closes it at the end of the loop, so counts start from
        // zero.
        logic.FormCreate();
        for (const auto &[index, pieces] : c.counts)
            logic.CountChange(index, QString::number(pieces));

        EXPECT_EQ(logic.countedText(), QString::fromUtf8(c.counted));
        EXPECT_EQ(logic.bookText(), common::formatAmount(c.book) + QStringLiteral(" EUR"));
        EXPECT_EQ(logic.differenceText(), QString::fromUtf8(c.difference));
        EXPECT_EQ(logic.differenceNegative(), c.red);

        ASSERT_TRUE(logic.PrintBtnClick(services));
        ASSERT_EQ(viewer.shown.size(), 1);
        const reports::DisplayList &list = viewer.shown.first();
        ASSERT_EQ(list.pageCount(), 1);
        // Texts of page 0's Detail band in order; a caption's value is expected as the text right
        // after it.
        const QStringList detail = list.textsOfBand(0, QStringLiteral("Detail"));
        const int at = detail.indexOf(QStringLiteral("Differenz Kassenbestand"));
        ASSERT_GE(at, 0) << detail.join('|').toStdString();
        EXPECT_EQ(detail.value(at + 1), QString::fromUtf8(c.printedDifference));
        const QString remark = QString::fromUtf8(c.remark);
        // For "equal" neither remark may appear, so both checks compare presence with the case's
        // remark rather than only testing that one is there.
        EXPECT_EQ(detail.contains(QStringLiteral(" zu wenig in der Kasse!")), remark.contains("wenig"));
        EXPECT_EQ(detail.contains(QStringLiteral(" zu viel in der Kasse!")), remark.contains("viel"));
        logic.FormClose();
    }
}

// Denominations with no pieces are listed too, here 500 Euro and 2 Euro.
TEST_F(CountListTest, ListShowsEveryDenominationWithPiecesAndAmounts)
{
    logic.FormCreate();
    logic.CountChange(k50Euro, QStringLiteral("2"));
    logic.CountChange(k1Cent, QStringLiteral("7"));
    ASSERT_TRUE(logic.PrintBtnClick(services));

    const reports::DisplayList &list = viewer.shown.first();
    EXPECT_EQ(list.title, QStringLiteral("Kassenbestands-Liste - Mandant (9996) Muster"));
    const QStringList header = list.textsOfBand(0, QStringLiteral("PageHeader"));
    EXPECT_TRUE(header.contains(QStringLiteral("Zählliste für Kasse: Hauptkasse")));
    EXPECT_TRUE(header.contains(QStringLiteral("(9996) Muster")));
    EXPECT_TRUE(header.contains(QStringLiteral("20.03.2024")));
    const QStringList detail = list.textsOfBand(0, QStringLiteral("Detail"));
    // caption, pieces, amount of each denomination; notes before coins
    const QStringList expected[] = {
        {"500 Euro", "0", "0,00EUR"},
        {"50 Euro", "2", "100,00EUR"},
        {"2 Euro", "0", "0,00EUR"},
        {"1 Cent", "7", "0,07EUR"},
    };
    // Each row is found by its caption and the next three texts are compared; 2 x 50 Euro = 100,00
    // and 7 x 1 Cent = 0,07.
    for (const QStringList &row : expected) {
        const int at = detail.indexOf(row.first());
        ASSERT_GE(at, 0) << row.first().toStdString();
        EXPECT_EQ(detail.mid(at, 3), row);
    }
    // The notes heading comes before the first note, and the coins heading comes after the last
    // note, 5 Euro, and before the first coin.
    EXPECT_LT(detail.indexOf(QStringLiteral("Euro-Scheine :")), detail.indexOf(QStringLiteral("500 Euro")));
    EXPECT_LT(detail.indexOf(QStringLiteral("5 Euro")), detail.indexOf(QStringLiteral("Euro-Münzen :")));
    EXPECT_LT(detail.indexOf(QStringLiteral("Euro-Münzen :")), detail.indexOf(QStringLiteral("2 Euro")));
    // IST is the counted 100,00 + 0,07; SOLL is Hauptkasse's book balance.
    EXPECT_EQ(detail.value(detail.indexOf(QStringLiteral("IST Kassenbestand")) + 1), QStringLiteral("100,07EUR"));
    EXPECT_EQ(detail.value(detail.indexOf(QStringLiteral("SOLL Kassenbestand")) + 1), QStringLiteral("106,57EUR"));
    EXPECT_TRUE(detail.contains(QStringLiteral("Name / Unterschrift")));
    // The footer every list has.
    EXPECT_EQ(list.textsOfBand(0, QStringLiteral("PageFooter")).mid(1), (QStringList{"Seite:", "1"}));
}

// Counts are cleared in three ways: a click into a filled field, leaving a field blank, and
// switching to another register, which clears all of them.
TEST_F(CountListTest, ClickingIntoAFilledFieldAndAnotherRegisterStartFromZero)
{
    logic.FormCreate();
    logic.CountChange(k50Euro, QStringLiteral("2"));
    logic.CountChange(k2Euro, QStringLiteral("3"));

    // Clicking into 50 Euro drops its 100,00, leaving 3 x 2 = 6,00.
    logic.CountClick(k50Euro);
    EXPECT_EQ(logic.countText(k50Euro), QStringLiteral("0"));
    EXPECT_EQ(logic.countedText(), QStringLiteral("6,00 EUR"));

    // Leaving a field with only a space sets it back to 0.
    logic.CountExit(k2Euro, QStringLiteral(" "));
    EXPECT_EQ(logic.countText(k2Euro), QStringLiteral("0"));

    // A cancelled register choice returns false and keeps the counts; both earlier fields are now
    // 0, so the 100 just typed is the whole counted amount.
    logic.CountChange(k100Euro, QStringLiteral("1"));
    dialogs.registerCancel();
    EXPECT_FALSE(logic.KasseBtnClick());
    EXPECT_EQ(logic.countedText(), QStringLiteral("100,00 EUR"));

    dialogs.registerChosen(QStringLiteral("2403150002"), QStringLiteral("Nebenkasse"));
    ASSERT_TRUE(logic.KasseBtnClick());
    // Both clicks open the chooser in KASSTURZ mode, the cancelled one included.
    EXPECT_EQ(dialogs.registerModes(), (QStringList{"KASSTURZ", "KASSTURZ"}));
    EXPECT_EQ(logic.registerDescription(), QStringLiteral("Nebenkasse"));
    // The caption names the session's fiscal year.
    EXPECT_EQ(logic.bookBalanceCaption(), QStringLiteral("Kassen-Soll in 2024 :"));
    for (int i = 0; i < counting::kDenominationCount; ++i)
        EXPECT_EQ(logic.count(i), 0) << i;
    EXPECT_EQ(logic.countedText(), QStringLiteral("0,00 EUR"));
    EXPECT_EQ(logic.bookText(), QStringLiteral("150,00 EUR"));
    // Nothing counted against 150,00 gives -150,00.
    EXPECT_EQ(logic.differenceText(), QStringLiteral("-150,00EUR"));
}

// Empty, blank and non-numeric texts count as 0, and so does 1000, so 999 is the largest count a
// field stands for.
TEST_F(CountListTest, CountFieldTextsStandForTheirCount)
{
    const struct
    {
        const char *text;
        int count;
    } texts[] = {{"", 0}, {" ", 0}, {"0", 0}, {"7", 7}, {"999", 999}, {"1000", 0}, {"1a", 0}};
    for (const auto &t : texts)
        EXPECT_EQ(CountList::countOf(QString::fromUtf8(t.text)), t.count) << t.text;
}

// Each change is written at once into a single row of the private scratch table. The 50 Euro count
// lands in E050E and the 1 Cent count in E001C, G_Betrag holds the counted total as text with a
// decimal comma, and E_Betrag stays empty.
TEST_F(CountListTest, ScratchRowHoldsTheCountsAndTheTotal)
{
    logic.FormCreate();
    logic.CountChange(k50Euro, QStringLiteral("2"));
    logic.CountChange(k1Cent, QStringLiteral("7"));

    store::Table scratch;
    scratch.setDirectory(session.privateDir);
    scratch.setTableName(store::tables::kKassensturz);
    scratch.open();
    ASSERT_EQ(scratch.recordCount(), 1);
    EXPECT_EQ(scratch.fieldByName(QStringLiteral("E050E")).asInteger(), 2);
    EXPECT_EQ(scratch.fieldByName(QStringLiteral("E001C")).asInteger(), 7);
    EXPECT_EQ(scratch.fieldByName(QStringLiteral("G_Betrag")).asString(), QStringLiteral("100,07"));
    EXPECT_TRUE(scratch.fieldByName(QStringLiteral("E_Betrag")).asString().isEmpty());
}

TEST_F(CountListTest, PrintingStampsTheRegisterAndWritesTheProtocolLine)
{
    logic.FormCreate();
    logic.CountChange(k50Euro, QStringLiteral("2"));
    ASSERT_TRUE(logic.PrintBtnClick(services));
    logic.FormClose();

    // The stamp goes only to the counted register and carries the injected date; the other
    // register keeps an invalid D2.
    EXPECT_EQ(registerD2(QStringLiteral("2403150001")), today);
    EXPECT_FALSE(registerD2(QStringLiteral("2403150002")).isValid());
    EXPECT_EQ(sysLog.lines(),
              QStringList{QStringLiteral("Zählliste für Kasse: Hauptkasse durch Benutzer ADMIN erstellt")});
    // After printing and FormClose the scratch table no longer exists.
    EXPECT_FALSE(store::tableExists(session.privateDir, store::tables::kKassensturz));
}

// Two ways printing stops before a list is built: no printer returned, and then a deleted scratch
// table, which raises a warning.
TEST_F(CountListTest, NothingIsStampedWithoutPrinterOrScratchTable)
{
    // FixedPrinter built with false makes the printer request fail.
    FixedPrinter none({false, {}});
    reports::ReportServices noPrinter{prompts, sysLog, none, viewer};
    logic.FormCreate();
    EXPECT_FALSE(logic.PrintBtnClick(noPrinter));

    // Deleted after FormCreate, so the print finds no scratch table.
    store::deleteTable(session.privateDir, store::tables::kKassensturz);
    EXPECT_FALSE(logic.PrintBtnClick(services));
    EXPECT_TRUE(prompts.texts(ScriptedPrompts::Kind::Warning)
                    .contains(QStringLiteral("Die Datei Kassensturz wurde nicht gefunden. Abbruch!")));

    // Neither failed print shows a list, stamps the register or writes a protocol line.
    EXPECT_TRUE(viewer.shown.isEmpty());
    EXPECT_FALSE(registerD2(QStringLiteral("2403150001")).isValid());
    EXPECT_TRUE(sysLog.lines().isEmpty());
}

// Exports the shown list to a PDF in a temporary directory and reads it back. 100 + 6 + 0,07 =
// 106,07 against 106,57 must print 0,50 followed by the "zu wenig" remark on one line.
TEST_F(CountListTest, PrintedListReadsBackFromPdf)
{
    logic.FormCreate();
    logic.CountChange(k50Euro, QStringLiteral("2"));
    logic.CountChange(k2Euro, QStringLiteral("3"));
    logic.CountChange(k1Cent, QStringLiteral("7"));
    ASSERT_TRUE(logic.PrintBtnClick(services));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("zaehlliste.pdf"));
    reports::exportDocument(viewer.shown.first(), reports::ExportFormat::Pdf, pdf);

    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Zählliste für Kasse: Hauptkasse"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("IST Kassenbestand\\s+106,07EUR"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("0,50EUR\\s+zu wenig in der Kasse!"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Name / Unterschrift")));
}

// The commands' printer check; the count list asks for the printer itself.
class NoPrinterCheck : public app::PrinterCheck
{
public:
    // With this returning false the register-choice test below still reaches the screen, so the
    // frame does not require a printer for this command.
    bool GetPrinter() override { return false; }
};

class CountCommandTest : public CountingFixture
{
protected:
    // Runs the command's spec through a CommandFrame, with the screen replaced by a lambda that
    // records it was reached and reports Shown. This lets the frame's checks and protocol lines be
    // tested without a window.
    bool runCommand()
    {
        app::CommandFrame frame(session, prompts, sysLog, dialogs, printerCheck);
        return frame.run(counting::zaehllisteCommandSpec(session, prompts), [this] {
            screenShown = true;
            return app::ScreenOutcome::Shown;
        });
    }

    // Flips the current flag of the fiscal-year row written in SetUp.
    void setYearCurrent(bool current)
    {
        store::Table gesch;
        gesch.setDirectory(session.clientDir);
        gesch.setTableName(store::tables::kGesch);
        gesch.open();
        gesch.edit();
        gesch.fieldByName(QStringLiteral("AKTUELL")).setBoolean(current);
        gesch.post();
    }

    NoPrinterCheck printerCheck;
    bool screenShown = false;
};

// The checks fail in order, each with exactly one information text. No current year fails first
// even when an open register with 50,00 exists. After that an open register with a balance above
// zero is needed, so closed, zero and negative registers are not enough.
TEST_F(CountCommandTest, ChecksInOrderBeforeTheScreen)
{
    const struct
    {
        const char *name;
        bool yearCurrent;
        QList<QPair<double, bool>> registers; // balance, open
        bool chooses;
        const char *information;
    } cases[] = {
        {"no fiscal year", false, {{50.0, true}}, false, "Es wurde noch kein Geschäftsjahr angelegt!"},
        {"no register", true, {}, false, "Es wurde keine aktuelle Kasse mit positivem Bestand gefunden!"},
        {"closed or empty only",
         true,
         {{50.0, false}, {0.0, true}, {-3.0, true}},
         false,
         "Es wurde keine aktuelle Kasse mit positivem Bestand gefunden!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts collect across rounds, so each case starts with none.
        prompts.clear();
        session.fiscalYear = QStringLiteral("2024");
        // Registers from the previous round are removed before the case adds its own.
        removeRegisters();
        setYearCurrent(c.yearCurrent);
        // Register numbers run 2403150001, 2403150002 and so on within each case.
        int n = 1;
        for (const auto &[bestand, open] : c.registers)
            putRegister(QStringLiteral("240315000%1").arg(n++), QStringLiteral("Kasse"), bestand, open);
        screenShown = false;

        EXPECT_FALSE(runCommand());
        EXPECT_EQ(prompts.texts(), QStringList{QString::fromUtf8(c.information)});
        EXPECT_FALSE(screenShown);
        // A check that fails writes no protocol line.
        EXPECT_TRUE(sysLog.lines().isEmpty());
    }
    // No case gets as far as the register dialog.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Cancelling the register choice ends the command before the screen and before any protocol line.
// A chosen register becomes the session's current register, and the screen then runs between a
// start line and an end line.
TEST_F(CountCommandTest, RegisterChoiceThenScreenBetweenItsProtocolLines)
{
    putRegister(QStringLiteral("2403150001"), QStringLiteral("Hauptkasse"), 106.57);
    dialogs.registerCancel();
    EXPECT_FALSE(runCommand());
    EXPECT_FALSE(screenShown);
    EXPECT_TRUE(sysLog.lines().isEmpty());

    dialogs.registerChosen(QStringLiteral("2403150001"), QStringLiteral("Hauptkasse"));
    EXPECT_TRUE(runCommand());
    EXPECT_TRUE(screenShown);
    // Both runs open the chooser in KASSTURZ mode.
    EXPECT_EQ(dialogs.registerModes(), (QStringList{"KASSTURZ", "KASSTURZ"}));
    EXPECT_EQ(session.currentRegister.nummer, QStringLiteral("2403150001"));
    EXPECT_EQ(sysLog.lines(), (QStringList{"Programmstart : Zählliste", "Programmende : Zählliste"}));
}

} // namespace
} // namespace quendo::test
