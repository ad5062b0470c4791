/*
 * Maps stored colour-scheme numbers, and the grid colour setting, to stored colour values taken
 * from a fixed table and two fixed pairs.
 */
#include "look.h"

#include <array>

namespace quendo::app {

quint32 schemeColorValue(int scheme)
{
    static constexpr std::array<quint32, 16> kSchemes = {
        0x000000, 0x906060, 0xF3C8AB, 0xFFC890, 0xD0FFD0, 0xC0DCC0, 0x3000, 0x3030,
        0x98FF,   0x68FF,   0xC8FF,   0x90FFFF, 0x909090, 0xA6CAF0, 0x3090, 0xFF98C0,
    };
    if (scheme < 1 || scheme > 15)
        return 0;
    return kSchemes[scheme];
}

SelectionColors tableSelectionColors(int tableColorSchema)
{
    if (tableColorSchema == 1)
        return {0x0000FF, 0xFFFFFF}; // red with white text
    return {15387318, 0x000000};     // light blue with black text
}

} // namespace quendo::app
