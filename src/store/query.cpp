/*
 * Runs one read-only SQL select over the table files of a directory and keeps its rows in memory
 * as a DataSet. open() attaches each table file named in the text to a scratch connection under an
 * alias q0, q1, …, rewrites the file names to the alias's data table, prepares and binds the
 * statement, derives a field type per result column and collects every row before activating.
 * loadRows() then filters and sorts that collected result on each reload, and the store methods
 * refuse every change.
 */
#include "query.h"

#include "sqlitefile.h"
#include "storeerror.h"
#include "tablefiles.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace quendo::store {

using namespace sqlitefile;

void Query::open()
{
    // An open query keeps the rows it read; only a fresh open clears and runs again.
    if (isOpen())
        return;
    m_result.clear();
    const Connection connection = openScratch(m_dir);
    sqlite3 *db = connection.get();

    // Table file names in the text become views over the attached files.
    static const QRegularExpression tableRef(QStringLiteral("\\b([A-Za-z0-9_\\-]+\\.DB)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Matching runs over m_sql, not over the copy being rewritten, so an inserted alias is never
    // matched as a file name.
    QString sql = m_sql;
    QHash<QString, QString> aliasByFile;
    QVector<FieldDef> knownFields;
    QRegularExpressionMatchIterator it = tableRef.globalMatch(m_sql);
    QVector<QPair<QString, QString>> replacements;
    while (it.hasNext()) {
        const QString file = it.next().captured(1);
        const QString key = file.toUpper();
        // A file named twice, in any letter case, is attached once and keeps its first alias.
        if (aliasByFile.contains(key))
            continue;
        const QString path = resolvePath(m_dir, file);
        // A name that does not resolve to a regular file fails with TableMissing, naming the
        // resolved path.
        if (!QFileInfo(path).isFile())
            throw StoreError(StoreError::Kind::TableMissing, path, QStringLiteral("Die Tabelle existiert nicht"));
        // Checks that the file is one of ours before attaching it.
        openTableFile(path);
        // The alias comes from the number of files attached so far: the first file is q0, the
        // second q1. It goes into the text unbound, while the path is bound.
        const QString alias = QStringLiteral("q%1").arg(aliasByFile.size());
        {
            const Statement attach = prepare(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), path);
            bindText(attach.get(), 1, path, path);
            step(attach.get(), path, QStringLiteral("Abfrage"));
        }
        // The fields of every attached table are gathered so that result columns named like a
        // stored field get that field's type.
        const TableDef def = readDefinition(db, alias, path);
        knownFields += def.fields;
        aliasByFile.insert(key, alias);
        // For example "Kasse_USER.DB" in the text becomes "q0.data".
        replacements.append({file, alias + QStringLiteral(".data")});
    }
    // Replacement is whole-word and case-insensitive, so "kasse_user.db" and "KASSE_USER.DB" both
    // become the same alias.
    for (const auto &r : replacements)
        sql.replace(QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(r.first) + QStringLiteral("\\b"),
                                       QRegularExpression::CaseInsensitiveOption),
                    r.second);

    sqlite3_stmt *raw = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int prepared = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, nullptr);
    // The statement is owned before the result is checked, so it is finalized on the throw too.
    const Statement owned(raw);
    sqlite3_stmt *stmt = raw;
    // The SQLite message and the rewritten text go only into the detail, while the error itself
    // names the directory.
    if (prepared != SQLITE_OK)
        throw StoreError(StoreError::Kind::Query, m_dir, QStringLiteral("Die Abfrage ist fehlerhaft"),
                         QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" | ") + sql);
    // A statement that would write, such as INSERT or DROP, fails here before any step.
    if (sqlite3_stmt_readonly(stmt) == 0)
        throw StoreError(StoreError::Kind::Query, m_dir, QStringLiteral("Nur Abfragen mit select sind erlaubt"));
    // Parameters bind by position from 1. Int, LongLong and Bool become integers and Double
    // becomes a real. A null stays an empty Value, and anything else becomes text.
    for (int i = 0; i < m_params.size(); ++i) {
        const QVariant &v = m_params.at(i);
        Value val;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            val = Value{v.toLongLong()};
            break;
        case QMetaType::Double:
            val = Value{v.toDouble()};
            break;
        default:
            if (!v.isNull())
                val = Value{v.toString()};
        }
        bindValue(stmt, i + 1, val, m_dir);
    }

    // A column whose name matches a stored field case-insensitively takes that field's type and
    // size, with AutoInc as Integer. The first match in attach order wins.
    const int columns = sqlite3_column_count(stmt);
    QVector<FieldDef> defs;
    for (int c = 0; c < columns; ++c) {
        FieldDef f;
        f.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        f.type = FieldType::Memo;
        bool typed = false;
        for (const FieldDef &k : std::as_const(knownFields)) {
            if (k.name.compare(f.name, Qt::CaseInsensitive) == 0) {
                f.type = k.type == FieldType::AutoInc ? FieldType::Integer : k.type;
                f.size = k.size;
                typed = true;
                break;
            }
        }
        // Without a match, the declared type decides: any "INT" gives Integer and "REAL" gives
        // Number. Everything else stays Memo.
        if (!typed) {
            const char *decl = sqlite3_column_decltype(stmt, c);
            const QString dt = decl ? QString::fromUtf8(decl).toUpper() : QString();
            if (dt.contains(QLatin1String("INT")))
                f.type = FieldType::Integer;
            else if (dt.contains(QLatin1String("REAL")))
                f.type = FieldType::Number;
            else if (dt.isEmpty())
                f.type = FieldType::Memo; // expressions: decided per value below
        }
        defs.append(f);
    }
    // Row ids count 1, 2, … in result order; they are not the stored row ids.
    qint64 rowId = 0;
    while (step(stmt, m_dir, QStringLiteral("Abfrage")) == SQLITE_ROW) {
        Row row;
        row.rowId = ++rowId;
        row.values.resize(columns);
        for (int c = 0; c < columns; ++c) {
            // For a Memo column the value is read as whatever it holds. Its first integer (index
            // 1) or real (index 2) retypes the column for later rows, so count(*) ends up Integer.
            Value v = defs.at(c).type == FieldType::Memo ? columnValueAuto(stmt, c) : columnValue(stmt, c, defs.at(c).type);
            if (defs.at(c).type == FieldType::Memo && (v.index() == 1 || v.index() == 2))
                defs[c].type = v.index() == 1 ? FieldType::Integer : FieldType::Number;
            row.values[c] = std::move(v);
        }
        m_result.append(std::move(row));
    }
    // Rows keep the select's order unless order fields are set.
    m_defaultToPrimaryOrder = false;
    setStructure(defs, {});
    activate();
}

QVector<DataSet::Row> Query::loadRows()
{
    QVector<Row> rows;
    const FilterExpr *f = activeFilter();
    for (const Row &r : std::as_const(m_result))
        if (!f || f->matches(r.values))
            rows.append(r);
    // Sorting happens only when order fields are set.
    if (!orderFields().isEmpty())
        sortRows(rows);
    return rows;
}

void Query::storeInsert(Row &)
{
    // Every change fails with BadState, matching isReadOnly().
    fail(StoreError::Kind::BadState, QStringLiteral("Das Abfrageergebnis kann nicht geändert werden"));
}

void Query::storeUpdate(const Row &, const Row &)
{
    fail(StoreError::Kind::BadState, QStringLiteral("Das Abfrageergebnis kann nicht geändert werden"));
}

void Query::storeDelete(const Row &)
{
    fail(StoreError::Kind::BadState, QStringLiteral("Das Abfrageergebnis kann nicht geändert werden"));
}

} // namespace quendo::store
