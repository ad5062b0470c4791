#include "tablefiles.h"

#include "database.h"
#include "server/servercatalogue.h"

#include "common/atomicfile.h"
#include "common/filemodes.h"
#include "common/filenames.h"
#include "rowlocks.h"
#include "sqlitefile.h"
#include "storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace quendo::store {

namespace {

QString baseName(const QString &tableName)
{
    const qsizetype dot = tableName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? tableName.left(dot) : tableName;
}

QString withExtension(const QString &tableName)
{
    return tableName.contains(QLatin1Char('.')) ? tableName : tableName + QStringLiteral(".DB");
}

void checkPlainName(const QString &dir, const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        throw StoreError(StoreError::Kind::FileOperation, dir + QLatin1Char('/') + name,
                         QStringLiteral("Ungültiger Tabellenname"));
}

// Every file of a table: the name's base followed by a dot and anything.
QStringList tableFiles(const QString &dir, const QString &tableName)
{
    const QString prefix = baseName(tableName) + QLatin1Char('.');
    QStringList out;
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : entries)
        if (e.startsWith(prefix, Qt::CaseInsensitive))
            out.append(e);
    return out;
}

bool isOurTableFile(const QString &path)
{
    try {
        sqlitefile::openTableFile(path);
    } catch (const StoreError &) {
        return false;
    }
    return true;
}

// Moves a finished file over the target in one step: whoever opens the
// target sees the old file or the new one, never none or half of one.
void renameOver(const QString &from, const QString &to, const QString &failure)
{
    if (!common::renameOver(from, to)) {
        const int err = errno;
        throw StoreError(StoreError::Kind::FileOperation, to,
                         QStringLiteral("%1 (errno %2: %3)").arg(failure).arg(err).arg(QString::fromLocal8Bit(std::strerror(err))));
    }
}

// Replaces an existing table file of ours. While the new file moves in, the
// old one is held exclusively (no writer has a live journal that could
// later be played back onto the new file, and a crashed writer's journal is
// rolled back first) and no row of it may be in edit anywhere.
void replaceTableFile(const QString &newFile, const QString &target)
{
    const sqlitefile::Connection old = sqlitefile::openTableFile(target);
    RowLocks locks(target);
    locks.lockAll(QStringLiteral("Die Tabelle kann nicht ersetzt werden, weil ein anderer Benutzer Datensätze bearbeitet"));
    sqlitefile::exec(old.get(), QStringLiteral("BEGIN EXCLUSIVE"), target, QStringLiteral("Tabelle ersetzen"));
    try {
        renameOver(newFile, target, QStringLiteral("Die Tabelle kann nicht ersetzt werden"));
    } catch (...) {
        sqlite3_exec(old.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite3_exec(old.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void removeQuietly(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Copies a file of the folder itself, never what a symbolic link in its
// place points to; the copy gets the workstation group's mode.
bool copyRegularFile(const QString &source, const QString &target)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = common::createFile(target, O_WRONLY, common::kSharedFileMode);
    bool ok = out >= 0;
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = common::writeFully(out, buffer, n);
    }
    ::close(in);
    // On the disk before it is renamed into place.
    ok = ok && ::fsync(out) == 0;
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    return ok;
}

} // namespace

QRegularExpression tableMask(const QString &mask)
{
    QString rx;
    for (QChar c : mask) {
        if (c == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx), QRegularExpression::CaseInsensitiveOption);
}

QString resolvePath(const QString &dir, const QString &name)
{
    return common::findIgnoringCase(dir, name);
}

bool tableExists(const QString &dir, const QString &tableName)
{
    if (onServer())
        return server::findTable(dir, tableName).has_value();
    return QFileInfo(resolvePath(dir, withExtension(tableName))).isFile();
}

void createTable(const QString &dir, const QString &tableName, const TableDef &def)
{
    if (onServer())
        return server::createTable(dir, tableName, def);
    checkPlainName(dir, tableName);
    const QString name = withExtension(tableName);
    const QString existing = resolvePath(dir, name);
    const bool replacing = QFileInfo::exists(existing);
    if (replacing && !isOurTableFile(existing))
        throw StoreError(StoreError::Kind::NotOurTable, existing,
                         QStringLiteral("Die vorhandene Datei ist keine Tabelle dieses Programms und wird nicht überschrieben"));
    // Built under a temporary name in the same folder, then moved over the
    // old table: a failure on the way leaves the old table as it was.
    const QString temp = dir + QStringLiteral("/.creating-") + name;
    removeQuietly(temp);
    try {
        sqlitefile::writeNewTableFile(temp, def);
        if (replacing) {
            replaceTableFile(temp, existing);
        } else {
            // A journal left without its table would be played back onto the new one.
            for (const QString &f : tableFiles(dir, name))
                if (f.endsWith(QLatin1String("-journal"), Qt::CaseInsensitive))
                    QFile::remove(dir + QLatin1Char('/') + f);
            renameOver(temp, dir + QLatin1Char('/') + name, QStringLiteral("Die Tabelle kann nicht angelegt werden"));
        }
    } catch (...) {
        removeQuietly(temp);
        throw;
    }
}

void deleteTable(const QString &dir, const QString &tableName)
{
    if (onServer())
        return server::deleteTable(dir, tableName);
    checkPlainName(dir, tableName);
    const QString name = withExtension(tableName);
    const QString path = resolvePath(dir, name);
    if (!QFileInfo(path).isFile())
        throw StoreError(StoreError::Kind::TableMissing, path, QStringLiteral("Die Tabelle existiert nicht"));
    if (!isOurTableFile(path))
        throw StoreError(StoreError::Kind::NotOurTable, path,
                         QStringLiteral("Die Datei ist keine Tabelle dieses Programms und wird nicht gelöscht"));
    for (const QString &f : tableFiles(dir, name)) {
        if (!QFile::remove(dir + QLatin1Char('/') + f))
            throw StoreError(StoreError::Kind::FileOperation, dir + QLatin1Char('/') + f,
                             QStringLiteral("Die Datei der Tabelle kann nicht gelöscht werden"));
    }
}

void renameTable(const QString &dir, const QString &oldName, const QString &newName)
{
    if (onServer())
        return server::renameTable(dir, oldName, newName);
    checkPlainName(dir, oldName);
    checkPlainName(dir, newName);
    const QString from = withExtension(oldName);
    const QString to = withExtension(newName);
    const QString path = resolvePath(dir, from);
    if (!QFileInfo(path).isFile())
        throw StoreError(StoreError::Kind::TableMissing, path, QStringLiteral("Die Tabelle existiert nicht"));
    if (QFileInfo::exists(resolvePath(dir, to)))
        throw StoreError(StoreError::Kind::FileOperation, resolvePath(dir, to),
                         QStringLiteral("Eine Tabelle dieses Namens existiert bereits"));
    const QString oldBase = QFileInfo(path).completeBaseName();
    const QString newBase = baseName(to);
    for (const QString &f : tableFiles(dir, from)) {
        const QString suffix = f.mid(oldBase.size());
        if (!QFile::rename(dir + QLatin1Char('/') + f, dir + QLatin1Char('/') + newBase + suffix))
            throw StoreError(StoreError::Kind::FileOperation, dir + QLatin1Char('/') + f,
                             QStringLiteral("Die Datei der Tabelle kann nicht umbenannt werden"));
    }
}

QStringList copyTables(const QString &fromDir, const QString &toDir, const QString &mask)
{
    if (onServer())
        return server::copyTables(fromDir, toDir, mask);
    const QRegularExpression rx = tableMask(mask);
    if (!QFileInfo(fromDir).isDir())
        throw StoreError(StoreError::Kind::FileOperation, fromDir, QStringLiteral("Das Quellverzeichnis existiert nicht"));
    if (!common::makeFolders(toDir))
        throw StoreError(StoreError::Kind::FileOperation, toDir, QStringLiteral("Das Zielverzeichnis kann nicht angelegt werden"));
    QStringList copied;
    // A symbolic link in the folder is never copied: it could bring any
    // file of the machine into the program folder.
    const QStringList entries = QDir(fromDir).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &e : entries) {
        // Lock files belong to the processes of their folder; a journal
        // belongs to its own file and is rolled back there, never copied.
        if (!rx.match(e).hasMatch() || e.endsWith(QLatin1String(".RLK"), Qt::CaseInsensitive)
            || e.endsWith(QLatin1String("-journal"), Qt::CaseInsensitive) || e.startsWith(QLatin1Char('.')))
            continue;
        const QString source = fromDir + QLatin1Char('/') + e;
        const QString existing = resolvePath(toDir, e);
        const QString target = QFileInfo::exists(existing) ? existing : toDir + QLatin1Char('/') + e;
        const QString temp = toDir + QStringLiteral("/.copying-") + e;
        removeQuietly(temp);
        try {
            // A table is copied under a read lock, so no writer changes it half-way.
            sqlitefile::Connection reading;
            if (isOurTableFile(source)) {
                reading = sqlitefile::openTableFile(source);
                sqlitefile::exec(reading.get(), QStringLiteral("BEGIN; SELECT count(*) FROM _fields;"), source,
                                 QStringLiteral("Tabelle kopieren"));
            }
            if (!copyRegularFile(source, temp))
                throw StoreError(StoreError::Kind::FileOperation, source, QStringLiteral("Die Datei kann nicht kopiert werden"));
            reading.reset();
            if (QFileInfo::exists(target) && isOurTableFile(target))
                replaceTableFile(temp, target);
            else
                renameOver(temp, target, QStringLiteral("Die Datei kann nicht kopiert werden"));
        } catch (...) {
            removeQuietly(temp);
            throw;
        }
        copied.append(e);
    }
    return copied;
}

TableDef readTableDef(const QString &dir, const QString &tableName)
{
    if (onServer()) {
        std::optional<TableDef> def = server::findTable(dir, tableName);
        if (!def)
            throw StoreError(StoreError::Kind::TableMissing, resolvePath(dir, withExtension(tableName)),
                             QStringLiteral("Die Tabelle existiert nicht"));
        return *def;
    }
    const QString path = resolvePath(dir, withExtension(tableName));
    const sqlitefile::Connection db = sqlitefile::openTableFile(path);
    return sqlitefile::readDefinition(db.get(), QStringLiteral("main"), path);
}

} // namespace quendo::store
