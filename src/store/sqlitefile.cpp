/*
 * Wraps SQLite for the table files: it opens and checks files, creates them with their field and
 * index definitions, binds and reads Values, and turns SQLite result codes into StoreError kinds.
 * Every failing call ends in raise, which always throws. Statement and Connection own their
 * handles and free them through the finalizer and closer. StmtReset resets a reused statement when
 * its scope ends. A table file holds the side tables _fields and _indexes next to the data table.
 * Its header carries the application id, which is checked on open before anything is written.
 */
#include "sqlitefile.h"

#include "bulkwrite.h"
#include "sqlnames.h"

#include "common/filemodes.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendo::store::sqlitefile {

namespace {

// Maps field types to SQLite column types; any type not listed is stored as TEXT. columnValue
// reads them back along the same groups.
QString sqlType(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Logical:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::Number:
    case FieldType::Currency:
        return QStringLiteral("REAL");
    default:
        return QStringLiteral("TEXT");
    }
}

} // namespace

void StatementFinalizer::operator()(sqlite3_stmt *stmt) const noexcept
{
    sqlite3_finalize(stmt);
}

void ConnectionCloser::operator()(sqlite3 *db) const noexcept
{
    // close_v2 lets a connection that still has unfinalized statements close once the last of them
    // is finalized.
    sqlite3_close_v2(db);
}

// Always throws. With no db, for example when opening failed, the message comes from the code
// alone; the SQL text is appended to the detail when given.
void raise(sqlite3 *db, int rc, const QString &path, const QString &operation, const QString &sql)
{
    QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    detail = QStringLiteral("SQLite %1: %2").arg(rc).arg(detail);
    if (!sql.isEmpty())
        detail += QStringLiteral(" | ") + sql;
    using K = StoreError::Kind;
    // The low byte is the primary code, so extended codes such as SQLITE_CONSTRAINT_UNIQUE land in
    // their primary case.
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        throw StoreError(K::NotOurTable, path, QStringLiteral("Die Datei ist keine Tabelle dieses Programms (%1)").arg(operation),
                         detail);
    case SQLITE_CORRUPT:
        throw StoreError(K::Damaged, path, QStringLiteral("Die Tabelle ist beschädigt (%1)").arg(operation), detail);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // Not a row lock: the whole file stayed write-locked for the busy timeout.
        throw StoreError(K::TableBusy, path,
                         QStringLiteral("Die Tabelle wird gerade von einem anderen Arbeitsplatz geschrieben und ist nach "
                                        "%1 Sekunden noch nicht frei (%2)")
                             .arg(kBusyTimeoutMs / 1000)
                             .arg(operation),
                         detail);
    case SQLITE_CONSTRAINT:
        // The whole extended code is compared here, which only works because openConnection turns
        // extended codes on: a NOT NULL failure becomes RequiredField, and any other constraint
        // becomes KeyViolation.
        if (rc == SQLITE_CONSTRAINT_NOTNULL)
            throw StoreError(K::RequiredField, path, QStringLiteral("Pflichtfeld ohne Wert (%1)").arg(operation), detail);
        throw StoreError(K::KeyViolation, path,
                         QStringLiteral("Schlüsselverletzung: der Schlüssel ist bereits vorhanden (%1)").arg(operation), detail);
    case SQLITE_CANTOPEN:
        throw StoreError(K::TableMissing, path, QStringLiteral("Die Tabelle kann nicht geöffnet werden (%1)").arg(operation),
                         detail);
    default:
        throw StoreError(K::Io, path, QStringLiteral("Fehler beim Zugriff auf die Tabelle (%1)").arg(operation), detail);
    }
}

StmtReset::~StmtReset()
{
    // sqlite3_reset leaves the bindings in place, so each loop that reuses a statement binds every
    // parameter again.
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

void exec(sqlite3 *db, const QString &sql, const QString &path, const QString &operation)
{
    // sqlite3_exec runs several semicolon-separated statements in turn and stops at the first
    // error.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raise(db, rc, path, operation, sql);
}

Statement prepare(sqlite3 *db, const QString &sql, const QString &path)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    // Ownership is taken before rc is checked, so a handle returned together with an error is
    // still finalized when raise throws.
    Statement owned(stmt);
    if (rc != SQLITE_OK)
        raise(db, rc, path, QStringLiteral("Befehl vorbereiten"), sql);
    return owned;
}

int step(sqlite3_stmt *stmt, const QString &path, const QString &operation)
{
    const int rc = sqlite3_step(stmt);
    // Callers only ever see SQLITE_ROW or SQLITE_DONE; every other code throws.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        raise(sqlite3_db_handle(stmt), rc, path, operation, QString::fromUtf8(sqlite3_sql(stmt)));
    return rc;
}

namespace {

// Extended codes tell a missing required value from a duplicate key.
Connection openConnection(const QString &file, int flags, const QString &path, const QString &operation)
{
    sqlite3 *raw = nullptr;
    // NOMUTEX drops SQLite's own locking of the connection, so one connection must be used by one
    // thread at a time.
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before rc is checked because SQLite can hand back a handle even when opening fails.
    Connection db(raw);
    if (rc != SQLITE_OK)
        raise(nullptr, rc, path, operation);
    sqlite3_extended_result_codes(db.get(), 1);
    // A locked file is retried for up to kBusyTimeoutMs before BUSY reaches raise as TableBusy.
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    return db;
}

void setPragmas(sqlite3 *db, const QString &path)
{
    // WAL needs shared memory, which network folders do not give reliably.
    exec(db, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"), path, QStringLiteral("Öffnen"));
}

} // namespace

Connection openScratch(const QString &pathForErrors)
{
    // A private in-memory database; the path only names the source in messages.
    return openConnection(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE, pathForErrors, QStringLiteral("Abfrage"));
}

Connection openTableFile(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        throw StoreError(StoreError::Kind::TableMissing, path, QStringLiteral("Die Tabelle existiert nicht"));
    // These files are rejected here, before SQLite could take a missing or empty file for a new
    // database.
    if (fi.size() == 0)
        throw StoreError(StoreError::Kind::NotOurTable, path,
                         QStringLiteral("Die Datei ist leer und keine Tabelle dieses Programms"));
    Connection db = openConnection(path, SQLITE_OPEN_READWRITE, path, QStringLiteral("Öffnen"));
    // Checks the header before anything could write to the file.
    int appId = 0;
    {
        Statement stmt = prepare(db.get(), QStringLiteral("PRAGMA application_id"), path);
        if (step(stmt.get(), path, QStringLiteral("Öffnen")) == SQLITE_ROW)
            appId = sqlite3_column_int(stmt.get(), 0);
    }
    if (appId != kApplicationId)
        throw StoreError(StoreError::Kind::NotOurTable, path, QStringLiteral("Die Datei ist keine Tabelle dieses Programms"));
    setPragmas(db.get(), path);
    return db;
}

// schema prefixes the side tables, so the same reader serves any database schema on the
// connection.
TableDef readDefinition(sqlite3 *db, const QString &schema, const QString &path)
{
    auto text = [](sqlite3_stmt *stmt, int column) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
    };
    TableDef def;
    {
        // pos keeps the field order that writeNewTableFile stored.
        Statement stmt = prepare(db, QStringLiteral("SELECT name, type, size, required FROM %1._fields ORDER BY pos").arg(schema), path);
        while (step(stmt.get(), path, QStringLiteral("Felddefinitionen lesen")) == SQLITE_ROW) {
            FieldDef f;
            f.name = text(stmt.get(), 0);
            // The type is stored as the enum's integer value.
            f.type = FieldType(sqlite3_column_int(stmt.get(), 1));
            f.size = sqlite3_column_int(stmt.get(), 2);
            f.required = sqlite3_column_int(stmt.get(), 3) != 0;
            def.fields.append(f);
        }
    }
    {
        Statement stmt = prepare(
            db, QStringLiteral("SELECT name, fields, is_primary, case_insensitive, is_unique FROM %1._indexes ORDER BY pos").arg(schema), path);
        while (step(stmt.get(), path, QStringLiteral("Indexdefinitionen lesen")) == SQLITE_ROW) {
            IndexDef idx;
            idx.name = text(stmt.get(), 0);
            // Index fields are stored joined by ';' and split back here.
            idx.fields = text(stmt.get(), 1).split(QLatin1Char(';'));
            idx.primary = sqlite3_column_int(stmt.get(), 2) != 0;
            idx.caseInsensitive = sqlite3_column_int(stmt.get(), 3) != 0;
            idx.unique = sqlite3_column_int(stmt.get(), 4) != 0;
            def.indexes.append(idx);
        }
    }
    if (def.fields.isEmpty())
        throw StoreError(StoreError::Kind::Damaged, path, QStringLiteral("Die Tabelle hat keine Felddefinitionen"));
    return def;
}

// The file is first created with the shared mode, then opened by SQLite. The whole schema is
// written in one transaction that commits at the end.
void writeNewTableFile(const QString &path, const TableDef &def)
{
    if (def.fields.isEmpty())
        throw StoreError(StoreError::Kind::FileOperation, path, QStringLiteral("Tabelle ohne Felder kann nicht angelegt werden"));
    const QString operation = QStringLiteral("Tabelle anlegen");
    // Created by us, so it gets the workstation group's mode whatever the
    // umask; the engine's journal takes the mode of its table.
    const int fd = common::createFile(path, O_RDWR, common::kSharedFileMode);
    // A failed create is reported as CANTOPEN, which raise turns into TableMissing.
    if (fd < 0)
        raise(nullptr, SQLITE_CANTOPEN, path, operation);
    ::close(fd);
    Connection db = openConnection(path, SQLITE_OPEN_READWRITE, path, operation);
    setPragmas(db.get(), path);
    QStringList columns;
    int autoIncCount = 0;
    for (const FieldDef &f : def.fields) {
        QString col = quoteIdentifier(f.name) + QLatin1Char(' ') + sqlType(f.type);
        // Only the first AutoInc field becomes INTEGER PRIMARY KEY AUTOINCREMENT, the row id
        // column, whose numbers are never reused after deletes; any later AutoInc is a plain
        // INTEGER.
        if (f.type == FieldType::AutoInc && autoIncCount++ == 0)
            col += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        columns.append(col);
    }
    QString sql = QStringLiteral("BEGIN;");
    sql += QStringLiteral("PRAGMA application_id=%1;PRAGMA user_version=%2;").arg(kApplicationId).arg(kFormatVersion);
    sql += QStringLiteral("CREATE TABLE _fields(pos INTEGER, name TEXT, type INTEGER, size INTEGER, required INTEGER);");
    sql += QStringLiteral("CREATE TABLE _indexes(pos INTEGER, name TEXT, fields TEXT, is_primary INTEGER, case_insensitive INTEGER, is_unique INTEGER);");
    sql += QStringLiteral("CREATE TABLE data(") + columns.join(QLatin1Char(',')) + QStringLiteral(");");
    // A throw below leaves the transaction open; closing the connection rolls it back.
    exec(db.get(), sql, path, operation);
    {
        Statement ins = prepare(db.get(), QStringLiteral("INSERT INTO _fields VALUES(?,?,?,?,?)"), path);
        for (int i = 0; i < def.fields.size(); ++i) {
            const FieldDef &f = def.fields.at(i);
            // Resets the statement at the end of each pass so the next step runs afresh.
            StmtReset reset(ins.get());
            bindInt64(ins.get(), 1, i, path);
            bindText(ins.get(), 2, f.name, path);
            bindInt64(ins.get(), 3, int(f.type), path);
            bindInt64(ins.get(), 4, f.size, path);
            bindInt64(ins.get(), 5, f.required ? 1 : 0, path);
            step(ins.get(), path, QStringLiteral("Felddefinitionen schreiben"));
        }
    }
    Statement ins = prepare(db.get(), QStringLiteral("INSERT INTO _indexes VALUES(?,?,?,?,?,?)"), path);
    for (int i = 0; i < def.indexes.size(); ++i) {
        const IndexDef &idx = def.indexes.at(i);
        QStringList cols;
        // Each index field must name a defined field, compared without regard to case; otherwise
        // FieldMissing is thrown.
        for (const QString &f : idx.fields) {
            bool known = false;
            for (const FieldDef &fd : def.fields)
                known = known || fd.name.compare(f, Qt::CaseInsensitive) == 0;
            if (!known)
                throw StoreError(StoreError::Kind::FieldMissing, path, QStringLiteral("Index %1: Feld %2 nicht vorhanden").arg(idx.name, f));
            // Case-insensitive indexes get NOCASE on every column.
            cols.append(quoteIdentifier(f) + (idx.caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QString()));
        }
        {
            StmtReset reset(ins.get());
            bindInt64(ins.get(), 1, i, path);
            bindText(ins.get(), 2, idx.name, path);
            bindText(ins.get(), 3, idx.fields.join(QLatin1Char(';')), path);
            bindInt64(ins.get(), 4, idx.primary ? 1 : 0, path);
            bindInt64(ins.get(), 5, idx.caseInsensitive ? 1 : 0, path);
            bindInt64(ins.get(), 6, idx.unique ? 1 : 0, path);
            step(ins.get(), path, QStringLiteral("Indexdefinitionen schreiben"));
        }
        // Primary and unique indexes both become UNIQUE indexes.
        const bool unique = idx.primary || idx.unique;
        bool onRowId = false;
        for (const FieldDef &fd : def.fields)
            onRowId = onRowId || (idx.fields.size() == 1 && fd.type == FieldType::AutoInc
                                  && fd.name.compare(idx.fields.first(), Qt::CaseInsensitive) == 0);
        if (onRowId) // the auto-increment column is the row id, indexed already
            continue;
        // Indexes are named ix_ plus their position; the defined names live only in _indexes.
        exec(db.get(),
             QStringLiteral("CREATE %1INDEX %2 ON data(%3);")
                 .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(QStringLiteral("ix_%1").arg(i)),
                      cols.join(QLatin1Char(','))),
             path, operation);
    }
    // Finalizes the index insert before the transaction commits.
    ins.reset();
    exec(db.get(), QStringLiteral("COMMIT;"), path, operation);
}

// The Value alternatives by position: 0 null, 1 qint64, 2 double, and any other QString.
void bindValue(sqlite3_stmt *stmt, int index, const Value &v, const QString &path)
{
    int rc;
    switch (v.index()) {
    case 0:
        rc = sqlite3_bind_null(stmt, index);
        break;
    case 1:
        rc = sqlite3_bind_int64(stmt, index, std::get<qint64>(v));
        break;
    case 2:
        rc = sqlite3_bind_double(stmt, index, std::get<double>(v));
        break;
    default:
        // bindText checks its own result, hence the early return.
        bindText(stmt, index, std::get<QString>(v), path);
        return;
    }
    if (rc != SQLITE_OK)
        raise(sqlite3_db_handle(stmt), rc, path, QStringLiteral("Wert übergeben"), QString::fromUtf8(sqlite3_sql(stmt)));
}

void bindInt64(sqlite3_stmt *stmt, int index, qint64 v, const QString &path)
{
    const int rc = sqlite3_bind_int64(stmt, index, v);
    if (rc != SQLITE_OK)
        raise(sqlite3_db_handle(stmt), rc, path, QStringLiteral("Wert übergeben"), QString::fromUtf8(sqlite3_sql(stmt)));
}

void bindText(sqlite3_stmt *stmt, int index, const QString &v, const QString &path)
{
    bindUtf8(stmt, index, v.toUtf8(), path);
}

void bindUtf8(sqlite3_stmt *stmt, int index, const QByteArray &utf8, const QString &path)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the temporary UTF-8 array from bindText may
    // go right after the call.
    const int rc = sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        raise(sqlite3_db_handle(stmt), rc, path, QStringLiteral("Wert übergeben"), QString::fromUtf8(sqlite3_sql(stmt)));
}

// firstColumn lets callers skip leading result columns; field i is read from column firstColumn +
// i.
QVector<Value> rowValues(sqlite3_stmt *stmt, const QVector<FieldDef> &fields, int firstColumn)
{
    QVector<Value> values(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        values[i] = columnValue(stmt, firstColumn + i, fields.at(i).type);
    return values;
}

Value columnValue(sqlite3_stmt *stmt, int column, FieldType type)
{
    // NULL gives an empty Value whatever the field type.
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return {};
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Logical:
    case FieldType::AutoInc:
        return Value{qint64(sqlite3_column_int64(stmt, column))};
    case FieldType::Number:
    case FieldType::Currency:
        return Value{sqlite3_column_double(stmt, column)};
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        // The length comes from column_bytes, taken after column_text, so text with embedded zero
        // bytes is not cut short.
        return Value{QString::fromUtf8(text, sqlite3_column_bytes(stmt, column))};
    }
    }
}

// Picks the Value by the stored type, for results without field definitions.
Value columnValueAuto(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return Value{qint64(sqlite3_column_int64(stmt, column))};
    case SQLITE_FLOAT:
        return Value{sqlite3_column_double(stmt, column)};
    case SQLITE_NULL:
        return {};
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        return Value{QString::fromUtf8(text, sqlite3_column_bytes(stmt, column))};
    }
    }
}

// Returns the device and inode of the file together with the header's change counter, so a caller
// can tell a replaced file or a new commit. valid stays false on any failure.
TableFileState fileState(sqlite3 *db, const QString &schema, const QString &path)
{
    TableFileState state;
    sqlite3_file *file = nullptr;
    // The file pointer is the open database file of that schema; without methods the file is not
    // open.
    if (sqlite3_file_control(db, schema.toUtf8().constData(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return state;
    unsigned char counter[4];
    // The counter is read through SQLite's own file handle, as the 4 bytes at offset 24 of the
    // header.
    if (file->pMethods->xRead(file, counter, sizeof counter, 24) != SQLITE_OK)
        return state;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return state;
    state.device = quint64(info.st_dev);
    state.inode = quint64(info.st_ino);
    // Big-endian: bytes 00 00 01 02 give 258.
    state.commits = quint32(counter[0]) << 24 | quint32(counter[1]) << 16 | quint32(counter[2]) << 8 | counter[3];
    state.valid = true;
    return state;
}

QString lockFilePath(const QString &tablePath)
{
    QString base = tablePath;
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last slash starts an extension: "/d/kunden.db" gives "/d/kunden.RLK",
    // while "/d.x/kunden" gives "/d.x/kunden.RLK".
    if (dot > slash)
        base.truncate(dot);
    return base + QStringLiteral(".RLK");
}

} // namespace quendo::store::sqlitefile
