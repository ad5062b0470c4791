/*
 * Text helpers for fixed-width output and settings files. PadLeft and PadRight share pad, which
 * strips line breaks, fills with repeated copies of fill and cuts to width. parseLogical reads
 * yes/no words.
 */
#include "text.h"

namespace quendo::common {

namespace {

QString copiesOf(const QString &fill, qsizetype count)
{
    QString copies;
    // With an empty fill no copies are made, so a short text stays short.
    if (fill.isEmpty() || count <= 0)
        return copies;
    copies.reserve(fill.size() * count);
    for (qsizetype i = 0; i < count; ++i)
        copies += fill;
    return copies;
}

QString pad(const QString &text, const QString &fill, int width, bool left)
{
    if (width <= 0)
        return {};
    QString result = StripLineBreaks(text);
    if (result.size() < width) {
        // The count is of copies, not of characters: PadRight("7", "ab", 4) makes "7ababab", which
        // the cut turns into "7aba".
        const QString copies = copiesOf(fill, width - result.size());
        result = left ? copies + result : result + copies;
    }
    // The cut also applies to texts already too long: PadLeft("123456", "0", 4) gives "1234".
    return result.left(width);
}

} // namespace

QString StripLineBreaks(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char('\r'));
    result.remove(QLatin1Char('\n'));
    return result;
}

QString PadLeft(const QString &text, const QString &fill, int width)
{
    return pad(text, fill, width, true);
}

QString PadRight(const QString &text, const QString &fill, int width)
{
    return pad(text, fill, width, false);
}

std::optional<bool> parseLogical(const QString &text)
{
    // Surrounding blanks are trimmed and letter case is folded first, so " yes " reads as true.
    const QString value = text.trimmed().toUpper();
    if (value == u"TRUE" || value == u"YES" || value == u"Y" || value == u"1")
        return true;
    if (value == u"FALSE" || value == u"NO" || value == u"N" || value == u"0")
        return false;
    return std::nullopt;
}

} // namespace quendo::common
