#include "common/dates.h"

#include <gtest/gtest.h>

namespace quendo::common {
namespace {

TEST(Dates, FormatWithLeadingZeros)
{
    EXPECT_EQ(formatDate(QDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7))), QStringLiteral("05.03.2024 09:05:07"));
    EXPECT_EQ(yearMonth(QDate(2024, 4, 1)), QStringLiteral("202404"));
    EXPECT_EQ(formatDate(QDate()), QString());
}

TEST(Dates, ParseGermanDates)
{
    EXPECT_EQ(parseDate(QStringLiteral("15.03.2024")), QDate(2024, 3, 15));
    EXPECT_EQ(parseDate(QStringLiteral(" 5.3.2024 ")), QDate(2024, 3, 5));
    EXPECT_EQ(parseDate(QStringLiteral("29.02.2024")), QDate(2024, 2, 29));
    for (const char *bad : {"", "31.02.2024", "29.02.2023", "15-03-2024", "15.03.24", "2024-03-15", "15.03.2024x"})
        EXPECT_FALSE(parseDate(QString::fromUtf8(bad)).isValid()) << bad;
}

} // namespace
} // namespace quendo::common
