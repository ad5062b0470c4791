/*
 * Keeps the tables of a folder as PostgreSQL tables in the folder's schema, next to a catalogue
 * table "_tables" that holds, per table, its name as created, its field and index definitions as
 * compact JSON and a last_rowid counter. Public functions check the name, create schema and
 * catalogue on first need through ensureCatalogue, and then change the server table and its
 * catalogue row inside one inTransaction call, so both change together. makeTable and dropTable
 * are the building blocks of create, replace and delete, and are only called inside such a
 * transaction here. Row ids come from the first AutoInc field or else from an extra _rowid column,
 * as rowIdColumn decides, and makeTable, insertRows and copyTables all lay out columns by that
 * choice.
 */
#include "servercatalogue.h"

#include "pgconnection.h"
#include "serverlocks.h"

#include "store/database.h"
#include "store/storeerror.h"
#include "store/tablefiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace quendo::store::server {

namespace {

// A name without a dot gets ".DB" appended, so "Kunden" becomes "Kunden.DB" while "Kunden.txt"
// stays as it is. The result goes into the catalogue's name column and into error paths.
QString fileNameOf(const QString &tableName)
{
    return tableName.contains(QLatin1Char('.')) ? tableName : tableName + QStringLiteral(".DB");
}

// Used only for StoreError paths, e.g. "dir/Kunden.DB", so messages name the table as the file
// would be named.
QString displayPath(const QString &dir, const QString &tableName)
{
    return dir + QLatin1Char('/') + fileNameOf(tableName);
}

// Refuses empty names, path separators, "." and "..", and names whose lower-case key is longer
// than 63 UTF-8 bytes. PostgreSQL keeps at most 63 bytes of an identifier, and renameTable names
// the server table by this key.
void checkServerName(const QString &dir, const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String("..") || catalogueKey(name).toUtf8().size() > 63)
        throw StoreError(StoreError::Kind::FileOperation, dir + QLatin1Char('/') + name,
                         QStringLiteral("Ungültiger Tabellenname"));
}

// The schema part is quoted, so its letter case and any special characters reach the server
// unchanged; "_tables" is the same fixed name in every schema.
QString catalogueOf(const QString &dir)
{
    return quoted(serverSchemaOf(dir)) + QStringLiteral("._tables");
}

// to_regclass gives NULL instead of an error for a missing relation, even when the whole schema is
// missing, so this query always returns one row. Its text form is "t" only when the catalogue
// exists.
bool catalogueExists(const QString &dir)
{
    const Result r = connection().exec(QStringLiteral("SELECT to_regclass($1) IS NOT NULL"), {Value{catalogueOf(dir)}},
                                       dir, QStringLiteral("Tabellen suchen"));
    return r.bytes(0, 0) == "t";
}

// The check outside any lock keeps the usual case at a single query. The advisory lock is keyed on
// the schema name's hash and lasts until the transaction ends; with IF NOT EXISTS on both
// statements, the station that comes second finds everything already made.
void ensureCatalogue(const QString &dir)
{
    if (catalogueExists(dir))
        return;
    // Two stations making the first table of a folder at once: the second
    // waits for the first instead of failing on the schema's name.
    inTransaction(dir, [&] {
        Connection &c = connection();
        c.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext($1))"), {Value{serverSchemaOf(dir)}}, dir,
               QStringLiteral("Tabelle anlegen"));
        c.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + quoted(serverSchemaOf(dir)), dir,
               QStringLiteral("Tabelle anlegen"));
        // key is the lower-case file name and the primary key, so there is one row per name
        // whatever its case. name keeps the case as created, fields and indexes hold the JSON of
        // fieldsJson and indexesJson, and last_rowid starts at 0 for a new table.
        c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + catalogueOf(dir) +
                   QStringLiteral(
                       "(key text PRIMARY KEY, name text NOT NULL, fields text NOT NULL, indexes text NOT NULL, "
                       "last_rowid bigint NOT NULL DEFAULT 0)"),
               dir, QStringLiteral("Tabelle anlegen"));
    });
}

// Integer, SmallInt, Logical and AutoInc all become bigint, so logical values are stored as
// numbers. Number and Currency become double precision, and any other field type falls through to
// text.
QString serverType(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Logical:
    case FieldType::AutoInc:
        return QStringLiteral("bigint");
    case FieldType::Number:
    case FieldType::Currency:
        return QStringLiteral("double precision");
    default:
        return QStringLiteral("text");
    }
}

// Decides where a case-insensitive index wraps its column in lower(); numeric columns are indexed
// as they are.
bool isTextColumn(FieldType type)
{
    return serverType(type) == QLatin1String("text");
}

// The field type is stored as its enum's integer value, and definitionOf casts it back. Reordering
// FieldType's enumerators would therefore change the meaning of rows already in the catalogue.
QString fieldsJson(const TableDef &def)
{
    QJsonArray fields;
    for (const FieldDef &f : def.fields)
        fields.append(QJsonObject{{"name", f.name}, {"type", int(f.type)}, {"size", f.size}, {"required", f.required}});
    return QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
}

QString indexesJson(const TableDef &def)
{
    QJsonArray indexes;
    for (const IndexDef &i : def.indexes)
        indexes.append(QJsonObject{{"name", i.name},
                                   {"fields", QJsonArray::fromStringList(i.fields)},
                                   {"primary", i.primary},
                                   {"caseInsensitive", i.caseInsensitive},
                                   {"unique", i.unique}});
    return QString::fromUtf8(QJsonDocument(indexes).toJson(QJsonDocument::Compact));
}

// The inverse of fieldsJson and indexesJson. Unparsable JSON yields an empty array, so a damaged
// row gives a definition without fields or indexes instead of an error; missing keys read as an
// empty string, 0 or false.
TableDef definitionOf(const QString &fields, const QString &indexes)
{
    TableDef def;
    for (const QJsonValue v : QJsonDocument::fromJson(fields.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        def.fields.append(FieldDef{o.value("name").toString(), FieldType(o.value("type").toInt()),
                                   o.value("size").toInt(), o.value("required").toBool()});
    }
    for (const QJsonValue v : QJsonDocument::fromJson(indexes.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        IndexDef idx;
        idx.name = o.value("name").toString();
        for (const QJsonValue f : o.value("fields").toArray())
            idx.fields.append(f.toString());
        idx.primary = o.value("primary").toBool();
        idx.caseInsensitive = o.value("caseInsensitive").toBool();
        idx.unique = o.value("unique").toBool();
        def.indexes.append(idx);
    }
    return def;
}

// Compares without letter case, as the files do, and returns the first match. The pointer points
// into def and stays valid only while def lives.
const FieldDef *fieldNamed(const TableDef &def, const QString &name)
{
    for (const FieldDef &f : def.fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Builds one CREATE TABLE, then one CREATE INDEX per index, then the catalogue row. Example: an
// AutoInc field Nr and a non-numeric field Name give ("Nr" bigint PRIMARY KEY,"Name" text).
// Without an AutoInc field, a leading "_rowid bigint PRIMARY KEY" column is added.
void makeTable(Connection &c, const QString &dir, const QString &tableName, const TableDef &def)
{
    const QString path = displayPath(dir, tableName);
    const QString operation = QStringLiteral("Tabelle anlegen");
    if (def.fields.isEmpty())
        throw StoreError(StoreError::Kind::FileOperation, path,
                         QStringLiteral("Tabelle ohne Felder kann nicht angelegt werden"));
    const QString table = qualifiedName(dir, tableName);
    const QString rowId = rowIdColumn(def);
    QStringList columns;
    bool rowIdDone = false;
    if (rowId == QLatin1String("_rowid")) {
        columns.append(QStringLiteral("_rowid bigint PRIMARY KEY"));
        rowIdDone = true;
    }
    for (const FieldDef &f : def.fields) {
        QString col = quoted(f.name) + QLatin1Char(' ') + serverType(f.type);
        // rowIdDone keeps the table at one primary key: of two AutoInc fields only the first
        // becomes the key, which is the same field rowIdColumn picks.
        if (!rowIdDone && f.type == FieldType::AutoInc) {
            col += QStringLiteral(" PRIMARY KEY");
            rowIdDone = true;
        }
        columns.append(col);
    }
    c.exec(QStringLiteral("CREATE TABLE ") + table + QLatin1Char('(') + columns.join(QLatin1Char(',')) +
               QLatin1Char(')'),
           path, operation);
    for (const IndexDef &idx : def.indexes) {
        QStringList cols;
        for (const QString &name : idx.fields) {
            const FieldDef *f = fieldNamed(def, name);
            if (!f)
                throw StoreError(StoreError::Kind::FieldMissing, path,
                                 QStringLiteral("Index %1: Feld %2 nicht vorhanden").arg(idx.name, name));
            // Without letter case as the files compare: ASCII letters only.
            cols.append(idx.caseInsensitive && isTextColumn(f->type)
                            ? QStringLiteral("lower(%1 COLLATE \"C\")").arg(quoted(f->name))
                            : quoted(f->name));
        }
        // fieldNamed cannot return null here, because the loop above has already thrown for
        // unknown fields. The comparison ignores case, so an index on "NR" is skipped when the
        // AutoInc field is "Nr".
        if (idx.fields.size() == 1 &&
            fieldNamed(def, idx.fields.first())->name.compare(rowId, Qt::CaseInsensitive) == 0)
            continue; // the row number is indexed already
        // Primary and unique indexes both become UNIQUE. No index name is given, so the server
        // picks one, and idx.name lives only in the catalogue JSON.
        c.exec(QStringLiteral("CREATE %1INDEX ON %2(%3)")
                   .arg(idx.primary || idx.unique ? QStringLiteral("UNIQUE ") : QString(), table,
                        cols.join(QLatin1Char(','))),
               path, operation);
    }
    // last_rowid takes its default of 0. A StoreError from any earlier statement leaves before
    // this point, so a half-made table never gets a catalogue row.
    c.exec(
        QStringLiteral("INSERT INTO ") + catalogueOf(dir) +
            QStringLiteral("(key,name,fields,indexes) VALUES($1,$2,$3,$4)"),
        {Value{catalogueKey(tableName)}, Value{fileNameOf(tableName)}, Value{fieldsJson(def)}, Value{indexesJson(def)}},
        path, operation);
}

// DROP TABLE has no IF EXISTS, so a server table that is missing raises a StoreError before the
// catalogue row is deleted.
void dropTable(Connection &c, const QString &dir, const QString &tableName)
{
    const QString path = displayPath(dir, tableName);
    c.exec(QStringLiteral("DROP TABLE ") + qualifiedName(dir, tableName), path, QStringLiteral("Tabelle löschen"));
    c.exec(QStringLiteral("DELETE FROM ") + catalogueOf(dir) + QStringLiteral(" WHERE key=$1"),
           {Value{catalogueKey(tableName)}}, path, QStringLiteral("Tabelle löschen"));
}

} // namespace

// Exported so that other server files reach the catalogue under exactly the name used here.
QString catalogueName(const QString &dir)
{
    return catalogueOf(dir);
}

QString columnType(FieldType type)
{
    return serverType(type);
}

// Columns go in makeTable's order: _rowid first when it is separate, then each field by position.
// Each values vector must hold at least def.fields.size() entries. When the row id is an AutoInc
// field, id replaces that field's value.
void insertRows(const QString &dir, const QString &tableName, const TableDef &def,
                const std::vector<std::pair<qint64, QVector<Value>>> &rows, qint64 lastRowId)
{
    Connection &c = connection();
    const QString path = displayPath(dir, tableName);
    const QString rowId = rowIdColumn(def);
    const bool separateRowId = rowId == QLatin1String("_rowid");
    int rowIdField = -1;
    QStringList names;
    if (separateRowId)
        names.append(QStringLiteral("_rowid"));
    for (int i = 0; i < def.fields.size(); ++i) {
        names.append(quoted(def.fields.at(i).name));
        if (!separateRowId && rowIdField < 0 && def.fields.at(i).type == FieldType::AutoInc)
            rowIdField = i;
    }
    const int perRow = int(names.size());
    // Many rows per statement, within the server's limit of parameters.
    const int rowsPerInsert = std::max(1, 30000 / perRow);
    const QString head = QStringLiteral("INSERT INTO ") + qualifiedName(dir, tableName) + QLatin1Char('(') +
                         names.join(QLatin1Char(',')) + QStringLiteral(") VALUES");
    for (size_t start = 0; start < rows.size(); start += rowsPerInsert) {
        const size_t end = std::min(rows.size(), start + size_t(rowsPerInsert));
        QString sql = head;
        QVector<Value> params;
        params.reserve(int(end - start) * perRow);
        for (size_t r = start; r < end; ++r) {
            const auto &[id, values] = rows.at(r);
            QStringList marks;
            if (separateRowId) {
                params.append(Value{id});
                marks.append(QStringLiteral("$%1::bigint").arg(params.size()));
            }
            for (int i = 0; i < def.fields.size(); ++i) {
                params.append(i == rowIdField ? Value{id} : values.at(i));
                // Parameters travel as text, so each placeholder carries a cast to its column's
                // type. Numbers run on across the rows of one statement: with three columns per
                // row, the second row starts at $4.
                marks.append(QStringLiteral("$%1::%2").arg(params.size()).arg(serverType(def.fields.at(i).type)));
            }
            sql += (r == start ? QStringLiteral("(") : QStringLiteral(",(")) + marks.join(QLatin1Char(',')) +
                   QLatin1Char(')');
        }
        c.exec(sql, params, path, QStringLiteral("Tabelle kopieren"));
    }
    // last_rowid becomes the larger of lastRowId and the highest row id now stored, with COALESCE
    // giving 0 for an empty table. Example: lastRowId 10 and rows up to 15 give 15, so numbers
    // taken later start above 15.
    c.exec(QStringLiteral("UPDATE ") + catalogueOf(dir) + QStringLiteral(" SET last_rowid=GREATEST($2::bigint,") +
               QStringLiteral("(SELECT COALESCE(max(%1),0) FROM %2)) WHERE key=$1")
                   .arg(quoted(rowId), qualifiedName(dir, tableName)),
           {Value{catalogueKey(tableName)}, Value{lastRowId}}, path, QStringLiteral("Tabelle kopieren"));
}

// A table without a catalogue row reads as 0.
qint64 lastRowId(const QString &dir, const QString &tableName)
{
    const Result r = connection().exec(
        QStringLiteral("SELECT last_rowid FROM ") + catalogueOf(dir) + QStringLiteral(" WHERE key=$1"),
        {Value{catalogueKey(tableName)}}, displayPath(dir, tableName), QStringLiteral("Lesen"));
    return r.rows() ? r.int64(0, 0) : 0;
}

QString rowIdColumn(const TableDef &def)
{
    for (const FieldDef &f : def.fields)
        if (f.type == FieldType::AutoInc)
            return f.name;
    return QStringLiteral("_rowid");
}

// Checking the catalogue first means a folder without a schema yields nullopt instead of a server
// error from querying a relation that does not exist.
std::optional<TableDef> findTable(const QString &dir, const QString &tableName)
{
    if (!catalogueExists(dir))
        return std::nullopt;
    const Result r = connection().exec(
        QStringLiteral("SELECT fields, indexes FROM ") + catalogueOf(dir) + QStringLiteral(" WHERE key=$1"),
        {Value{catalogueKey(tableName)}}, displayPath(dir, tableName), QStringLiteral("Felddefinitionen lesen"));
    if (r.rows() == 0)
        return std::nullopt;
    return definitionOf(r.text(0, 0), r.text(0, 1));
}

// The rows are sorted by key, that is by lower-case name, while the names returned keep the letter
// case they were created with.
QStringList tableNames(const QString &dir)
{
    if (!catalogueExists(dir))
        return {};
    const Result r =
        connection().exec(QStringLiteral("SELECT name FROM ") + catalogueOf(dir) + QStringLiteral(" ORDER BY key"), dir,
                          QStringLiteral("Tabellen suchen"));
    QStringList names;
    for (int i = 0; i < r.rows(); ++i)
        names.append(r.text(i, 0));
    return names;
}

// ensureCatalogue commits on its own unless the caller already has a transaction open. A
// replacement drops and recreates the table inside one transaction, and the row locks are released
// on both the success path and the error path.
void createTable(const QString &dir, const QString &tableName, const TableDef &def)
{
    checkServerName(dir, tableName);
    ensureCatalogue(dir);
    const QString path = displayPath(dir, tableName);
    inTransaction(path, [&] {
        Connection &c = connection();
        if (findTable(dir, tableName)) {
            // Nobody may have a row of the old table in edit while it goes.
            ServerLocks locks(qualifiedName(dir, tableName), path);
            locks.lockAll(QStringLiteral(
                "Die Tabelle kann nicht ersetzt werden, weil ein anderer Benutzer Datensätze bearbeitet"));
            try {
                dropTable(c, dir, tableName);
                makeTable(c, dir, tableName, def);
            } catch (...) {
                locks.unlockAll();
                throw;
            }
            locks.unlockAll();
        } else {
            makeTable(c, dir, tableName, def);
        }
    });
}

// The advisory lock on the table's qualified name makes a second creator wait until the first
// commits. It then finds the catalogue row and returns false without touching the table.
bool createIfMissing(const QString &dir, const QString &tableName, const TableDef &def)
{
    checkServerName(dir, tableName);
    ensureCatalogue(dir);
    return inTransaction(displayPath(dir, tableName), [&] {
        Connection &c = connection();
        c.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext($1))"), {Value{qualifiedName(dir, tableName)}},
               displayPath(dir, tableName), QStringLiteral("Tabelle anlegen"));
        if (findTable(dir, tableName))
            return false;
        makeTable(c, dir, tableName, def);
        return true;
    });
}

// Existence is checked first, so a missing table raises TableMissing instead of a server error
// from DROP TABLE.
void deleteTable(const QString &dir, const QString &tableName)
{
    checkServerName(dir, tableName);
    const QString path = displayPath(dir, tableName);
    if (!findTable(dir, tableName))
        throw StoreError(StoreError::Kind::TableMissing, path, QStringLiteral("Die Tabelle existiert nicht"));
    inTransaction(path, [&] {
        Connection &c = connection();
        dropTable(c, dir, tableName);
    });
}

// Both names are validated before anything runs. The server table is renamed to the new lower-case
// key and the catalogue row is rekeyed in the same transaction, so the stored name takes newName's
// letter case.
void renameTable(const QString &dir, const QString &oldName, const QString &newName)
{
    checkServerName(dir, oldName);
    checkServerName(dir, newName);
    const QString path = displayPath(dir, oldName);
    if (!findTable(dir, oldName))
        throw StoreError(StoreError::Kind::TableMissing, path, QStringLiteral("Die Tabelle existiert nicht"));
    if (findTable(dir, newName))
        throw StoreError(StoreError::Kind::FileOperation, displayPath(dir, newName),
                         QStringLiteral("Eine Tabelle dieses Namens existiert bereits"));
    inTransaction(path, [&] {
        Connection &c = connection();
        c.exec(QStringLiteral("ALTER TABLE ") + qualifiedName(dir, oldName) + QStringLiteral(" RENAME TO ") +
                   quoted(catalogueKey(newName)),
               path, QStringLiteral("Tabelle umbenennen"));
        c.exec(QStringLiteral("UPDATE ") + catalogueOf(dir) + QStringLiteral(" SET key=$1, name=$2 WHERE key=$3"),
               {Value{catalogueKey(newName)}, Value{fileNameOf(newName)}, Value{catalogueKey(oldName)}}, path,
               QStringLiteral("Tabelle umbenennen"));
    });
}

// An empty name list together with a missing catalogue means the source folder does not exist. A
// folder that exists but holds no tables copies nothing and returns an empty list.
QStringList copyTables(const QString &fromDir, const QString &toDir, const QString &mask)
{
    const QRegularExpression rx = tableMask(mask);
    QStringList copied;
    const QStringList names = tableNames(fromDir);
    if (names.isEmpty() && !catalogueExists(fromDir))
        throw StoreError(StoreError::Kind::FileOperation, fromDir,
                         QStringLiteral("Das Quellverzeichnis existiert nicht"));
    ensureCatalogue(toDir);
    // One transaction: every table is read as of one moment and the copies
    // land together or not at all.
    inTransaction(
        toDir,
        [&] {
            Connection &c = connection();
            for (const QString &name : names) {
                if (!rx.match(name).hasMatch())
                    continue;
                // Each name was read from fromDir's catalogue, so findTable is expected to return
                // a definition for it.
                const TableDef def = *findTable(fromDir, name);
                // createTable replaces any table of the same name in toDir. Its own inTransaction
                // joins the transaction already open here.
                server::createTable(toDir, name, def);
                QStringList cols;
                // The column list matches makeTable's layout, so a separate _rowid is copied as
                // well and rows keep their ids.
                if (rowIdColumn(def) == QLatin1String("_rowid"))
                    cols.append(QStringLiteral("_rowid"));
                for (const FieldDef &f : def.fields)
                    cols.append(quoted(f.name));
                const QString list = cols.join(QLatin1Char(','));
                c.exec(QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM %3")
                           .arg(qualifiedName(toDir, name), list, qualifiedName(fromDir, name)),
                       displayPath(toDir, name), QStringLiteral("Tabelle kopieren"));
                // The counter is copied from the source's catalogue, so numbering in the copy
                // continues where the source stopped, even above its highest remaining row.
                c.exec(QStringLiteral("UPDATE %1 SET last_rowid=(SELECT last_rowid FROM %2 WHERE key=$1) WHERE key=$1")
                           .arg(catalogueOf(toDir), catalogueOf(fromDir)),
                       {Value{catalogueKey(name)}}, displayPath(toDir, name), QStringLiteral("Tabelle kopieren"));
                copied.append(name);
            }
        },
        true);
    return copied;
}

} // namespace quendo::store::server
