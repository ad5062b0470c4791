/*
 * Finds the key that ties a line to its split lines. That key is the line's own internal number
 * when it is positive and unused. Otherwise it is a negative number one below the lowest key found
 * among the lines in memory, the pending keys and the register's split table. isSplitKey tells
 * whether a stored key is set at all.
 */
#include "splitkey.h"

#include "linefields.h"
#include "linetable.h"

#include "store/store.h"
#include "store/tables.h"

#include <algorithm>
#include <optional>

namespace quendo::entry {

namespace f = fields;

namespace {

std::optional<qint64> keyNumber(const store::Value &value)
{
    // Only text values that parse as whole numbers after trimming count as keys; other values are
    // ignored.
    const auto *text = std::get_if<QString>(&value);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 n = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

bool isSplitKey(const QString &belegnummer2)
{
    const QString key = belegnummer2.trimmed();
    return !key.isEmpty() && key != QLatin1String("0");
}

QString newSplitKey(const LineTable &lines, qint64 intNr, const QString &clientDir, const QString &registerNummer,
                    const QStringList &pendingKeys)
{
    // Deleted lines count too: their split lines stay until the save.
    auto &all = const_cast<LineTable &>(lines);
    // The filter is lifted for the scan and restored afterwards to its earlier state.
    const bool wasFiltered = all.isFiltered();
    all.setFiltered(false);
    const int link = all.fieldPosition(f::kBelegnummer2);
    // Starting at 0 keeps the fallback negative: with no keys at all the answer is "-1".
    qint64 lowest = 0;
    bool intNrTaken = false;
    all.forEachRow([&](qint64, const QVector<store::Value> &v) {
        if (const auto n = keyNumber(v.at(link))) {
            lowest = std::min(lowest, *n);
            intNrTaken = intNrTaken || *n == intNr;
        }
    });
    all.setFiltered(wasFiltered);
    for (const QString &key : pendingKeys) {
        if (const auto n = keyNumber(store::Value{key})) {
            lowest = std::min(lowest, *n);
            intNrTaken = intNrTaken || *n == intNr;
        }
    }
    // Example: with keys "-3" and "5" in memory and intNr 5, the number 5 is taken, so the split
    // table is searched; if it holds "-7", the result is "-8". The split table is read only when
    // intNr cannot be used.
    if (intNr > 0 && !intNrTaken)
        return QString::number(intNr);

    const QString splitName = store::tables::splitTable(registerNummer);
    if (store::tableExists(clientDir, splitName)) {
        store::Table splits;
        splits.setDirectory(clientDir);
        splits.setTableName(splitName);
        splits.open();
        const int splitLink = splits.fieldPosition(f::kBelegnummer2);
        for (splits.first(); !splits.eof(); splits.next())
            if (const auto n = keyNumber(splits.value(splitLink)))
                lowest = std::min(lowest, *n);
    }
    return QString::number(lowest - 1);
}

} // namespace quendo::entry
