#include "handover.h"

#include "updatedescription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace quendo::update {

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

QString handOverToInstaller(const QString &privateDir, const QString &destFile, const QString &programDir,
                            const std::function<void()> &freeAktUser, const StartDetached &start)
{
    if (!isPlainFileName(destFile))
        return QStringLiteral("Der Dateiname des Installationsprogramms ist unzulässig: ") + destFile;
    const QString path = QDir(privateDir).absoluteFilePath(destFile);
    if (!QFileInfo(path).isFile())
        return QStringLiteral("Das Installationsprogramm wurde nicht gefunden: ") + path;
    QFile installer(path);
    const QFileDevice::Permissions run = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!installer.setPermissions(run))
        return QStringLiteral("Das Installationsprogramm kann nicht ausführbar gemacht werden: ") + path;
    freeAktUser();
    if (!start(path, installerArguments(programDir), privateDir))
        return QStringLiteral("Das Installationsprogramm konnte nicht gestartet werden: ") + path;
    return {};
}

} // namespace quendo::update
