/*
 * Tests receipt printing against the fixture's scripted services. It covers the amount spelled in
 * words, the single-line receipt printed from an in-memory line table, the split-line receipt, the
 * PDF export of a shown receipt, and the menu command that walks the register, line and print
 * steps. Each LineReceipt test appends one line through fillLine and calls printLineReceipt.
 * RecordingReceiptOutput keeps every shown display list so the tests can read its texts, and
 * receiptCounter reads back the stored receipt number. Together the tests pin down that the number
 * advances only when the print callback fires, and only once per receipt.
 */
#include "receiptfixture.h"

#include "app/bookingtables.h"
#include "receipts/amountwords.h"
#include "receipts/receiptcommand.h"
#include "reports/engine/exportformats.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace quendo::test {
namespace {

namespace t = store::tables;
using receipts::ReceiptOutcome;

// Each case runs the amount through three calls in order: receiptAmountText formats it,
// splitEuroCents cuts that text into euros and cents, and amountInWords spells it. For example,
// 123.45 splits into "123" and "45" and is spelled digit by digit as "eins*zwei*drei , 45/100".
// The euro digits are joined by '*' and the cents are kept as a fraction of 100.
TEST(AmountInWords, EveryDigitOfTheEurosAsAWordAndTheCentsAsAFraction)
{
    const struct
    {
        double amount;
        const char *euros;
        const char *cents;
        const char *words;
    } cases[] = {
        {0.01, "0", "01", "null , 01/100"},
        {0.0, "0", "00", "null , 00/100"},
        {1.0, "1", "00", "eins , 00/100"},
        {10.0, "10", "00", "eins*null , 00/100"},
        {123.45, "123", "45", "eins*zwei*drei , 45/100"},
        {1234.56, "1234", "56", "eins*zwei*drei*vier , 56/100"},
        {567.89, "567", "89", "fünf*sechs*sieben , 89/100"},
        {1000000.0, "1000000", "00", "eins*null*null*null*null*null*null , 00/100"},
        // The minus sign is an empty word.
        {-1234.56, "-1234", "56", "*eins*zwei*drei*vier , 56/100"},
        {-0.5, "-0", "50", "*null , 50/100"},
    };
    for (const auto &c : cases) {
        const QString text = receipts::receiptAmountText(c.amount);
        const receipts::EuroCents parts = receipts::splitEuroCents(text);
        // Streaming the amount makes a failing expectation name the case that broke.
        EXPECT_EQ(parts.euros, QString::fromUtf8(c.euros)) << c.amount;
        EXPECT_EQ(parts.cents, QString::fromUtf8(c.cents)) << c.amount;
        EXPECT_EQ(receipts::amountInWords(text), QString::fromUtf8(c.words)) << c.amount;
    }
}

// Fixture for one receipt per print call. SetUp opens an empty in-memory table with the booking
// layout, and each print appends the given line before printing from that table.
class LineReceipt : public ReceiptFixture
{
protected:
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        openLineTable(lines);
    }

    // Returns nullopt when the line is refused outright, as happens for a line without an internal
    // number. Otherwise it returns the ReceiptOutcome.
    std::optional<ReceiptOutcome> print(const Line &line = {})
    {
        fillLine(lines, line);
        auto s = services();
        return receipts::printLineReceipt(session, s, lines);
    }

    // Texts of page 0 of the newest shown receipt. constLast needs at least one shown receipt, so
    // call this only after a print that showed one.
    QStringList texts() const { return output.shown.constLast().texts(0); }

    store::MemTable lines{QStringLiteral("MTKasse")};
};

// Without a receipt row for the client, the first receipt prints number 0 and the stored counter
// becomes 1. The next receipt prints 1 and leaves 2.
TEST_F(LineReceipt, ClientWithoutRowPrintsNumberZeroAndThenHoldsOne)
{
    ASSERT_FALSE(receiptCounter().has_value());

    EXPECT_EQ(print(), ReceiptOutcome::Printed);
    EXPECT_TRUE(texts().contains(QStringLiteral("0")));
    EXPECT_EQ(receiptCounter(), 1);

    print();
    EXPECT_TRUE(texts().contains(QStringLiteral("1")));
    EXPECT_EQ(receiptCounter(), 2);
}

// Starting from a row that holds 5: a preview closed without printing returns NotPrinted and
// leaves 5. Two print callbacks from one preview still advance the counter only to 6.
TEST_F(LineReceipt, NumberAdvancesOnlyWhenPrintedAndOncePerReceipt)
{
    putReceiptRow(5, {}, {});

    output.printTimes = 0; // preview closed without printing
    EXPECT_EQ(print(), ReceiptOutcome::NotPrinted);
    EXPECT_EQ(receiptCounter(), 5);

    output.printTimes = 2; // printed, then also written to a file
    EXPECT_EQ(print(), ReceiptOutcome::Printed);
    EXPECT_EQ(receiptCounter(), 6);
}

// When the default-printer query answers false, no display list is built. The user gets one
// warning with the shared no-printer text, no receipt is shown, and no receipt row is created.
TEST_F(LineReceipt, WithoutPrinterNothingIsShownAndNothingChanges)
{
    printer.printer = {false, {}};

    EXPECT_EQ(print(), ReceiptOutcome::NoPrinter);
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning), QStringList{reports::noDefaultPrinterText()});
    EXPECT_TRUE(output.shown.isEmpty());
    EXPECT_FALSE(receiptCounter().has_value());
}

// intNr 0 makes fillLine leave INTNR unset. The print then returns no outcome, shows nothing and
// prompts for nothing.
TEST_F(LineReceipt, LineWithoutInternalNumberPrintsNothing)
{
    Line line;
    line.intNr = 0;
    EXPECT_EQ(print(line), std::nullopt);
    EXPECT_TRUE(output.shown.isEmpty());
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// Checks the full form: counter 41 with a tax number and VAT id, the payer prompt switched on and
// answered, and an expense line. Each listed text must appear exactly twice on page 0, and receipt
// and copy together must fit on one page.
TEST_F(LineReceipt, FormCarriesReceiptAndCopyOnOnePage)
{
    putReceiptRow(41, QStringLiteral("123/456/78901"), QStringLiteral("DE123456789"));
    session.options.setAsksPayer(true);
    receiptDialogs.payer = QStringLiteral("Max Muster");
    Line line;
    line.ea = QStringLiteral("A");
    print(line);

    ASSERT_EQ(output.shown.size(), 1);
    const reports::DisplayList &list = output.shown.constFirst();
    EXPECT_EQ(list.pageCount(), 1);
    EXPECT_EQ(list.title, QStringLiteral("Quittung"));
    const QStringList all = texts();
    // Every item of the receipt twice: once on the receipt, once on the copy.
    for (const char *twice : {"Quittung",
                              "Nr.",
                              "41",
                              "Währung  z.B. EUR",
                              "E",
                              "U",
                              "R",
                              "Nettowert",
                              "1037",
                              "45",
                              "+",
                              "19",
                              "% MwSt.",
                              "197",
                              "11",
                              "Gesamtbetrag",
                              "1234",
                              "56",
                              "Gesamtbetrag in Worten",
                              "eins*zwei*drei*vier , 56/100",
                              "von",
                              "Max Muster",
                              "für",
                              "Spende Sommerfest",
                              "richtig erhalten zu haben, bestätigt",
                              "Musterstadt",
                              "Ort",
                              "18.03.2024",
                              "Datum",
                              "Buchungsvermerke",
                              "Stempel / Unterschrift des Empfängers",
                              "Kasse :",
                              "Hauptkasse",
                              "Belegnummer:",
                              "7",
                              "Steuer-Nr.:",
                              "123/456/78901",
                              "UST-ID:",
                              "DE123456789"})
        EXPECT_EQ(all.count(QString::fromUtf8(twice)), 2) << twice;
    // The filing heading belongs to the Kopie band only, never to the Detail band.
    EXPECT_EQ(list.textsOfBand(0, QStringLiteral("Detail")).count(QStringLiteral("Quittungs-Kopie zum Abheften")), 0);
    const QStringList copy = list.textsOfBand(0, QStringLiteral("Kopie"));
    EXPECT_TRUE(copy.startsWith(QStringLiteral("Quittungs-Kopie zum Abheften")));
    // Line kind "A" is shown on the copy as "(Ausgabe)".
    EXPECT_TRUE(copy.contains(QStringLiteral("(Ausgabe)")));
    EXPECT_TRUE(copy.contains(QStringLiteral("Mandant: Vorlage - (ADMIN)")));
    // The payer is asked once per receipt, even though the name is printed twice.
    EXPECT_EQ(receiptDialogs.payerAsked, 1);
}

// With no receipt row at all, the tax number and VAT id labels are left out. The default income
// line "E" shows "(Einnahme)" once, and the blank voucher date is replaced by today's date on both
// halves.
TEST_F(LineReceipt, WithoutTaxNumbersOrPayerOptionTheirTextsStayOff)
{
    Line line;
    line.date = {}; // an empty voucher date prints as today
    print(line);

    const QStringList all = texts();
    EXPECT_FALSE(all.contains(QStringLiteral("Steuer-Nr.:")));
    EXPECT_FALSE(all.contains(QStringLiteral("UST-ID:")));
    EXPECT_EQ(all.count(QStringLiteral("(Einnahme)")), 1);
    EXPECT_EQ(all.count(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))), 2);
    EXPECT_EQ(receiptDialogs.payerAsked, 0);
}

// printSplitLineReceipt takes the amounts and text from the split part but the voucher date,
// number and kind from the line being split. The part has an empty date, voucher number 0 and an
// empty kind, yet the receipt shows 18.03.2024, voucher 7 and "(Einnahme)" from the main line. Its
// own 100 is spelled "eins*null*null" and its net 84 appears on both halves.
TEST_F(LineReceipt, SplitLineShowsItsOwnAmountsWithTheVoucherOfTheLineBeingSplit)
{
    fillLine(lines, {});
    store::MemTable split(QStringLiteral("MT1"));
    openLineTable(split);
    Line part;
    part.intNr = 3;
    part.date = {};
    part.number = 0;
    part.ea = QString();
    part.brutto = 100;
    part.netto = 84.03;
    part.mwst = 15.97;
    part.text = QStringLiteral("Getränke");
    fillLine(split, part);

    auto s = services();
    EXPECT_EQ(receipts::printSplitLineReceipt(session, s, split, lines), ReceiptOutcome::Printed);
    const QStringList all = texts();
    EXPECT_EQ(all.count(QStringLiteral("Getränke")), 2);
    EXPECT_EQ(all.count(QStringLiteral("eins*null*null , 00/100")), 2);
    EXPECT_EQ(all.count(QStringLiteral("84")), 2);
    EXPECT_EQ(all.count(QStringLiteral("18.03.2024")), 2);
    EXPECT_EQ(all.count(QStringLiteral("7")), 2);
    EXPECT_TRUE(all.contains(QStringLiteral("(Einnahme)")));
}

// Runs pdftotext in layout mode with output to standard out ("-") and waits up to 30 seconds. It
// returns whatever text arrived, which is empty if the tool cannot start or writes nothing.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The exported PDF is read back as text. The spelled total and the signature line must appear
// twice and the filing heading once. The heading must come before the last spelled total, so the
// copy's total follows its heading.
TEST_F(LineReceipt, PdfShowsBothCopiesAndTheWordsLine)
{
    print();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("quittung.pdf"));
    reports::exportDocument(output.shown.constFirst(), reports::ExportFormat::Pdf, pdf);

    const QString text = pdfText(pdf);
    EXPECT_EQ(text.count(QStringLiteral("eins*zwei*drei*vier , 56/100")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Gesamtbetrag in Worten")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Quittungs-Kopie zum Abheften")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Stempel / Unterschrift des Empfängers")), 2);
    EXPECT_LT(text.indexOf(QStringLiteral("Quittungs-Kopie zum Abheften")),
              text.lastIndexOf(QStringLiteral("eins*zwei*drei*vier")));
}

// The menu command "&Quittung" on register 2403150001 with two stored lines.
class ReceiptMenu : public ReceiptFixture
{
protected:
    // Creates the client's register table for the fiscal year from the template, with the single
    // register kNummer "Hauptkasse". It then clears the session's current register so the command
    // starts with no register chosen.
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        QDir().mkpath(session.clientDir);
        const QString source = t::sourceDir(session.programDir);
        app::copyTemplateTable(source, t::kKassenTemplate, session.clientDir, t::registerTable(session.fiscalYear));
        store::Table registers;
        openTable(registers, session.clientDir, t::registerTable(session.fiscalYear));
        registers.append();
        registers.fieldByName(QStringLiteral("Nummer")).setString(QLatin1String(kNummer));
        registers.fieldByName(QStringLiteral("Beschreibung")).setString(QStringLiteral("Hauptkasse"));
        registers.post();
        session.currentRegister = {};
    }

    // Copies the booking template for the register and stores two lines: Zeile 1 is the income
    // line "Einlage" and Zeile 2 is the 50,00 expense line "Porto". intNr 0 leaves INTNR to the
    // table. Each Zeile is set by a separate edit because fillLine has already posted the row.
    void storeLines()
    {
        app::copyTemplateTable(t::sourceDir(session.programDir), t::kBuchungenTemplate, session.clientDir,
                               t::bookingTable(QLatin1String(kNummer)));
        store::Table bookings;
        openTable(bookings, session.clientDir, t::bookingTable(QLatin1String(kNummer)));
        Line first;
        first.intNr = 0;
        first.text = QStringLiteral("Einlage");
        Line second = first;
        second.ea = QStringLiteral("A");
        second.brutto = 50;
        second.text = QStringLiteral("Porto");
        fillLine(bookings, first);
        bookings.edit();
        bookings.fieldByName(QStringLiteral("Zeile")).setInteger(1);
        bookings.post();
        fillLine(bookings, second);
        bookings.edit();
        bookings.fieldByName(QStringLiteral("Zeile")).setInteger(2);
        bookings.post();
    }
};

// Walks the command step by step. Before a register is chosen there is no line step. Choosing the
// register asks for mode QUITTUNG and enables the line step but not printing. Row 1 selects
// "Porto" as an expense. Printing spells 50 and sets the counter to 1, after which every choice is
// cleared and the date falls back to today.
TEST_F(ReceiptMenu, RegisterLinePrintThenStartsOver)
{
    storeLines();
    auto s = services();
    receipts::ReceiptCommand command(session, dialogs, s);
    EXPECT_FALSE(command.lineStepEnabled());
    EXPECT_EQ(command.statusText(), QStringLiteral("Mandant: (9996) Vorlage    Geschäftsjahr: 2024"));

    dialogs.registerChosen(QLatin1String(kNummer), QStringLiteral("Hauptkasse"));
    ASSERT_TRUE(command.chooseRegister());
    EXPECT_EQ(dialogs.registerModes(), QStringList{QStringLiteral("QUITTUNG")});
    EXPECT_EQ(command.registerText(), QStringLiteral("Hauptkasse"));
    EXPECT_TRUE(command.lineStepEnabled());
    EXPECT_FALSE(command.printEnabled());

    receiptDialogs.lineRow = 1;
    ASSERT_TRUE(command.chooseLine());
    EXPECT_EQ(receiptDialogs.chooserCaptions,
              QStringList{QStringLiteral("Übersicht Kassenzeilen - Mandant: (9996) Vorlage Benutzer: ADMIN")});
    EXPECT_EQ(command.lineText(), QStringLiteral("Porto (50,00)"));
    EXPECT_EQ(command.kindText(), QStringLiteral("Ausgabe"));
    EXPECT_TRUE(command.isPayment());
    EXPECT_EQ(command.dateText(), QStringLiteral("18.03.2024"));
    EXPECT_TRUE(command.printEnabled());

    EXPECT_EQ(command.print(), ReceiptOutcome::Printed);
    EXPECT_TRUE(output.shown.constFirst().allTexts().contains(QStringLiteral("fünf*null , 00/100")));
    EXPECT_EQ(receiptCounter(), 1);
    // A second receipt needs the register and the line again.
    EXPECT_FALSE(command.lineStepEnabled());
    EXPECT_FALSE(command.printEnabled());
    EXPECT_TRUE(command.registerText().isEmpty());
    EXPECT_TRUE(command.lineText().isEmpty());
    EXPECT_EQ(command.dateText(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

// Without storeLines there is no booking table. chooseLine warns and returns false without opening
// the chooser, and it keeps the line step enabled so the user can try again.
TEST_F(ReceiptMenu, MissingBookingTableWarnsAndStaysInTheLineStep)
{
    auto s = services();
    receipts::ReceiptCommand command(session, dialogs, s);
    dialogs.registerChosen(QLatin1String(kNummer), QStringLiteral("Hauptkasse"));
    ASSERT_TRUE(command.chooseRegister());

    EXPECT_FALSE(command.chooseLine());
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning),
              QStringList{QStringLiteral("Erfassungsdatei (Buchungen) fehlt! Abbruch!")});
    EXPECT_TRUE(command.lineStepEnabled());
    EXPECT_FALSE(command.printEnabled());
    EXPECT_TRUE(receiptDialogs.chooserCaptions.isEmpty());
}

} // namespace
} // namespace quendo::test
