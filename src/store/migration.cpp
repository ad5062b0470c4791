/*
 * Copies every table of a program folder tree between per-table SQLite files and the server, in
 * either direction, within one server transaction that must not be nested in another. Toward the
 * server each *.DB file is read with its definition, its rows with their row ids and the highest
 * number its auto-increment has given; files that are not tables are left alone. Toward the files
 * each folder's tables are first written into a hidden staging folder and only copied over the
 * folder's own files once all of them are written. The two row counts let a caller compare both
 * sides of a copy.
 */
#include "migration.h"

#include "database.h"
#include "rowstream.h"
#include "server/pgconnection.h"
#include "server/servercatalogue.h"
#include "server/servertable.h"
#include "sqlitefile.h"
#include "sqlnames.h"
#include "storeerror.h"
#include "tablefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>

#include <sqlite3.h>

#include <unistd.h>

namespace quendo::store {

namespace {

using Rows = std::vector<std::pair<qint64, QVector<Value>>>;

// The program folder and every folder below it, without the hidden ones
// (staging folders of a restore or of this copy).
QStringList foldersOf(const QString &programDir)
{
    QStringList folders{QDir(programDir).absolutePath()};
    QDirIterator it(programDir, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString dir = it.next();
        // Only the part below programDir is checked, so any folder with a path segment starting
        // with a dot, and everything under it, is skipped, such as programDir/.migrating-123/x.
        if (!dir.mid(programDir.size()).contains(QStringLiteral("/.")))
            folders.append(QDir(dir).absolutePath());
    }
    return folders;
}

// The highest number the file's auto-increment field has given, deleted
// rows included.
qint64 fileLastRowId(const QString &path)
{
    const sqlitefile::Connection db = sqlitefile::openTableFile(path);
    qint64 last = 0;
    // max(rowid) sees only live rows, while sqlite_sequence keeps the highest number AUTOINCREMENT
    // ever gave: live rows 1 to 5 with 6 to 9 deleted give 5 here and 9 there, and 9 is returned.
    const sqlitefile::Statement max =
        sqlitefile::prepare(db.get(), QStringLiteral("SELECT COALESCE(max(rowid),0) FROM data"), path);
    if (sqlitefile::step(max.get(), path, QStringLiteral("Lesen")) == SQLITE_ROW)
        last = sqlite3_column_int64(max.get(), 0);
    sqlite3_stmt *probe = nullptr;
    // Prepared directly because sqlite_sequence exists only in a file with an AUTOINCREMENT table;
    // if it cannot be prepared the live maximum stands.
    if (sqlite3_prepare_v2(db.get(), "SELECT seq FROM sqlite_sequence WHERE name='data'", -1, &probe, nullptr) ==
        SQLITE_OK) {
        const sqlitefile::Statement seq(probe);
        if (sqlitefile::step(seq.get(), path, QStringLiteral("Lesen")) == SQLITE_ROW)
            last = std::max(last, qint64(sqlite3_column_int64(seq.get(), 0)));
    }
    return last;
}

// Writes rows with their row ids into a fresh table file.
void writeFileRows(const QString &dir, const QString &name, const TableDef &def, const Rows &rows, qint64 lastRowId)
{
    createTable(dir, name, def);
    const QString path = resolvePath(dir, name);
    const sqlitefile::Connection db = sqlitefile::openTableFile(path);
    // rowid is bound explicitly as the first parameter so copied rows keep their ids; field i
    // therefore binds at i + 2.
    QStringList columns{QStringLiteral("rowid")}, marks{QStringLiteral("?")};
    bool autoInc = false;
    for (const FieldDef &f : def.fields) {
        columns.append(quoteIdentifier(f.name));
        marks.append(QStringLiteral("?"));
        autoInc = autoInc || f.type == FieldType::AutoInc;
    }
    const QString operation = QStringLiteral("Tabelle kopieren");
    // All rows and the sequence are committed together, or rolled back on any throw below.
    sqlitefile::exec(db.get(), QStringLiteral("BEGIN IMMEDIATE"), path, operation);
    try {
        const sqlitefile::Statement insert =
            sqlitefile::prepare(db.get(),
                                QStringLiteral("INSERT INTO data(%1) VALUES(%2)")
                                    .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                path);
        for (const auto &[id, values] : rows) {
            sqlitefile::StmtReset reset(insert.get());
            sqlitefile::bindInt64(insert.get(), 1, id, path);
            for (int i = 0; i < values.size(); ++i)
                sqlitefile::bindValue(insert.get(), i + 2, values.at(i), path);
            sqlitefile::step(insert.get(), path, operation);
        }
        if (autoInc) {
            // Later numbers follow the highest one given on the server.
            const sqlitefile::Statement seq = sqlitefile::prepare(
                db.get(), QStringLiteral("UPDATE sqlite_sequence SET seq=max(seq,?) WHERE name='data'"), path);
            sqlitefile::bindInt64(seq.get(), 1, lastRowId, path);
            sqlitefile::step(seq.get(), path, operation);
            // With no row for data in sqlite_sequence the update changes nothing, so one is added:
            // an empty copy whose server gave up to 12 still continues at 13.
            if (sqlite3_changes(db.get()) == 0) {
                const sqlitefile::Statement add = sqlitefile::prepare(
                    db.get(), QStringLiteral("INSERT INTO sqlite_sequence(name,seq) VALUES('data',?)"), path);
                sqlitefile::bindInt64(add.get(), 1, lastRowId, path);
                sqlitefile::step(add.get(), path, operation);
            }
        }
        sqlitefile::exec(db.get(), QStringLiteral("COMMIT"), path, operation);
    } catch (...) {
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// A copy is a transaction of its own, never part of another one.
template <typename F> void inOwnServerTransaction(const QString &path, bool oneSnapshot, F &&work)
{
    if (server::connection().inTransaction())
        throw StoreError(StoreError::Kind::BadState, path, QStringLiteral("Es ist bereits eine Transaktion offen"));
    server::inTransaction(path, std::forward<F>(work), oneSnapshot);
}

} // namespace

QVector<CopiedTable> copyFilesToServer(const QString &programDir, const CopyProgress &progress)
{
    QVector<CopiedTable> copied;
    inOwnServerTransaction(programDir, false, [&] {
        for (const QString &dir : foldersOf(programDir)) {
            const QStringList files = QDir(dir).entryList({QStringLiteral("*.DB")}, QDir::Files | QDir::NoSymLinks,
                                                          QDir::Name | QDir::IgnoreCase);
            for (const QString &name : files) {
                TableDef def;
                Rows rows;
                qint64 last = 0;
                {
                    // The file reads happen inside the scope of a TableFilesOnly that ends before
                    // the server is written.
                    const TableFilesOnly files;
                    try {
                        def = readTableDef(dir, name);
                    } catch (const StoreError &e) {
                        if (e.kind() == StoreError::Kind::NotOurTable)
                            continue; // not a table: stays a file
                        throw;
                    }
                    RowStream stream(dir, name);
                    while (stream.next())
                        rows.emplace_back(stream.rowId(), stream.values());
                    // Passed on so the server's numbering continues after numbers of deleted rows
                    // too.
                    last = fileLastRowId(resolvePath(dir, name));
                }
                server::createTable(dir, name, def);
                server::insertRows(dir, name, def, rows, last);
                copied.append({dir, name, qint64(rows.size())});
                // Called once per table, after its rows are inserted.
                if (progress)
                    progress(copied.last());
            }
        }
    });
    return copied;
}

QVector<CopiedTable> copyServerToFiles(const QString &programDir, const CopyProgress &progress)
{
    QVector<CopiedTable> copied;
    inOwnServerTransaction(programDir, true, [&] {
        for (const QString &dir : foldersOf(programDir)) {
            const QStringList names = server::tableNames(dir);
            if (names.isEmpty())
                continue;
            // The leading dot keeps foldersOf from visiting the staging folder, and the process id
            // keeps two processes apart; a leftover of the same name is removed first.
            const QString staging = dir + QStringLiteral("/.migrating-%1").arg(::getpid());
            QDir(staging).removeRecursively();
            if (!QDir().mkpath(staging))
                throw StoreError(StoreError::Kind::FileOperation, staging,
                                 QStringLiteral("Das Zielverzeichnis kann nicht angelegt werden"));
            try {
                for (const QString &name : names) {
                    const server::ServerTable table(dir, name, resolvePath(dir, name));
                    const Rows rows = table.rows();
                    const qint64 last = server::lastRowId(dir, name);
                    const TableFilesOnly files;
                    writeFileRows(staging, name, table.definition(), rows, last);
                    copied.append({dir, name, qint64(rows.size())});
                    if (progress)
                        progress(copied.last());
                }
                const TableFilesOnly files;
                // The folder's files are replaced only after every table of the folder has been
                // written to staging.
                copyTables(staging, dir, QStringLiteral("*.*"));
            } catch (...) {
                // The staging folder goes on failure as well, and the rethrow leaves the server
                // transaction to fail.
                QDir(staging).removeRecursively();
                throw;
            }
            QDir(staging).removeRecursively();
        }
    });
    return copied;
}

qint64 serverRowCount(const QString &dir, const QString &tableName)
{
    // A missing table is reported as TableMissing instead of failing in the SQL.
    if (!server::findTable(dir, tableName))
        throw StoreError(StoreError::Kind::TableMissing, resolvePath(dir, tableName),
                         QStringLiteral("Die Tabelle existiert nicht"));
    return server::connection()
        .exec(QStringLiteral("SELECT count(*) FROM ") + server::qualifiedName(dir, tableName),
              resolvePath(dir, tableName), QStringLiteral("Lesen"))
        .int64(0, 0);
}

qint64 fileRowCount(const QString &dir, const QString &tableName)
{
    const QString path = resolvePath(dir, tableName);
    const sqlitefile::Connection db = sqlitefile::openTableFile(path);
    const sqlitefile::Statement count =
        sqlitefile::prepare(db.get(), QStringLiteral("SELECT count(*) FROM data"), path);
    // count(*) always yields exactly one row, so the step result is not checked.
    sqlitefile::step(count.get(), path, QStringLiteral("Lesen"));
    return sqlite3_column_int64(count.get(), 0);
}

} // namespace quendo::store
