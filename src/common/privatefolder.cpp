/*
 * Finds, creates and checks the per-user private folder. privateFolderBase picks the runtime or
 * cache folder from the environment, and privateFolderIn appends the program's subfolder.
 * preparePrivateFolder creates the folder when missing and then passes it to privateFolderProblem,
 * which checks its type, owner and write bits.
 */
#include "privatefolder.h"

#include "filemodes.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quendo::common {

QString privateFolderBase(const QProcessEnvironment &environment)
{
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // A relative XDG_RUNTIME_DIR is ignored, and the cache folder under the home folder is used
    // instead.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return QDir::cleanPath(runtime);
    QString home = environment.value(QStringLiteral("HOME"));
    if (home.isEmpty())
        home = QDir::homePath();
    return QDir::cleanPath(home + QStringLiteral("/.cache"));
}

QString privateFolderIn(const QString &base)
{
    return QDir::cleanPath(base) + QStringLiteral("/quendo");
}

QString privateFolderProblem(const QString &folder)
{
    struct stat st
    {
    };
    // lstat does not follow links, so a symbolic link is judged as itself and fails the directory
    // test.
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return QStringLiteral("Das private Datenverzeichnis %1 ist kein Verzeichnis.").arg(folder);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("Das private Datenverzeichnis %1 gehört einem anderen Benutzer.").arg(folder);
    // Only the write bits of group and others count; read and search bits for them are allowed.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("Das private Datenverzeichnis %1 ist auch für andere Benutzer beschreibbar.").arg(folder);
    return {};
}

QString preparePrivateFolder(const QString &folder)
{
    // A dangling symbolic link is not reported by QFile::exists, so isSymbolicLink keeps it from
    // being treated as missing; the check below then rejects it.
    if (!QFile::exists(folder) && !isSymbolicLink(folder)) {
        const QString parent = QDir::cleanPath(folder + QStringLiteral("/.."));
        makeFolders(parent, 0700);
        // EEXIST counts as success; privateFolderProblem then judges whatever is there.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return QStringLiteral("Das private Datenverzeichnis %1 kann nicht angelegt werden.").arg(folder);
    }
    return privateFolderProblem(folder);
}

} // namespace quendo::common
