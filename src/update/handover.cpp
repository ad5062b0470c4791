#include "handover.h"

#include "installercheck.h"
#include "updatedescription.h"

#include "common/atomicfile.h"
#include "common/filemodes.h"
#include "common/privatefolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendo::update {

namespace {

// The whole file behind path, read through one descriptor; nothing when it
// is no regular file of its own (a link, a folder, a device).
std::optional<QByteArray> readRegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return file.readAll();
}

// Installers started by earlier runs have long ended.
void removeEarlierStartFolders(const QString &privateDir)
{
    const QStringList earlier =
        QDir(privateDir)
            .entryList({kStartFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    for (const QString &name : earlier)
        QDir(QDir(privateDir).filePath(name)).removeRecursively();
}

// A new folder (mode 0700) in privateDir holding the bytes as destFile,
// executable by this user only. Empty on failure.
QString writeStartCopy(const QString &privateDir, const QString &destFile, const QByteArray &bytes)
{
    QByteArray pattern = QFile::encodeName(QDir(privateDir).filePath(kStartFolderPrefix + QStringLiteral("XXXXXX")));
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    const QString copy = QDir(QFile::decodeName(pattern)).filePath(destFile);
    if (!common::writeNewFile(copy, bytes, 0700))
        return {};
    return copy;
}

} // namespace

StartDetached systemStartDetached()
{
    return [](const QString &program, const QStringList &arguments, const QString &workDir) {
        return QProcess::startDetached(program, arguments, workDir);
    };
}

QStringList installerArguments(const QString &programDir)
{
    QString dir = QDir::cleanPath(programDir);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return {QStringLiteral("/silent"), QStringLiteral("/dir=") + dir};
}

QString handOverToInstaller(const UpdateDescription &description, const QString &publicKey, const QString &privateDir,
                            const QString &programDir, const std::function<void()> &freeAktUser,
                            const StartDetached &start)
{
    const QString &destFile = description.destFile;
    if (!isPlainFileName(destFile))
        return QStringLiteral("Der Dateiname des Installationsprogramms ist unzulässig: ") + destFile;
    if (const QString problem = common::privateFolderProblem(privateDir); !problem.isEmpty())
        return problem;
    const QString path = QDir(privateDir).absoluteFilePath(destFile);
    const std::optional<QByteArray> bytes = readRegularFile(path);
    if (!bytes)
        return QStringLiteral("Das Installationsprogramm wurde nicht gefunden: ") + path;
    // The file may have been exchanged since the download: what runs is
    // what is checked here, not what lies under the name later.
    if (const QString problem = checkInstaller(*bytes, description, publicKey); !problem.isEmpty())
        return QStringLiteral("Das Installationsprogramm wird nicht gestartet: ") + problem;
    removeEarlierStartFolders(privateDir);
    const QString copy = writeStartCopy(privateDir, destFile, *bytes);
    if (copy.isEmpty())
        return QStringLiteral("Das Installationsprogramm kann nicht ausführbar gemacht werden: ") + path;
    freeAktUser();
    if (!start(copy, installerArguments(programDir), privateDir))
        return QStringLiteral("Das Installationsprogramm konnte nicht gestartet werden: ") + copy;
    return {};
}

} // namespace quendo::update
