/*
 * Provides an in-memory cursor over the rows of a table, with the states Inactive, Browse, Edit,
 * Insert and SetKey. activate() resolves the requested order and filter against the field
 * structure, loads the rows through loadRows, and keeps m_rows sorted by the order fields and then
 * by rowId, so searches can use binary search. Edits and inserts work on m_buffer. post() writes
 * the buffer through storeInsert or storeUpdate and puts the row back in place, while lockRow and
 * unlockRow bracket each edit and delete. The before- and after-handlers can stop an insert, post
 * or delete by throwing Abort. Navigation first posts or cancels pending changes through
 * checkBrowseMode.
 */
#include "dataset.h"

#include "convert.h"
#include "storeerror.h"

#include <algorithm>

namespace quendo::store {

DataSet::DataSet() = default;
DataSet::~DataSet() = default;

// Always throws, with the table's display name; the ensure helpers and the search methods rely on
// it never returning.
void DataSet::fail(StoreError::Kind kind, const QString &message) const
{
    throw StoreError(kind, displayName(), message);
}

void DataSet::ensureOpen(const char *operation) const
{
    // Every state except Inactive passes, including Edit and SetKey.
    if (m_state == DataSetState::Inactive)
        fail(StoreError::Kind::BadState,
             QStringLiteral("Tabelle ist nicht geöffnet (%1)").arg(QLatin1String(operation)));
}

void DataSet::ensureBrowse(const char *operation) const
{
    ensureOpen(operation);
    if (m_state != DataSetState::Browse)
        fail(StoreError::Kind::BadState,
             QStringLiteral("Tabelle ist nicht im Anzeigemodus (%1)").arg(QLatin1String(operation)));
}

// Two maps allow fast lookup by exact spelling and a fallback without letter case. With duplicate
// names the later field wins, because insert replaces the earlier entry.
void DataSet::setStructure(QVector<FieldDef> fields, QVector<IndexDef> indexes)
{
    m_fieldDefs = std::move(fields);
    m_indexDefs = std::move(indexes);
    m_fieldByUpperName.clear();
    m_fieldByName.clear();
    for (int i = 0; i < m_fieldDefs.size(); ++i) {
        m_fieldByName.insert(m_fieldDefs.at(i).name, i);
        m_fieldByUpperName.insert(m_fieldDefs.at(i).name.toUpper(), i);
    }
}

void DataSet::activate()
{
    // Resolve the order and filter requested before opening against the structure.
    const QString indexName = m_indexName;
    // Order fields are taken out and cleared because the apply functions rebuild them from the
    // structure; an index name takes precedence over a field list, and both take precedence over
    // the primary index.
    const QStringList orderFields = m_orderFields;
    m_orderFields.clear();
    m_orderPositions.clear();
    m_orderCaseInsensitive = false;
    // Browse is set before loading because first() goes through checkBrowseMode, which refuses an
    // Inactive set.
    m_state = DataSetState::Browse;
    try {
        if (!indexName.isEmpty()) {
            applyIndexName(indexName);
        } else if (!orderFields.isEmpty()) {
            applyIndexFieldNames(orderFields);
        } else if (m_defaultToPrimaryOrder) {
            // When several indexes are marked primary, the last one wins.
            for (const IndexDef &idx : m_indexDefs) {
                if (idx.primary) {
                    m_orderFields = idx.fields;
                    for (const QString &f : idx.fields)
                        m_orderPositions.append(fieldPosition(f));
                    m_orderCaseInsensitive = idx.caseInsensitive;
                }
            }
        }
        m_filterExpr.reset();
        // The filter text is parsed again against the current structure; a parse error reaches the
        // catch below and leaves the set closed.
        if (!m_filterText.trimmed().isEmpty())
            m_filterExpr = FilterExpr::parse(m_filterText, m_fieldDefs);
        reload(0);
        first();
    } catch (...) {
        // Any failure leaves the set closed, so afterOpen runs only after a complete open.
        m_state = DataSetState::Inactive;
        throw;
    }
    if (afterOpen)
        afterOpen(*this);
}

void DataSet::close()
{
    // The lock of an edit in progress is released; the changes in the buffer are dropped without a
    // post.
    if (m_state == DataSetState::Edit && m_pos >= 0)
        unlockRow(m_beforeEdit.rowId);
    m_state = DataSetState::Inactive;
    m_rows.clear();
    m_posByRowId.clear();
    m_posIndexValid = false;
    m_pos = -1;
    m_eof = m_bof = true;
    m_modified = false;
}

Field DataSet::field(int position)
{
    if (position < 0 || position >= m_fieldDefs.size())
        fail(StoreError::Kind::FieldMissing, QStringLiteral("Feld Nr. %1 existiert nicht").arg(position));
    return Field(this, position);
}

Field DataSet::fieldByName(const QString &name)
{
    const int p = fieldPosition(name);
    if (p < 0)
        fail(StoreError::Kind::FieldMissing, QStringLiteral("Feld %1 nicht gefunden").arg(name));
    return Field(this, p);
}

std::optional<Field> DataSet::findField(const QString &name)
{
    const int p = fieldPosition(name);
    if (p < 0)
        return std::nullopt;
    return Field(this, p);
}

int DataSet::fieldPosition(const QString &name) const
{
    // Most callers spell the name as the table does; only the others pay for folding.
    const auto exact = m_fieldByName.constFind(name);
    if (exact != m_fieldByName.constEnd())
        return *exact;
    // Falls back to a trimmed, upper-case match and gives -1 when neither lookup finds the name.
    return m_fieldByUpperName.value(name.trimmed().toUpper(), -1);
}

int DataSet::recordCount() const
{
    return m_rows.size();
}

// ---- navigation -----------------------------------------------------------

void DataSet::checkBrowseMode()
{
    ensureOpen("Navigation");
    // Leaving an edit or insert posts a modified buffer and cancels an unmodified one, so moving
    // the cursor saves changes implicitly; a pending SetKey is dropped.
    switch (m_state) {
    case DataSetState::Edit:
    case DataSetState::Insert:
        if (m_modified)
            post();
        else
            cancel();
        break;
    case DataSetState::SetKey:
        cancel();
        break;
    default:
        break;
    }
}

void DataSet::setPos(int pos)
{
    if (m_rows.isEmpty()) {
        m_pos = -1;
        m_eof = m_bof = true;
        return;
    }
    // Out-of-range positions are clamped, so setPos(10) on three rows lands on row 2; an empty set
    // has position -1 and both bof and eof set.
    m_pos = std::clamp(pos, 0, int(m_rows.size()) - 1);
    m_eof = m_bof = false;
}

void DataSet::first()
{
    checkBrowseMode();
    setPos(0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void DataSet::last()
{
    checkBrowseMode();
    setPos(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void DataSet::next()
{
    checkBrowseMode();
    // On the last row only eof is set, and the position stays where it is.
    if (m_rows.isEmpty() || m_pos >= m_rows.size() - 1) {
        m_eof = true;
        return;
    }
    ++m_pos;
    m_bof = false;
}

void DataSet::prior()
{
    checkBrowseMode();
    if (m_rows.isEmpty() || m_pos <= 0) {
        m_bof = true;
        return;
    }
    --m_pos;
    m_eof = false;
}

Bookmark DataSet::bookmark() const
{
    // An empty bookmark when the set is closed or holds no row.
    if (m_state == DataSetState::Inactive || m_pos < 0)
        return {};
    return {m_rows.at(m_pos).rowId};
}

int DataSet::lookupRowId(qint64 rowId)
{
    // The map from rowId to position is rebuilt lazily; every change to m_rows clears
    // m_posIndexValid.
    if (!m_posIndexValid) {
        m_posByRowId.clear();
        m_posByRowId.reserve(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            m_posByRowId.insert(m_rows.at(i).rowId, i);
        m_posIndexValid = true;
    }
    return m_posByRowId.value(rowId, -1);
}

bool DataSet::bookmarkValid(const Bookmark &b) const
{
    if (!b.valid() || m_state == DataSetState::Inactive)
        return false;
    // The const_cast is needed because the lookup may rebuild the cache.
    return const_cast<DataSet *>(this)->lookupRowId(b.rowId) >= 0;
}

void DataSet::gotoBookmark(const Bookmark &b)
{
    checkBrowseMode();
    const int p = b.valid() ? lookupRowId(b.rowId) : -1;
    if (p < 0)
        fail(StoreError::Kind::BadState, QStringLiteral("Lesezeichen ungültig: Datensatz nicht mehr vorhanden"));
    setPos(p);
}

void DataSet::positionOnRowId(qint64 rowId)
{
    // If the row is gone, for example after a reload, the cursor stays at the same position,
    // clamped to the new row count.
    const int p = rowId ? lookupRowId(rowId) : -1;
    if (p >= 0)
        setPos(p);
    else
        setPos(m_pos < 0 ? 0 : m_pos);
}

void DataSet::reload(qint64 keepRowId)
{
    m_rows = loadRows();
    m_posIndexValid = false;
    positionOnRowId(keepRowId);
}

void DataSet::refresh()
{
    checkBrowseMode();
    reload(m_pos >= 0 ? m_rows.at(m_pos).rowId : 0);
}

// ---- order ------------------------------------------------------------------

void DataSet::setIndexFieldNames(const QString &names)
{
    // Names are separated by semicolons, as in "A;B". While the set is closed they are only kept
    // for activate().
    QStringList fields;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields.append(n.trimmed());
    m_indexName.clear();
    if (m_state == DataSetState::Inactive) {
        m_orderFields = fields;
        return;
    }
    checkBrowseMode();
    applyIndexFieldNames(fields);
    reload(m_pos >= 0 ? m_rows.at(m_pos).rowId : 0);
}

void DataSet::applyIndexFieldNames(const QStringList &fields)
{
    // A missing field fails before any member changes, so the previous order stays in effect.
    QVector<int> positions;
    QStringList canonical;
    for (const QString &f : fields) {
        const int p = fieldPosition(f);
        if (p < 0)
            fail(StoreError::Kind::FieldMissing, QStringLiteral("Indexfeld %1 nicht gefunden").arg(f));
        positions.append(p);
        canonical.append(m_fieldDefs.at(p).name);
    }
    bool ci = false;
    // Case folding is taken from a declared index with the same fields (the names compared without
    // case); without such an index the order is case-sensitive.
    for (const IndexDef &idx : m_indexDefs) {
        if (idx.fields.size() == canonical.size()
            && std::equal(idx.fields.begin(), idx.fields.end(), canonical.begin(),
                          [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }))
            ci = idx.caseInsensitive;
    }
    m_indexName.clear();
    m_orderFields = canonical;
    m_orderPositions = positions;
    m_orderCaseInsensitive = ci;
}

void DataSet::setIndexName(const QString &indexName)
{
    if (m_state == DataSetState::Inactive) {
        m_indexName = indexName;
        m_orderFields.clear();
        return;
    }
    checkBrowseMode();
    applyIndexName(indexName);
    reload(m_pos >= 0 ? m_rows.at(m_pos).rowId : 0);
}

void DataSet::applyIndexName(const QString &indexName)
{
    // An empty name clears the order; when two indexes share a name, the last one wins.
    const IndexDef *found = nullptr;
    for (const IndexDef &idx : m_indexDefs) {
        if (idx.name.compare(indexName, Qt::CaseInsensitive) == 0)
            found = &idx;
    }
    if (!found && !indexName.isEmpty())
        fail(StoreError::Kind::IndexMissing, QStringLiteral("Index %1 nicht gefunden").arg(indexName));
    QVector<int> positions;
    QStringList fields = found ? found->fields : QStringList();
    for (const QString &f : fields)
        positions.append(fieldPosition(f));
    m_orderFields = fields;
    m_orderPositions = positions;
    m_orderCaseInsensitive = found && found->caseInsensitive;
    m_indexName = found ? found->name : QString();
}

int DataSet::compareRows(const Row &a, const Row &b) const
{
    for (int p : m_orderPositions) {
        const int c = compareValues(a.values.at(p), b.values.at(p), m_orderCaseInsensitive);
        if (c != 0)
            return c;
    }
    // The rowId tie-break makes the order total, which upper_bound in placeRow and the binary
    // search in findPrefix depend on.
    return a.rowId < b.rowId ? -1 : (a.rowId > b.rowId ? 1 : 0);
}

void DataSet::sortRows(QVector<Row> &rows) const
{
    std::sort(rows.begin(), rows.end(), [this](const Row &a, const Row &b) { return compareRows(a, b) < 0; });
}

const FilterExpr *DataSet::activeFilter() const
{
    return m_filtered ? m_filterExpr.get() : nullptr;
}

// ---- search -----------------------------------------------------------------

Value DataSet::convertForField(int position, const QVariant &v) const
{
    auto r = valueFromVariant(m_fieldDefs.at(position), v);
    if (!r)
        fail(StoreError::Kind::BadValue,
             QStringLiteral("Suchwert %1 passt nicht zu Feld %2").arg(v.toString(), m_fieldDefs.at(position).name));
    return *r;
}

int DataSet::findPrefix(const QVector<Value> &values, int count, bool partial) const
{
    // Rows are sorted by the order fields, so the first match is a lower bound.
    auto cmp = [&](const Row &row) {
        for (int i = 0; i < count; ++i) {
            const Value &rv = row.values.at(m_orderPositions.at(i));
            // For a partial key, both values hold strings, and the row's string is cut to the
            // key's length before the comparison, so the key "AB" matches "ABC".
            if (partial && i == count - 1 && rv.index() == 3 && values.at(i).index() == 3) {
                const QString &s = std::get<QString>(rv);
                const QString &k = std::get<QString>(values.at(i));
                const int c = compareValues(Value{s.left(k.size())}, values.at(i), m_orderCaseInsensitive);
                if (c != 0)
                    return c;
                continue;
            }
            const int c = compareValues(rv, values.at(i), m_orderCaseInsensitive);
            if (c != 0)
                return c;
        }
        return 0;
    };
    // This needs m_rows sorted by the order fields. It finds the first row that is not less than
    // the key and then checks that row for equality: on keys 1, 3, 3, 5, a search for 3 gives
    // position 1.
    auto it = std::partition_point(m_rows.begin(), m_rows.end(), [&](const Row &r) { return cmp(r) < 0; });
    if (it == m_rows.end() || cmp(*it) != 0)
        return -1;
    return int(it - m_rows.begin());
}

bool DataSet::findKey(const QVariantList &values)
{
    checkBrowseMode();
    // Values match the leading order fields one by one, so a set without an order, or with more
    // values than order fields, is refused.
    if (values.isEmpty() || values.size() > m_orderPositions.size())
        fail(StoreError::Kind::IndexMissing, QStringLiteral("Schlüsselsuche ohne passenden Index"));
    QVector<Value> keys;
    for (int i = 0; i < values.size(); ++i)
        keys.append(convertForField(m_orderPositions.at(i), values.at(i)));
    const int p = findPrefix(keys, keys.size(), false);
    if (p < 0)
        return false;
    setPos(p);
    return true;
}

void DataSet::setKey()
{
    checkBrowseMode();
    if (m_orderPositions.isEmpty())
        fail(StoreError::Kind::IndexMissing, QStringLiteral("Schlüsselsuche ohne Index"));
    // setValue writes into this buffer until gotoKey or a navigation ends SetKey.
    m_keyBuffer.rowId = 0;
    m_keyBuffer.values = QVector<Value>(m_fieldDefs.size());
    m_state = DataSetState::SetKey;
}

bool DataSet::gotoKey()
{
    if (m_state != DataSetState::SetKey)
        fail(StoreError::Kind::BadState, QStringLiteral("GotoKey ohne SetKey"));
    m_state = DataSetState::Browse;
    // Only the first order field of the key buffer is searched, and it must match exactly.
    QVector<Value> keys{m_keyBuffer.values.at(m_orderPositions.at(0))};
    const int p = findPrefix(keys, 1, false);
    if (p < 0)
        return false;
    setPos(p);
    return true;
}

bool DataSet::matchRow(const Row &row, const QVector<int> &positions, const QVector<Value> &values,
                       LocateOptions options) const
{
    for (int i = 0; i < positions.size(); ++i) {
        const Value &rv = row.values.at(positions.at(i));
        const Value &kv = values.at(i);
        const auto *rs = std::get_if<QString>(&rv);
        const auto *ks = std::get_if<QString>(&kv);
        if (rs && ks) {
            const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // Strings follow the options; a partial key matches any row value that starts with it.
            const bool ok = options.partialKey ? rs->startsWith(*ks, cs) : rs->compare(*ks, cs) == 0;
            if (!ok)
                return false;
            continue;
        }
        // A null key and an empty string key both match a null or empty row value.
        if (isNull(kv) || (ks && ks->isEmpty())) {
            if (!(isNull(rv) || (rs && rs->isEmpty())))
                return false;
            continue;
        }
        if (compareValues(rv, kv, false) != 0)
            return false;
    }
    return true;
}

bool DataSet::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    checkBrowseMode();
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        fail(StoreError::Kind::BadValue, QStringLiteral("Locate: Anzahl der Felder und Werte verschieden"));
    QVector<int> positions;
    QVector<Value> keys;
    for (int i = 0; i < names.size(); ++i) {
        const int p = fieldPosition(names.at(i));
        if (p < 0)
            fail(StoreError::Kind::FieldMissing, QStringLiteral("Feld %1 nicht gefunden").arg(names.at(i)));
        positions.append(p);
        keys.append(convertForField(p, values.at(i)));
    }
    // Fast path: the fields lead the current order and compare as the order does.
    bool prefix = positions.size() <= m_orderPositions.size() && !options.partialKey
                  && options.caseInsensitive == m_orderCaseInsensitive;
    for (int i = 0; prefix && i < positions.size(); ++i) {
        prefix = positions.at(i) == m_orderPositions.at(i) && !isNull(keys.at(i));
        if (m_orderCaseInsensitive && keys.at(i).index() == 3) {
            // ASCII folding of the order differs from full folding of locate.
            for (QChar c : std::get<QString>(keys.at(i)))
                prefix = prefix && c.unicode() < 128;
        }
    }
    if (prefix) {
        const int p = findPrefix(keys, keys.size(), false);
        if (p < 0)
            return false;
        setPos(p);
        return true;
    }
    // Otherwise a linear scan finds the first match in the current order.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (matchRow(m_rows.at(i), positions, keys, options)) {
            setPos(i);
            return true;
        }
    }
    return false;
}

// ---- filter -----------------------------------------------------------------

void DataSet::setFilter(const QString &expression)
{
    if (m_state != DataSetState::Inactive) {
        checkBrowseMode();
        // The expression is parsed first, so a bad filter throws before m_filterText changes;
        // while the set is closed it is only stored and parsed at activate().
        auto parsed = expression.trimmed().isEmpty() ? nullptr : FilterExpr::parse(expression, m_fieldDefs);
        m_filterExpr = std::move(parsed);
    }
    m_filterText = expression;
    // Rows are reloaded only when the filter is in effect.
    if (m_state != DataSetState::Inactive && m_filtered)
        reload(m_pos >= 0 ? m_rows.at(m_pos).rowId : 0);
}

void DataSet::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    if (m_state != DataSetState::Inactive)
        checkBrowseMode();
    m_filtered = on;
    // The caller stays on its row while the row is still visible.
    if (m_state != DataSetState::Inactive)
        reload(m_pos >= 0 ? m_rows.at(m_pos).rowId : 0);
}

// ---- changes ----------------------------------------------------------------

Value DataSet::value(int position) const
{
    // Which buffer is read depends on the state; Browse without a row, or a closed set, gives an
    // empty value.
    switch (m_state) {
    case DataSetState::Edit:
    case DataSetState::Insert:
        return m_buffer.values.at(position);
    case DataSetState::SetKey:
        return m_keyBuffer.values.at(position);
    case DataSetState::Browse:
        if (m_pos >= 0)
            return m_rows.at(m_pos).values.at(position);
        return {};
    default:
        return {};
    }
}

void DataSet::setValue(int position, const Value &v)
{
    switch (m_state) {
    case DataSetState::Edit:
    case DataSetState::Insert:
        m_buffer.values[position] = v;
        // Only edits mark the buffer modified; that flag decides whether checkBrowseMode posts or
        // cancels.
        m_modified = true;
        return;
    case DataSetState::SetKey:
        m_keyBuffer.values[position] = v;
        return;
    default:
        fail(StoreError::Kind::BadState, QStringLiteral("Datensatz ist nicht im Bearbeitungsmodus (Feld %1)")
                                             .arg(m_fieldDefs.at(position).name));
    }
}

void DataSet::ensureWritable() const
{
    if (isReadOnly())
        fail(StoreError::Kind::BadState, QStringLiteral("Die Daten können hier nicht geändert werden"));
}

void DataSet::edit()
{
    ensureOpen("Edit");
    ensureWritable();
    // A set already in Edit or Insert is left as it is, so calling edit twice is harmless.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    checkBrowseMode();
    // On an empty table, edit starts an insert instead.
    if (m_rows.isEmpty()) {
        insert();
        return;
    }
    const Row &current = m_rows.at(m_pos);
    // The row is locked before it is read again, so the copy edited is the one stored after any
    // other station's last save.
    lockRow(current.rowId);
    std::optional<Row> fresh;
    try {
        fresh = rereadRow(current);
    } catch (...) {
        unlockRow(current.rowId);
        throw;
    }
    // A row deleted elsewhere is also removed from this view before the error is raised; the
    // cursor then rests on the row that took its place.
    if (!fresh) {
        unlockRow(current.rowId);
        removeAt(m_pos);
        fail(StoreError::Kind::RecordDeleted, QStringLiteral("Der Datensatz wurde inzwischen von einem anderen Benutzer gelöscht"));
    }
    m_rows[m_pos] = *fresh;
    m_buffer = *fresh;
    // m_beforeEdit holds the stored state that storeUpdate gets and the rowId to unlock.
    m_beforeEdit = *fresh;
    m_modified = false;
    m_state = DataSetState::Edit;
}

void DataSet::beginInsert(int position)
{
    checkBrowseMode();
    if (beforeInsert) {
        try {
            beforeInsert(*this);
        } catch (const Abort &) {
            // An Abort from beforeInsert leaves the set in Browse without an error.
            return;
        }
    }
    m_buffer.rowId = 0;
    m_buffer.values = QVector<Value>(m_fieldDefs.size());
    // The position is a hint for placeRow when the set has no order; -1 means the end.
    m_insertPos = position;
    m_modified = false;
    m_state = DataSetState::Insert;
    if (afterInsert)
        afterInsert(*this);
}

void DataSet::append()
{
    ensureOpen("Append");
    ensureWritable();
    beginInsert(-1);
}

void DataSet::insert()
{
    ensureOpen("Insert");
    ensureWritable();
    beginInsert(m_pos < 0 ? 0 : m_pos);
}

void DataSet::checkRequired() const
{
    for (int i = 0; i < m_fieldDefs.size(); ++i) {
        const FieldDef &def = m_fieldDefs.at(i);
        // AutoInc fields are skipped, and an empty string counts as missing.
        if (!def.required || def.type == FieldType::AutoInc)
            continue;
        const Value &v = m_buffer.values.at(i);
        const auto *s = std::get_if<QString>(&v);
        if (isNull(v) || (s && s->isEmpty()))
            fail(StoreError::Kind::RequiredField, QStringLiteral("Feld %1 muss einen Wert haben").arg(def.name));
    }
}

void DataSet::placeRow(Row row, int hint)
{
    const FilterExpr *filterExpr = activeFilter();
    // A row that the active filter rejects is not added; the cursor goes to the hint, or to the
    // last row when the hint is -1.
    if (filterExpr && !filterExpr->matches(row.values)) {
        setPos(hint < 0 ? int(m_rows.size()) - 1 : hint);
        return;
    }
    int at;
    if (m_orderPositions.isEmpty()) {
        // Without an order the row goes to the hint, clamped to the end.
        at = hint < 0 ? int(m_rows.size()) : std::min(hint, int(m_rows.size()));
    } else if (m_rows.isEmpty() || compareRows(m_rows.last(), row) < 0) {
        at = int(m_rows.size()); // lines are mostly entered in order
    } else {
        // Inserting after equal rows keeps the sort; rows are distinguished in compareRows by
        // rowId.
        auto it = std::upper_bound(m_rows.begin(), m_rows.end(), row,
                                   [this](const Row &a, const Row &b) { return compareRows(a, b) < 0; });
        at = int(it - m_rows.begin());
    }
    m_rows.insert(at, std::move(row));
    m_posIndexValid = false;
    setPos(at);
}

void DataSet::removeAt(int pos)
{
    m_rows.removeAt(pos);
    m_posIndexValid = false;
    setPos(pos);
}

bool DataSet::post()
{
    ensureOpen("Post");
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        fail(StoreError::Kind::BadState, QStringLiteral("Post ohne Bearbeitung"));
    if (beforePost) {
        try {
            beforePost(*this);
        } catch (const Abort &) {
            return false;
        }
    }
    // When storeInsert or storeUpdate throws, the set stays in Edit or Insert with its lock held,
    // so the caller can correct the values and post again, or cancel.
    checkRequired();
    if (m_state == DataSetState::Insert) {
        storeInsert(m_buffer);
        m_state = DataSetState::Browse;
        m_modified = false;
        placeRow(std::move(m_buffer), m_insertPos);
        m_buffer = Row();
    } else {
        storeUpdate(m_beforeEdit, m_buffer);
        unlockRow(m_beforeEdit.rowId);
        m_state = DataSetState::Browse;
        m_modified = false;
        Row updated = m_buffer;
        bool orderChanged = false;
        // The row is compared with its fresh copy in m_rows: if no order field changed and the
        // filter still accepts it, the row is replaced where it stands; otherwise it is taken out
        // and placed again.
        for (int p : m_orderPositions)
            orderChanged = orderChanged || compareValues(updated.values.at(p), m_rows.at(m_pos).values.at(p), false) != 0;
        const FilterExpr *filterExpr = activeFilter();
        if (!orderChanged && (!filterExpr || filterExpr->matches(updated.values))) {
            m_rows[m_pos] = std::move(updated);
        } else {
            const int old = m_pos;
            m_rows.removeAt(old);
            m_posIndexValid = false;
            placeRow(std::move(updated), old);
        }
    }
    if (afterPost)
        afterPost(*this);
    return true;
}

void DataSet::cancel()
{
    switch (m_state) {
    case DataSetState::Edit:
        // The buffer is left as it is but no longer read in Browse; setPos below clamps the
        // position again.
        unlockRow(m_beforeEdit.rowId);
        m_state = DataSetState::Browse;
        break;
    case DataSetState::Insert:
        m_state = DataSetState::Browse;
        break;
    case DataSetState::SetKey:
        m_state = DataSetState::Browse;
        break;
    default:
        return;
    }
    m_modified = false;
    setPos(m_pos);
}

bool DataSet::deleteRecord()
{
    ensureOpen("Delete");
    ensureWritable();
    if (m_state == DataSetState::Insert) {
        // Deleting a row that was never posted just drops the insert.
        cancel();
        return true;
    }
    // An edit already holds the row's lock, so only a delete from Browse takes the lock here and
    // releases it on failure.
    const bool wasEditing = m_state == DataSetState::Edit;
    if (m_state == DataSetState::SetKey)
        cancel();
    if (m_rows.isEmpty())
        fail(StoreError::Kind::BadState, QStringLiteral("Löschen in leerer Tabelle"));
    const Row row = m_rows.at(m_pos);
    // The lock comes first: a before-delete handler may remove dependent
    // files, which must not happen while another station edits the row.
    if (!wasEditing)
        lockRow(row.rowId);
    try {
        if (beforeDelete)
            beforeDelete(*this);
    } catch (const Abort &) {
        if (!wasEditing)
            unlockRow(row.rowId);
        return false;
    } catch (...) {
        if (!wasEditing)
            unlockRow(row.rowId);
        throw;
    }
    try {
        storeDelete(row);
    } catch (...) {
        if (deleteFailed) {
            try {
                deleteFailed(*this);
            } catch (...) {
                // The delete's own error is the one to report.
            }
        }
        if (!wasEditing)
            unlockRow(row.rowId);
        throw;
    }
    // Unlocking here also ends the lock of an edit that the delete interrupted.
    unlockRow(row.rowId);
    m_state = DataSetState::Browse;
    m_modified = false;
    // The cursor moves to the row that took the deleted row's place, or to the new last row.
    removeAt(m_pos);
    if (afterDelete)
        afterDelete(*this);
    return true;
}

} // namespace quendo::store
