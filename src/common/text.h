#pragma once

#include <QString>

#include <optional>

namespace quendo::common {

// Lines of a message box text are separated by LF then CR, everywhere in the
// program; the box shows them as one line break.
inline const QString kMessageBreak = QStringLiteral("\n\r");

// The text without its CR and LF characters.
QString StripLineBreaks(const QString &text);

// Line breaks removed, then filled on the left with copies of fill up to width,
// then cut to the first width characters (also when it was longer already).
// PadLeft("4711", "0", 8) == "00004711". Used for ids and fixed-width columns.
QString PadLeft(const QString &text, const QString &fill, int width);
// The same with the copies appended on the right.
QString PadRight(const QString &text, const QString &fill, int width);

// Logical values in settings files: "TRUE", "YES", "Y", "1" read as true,
// "FALSE", "NO", "N", "0" as false, letter case ignored, blanks around
// ignored; anything else is no logical value.
std::optional<bool> parseLogical(const QString &text);

} // namespace quendo::common
