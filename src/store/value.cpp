/*
 * Orders stored values for indexes and sorting: rank sorts each value into a class (empty, number,
 * text), compareValues compares the classes first and then compares within a class, and
 * valuesEqual is simply compareValues returning zero. The result is always -1, 0 or 1.
 */
#include "value.h"

namespace quendo::store {

namespace {

// Variant index 0 is monostate, 1 is qint64, 2 is double and 3 is QString, so integers and doubles
// share a class and 2 sorts before 2.5.
int rank(const Value &v)
{
    // Same class order as the database engine: empty, numbers, text.
    switch (v.index()) {
    case 0: return 0;
    case 1:
    case 2: return 1;
    default: return 2;
    }
}

// ASCII-only folding, matching the NOCASE collation of the file indexes.
int compareAsciiFolded(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = a.at(i).unicode();
        char16_t cb = b.at(i).unicode();
        if (ca >= 'A' && ca <= 'Z')
            ca = char16_t(ca + 32);
        if (cb >= 'A' && cb <= 'Z')
            cb = char16_t(cb + 32);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one string is a prefix of the other, the shorter one sorts first, so "ab" comes before
    // "AbC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

int compareValues(const Value &a, const Value &b, bool caseInsensitive)
{
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1: {
        // Two integers are compared as qint64 and are never converted, so large values keep their
        // exact order.
        if (a.index() == 1 && b.index() == 1) {
            const qint64 x = std::get<qint64>(a), y = std::get<qint64>(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        // Mixed numbers are compared as doubles: for 3 against 2.5, 3.0 > 2.5 gives 1.
        const double x = a.index() == 1 ? double(std::get<qint64>(a)) : std::get<double>(a);
        const double y = b.index() == 1 ? double(std::get<qint64>(b)) : std::get<double>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default: {
        const QString &x = std::get<QString>(a);
        const QString &y = std::get<QString>(b);
        if (caseInsensitive)
            return compareAsciiFolded(x, y);
        // QString::compare may return any negative or positive number, so it is reduced to -1, 0
        // or 1.
        const int c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

bool valuesEqual(const Value &a, const Value &b, bool caseInsensitive)
{
    return compareValues(a, b, caseInsensitive) == 0;
}

} // namespace quendo::store
