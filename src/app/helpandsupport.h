#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quendo::app {

class Prompts;
class SysLog;
struct EditionFlags;

// The help file of every screen, in the program directory.
QString helpFilePath(const QString &programDir);

// Opens a file with the desktop's viewer; false when that failed.
using OpenFile = std::function<bool(const QString &path)>;
// Starts a program without waiting for it.
using StartProgram = std::function<bool(const QString &program)>;

// The folder of the user manual (HTML pages): QUENDO_MANUAL_DIR when set,
// else share/quendo/handbuch beside the installed program, else the pages of
// the source tree the program was built from; empty when none has them.
QString manualDirectory();
// File name of the manual page of a help topic number: "thema-23.html".
QString topicPageName(int topic);

// "&Inhalt": opens the manual's overview; without the manual the help file,
// or tells the user that there is none.
void showHelpContents(const QString &programDir, Prompts &prompts, const OpenFile &open);
// A screen's help button and F1: opens the given manual page; when the manual
// or the page is missing, as showHelpContents.
void showHelpPage(const QString &page, const QString &programDir, Prompts &prompts, const OpenFile &open);

// "Vornal Fernwartung (Teamviewer) starten": starts the remote-maintenance
// program of the program directory when it is there.
void startRemoteMaintenance(const QString &programDir, Prompts &prompts, SysLog &sysLog, const StartProgram &start);

// The edition line of the about box: "-", the edition when exactly one marker
// is present, "mehrere DLL aktiv ???" when more are.
QString editionLine(const EditionFlags &editions);

// System information lines of the about box.
struct SystemInfo
{
    QString operatingSystem; // distribution
    QString kernel;
    QString processors; // "4 x Intel(R) Core(TM) ... 2400 MHz"
    QString memory;     // "15873 MByte"
    QString databasePath;
    QString created; // time the executable was written, dd.mm.yyyy hh:mm:ss
};
SystemInfo collectSystemInfo(const QString &programDir, const QString &executablePath);

} // namespace quendo::app
