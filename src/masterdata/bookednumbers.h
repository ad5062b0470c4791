#pragma once

#include <QSet>
#include <QString>

namespace quendo::masterdata {

// The account, cost-centre and cost-unit numbers that the lines and split
// lines of a fiscal year's registers use (zero and empty fields are no use).
struct BookedNumbers
{
    QSet<qint64> konten;
    QSet<qint64> kst;
    QSet<qint64> ktr;
};

// Reads every line table of the registers of that year one after another
// (never all attached at once). A year without register table uses none.
BookedNumbers bookedNumbers(const QString &clientDir, const QString &fiscalYear);

} // namespace quendo::masterdata
