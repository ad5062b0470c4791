#pragma once

#include <QtGlobal>

namespace quendo::app {

// Colour of scheme 1..15 as stored (0x00BBGGRR, low byte red); 0 for scheme 0
// and anything outside, which means "no scheme colour".
quint32 schemeColorValue(int scheme);

// Grid selection of TableColorSchema: background and text as stored values.
struct SelectionColors
{
    quint32 background;
    quint32 text;
};
SelectionColors tableSelectionColors(int tableColorSchema);

// Red, green and blue of a stored colour value.
inline int redOf(quint32 value)
{
    return int(value & 0xFF);
}
inline int greenOf(quint32 value)
{
    return int((value >> 8) & 0xFF);
}
inline int blueOf(quint32 value)
{
    return int((value >> 16) & 0xFF);
}

} // namespace quendo::app
