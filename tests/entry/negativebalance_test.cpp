/*
 * Tests firstNegativeBalance, which runs the balance from the amount carried forward through a
 * line table in voucher-date order and returns the first date whose closing balance is below zero,
 * and the save of a CashEntry, which asks before writing lines that would leave such a day.
 * firstNegative builds an in-memory LineTable from Line values and formats the result as date and
 * amount, or an empty string.
 */
#include "entryfixture.h"

#include "common/dates.h"
#include "entry/linetable.h"
#include "entry/negativebalance.h"

using namespace quendo;
using namespace quendo::entry;
using test::ScriptedPrompts;

namespace {

// One line for firstNegative: EA "E" adds the gross, "A" subtracts it, and deleted sets L1, which
// keeps the line out of the balance.
struct Line
{
    QDate date; // invalid: no voucher date
    const char *ea;
    double brutto;
    bool deleted = false;
};

// "<date> <balance>" of the first negative day, or "" when there is none.
QString firstNegative(double vortrag, const QVector<Line> &lines)
{
    LineTable table;
    // The LineTable gets the booking table's fields and no index, so no file is needed.
    table.setFieldDefs(store::tables::buchungen().fields, {});
    table.open();
    for (const Line &l : lines) {
        table.append();
        if (l.date.isValid())
            table.fieldByName(QStringLiteral("Belegdatum")).setDate(l.date);
        table.fieldByName(QStringLiteral("EA")).setString(QLatin1String(l.ea));
        table.fieldByName(QStringLiteral("Brutto")).setFloat(l.brutto);
        table.fieldByName(QStringLiteral("L1")).setBoolean(l.deleted);
        table.post();
    }
    const std::optional<NegativeBalance> negative = firstNegativeBalance(table, vortrag);
    return negative ? common::formatDate(negative->date) + ' ' + common::formatAmount(negative->balance.value())
                    : QString();
}

QDate march(int day)
{
    return QDate(2024, 3, day);
}

// The lines are deliberately not in date order: the balance runs by voucher
// date, not by line.
TEST(NegativeBalance, FirstDayWhoseClosingBalanceIsBelowZero)
{
    struct Case
    {
        const char *name;
        double vortrag;
        QVector<Line> lines;
        const char *expected;
    };
    // First case by date: 15. +20 gives 120, 16. -150 gives -30, 17. -10 gives -40, 18. +200 gives
    // 160; only the first negative day, 16.03 at -30,00, is reported. In "exactly zero", 0.3 - 0.1
    // - 0.2 in doubles is a tiny negative, yet no day is reported. Undated lines count after
    // 17.03.: 10 - 5 + 1 - 10 = -4, reported on the last dated day.
    const Case cases[] = {
        {"negative in the middle, positive again later",
         100.0,
         {{march(18), "E", 200.0}, {march(16), "A", 150.0}, {march(15), "E", 20.0}, {march(17), "A", 10.0}},
         "16.03.2024 -30,00"},
        {"a receipt of the same day covers a payment", 0.0, {{march(16), "A", 50.0}, {march(16), "E", 80.0}}, ""},
        {"exactly zero", 0.3, {{march(16), "A", 0.1}, {march(17), "A", 0.2}}, ""},
        {"one cent below zero", 10.0, {{march(16), "A", 10.01}}, "16.03.2024 -0,01"},
        {"a deleted line does not count", 10.0, {{march(16), "A", 50.0, true}, {march(17), "A", 5.0}}, ""},
        {"lines without a date count at the end",
         10.0,
         {{QDate(), "A", 10.0}, {march(15), "A", 5.0}, {march(17), "E", 1.0}},
         "17.03.2024 -4,00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(firstNegative(c.vortrag, c.lines).toStdString(), c.expected) << c.name;
}

class NegativeBalanceSaveTest : public test::EntryFixture
{
protected:
    static void addDatedLine(CashEntry &e, const QDate &date, const QString &ea, double brutto, const QString &text,
                             qint64 number)
    {
        typeLine(e, ea, brutto, text, number);
        e.lines().fieldByName(QStringLiteral("Belegdatum")).setDate(date);
        ASSERT_TRUE(e.postLine().ok);
    }
};

// The balance ends positive and never drops below zero in line order; only
// on 16.03. is the cash short. Both ways of saving ask before writing.
TEST_F(NegativeBalanceSaveTest, SaveAsksAboutADayInTheMiddle)
{
    // In line order the balance goes 100 + 200 = 300, then 150; by date 16.03. comes first, 100 -
    // 150 = -50.
    putRegister({100.0});
    auto e = openEntry();
    addDatedLine(*e, march(18), QStringLiteral("E"), 200.0, QStringLiteral("Einlage"), 1);
    addDatedLine(*e, march(16), QStringLiteral("A"), 150.0, QStringLiteral("Einkauf"), 2);
    const QStringList inMemory = memoryLines(*e);
    const auto before = clientFiles();
    const QString question =
        QStringLiteral("Der Kassenbestand wird am 16.03.2024 negativ (-50,00). Trotzdem speichern?");

    // No to the question makes ok() fail before anything is written.
    prompts.answerNo();
    EXPECT_FALSE(e->ok());
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question), QStringList{question});
    prompts.clear();
    // cancel() asks its own question first; Yes there leads to the negative-balance question, and
    // No to that makes cancel() fail with files and memory unchanged.
    prompts.answerYes(); // keep the lines
    prompts.answerNo();  // but not with a negative balance
    EXPECT_FALSE(e->cancel());
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question), (QStringList{CashEntry::cancelQuestion(), question}));
    EXPECT_EQ(changedFiles(before, clientFiles()).join(' ').toStdString(), "");
    EXPECT_TRUE(storedLines().isEmpty());
    EXPECT_EQ(memoryLines(*e), inMemory);
    EXPECT_TRUE(e->linesModified());

    prompts.clear();
    // Yes saves both lines; the stock is 100 + 200 - 150 = 150.
    prompts.answerYes();
    EXPECT_TRUE(e->ok());
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question), QStringList{question});
    EXPECT_EQ(storedLines(), (QStringList{"1|1|E|200|Einlage", "2|2|A|150|Einkauf"}));
    EXPECT_EQ(registerRow().value("Bestand"), "150");
}

} // namespace
