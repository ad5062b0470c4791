#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace quendo::common {

// The environment variable through which the program hands its private
// folder to the programs it starts (the accounting generator).
inline constexpr QLatin1String kPrivateDirVariable{"QUENDO_PRIVATE_DIR"};

// Where the user's private folder lies: $XDG_RUNTIME_DIR when it is set to
// an absolute path, else ~/.cache.
QString privateFolderBase(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
// base + "/quendo".
QString privateFolderIn(const QString &base);

// Why folder cannot serve as this user's private folder: it is not a
// folder (a symbolic link counts as none), belongs to another user, or
// others than its owner may write into it. Empty when it is fine.
QString privateFolderProblem(const QString &folder);

// Creates the private folder (mode 0700, parents as needed) when missing
// and checks it; the German reason when it cannot be used, else empty.
QString preparePrivateFolder(const QString &folder);

} // namespace quendo::common
