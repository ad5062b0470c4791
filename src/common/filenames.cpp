/*
 * Finds a name in a folder ignoring case: an existing exact path is returned first, otherwise the
 * first folder entry (hidden and system ones included) that matches ignoring case; with no match
 * the exact path is returned anyway.
 */
#include "filenames.h"

#include <QDir>
#include <QFileInfo>

namespace quendo::common {

QString findIgnoringCase(const QString &dir, const QString &name)
{
    const QString exact = dir + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir + QLatin1Char('/') + entry;
    }
    return exact;
}

bool fileExistsIgnoringCase(const QString &dir, const QString &name)
{
    return QFileInfo(findIgnoringCase(dir, name)).isFile();
}

} // namespace quendo::common
