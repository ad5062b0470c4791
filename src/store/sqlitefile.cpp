#include "sqlitefile.h"

#include "sqlnames.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace quendo::store::sqlitefile {

namespace {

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

void raise(sqlite3 *db, int rc, const QString &path, const QString &operation)
{
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        throw StoreError(StoreError::Kind::NotOurTable, path,
                         QStringLiteral("Die Datei ist keine Tabelle dieses Programms (%1)").arg(operation));
    case SQLITE_CORRUPT:
        throw StoreError(StoreError::Kind::Damaged, path,
                         QStringLiteral("Die Tabelle ist beschädigt (%1: %2)").arg(operation, detail));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw StoreError(StoreError::Kind::RecordLocked, path,
                         QStringLiteral("Die Tabelle wird von einem anderen Arbeitsplatz gesperrt (%1)").arg(operation));
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_NOTNULL)
            throw StoreError(StoreError::Kind::RequiredField, path,
                             QStringLiteral("Pflichtfeld ohne Wert (%1: %2)").arg(operation, detail));
        throw StoreError(StoreError::Kind::KeyViolation, path,
                         QStringLiteral("Schlüsselverletzung: der Schlüssel ist bereits vorhanden (%1: %2)").arg(operation, detail));
    case SQLITE_CANTOPEN:
        throw StoreError(StoreError::Kind::TableMissing, path,
                         QStringLiteral("Die Tabelle kann nicht geöffnet werden (%1)").arg(operation));
    default:
        throw StoreError(StoreError::Kind::Io, path, QStringLiteral("Fehler beim Zugriff auf die Tabelle (%1: %2)").arg(operation, detail));
    }
}

StmtReset::~StmtReset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

void closeDb(sqlite3 *db)
{
    if (db)
        sqlite3_close_v2(db);
}

void exec(sqlite3 *db, const QString &sql, const QString &path)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (err)
        sqlite3_free(err);
    if (rc != SQLITE_OK)
        raise(db, rc, path, sql.left(60));
}

sqlite3_stmt *prepare(sqlite3 *db, const QString &sql, const QString &path)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        raise(db, rc, path, sql.left(60));
    return stmt;
}

static void setPragmas(sqlite3 *db, const QString &path)
{
    sqlite3_busy_timeout(db, 10000);
    // WAL needs shared memory, which network folders do not give reliably.
    exec(db, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"), path);
}

sqlite3 *openTableFile(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        throw StoreError(StoreError::Kind::TableMissing, path, QStringLiteral("Die Tabelle existiert nicht"));
    if (fi.size() == 0)
        throw StoreError(StoreError::Kind::NotOurTable, path,
                         QStringLiteral("Die Datei ist leer und keine Tabelle dieses Programms"));
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const int err = rc;
        sqlite3_close_v2(db);
        raise(nullptr, err, path, QStringLiteral("Öffnen"));
    }
    try {
        // Checks the header before anything could write to the file.
        sqlite3_stmt *stmt = prepare(db, QStringLiteral("PRAGMA application_id"), path);
        rc = sqlite3_step(stmt);
        const int appId = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW)
            raise(db, rc, path, QStringLiteral("Öffnen"));
        if (appId != kApplicationId)
            throw StoreError(StoreError::Kind::NotOurTable, path, QStringLiteral("Die Datei ist keine Tabelle dieses Programms"));
        setPragmas(db, path);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

TableDef readDefinition(sqlite3 *db, const QString &schema, const QString &path)
{
    TableDef def;
    {
        sqlite3_stmt *stmt = prepare(db, QStringLiteral("SELECT name, type, size, required FROM %1._fields ORDER BY pos").arg(schema), path);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            FieldDef f;
            f.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            f.type = FieldType(sqlite3_column_int(stmt, 1));
            f.size = sqlite3_column_int(stmt, 2);
            f.required = sqlite3_column_int(stmt, 3) != 0;
            def.fields.append(f);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            raise(db, rc, path, QStringLiteral("Felddefinitionen lesen"));
    }
    {
        sqlite3_stmt *stmt = prepare(
            db, QStringLiteral("SELECT name, fields, is_primary, case_insensitive, is_unique FROM %1._indexes ORDER BY pos").arg(schema), path);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            IndexDef idx;
            idx.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            idx.fields = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))).split(QLatin1Char(';'));
            idx.primary = sqlite3_column_int(stmt, 2) != 0;
            idx.caseInsensitive = sqlite3_column_int(stmt, 3) != 0;
            idx.unique = sqlite3_column_int(stmt, 4) != 0;
            def.indexes.append(idx);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            raise(db, rc, path, QStringLiteral("Indexdefinitionen lesen"));
    }
    if (def.fields.isEmpty())
        throw StoreError(StoreError::Kind::Damaged, path, QStringLiteral("Die Tabelle hat keine Felddefinitionen"));
    return def;
}

void writeNewTableFile(const QString &path, const TableDef &def)
{
    if (def.fields.isEmpty())
        throw StoreError(StoreError::Kind::FileOperation, path, QStringLiteral("Tabelle ohne Felder kann nicht angelegt werden"));
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw StoreError(StoreError::Kind::FileOperation, path, QStringLiteral("Die Tabelle kann nicht angelegt werden"));
    }
    try {
        setPragmas(db, path);
        QStringList columns;
        int autoIncCount = 0;
        for (const FieldDef &f : def.fields) {
            QString col = quoteIdentifier(f.name) + QLatin1Char(' ') + sqlType(f.type);
            if (f.type == FieldType::AutoInc && autoIncCount++ == 0)
                col += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
            columns.append(col);
        }
        QString sql = QStringLiteral("BEGIN;");
        sql += QStringLiteral("PRAGMA application_id=%1;PRAGMA user_version=%2;").arg(kApplicationId).arg(kFormatVersion);
        sql += QStringLiteral("CREATE TABLE _fields(pos INTEGER, name TEXT, type INTEGER, size INTEGER, required INTEGER);");
        sql += QStringLiteral("CREATE TABLE _indexes(pos INTEGER, name TEXT, fields TEXT, is_primary INTEGER, case_insensitive INTEGER, is_unique INTEGER);");
        sql += QStringLiteral("CREATE TABLE data(") + columns.join(QLatin1Char(',')) + QStringLiteral(");");
        exec(db, sql, path);
        sqlite3_stmt *ins = prepare(db, QStringLiteral("INSERT INTO _fields VALUES(?,?,?,?,?)"), path);
        for (int i = 0; i < def.fields.size(); ++i) {
            const FieldDef &f = def.fields.at(i);
            sqlite3_bind_int(ins, 1, i);
            const QByteArray name = f.name.toUtf8();
            sqlite3_bind_text(ins, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 3, int(f.type));
            sqlite3_bind_int(ins, 4, f.size);
            sqlite3_bind_int(ins, 5, f.required ? 1 : 0);
            rc = sqlite3_step(ins);
            sqlite3_reset(ins);
            if (rc != SQLITE_DONE) {
                sqlite3_finalize(ins);
                raise(db, rc, path, QStringLiteral("Felddefinitionen schreiben"));
            }
        }
        sqlite3_finalize(ins);
        ins = prepare(db, QStringLiteral("INSERT INTO _indexes VALUES(?,?,?,?,?,?)"), path);
        for (int i = 0; i < def.indexes.size(); ++i) {
            const IndexDef &idx = def.indexes.at(i);
            QStringList cols;
            for (const QString &f : idx.fields) {
                bool known = false;
                for (const FieldDef &fd : def.fields)
                    known = known || fd.name.compare(f, Qt::CaseInsensitive) == 0;
                if (!known) {
                    sqlite3_finalize(ins);
                    throw StoreError(StoreError::Kind::FieldMissing, path,
                                     QStringLiteral("Index %1: Feld %2 nicht vorhanden").arg(idx.name, f));
                }
                cols.append(quoteIdentifier(f) + (idx.caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QString()));
            }
            sqlite3_bind_int(ins, 1, i);
            const QByteArray name = idx.name.toUtf8();
            const QByteArray fields = idx.fields.join(QLatin1Char(';')).toUtf8();
            sqlite3_bind_text(ins, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, fields.constData(), int(fields.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 4, idx.primary ? 1 : 0);
            sqlite3_bind_int(ins, 5, idx.caseInsensitive ? 1 : 0);
            sqlite3_bind_int(ins, 6, idx.unique ? 1 : 0);
            rc = sqlite3_step(ins);
            sqlite3_reset(ins);
            if (rc != SQLITE_DONE) {
                sqlite3_finalize(ins);
                raise(db, rc, path, QStringLiteral("Indexdefinitionen schreiben"));
            }
            const bool unique = idx.primary || idx.unique;
            bool onRowId = false;
            for (const FieldDef &fd : def.fields)
                onRowId = onRowId || (idx.fields.size() == 1 && fd.type == FieldType::AutoInc
                                      && fd.name.compare(idx.fields.first(), Qt::CaseInsensitive) == 0);
            if (onRowId) // the auto-increment column is the row id, indexed already
                continue;
            exec(db, QStringLiteral("CREATE %1INDEX %2 ON data(%3);")
                         .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(QStringLiteral("ix_%1").arg(i)),
                              cols.join(QLatin1Char(','))),
                 path);
        }
        sqlite3_finalize(ins);
        exec(db, QStringLiteral("COMMIT;"), path);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

void bindValue(sqlite3_stmt *stmt, int index, const Value &v)
{
    switch (v.index()) {
    case 0:
        sqlite3_bind_null(stmt, index);
        break;
    case 1:
        sqlite3_bind_int64(stmt, index, std::get<qint64>(v));
        break;
    case 2:
        sqlite3_bind_double(stmt, index, std::get<double>(v));
        break;
    default: {
        const QByteArray utf8 = std::get<QString>(v).toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

Value columnValue(sqlite3_stmt *stmt, int column, FieldType type)
{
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
        return Value{QString::fromUtf8(text, sqlite3_column_bytes(stmt, column))};
    }
    }
}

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

QString lockFilePath(const QString &tablePath)
{
    QString base = tablePath;
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        base.truncate(dot);
    return base + QStringLiteral(".RLK");
}

} // namespace quendo::store::sqlitefile
