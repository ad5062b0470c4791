#include "database.h"

#include "installationvfs.h"
#include "server/pgconnection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace quendo::store {

namespace {

QString g_database;
thread_local bool t_filesOnly = false;

QString canonicalOrClean(const QString &dir)
{
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(dir).absolutePath()) : canonical;
}

// The schema name of dir: see serverSchemaOf.
QString schemaFor(const QString &dir)
{
    const QString path = canonicalOrClean(dir);
    QString relative = path;
    const QString root = installationRoot();
    if (!root.isEmpty()) {
        if (path == root)
            return QStringLiteral("quendo");
        if (path.startsWith(root + QLatin1Char('/')))
            relative = path.mid(root.size() + 1);
    }
    // Folder names are matched without letter case, as the table names are.
    relative = relative.toLower();
    QString readable;
    for (QChar c : relative) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            readable += c;
        else if (!readable.endsWith(QLatin1Char('_')))
            readable += QLatin1Char('_');
    }
    while (readable.startsWith(QLatin1Char('_')))
        readable.remove(0, 1);
    // Names are at most 63 bytes; the hash tells apart what the cut or the
    // replaced characters made equal.
    const QByteArray hash = QCryptographicHash::hash(relative.toUtf8(), QCryptographicHash::Sha256).toHex().left(8);
    return QStringLiteral("q_") + readable.right(40) + QLatin1Char('_') + QString::fromLatin1(hash);
}

} // namespace

void setDatabase(const QString &connection)
{
    if (connection.trimmed() == g_database)
        return;
    server::disconnect();
    g_database = connection.trimmed();
}

QString database()
{
    return g_database;
}

bool onServer()
{
    return !g_database.isEmpty() && !t_filesOnly;
}

TableFilesOnly::TableFilesOnly() : m_before(t_filesOnly)
{
    t_filesOnly = true;
}

TableFilesOnly::~TableFilesOnly()
{
    t_filesOnly = m_before;
}

void connectDatabase()
{
    if (onServer())
        server::connection();
}

QString serverSchemaOf(const QString &dir)
{
    // Asked for every journal row a save writes: the folder's real path and
    // the hash are worked out once per folder (and installation root).
    static QHash<QString, QString> known;
    const QString key = installationRoot() + QLatin1Char('\n') + dir;
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    const QString schema = schemaFor(dir);
    // A folder not made yet is not cached: made, it may resolve otherwise.
    if (QFileInfo::exists(dir))
        known.insert(key, schema);
    return schema;
}

} // namespace quendo::store
