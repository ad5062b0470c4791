#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace quendo::app {

// Outcome of preparing one of the working directories. On failure, message is
// the German text to show and protocolLine the system-protocol line to write
// (empty when that failure leaves none).
struct DirectoryResult
{
    QString path;
    QString message;
    QString protocolLine;
    bool ok() const { return message.isEmpty(); }
};

// The program directory: "--dir DIR" or "--dir=DIR" among the arguments,
// else the environment variable QUENDO_DIR. Absolute, without a trailing
// separator; it must exist.
DirectoryResult programDirectoryFrom(const QStringList &arguments,
                                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// Where the tables live: "--db CONNECTION" or "--db=CONNECTION" among the
// arguments, else the environment variable QUENDO_DB, else fromSettings
// (Datenbank= of the program settings). Empty: the table files. The INI
// file is shared by every station and read by anyone who reads the folder:
// a password in it is refused (it belongs in ~/.pgpass or a service file).
DirectoryResult databaseFrom(const QStringList &arguments, const QProcessEnvironment &environment,
                             const QString &fromSettings);

// The user's private folder base + "/quendo", created (mode 0700) with its
// parents when missing. A folder that belongs to another user or that others
// may write into is refused.
DirectoryResult preparePrivateDirectory(const QString &privateBase);
DirectoryResult preparePrivateDirectory();

// The user's settings base + "/Vornal/Kasse", created with its parents.
DirectoryResult prepareAppDataDirectory(const QString &base);
DirectoryResult prepareAppDataDirectory();

// The client's event-log and split directories (already computed into the
// session), created with their parents.
DirectoryResult prepareEventLogDirectory(const QString &eventLogDir);
DirectoryResult prepareSplitDirectory(const QString &splitDir);

// Customer editions are switched on by the mere presence of marker files in
// the program directory (letter case of their names ignored).
struct EditionFlags
{
    // TESMOTOOL.DLL: the customer edition with the transfer-data menu, its
    // rights and the tax key passed with every posting to the accounting.
    bool tesmo = false;
    // SUNNEKTOOL.DLL: the customer edition in which a saved cash line is
    // locked against changes.
    bool sunnek = false;
    bool lirvana = false; // LIRVANATOOL.DLL
    bool scaling = false; // Kasse_ScalingTool.DLL
    bool olvenar = false; // never switched on
};

EditionFlags detectEditionMarkers(const QString &programDir);

} // namespace quendo::app
