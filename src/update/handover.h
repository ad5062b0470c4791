#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quendo::update {

// Starts a program detached: program, arguments, working directory. True
// when it was started.
using StartDetached = std::function<bool(const QString &program, const QStringList &arguments, const QString &workDir)>;
StartDetached systemStartDetached();

// The installer's arguments: silent, into the program directory.
QStringList installerArguments(const QString &programDir);

// Hands over to the downloaded installer privateDir/destFile: makes it
// executable, clears the user's presence flag and starts it with the
// argument list, never through a shell. A destFile with a folder part is
// refused. Returns the German reason of a failure, empty when it started.
QString handOverToInstaller(const QString &privateDir, const QString &destFile, const QString &programDir,
                            const std::function<void()> &freeAktUser, const StartDetached &start);

} // namespace quendo::update
