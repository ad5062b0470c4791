/*
 * Holds confirmed split lines per key in memory and writes them to the split table during the
 * entry's save. put copies every row of a data set by position together with its field
 * definitions. writeTo first deletes the stored split lines of pending and removed keys, then
 * appends the pending rows of kept keys, mapping each field by name onto the split table.
 */
#include "pendingsplits.h"

#include "linefields.h"

#include "store/store.h"

namespace quendo::entry {

namespace f = fields;

void PendingSplits::put(const QString &key, store::DataSet &lines)
{
    Lines pending;
    pending.fields = lines.fieldDefs();
    // The bookmark is restored afterwards so copying does not move the caller's cursor; it is
    // skipped if it no longer points to a row.
    const store::Bookmark here = lines.bookmark();
    for (lines.first(); !lines.eof(); lines.next()) {
        QVector<store::Value> values;
        values.reserve(lines.fieldCount());
        for (int i = 0; i < lines.fieldCount(); ++i)
            values.append(lines.value(i));
        pending.rows.append(values);
    }
    if (here.valid() && lines.bookmarkValid(here))
        lines.gotoBookmark(here);
    // Replaces earlier pending lines of the same key; an empty row list stays, so the save still
    // deletes the key's stored lines.
    m_lines.insert(key, pending);
}

const PendingSplits::Lines *PendingSplits::find(const QString &key) const
{
    const auto it = m_lines.constFind(key);
    return it == m_lines.cend() ? nullptr : &it.value();
}

bool PendingSplits::hasRows() const
{
    for (const Lines &lines : m_lines)
        if (!lines.rows.isEmpty())
            return true;
    return false;
}

void PendingSplits::writeTo(store::Table &splits, const QSet<QString> &removed, const QSet<QString> &kept) const
{
    const int link = splits.fieldPosition(f::kBelegnummer2);
    splits.first();
    // The loop advances only for kept rows, relying on deleteRecord to move the cursor onward.
    while (!splits.eof()) {
        const QString key = splits.field(link).asString();
        if (removed.contains(key) || m_lines.contains(key))
            splits.deleteRecord();
        else
            splits.next();
    }
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it) {
        // A key pending but not in kept, or removed, had its stored lines deleted above and gets
        // none back.
        if (removed.contains(it.key()) || !kept.contains(it.key()))
            continue;
        // The split table numbers its rows itself.
        QVector<int> target;
        for (const store::FieldDef &def : it->fields)
            target.append(def.name.compare(f::kIntNr, Qt::CaseInsensitive) == 0 ? -1 : splits.fieldPosition(def.name));
        for (const QVector<store::Value> &values : it->rows) {
            splits.append();
            for (int i = 0; i < values.size(); ++i)
                if (target.at(i) >= 0)
                    splits.setValue(target.at(i), values.at(i));
            // A failed post throws, so the whole save fails instead of leaving a line without its
            // split lines.
            if (!splits.post())
                throw store::StoreError(store::StoreError::Kind::BadState, splits.path(),
                                        QStringLiteral("Aufteilungszeile nicht gespeichert"));
        }
    }
}

} // namespace quendo::entry
