/*
 * Checks the text helpers. PadLeft and PadRight strip line breaks, fill to a width with a repeated
 * fill text, and cut longer text from the right end in both directions. StripLineBreaks removes
 * each CR and LF. parseLogical returns a value only for known yes/no words in any case.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <vector>

namespace quendo::common {
namespace {

struct PadCase
{
    const char *text;
    const char *fill;
    int width;
    const char *left;
    const char *right;
};

TEST(Pad, FillsRemovesLineBreaksAndCutsToWidth)
{
    // Text longer than the width keeps its first characters for both paddings. A fill longer than
    // one character is repeated and then cut. An empty fill leaves the text as it is. A width of
    // zero or less gives an empty string.
    const std::vector<PadCase> cases = {
        {"4711", "0", 8, "00004711", "47110000"},
        {"123456789", "0", 8, "12345678", "12345678"}, // longer: cut, never the right end
        {"ab\r\ncd", "*", 6, "**abcd", "abcd**"},
        {"x", "ab", 4, "abab", "xaba"}, // copies of a longer fill, then cut
        {"", "0", 3, "000", "000"},
        {"abc", "", 5, "abc", "abc"},
        {"abc", " ", 0, "", ""},
        {"abc", " ", -2, "", ""},
        {"\r\n", "-", 2, "--", "--"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString fill = QString::fromUtf8(c.fill);
        EXPECT_EQ(PadLeft(text, fill, c.width), QString::fromUtf8(c.left)) << c.text << " " << c.width;
        EXPECT_EQ(PadRight(text, fill, c.width), QString::fromUtf8(c.right)) << c.text << " " << c.width;
    }
}

TEST(StripLineBreaks, RemovesEveryCrAndLf)
{
    // CR and LF are removed one by one, not only as pairs. Tabs, spaces and non-ASCII letters
    // stay.
    EXPECT_EQ(StripLineBreaks(QStringLiteral("a\r\nb\nc\r d")), QStringLiteral("abc d"));
    EXPECT_EQ(StripLineBreaks(QStringLiteral("\tKein Umbruch ä")), QStringLiteral("\tKein Umbruch ä"));
}

TEST(ParseLogical, KnownWordsInAnyCase)
{
    // Surrounding spaces are ignored. A German word, "2" or a lone "T" gives no value, not false.
    for (const char *yes : {"TRUE", "true", "Yes", "y", "1", " Y "})
        EXPECT_EQ(parseLogical(QString::fromUtf8(yes)), true) << yes;
    for (const char *no : {"FALSE", "False", "no", "N", "0"})
        EXPECT_EQ(parseLogical(QString::fromUtf8(no)), false) << no;
    for (const char *other : {"", "ja", "2", "T", "wahr"})
        EXPECT_FALSE(parseLogical(QString::fromUtf8(other)).has_value()) << other;
}

} // namespace
} // namespace quendo::common
