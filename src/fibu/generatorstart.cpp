/*
 * Runs an external program as a child process and turns how it ended into a GeneratorResult. The
 * child gets the call's arguments and working directory, plus the system environment with four
 * extra variables set. With an idle callback the wait wakes every 100 ms to call it; without one
 * it blocks until the program ends. Standard output becomes output; standard error becomes message
 * on failure or notes on success.
 */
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
    // The whole system environment is copied so the child inherits it; the inserts below overwrite
    // any variables of the same names.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kPrivateDirVariable, call.privateDir);
    environment.insert(kRegisterVariable, call.nummer);
    environment.insert(kRegisterTextVariable, call.beschreibung);
    environment.insert(kUserVariable, call.user);
    process.setProcessEnvironment(environment);
    GeneratorResult result;
    process.start();
    // -1 waits without a time limit. If the program cannot start, started and failed both stay
    // false, so succeeded() is false and only message is set.
    if (!process.waitForStarted(-1)) {
        result.message = QStringLiteral("Der Generator %1 konnte nicht gestartet werden: %2")
                             .arg(call.program, process.errorString());
        return result;
    }
    result.started = true;
    constexpr int kRepaintMs = 100;
    // With idle set, waitForFinished returns false every 100 ms while the child still runs. The
    // state check ends the loop when it returned false because the child is already gone.
    while (!process.waitForFinished(m_idle ? kRepaintMs : -1)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (m_idle)
            m_idle();
    }
    result.output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    const QString said = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // A crash or a non-zero exit code counts as failure. Standard error is preferred as the
    // message; for example, exit code 3 with silent stderr gives "Der Generator endete mit dem
    // Code 3."
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.failed = true;
        result.message = said;
        if (result.message.isEmpty())
            result.message = process.exitStatus() != QProcess::NormalExit
                                 ? QStringLiteral("Der Generator %1 ist abgestürzt.").arg(call.program)
                                 : QStringLiteral("Der Generator endete mit dem Code %1.").arg(process.exitCode());
    } else {
        result.notes = said;
    }
    return result;
}

} // namespace quendo::fibu
