#pragma once

#include "store/fielddef.h"
#include "store/value.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quendo::store {
class DataSet;
class Table;
} // namespace quendo::store

namespace quendo::entry {

// Split lines confirmed in the split but not yet stored. They are written by
// the entry's save together with the lines, so that a line and its split
// lines land together or not at all.
class PendingSplits
{
public:
    // The split lines of one key, in the field order of the table they were
    // entered in.
    struct Lines
    {
        QVector<store::FieldDef> fields;
        QVector<QVector<store::Value>> rows;
    };

    // The visible rows of lines become the split lines of key (none: the
    // key loses its split lines at the save).
    void put(const QString &key, store::DataSet &lines);
    // Nothing when no split lines of key are pending.
    const Lines *find(const QString &key) const;
    QStringList keys() const { return m_lines.keys(); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    bool hasRows() const;
    void clear() { m_lines.clear(); }

    // Inside the caller's transaction: the stored split lines of every
    // pending key and of removed are deleted, then the pending lines of every
    // key of kept (the keys of the lines being saved) are appended; split
    // lines of a line that is gone are not written.
    void writeTo(store::Table &splits, const QSet<QString> &removed, const QSet<QString> &kept) const;

private:
    QMap<QString, Lines> m_lines;
};

} // namespace quendo::entry
