#include "tablefiles.h"

#include "sqlitefile.h"
#include "common/filenames.h"
#include "storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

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
    sqlite3 *db = nullptr;
    try {
        db = sqlitefile::openTableFile(path);
    } catch (const StoreError &) {
        return false;
    }
    sqlitefile::closeDb(db);
    return true;
}

QRegularExpression maskPattern(const QString &mask)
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

} // namespace

QString resolvePath(const QString &dir, const QString &name)
{
    return common::findIgnoringCase(dir, name);
}

bool tableExists(const QString &dir, const QString &tableName)
{
    return QFileInfo(resolvePath(dir, withExtension(tableName))).isFile();
}

void createTable(const QString &dir, const QString &tableName, const TableDef &def)
{
    checkPlainName(dir, tableName);
    const QString name = withExtension(tableName);
    const QString existing = resolvePath(dir, name);
    if (QFileInfo::exists(existing)) {
        if (!isOurTableFile(existing))
            throw StoreError(StoreError::Kind::NotOurTable, existing,
                             QStringLiteral("Die vorhandene Datei ist keine Tabelle dieses Programms und wird nicht überschrieben"));
        deleteTable(dir, name);
    }
    // Built under a temporary name so a failure never leaves half a table.
    const QString target = dir + QLatin1Char('/') + name;
    const QString temp = dir + QLatin1Char('/') + QStringLiteral(".creating-") + name;
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    try {
        sqlitefile::writeNewTableFile(temp, def);
    } catch (...) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        throw;
    }
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        throw StoreError(StoreError::Kind::FileOperation, target, QStringLiteral("Die Tabelle kann nicht angelegt werden"));
    }
}

void deleteTable(const QString &dir, const QString &tableName)
{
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
    const QRegularExpression rx = maskPattern(mask);
    if (!QFileInfo(fromDir).isDir())
        throw StoreError(StoreError::Kind::FileOperation, fromDir, QStringLiteral("Das Quellverzeichnis existiert nicht"));
    if (!QDir().mkpath(toDir))
        throw StoreError(StoreError::Kind::FileOperation, toDir, QStringLiteral("Das Zielverzeichnis kann nicht angelegt werden"));
    QStringList copied;
    const QStringList entries = QDir(fromDir).entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : entries) {
        if (!rx.match(e).hasMatch() || e.endsWith(QLatin1String(".RLK"), Qt::CaseInsensitive))
            continue;
        const QString target = resolvePath(toDir, e);
        const QString temp = toDir + QLatin1Char('/') + QStringLiteral(".copying-") + e;
        QFile::remove(temp);
        if (!QFile::copy(fromDir + QLatin1Char('/') + e, temp)) {
            QFile::remove(temp);
            throw StoreError(StoreError::Kind::FileOperation, fromDir + QLatin1Char('/') + e,
                             QStringLiteral("Die Datei kann nicht kopiert werden"));
        }
        QFile::remove(target);
        if (!QFile::rename(temp, toDir + QLatin1Char('/') + e)) {
            QFile::remove(temp);
            throw StoreError(StoreError::Kind::FileOperation, target, QStringLiteral("Die Datei kann nicht kopiert werden"));
        }
        copied.append(e);
    }
    return copied;
}

TableDef readTableDef(const QString &dir, const QString &tableName)
{
    const QString path = resolvePath(dir, withExtension(tableName));
    sqlite3 *db = sqlitefile::openTableFile(path);
    try {
        TableDef def = sqlitefile::readDefinition(db, QStringLiteral("main"), path);
        sqlitefile::closeDb(db);
        return def;
    } catch (...) {
        sqlitefile::closeDb(db);
        throw;
    }
}

} // namespace quendo::store
