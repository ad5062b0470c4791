#pragma once

#include <QString>
#include <QStringList>

namespace quendo::entry {

class LineTable;

// The key that links a line to its split lines for good. A stored line takes
// its internal number, which its table never hands out twice, unless another
// line already carries that number as its key. A line that exists only in
// memory gets a negative number below every key in use in memory and in the
// split table: split lines left behind by an entry run that was discarded
// keep their key, so no later line can take them over. pendingKeys (split
// lines not saved yet, perhaps of a line dropped since) count as in use.
// The cursor of lines stays where it is.
QString newSplitKey(const LineTable &lines, qint64 intNr, const QString &clientDir, const QString &registerNummer,
                    const QStringList &pendingKeys = {});

// A key is set when it is neither empty nor "0".
bool isSplitKey(const QString &belegnummer2);

} // namespace quendo::entry
