#include "rowstream.h"

#include "database.h"
#include "filterexpr.h"
#include "server/servertable.h"
#include "sqlitefile.h"
#include "sqlnames.h"
#include "storeerror.h"
#include "tablefiles.h"

#include <sqlite3.h>

#include <QHash>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quendo::store {

using namespace sqlitefile;

namespace {

// Whether columnValue reads a field of this type as text.
bool readAsText(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Logical:
    case FieldType::AutoInc:
    case FieldType::Number:
    case FieldType::Currency:
        return false;
    default:
        return true;
    }
}

// The texts met in one column so far, by their stored bytes. A text met
// again is handed out as the string made the first time, its characters
// shared, instead of being converted and allocated once more: the dates,
// accounts and keys of a large table repeat on every few rows. A column
// whose texts keep differing stops collecting once it holds kMostTexts.
struct ColumnTexts
{
    static constexpr std::size_t kMostTexts = 4096;

    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
    };

    std::unordered_map<std::string, QString, Hash, std::equal_to<>> seen;
    bool collecting = true;
};

} // namespace

struct RowStream::Impl
{
    QString path;
    Connection db;
    TableDef def;
    QStringList order;
    bool caseInsensitive = false;
    QString filter;
    Statement select; // declared after db: finalized first
    bool started = false;
    bool done = false;
    TableFileState loadedState;
    std::vector<ColumnTexts> texts; // per field

    // The field as columnValue reads it.
    Value read(int position)
    {
        sqlite3_stmt *stmt = select.get();
        const int column = position + 1;
        const FieldType type = def.fields.at(position).type;
        if (std::size_t(position) >= texts.size() || !texts[position].collecting || !readAsText(type))
            return columnValue(stmt, column, type);
        if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
            return {};
        ColumnTexts &known = texts[position];
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        const int bytes = sqlite3_column_bytes(stmt, column);
        if (bytes == 0)
            return columnValue(stmt, column, type);
        const std::string_view key(text, std::size_t(bytes));
        if (const auto found = known.seen.find(key); found != known.seen.end())
            return Value{found->second};
        QString made = QString::fromUtf8(text, bytes);
        if (known.seen.size() < ColumnTexts::kMostTexts) {
            known.seen.emplace(std::string(key), made);
        } else {
            known.seen = {};
            known.collecting = false;
        }
        return Value{std::move(made)};
    }

    // On the server: the table and its rows as of one moment, in order.
    std::unique_ptr<server::ServerTable> server;
    std::vector<std::pair<qint64, QVector<Value>>> serverRows;
    size_t serverNext = 0;
};

RowStream::RowStream(const QString &dir, const QString &tableName) : d(std::make_unique<Impl>())
{
    d->path = resolvePath(dir, tableName);
    if (onServer()) {
        d->server = std::make_unique<server::ServerTable>(dir, tableName, d->path);
        d->def = d->server->definition();
    } else {
        d->db = openTableFile(d->path);
        d->def = readDefinition(d->db.get(), QStringLiteral("main"), d->path);
    }
    setIndexName({});
}

RowStream::~RowStream() = default;

const QVector<FieldDef> &RowStream::fieldDefs() const
{
    return d->def.fields;
}

int RowStream::fieldPosition(const QString &name) const
{
    for (int i = 0; i < d->def.fields.size(); ++i)
        if (d->def.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString RowStream::path() const
{
    return d->path;
}

void RowStream::setIndexName(const QString &indexName)
{
    d->order.clear();
    d->caseInsensitive = false;
    for (const IndexDef &index : d->def.indexes)
        if (indexName.isEmpty() ? index.primary : index.name.compare(indexName, Qt::CaseInsensitive) == 0) {
            d->order = index.fields;
            d->caseInsensitive = index.caseInsensitive;
            return;
        }
    if (indexName.isEmpty())
        return;
    throw StoreError(StoreError::Kind::IndexMissing, d->path, QStringLiteral("Index %1 nicht gefunden").arg(indexName));
}

void RowStream::setIndexFieldNames(const QString &names)
{
    if (names.trimmed().isEmpty())
        return setIndexName({});
    QStringList fields;
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int p = fieldPosition(name.trimmed());
        if (p < 0)
            throw StoreError(StoreError::Kind::FieldMissing, d->path,
                             QStringLiteral("Indexfeld %1 nicht gefunden").arg(name.trimmed()));
        fields.append(d->def.fields.at(p).name);
    }
    // Fields that make up an index sort as that index does.
    d->caseInsensitive = false;
    for (const IndexDef &index : d->def.indexes)
        if (index.fields.size() == fields.size() &&
            std::equal(index.fields.begin(), index.fields.end(), fields.begin(),
                       [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }))
            d->caseInsensitive = index.caseInsensitive;
    d->order = fields;
}

void RowStream::setFilter(const QString &expression)
{
    d->filter = expression;
}

// The select a Table runs to load its rows, stepped instead of collected.
void RowStream::start()
{
    m_values.resize(d->def.fields.size());
    m_readIn.fill(0, d->def.fields.size());
    d->texts.assign(std::size_t(d->def.fields.size()), ColumnTexts{});
    d->started = true;
    if (d->server) {
        // Filtered and ordered as the tables in memory do it, so a stream
        // shows what a Table shows.
        std::unique_ptr<FilterExpr> filter;
        if (!d->filter.trimmed().isEmpty())
            filter = FilterExpr::parse(d->filter, d->def.fields);
        // Equal texts of a column are handed out shared, as from a file.
        std::vector<QHash<QString, QString>> known(std::size_t(d->def.fields.size()));
        for (auto &row : d->server->rows()) {
            if (filter && !filter->matches(row.second))
                continue;
            for (int i = 0; i < row.second.size(); ++i) {
                auto *text = std::get_if<QString>(&row.second[i]);
                if (!text || text->isEmpty() || !readAsText(d->def.fields.at(i).type))
                    continue;
                QHash<QString, QString> &column = known[std::size_t(i)];
                if (const auto found = column.constFind(*text); found != column.constEnd())
                    *text = *found;
                else if (std::size_t(column.size()) < ColumnTexts::kMostTexts)
                    column.insert(*text, *text);
            }
            d->serverRows.push_back(std::move(row));
        }
        QVector<int> positions;
        for (const QString &field : std::as_const(d->order))
            positions.append(fieldPosition(field));
        std::stable_sort(d->serverRows.begin(), d->serverRows.end(), [&](const auto &a, const auto &b) {
            for (int p : std::as_const(positions)) {
                const int c = compareValues(a.second.at(p), b.second.at(p), d->caseInsensitive);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
        return;
    }
    QStringList columns;
    for (const FieldDef &field : std::as_const(d->def.fields))
        columns.append(quoteIdentifier(field.name));
    QString sql = QStringLiteral("SELECT rowid,") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM main.data");
    QVector<Value> params;
    if (!d->filter.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + FilterExpr::parse(d->filter, d->def.fields)->toSql(params);
    QStringList order;
    const QString collate = d->caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QString();
    for (const QString &field : std::as_const(d->order))
        order.append(quoteIdentifier(field) + collate);
    order.append(QStringLiteral("rowid"));
    sql += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
    d->select = prepare(d->db.get(), sql, d->path);
    for (int i = 0; i < params.size(); ++i)
        bindValue(d->select.get(), i + 1, params.at(i), d->path);
}

bool RowStream::next()
{
    if (!d->started)
        start();
    if (d->done)
        return false;
    if (d->server) {
        if (d->serverNext >= d->serverRows.size()) {
            d->done = true;
            d->serverRows.clear();
            return false;
        }
        m_rowId = d->serverRows.at(d->serverNext++).first;
        ++m_row;
        return true;
    }
    sqlite3_stmt *stmt = d->select.get();
    if (step(stmt, d->path, QStringLiteral("Lesen")) != SQLITE_ROW) {
        // Ends the read transaction at once, not when the stream goes.
        d->done = true;
        sqlite3_reset(stmt);
        d->texts = {};
        return false;
    }
    m_rowId = sqlite3_column_int64(stmt, 0);
    // The read holds the file now: no writer can commit until it ends.
    if (m_row == 0)
        d->loadedState = fileState(d->db.get(), QStringLiteral("main"), d->path);
    ++m_row;
    return true;
}

TableFileState RowStream::loadedState() const
{
    return d->loadedState;
}

const Value &RowStream::value(int position) const
{
    Value &v = m_values[position];
    if (m_readIn.at(position) != m_row) {
        if (d->server)
            v = d->serverRows.at(d->serverNext - 1).second.at(position);
        else
            v = d->read(position);
        m_readIn[position] = m_row;
    }
    return v;
}

const QVector<Value> &RowStream::values() const
{
    for (int i = 0; i < m_values.size(); ++i)
        value(i);
    return m_values;
}

} // namespace quendo::store
