#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quendo::update {

struct UpdateDescription;

// Starts a program detached: program, arguments, working directory. True
// when it was started.
using StartDetached = std::function<bool(const QString &program, const QStringList &arguments, const QString &workDir)>;
StartDetached systemStartDetached();

// The installer's arguments: silent, into the program directory.
QStringList installerArguments(const QString &programDir);

// Hands over to the downloaded installer privateDir/DestFile. The file is
// read once through one descriptor (never through a symbolic link) and
// checked again against the signed description; exactly the bytes checked
// are written into a new folder only this user can write, and that copy is
// started with the argument list, never through a shell, after the user's
// presence flag was cleared. A file swapped after the download is never
// started. Returns the German reason of a failure, empty when it started.
QString handOverToInstaller(const UpdateDescription &description, const QString &publicKey, const QString &privateDir,
                            const QString &programDir, const std::function<void()> &freeAktUser,
                            const StartDetached &start);

// The folders earlier hand-overs left in privateDir lie under this prefix.
inline constexpr QLatin1String kStartFolderPrefix{"installer-"};

} // namespace quendo::update
