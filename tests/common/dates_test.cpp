/*
 * Checks that dates are written and read in the German day.month.year form. formatDate and
 * formatDateTime pad every part with zeros. parseDate accepts dotted dates with one- or two-digit
 * day and month, or eight bare digits, and refuses impossible calendar days. Two-digit years are
 * placed against a reference year.
 */
#include "common/dates.h"

#include <gtest/gtest.h>

namespace quendo::common {
namespace {

TEST(Dates, FormatWithLeadingZeros)
{
    EXPECT_EQ(formatDate(QDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7))), QStringLiteral("05.03.2024 09:05:07"));
    EXPECT_EQ(yearMonth(QDate(2024, 4, 1)), QStringLiteral("202404"));
    // An invalid date gives an empty string rather than a placeholder.
    EXPECT_EQ(formatDate(QDate()), QString());
}

TEST(Dates, ParseGermanDates)
{
    EXPECT_EQ(parseDate(QStringLiteral("15.03.2024")), QDate(2024, 3, 15));
    EXPECT_EQ(parseDate(QStringLiteral(" 5.3.2024 ")), QDate(2024, 3, 5));
    EXPECT_EQ(parseDate(QStringLiteral("29.02.2024")), QDate(2024, 2, 29));
    // Eight bare digits are read as DDMMYYYY. The list below shows that seven or six digits, ISO
    // order, other separators and trailing text are all refused.
    EXPECT_EQ(parseDate(QStringLiteral("15032024")), QDate(2024, 3, 15));
    for (const char *bad : {"", "31.02.2024", "29.02.2023", "15-03-2024", "5.3.24", "1503202", "150324", "2024-03-15",
                            "15.03.2024x", "31022024"})
        EXPECT_FALSE(parseDate(QString::fromUtf8(bad)).isValid()) << bad;
}

// A two-digit year lies in the hundred years up to the reference year.
TEST(Dates, TwoDigitYearsEndWithTheReferenceYear)
{
    // With reference 2026, "27" becomes 1927 because 2027 would lie after the reference year.
    // "29.02.23" gives an invalid date because 2023 has no 29 February.
    const struct
    {
        const char *text;
        int reference;
        QDate expected;
    } cases[] = {
        {"15.03.24", 2026, QDate(2024, 3, 15)},
        {"15.03.26", 2026, QDate(2026, 3, 15)},
        {"15.03.27", 2026, QDate(1927, 3, 15)},
        {"01.01.00", 2026, QDate(2000, 1, 1)},
        {"29.02.00", 2026, QDate(2000, 2, 29)},
        {"31.12.99", 2105, QDate(2099, 12, 31)},
        {"29.02.23", 2026, QDate()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseDate(QString::fromUtf8(c.text), c.reference), c.expected) << c.text << " " << c.reference;
    // Called without a reference year, only the last two digits are checked, so the result does
    // not depend on the year the test runs in.
    EXPECT_EQ(parseDate(QStringLiteral("15.03.24")).year() % 100, 24);
}

} // namespace
} // namespace quendo::common
