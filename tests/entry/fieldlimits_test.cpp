#include "entryfixture.h"

#include "entry/fieldlimits.h"
#include "entry/linefields.h"
#include "entry/negativebalance.h"

using namespace quendo;
using namespace quendo::entry;
using test::ScriptedPrompts;

namespace {

class FieldLimitsTest : public test::EntryFixture
{
protected:
    // Types the amount into a new payment line and leaves the field.
    FocusMove leaveAmount(CashEntry &e, double amount)
    {
        e.lines().fieldByName(fields::kBrutto).setFloat(amount);
        return e.rules().leaveGross();
    }
};

// Amounts beyond 999.999.999,99 are refused where they are typed and again
// before a post; the line gets back the amount it had.
TEST_F(FieldLimitsTest, AnAmountBeyondTheLimitIsRefusedAndTheLineKeepsItsAmount)
{
    putRegister({});
    const QString tooLarge = QStringLiteral("Der Betrag ist zu groß (höchstens 999.999.999,99).");
    struct Case
    {
        double typed;
        bool kz1;                          // typed in cents
        std::optional<double> refusedBack; // the amount the line gets back, when refused
    } cases[] = {
        {999999999.99, false, std::nullopt}, {-999999999.99, false, std::nullopt}, {999999999.994, false, std::nullopt},
        {1000000000.0, false, 0.0},          {-1000000000.0, false, 0.0},          {900000000000000.0, false, 0.0},
        {99999999999.0, true, std::nullopt}, {100000000000.0, true, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.clear();
        session.options.setAmountsWithoutComma(c.kz1);
        auto e = openEntry();
        ASSERT_TRUE(e->newLine().ok);
        const FocusMove move = leaveAmount(*e, c.typed);
        if (c.refusedBack) {
            EXPECT_EQ(move, (FocusMove{FocusTarget::Stay, true}));
            EXPECT_EQ(prompts.texts(), QStringList{tooLarge});
            EXPECT_EQ(e->lines().fieldByName(fields::kBrutto).asFloat(), *c.refusedBack);
        } else {
            EXPECT_EQ(move, FocusMove{});
            EXPECT_TRUE(prompts.shown().isEmpty());
        }
    }

    // A line that got its amount past the field (a template, a program step)
    // is refused before the post.
    session.options.setAmountsWithoutComma(false);
    prompts.clear();
    auto e = openEntry();
    typeLine(*e, QStringLiteral("E"), 5.0, QStringLiteral("Einlage"), 1);
    e->lines().fieldByName(fields::kBrutto).setFloat(1e15);
    const EventResult posted = e->postLine();
    EXPECT_FALSE(posted.ok);
    EXPECT_EQ(posted.focus, (FocusMove{FocusTarget::Gross, true}));
    EXPECT_EQ(prompts.texts(), QStringList{tooLarge});
}

// Lines already stored beyond the limit (older data) must not turn the
// running total round to the other sign.
TEST_F(FieldLimitsTest, HugeStoredAmountsDoNotWrapTheBalance)
{
    putRegister({});
    auto e = openEntry();
    e->setChecksSkipped(true);
    for (int i = 0; i < 2; ++i) {
        typeLine(*e, QStringLiteral("E"), 5.0, QStringLiteral("Einlage"), 1);
        e->lines().fieldByName(fields::kBrutto).setFloat(900000000000000.0);
        ASSERT_TRUE(e->postLine().ok);
    }
    EXPECT_GT(e->balances().saldo.units(), 0);
    EXPECT_GT(e->balances().receipts.units(), 0);
    EXPECT_FALSE(firstNegativeBalance(e->lines(), 0.0).has_value());
}

TEST_F(FieldLimitsTest, AVoucherNumberTheFieldCannotHoldIsRefused)
{
    putRegister({});
    auto e = openEntry();
    for (const char *fits : {"", "1", "99999999999", "000000000000000000042"}) {
        SCOPED_TRACE(fits);
        EXPECT_TRUE(e->acceptsVoucherNumber(QLatin1String(fits)));
    }
    for (const char *tooLarge : {"100000000000", "12345678901234567890", "99999999999999999999999"}) {
        SCOPED_TRACE(tooLarge);
        EXPECT_FALSE(e->acceptsVoucherNumber(QLatin1String(tooLarge)));
    }
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Information),
              QStringList(3, QStringLiteral("Die Belegnummer ist zu groß.")));
}

// Register 2403150001 was opened on 15.03.2024 in fiscal year 2024.
TEST_F(FieldLimitsTest, AnImplausibleVoucherDateIsAskedAboutOnce)
{
    putRegister({});
    auto e = openEntry();
    ASSERT_TRUE(e->newLine().ok);
    const auto leaveWith = [&](const QDate &date) {
        e->lines().fieldByName(fields::kBelegdatum).setDate(date);
        return e->leaveVoucherDate();
    };
    EXPECT_EQ(leaveWith(QDate(2024, 3, 15)), FocusMove{});
    EXPECT_EQ(leaveWith(QDate(2024, 12, 31)), FocusMove{});
    EXPECT_TRUE(prompts.shown().isEmpty());

    prompts.answerNo();
    EXPECT_EQ(leaveWith(QDate(2023, 3, 20)), (FocusMove{FocusTarget::VoucherDate, true}));
    prompts.answerYes();
    EXPECT_EQ(leaveWith(QDate(2023, 3, 20)), FocusMove{});
    EXPECT_EQ(leaveWith(QDate(2023, 3, 20)), FocusMove{}); // kept: not asked again
    prompts.answerNo();
    EXPECT_EQ(leaveWith(QDate(2024, 3, 14)), (FocusMove{FocusTarget::VoucherDate, true}));
    prompts.answerNo();
    EXPECT_EQ(leaveWith(QDate(2025, 1, 1)), (FocusMove{FocusTarget::VoucherDate, true}));
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question),
              (QStringList{"Das Belegdatum 20.03.2023 liegt außerhalb des Geschäftsjahres 2024. Soll das Datum "
                           "trotzdem übernommen werden?",
                           "Das Belegdatum 20.03.2023 liegt außerhalb des Geschäftsjahres 2024. Soll das Datum "
                           "trotzdem übernommen werden?",
                           "Das Belegdatum 14.03.2024 liegt vor dem Eröffnungsdatum der Kasse (15.03.2024). Soll "
                           "das Datum trotzdem übernommen werden?",
                           "Das Belegdatum 01.01.2025 liegt außerhalb des Geschäftsjahres 2024. Soll das Datum "
                           "trotzdem übernommen werden?"}));
}

// Several steps of one event recompute the balances; a negative balance is
// noticed once, and again only when it changes.
TEST_F(FieldLimitsTest, ANegativeBalanceIsNoticedOncePerChange)
{
    putRegister({10.0});
    auto e = openEntry();
    e->display().negativeNotice = true;
    typeLine(*e, QStringLiteral("A"), 15.0, QStringLiteral("Porto"), 1);
    e->UpdateSalden();
    e->UpdateSalden();
    EXPECT_EQ(prompts.texts().size(), 1);
    leaveAmount(*e, 16.0);
    e->UpdateSalden();
    EXPECT_EQ(prompts.texts().size(), 2);
    leaveAmount(*e, 5.0);
    leaveAmount(*e, 15.0);
    EXPECT_EQ(prompts.texts(),
              QStringList(3, QStringLiteral("ACHTUNG! Negativer Saldo (Kasse weist Minusbestand auf)!")));
}

} // namespace
