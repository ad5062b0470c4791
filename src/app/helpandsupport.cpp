/*
 * Serves the help menu, the remote-maintenance entry and the about box. Help requests try a page
 * of the HTML manual first, then the help file in the program directory, and finally show a
 * message. Opening files and starting programs go through functions the caller passes in, so an
 * empty function simply counts as failure. collectSystemInfo combines Qt's system information with
 * values read from /proc.
 */
#include "helpandsupport.h"

#include "environment.h"
#include "prompts.h"
#include "syslog.h"

#include "common/dates.h"
#include "common/filenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

namespace quendo::app {

namespace {

// The remote-maintenance program's file name, looked up in the program directory ignoring letter
// case.
const QLatin1String kRemoteMaintenanceProgram{"TeamViewerQS_Vornal.exe"};

// Value of the first "key : value" line of a /proc file.
QString procValue(const QString &path, const QString &key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Files of /proc report no size, so they are read to the end at once.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Returns the value of the first line whose text before its first colon, trimmed, equals key;
    // "model name\t: X" gives "X". The colon > 0 test skips lines that begin with a colon.
    for (const QString &line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

QString helpFilePath(const QString &programDir)
{
    return programDir + QStringLiteral("/Hilfe/Kasse_HTML/PALLARO.CHM");
}

QString manualDirectory()
{
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable("QUENDO_MANUAL_DIR");
    if (!fromEnvironment.isEmpty())
        candidates << fromEnvironment;
    // applicationDirPath needs an application object, so this candidate is skipped without one.
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quendo/handbuch");
#ifdef QUENDO_MANUAL_SOURCE_DIR
    candidates << QStringLiteral(QUENDO_MANUAL_SOURCE_DIR);
#endif
    // Candidates are tried in the order environment, installation, source tree. The first one that
    // holds index.html wins, with ".." resolved by cleanPath.
    for (const QString &dir : candidates) {
        if (QFileInfo(dir + QStringLiteral("/index.html")).isFile())
            return QDir::cleanPath(dir);
    }
    return {};
}

QString topicPageName(int topic)
{
    return QStringLiteral("thema-%1.html").arg(topic);
}

namespace {

bool openManualPage(const QString &page, const OpenFile &open)
{
    const QString dir = manualDirectory();
    if (dir.isEmpty())
        return false;
    const QString path = dir + QLatin1Char('/') + page;
    // A missing page, or an empty open function, returns false so that the caller falls back to
    // the help file.
    return QFileInfo(path).isFile() && open && open(path);
}

void showHelpFile(const QString &programDir, Prompts &prompts, const OpenFile &open)
{
    const QString path = helpFilePath(programDir);
    // With no open function, the message is shown even when the file exists.
    if (QFileInfo(path).isFile() && open && open(path))
        return;
    prompts.information(QStringLiteral("Die Hilfedatei \"") + path + QStringLiteral("\" wurde nicht gefunden."));
}

} // namespace

void showHelpContents(const QString &programDir, Prompts &prompts, const OpenFile &open)
{
    if (!openManualPage(QStringLiteral("index.html"), open))
        showHelpFile(programDir, prompts, open);
}

void showHelpPage(const QString &page, const QString &programDir, Prompts &prompts, const OpenFile &open)
{
    if (!openManualPage(page, open))
        showHelpFile(programDir, prompts, open);
}

void startRemoteMaintenance(const QString &programDir, Prompts &prompts, SysLog &sysLog, const StartProgram &start)
{
    // The check comes before logging, so the protocol line is written only when the program is
    // present.
    if (!common::fileExistsIgnoringCase(programDir, kRemoteMaintenanceProgram)) {
        prompts.information(
            QStringLiteral("Die erforderliche Datei \"TeamViewerQS_Vornal.exe\" wurde nicht gefunden."));
        return;
    }
    sysLog.WriteSysLogFile(QStringLiteral("Vornal Fernwartung (TeamViewer) gestartet."));
    // The result of start is ignored. An empty start still logs but launches nothing.
    if (start)
        start(common::findIgnoringCase(programDir, kRemoteMaintenanceProgram));
}

QString editionLine(const EditionFlags &editions)
{
    QStringList active;
    // The scaling marker plays no part in this line.
    if (editions.tesmo)
        active << QStringLiteral("Tesmo-Edition");
    if (editions.sunnek)
        active << QStringLiteral("Sunnek-Edition");
    if (editions.lirvana)
        active << QStringLiteral("Lirvana-Edition");
    if (active.isEmpty())
        return QStringLiteral("-");
    if (active.size() > 1)
        return QStringLiteral("mehrere DLL aktiv ???");
    return active.first();
}

SystemInfo collectSystemInfo(const QString &programDir, const QString &executablePath)
{
    SystemInfo info;
    info.operatingSystem = QSysInfo::prettyProductName();
    info.kernel = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion() + QStringLiteral(" (") +
                  QSysInfo::currentCpuArchitecture() + QLatin1Char(')');
    QString cpu = procValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"));
    if (cpu.isEmpty())
        cpu = QSysInfo::currentCpuArchitecture();
    const QString mhz = procValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("cpu MHz"));
    // For example, 4 threads and a "cpu MHz" value of "2400.123" give "4 x <model> 2400 MHz".
    info.processors = QString::number(QThread::idealThreadCount()) + QStringLiteral(" x ") + cpu;
    if (!mhz.isEmpty())
        info.processors += QLatin1Char(' ') + QString::number(qRound(mhz.toDouble())) + QStringLiteral(" MHz");
    const QString memTotal = procValue(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal"));
    // A MemTotal of "16253436 kB" gives 16253436 / 1024 = 15872 MByte. When the line is missing
    // the value is 0.
    const qint64 kilobytes = memTotal.section(QLatin1Char(' '), 0, 0).toLongLong();
    info.memory = QString::number(kilobytes / 1024) + QStringLiteral(" MByte");
    info.databasePath = programDir;
    // The time the executable was last modified serves as its creation time.
    info.created = common::formatDateTime(QFileInfo(executablePath).lastModified());
    return info;
}

} // namespace quendo::app
