#include "generatorstart.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace quendo::fibu {

GeneratorResult ProcessGeneratorStarter::start(const GeneratorCall &call)
{
    QProcess process;
    process.setProgram(call.program);
    process.setArguments(call.arguments);
    process.setWorkingDirectory(call.workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kPrivateDirVariable, call.privateDir);
    environment.insert(kRegisterVariable, call.nummer);
    environment.insert(kRegisterTextVariable, call.beschreibung);
    environment.insert(kUserVariable, call.user);
    process.setProcessEnvironment(environment);
    GeneratorResult result;
    if (!m_wait) {
        result.started = process.startDetached();
        return result;
    }
    process.start();
    if (!process.waitForStarted())
        return result;
    result.started = true;
    process.waitForFinished(-1);
    result.output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.failed = true;
        result.message = QString::fromUtf8(process.readAllStandardError()).trimmed();
        if (result.message.isEmpty())
            result.message = QStringLiteral("Der Generator endete mit dem Code %1.").arg(process.exitCode());
    }
    return result;
}

} // namespace quendo::fibu
