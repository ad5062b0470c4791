/*
 * Works out the database connection and the working directories the program starts with, and which
 * customer editions are switched on. Each function returns a DirectoryResult: success leaves
 * message empty so ok() holds, and failure carries the German text to show and, for the fatal
 * cases, the system-protocol line. The connection and the program directory are looked up in a
 * fixed order: a command-line argument first, then an environment variable, then (for the
 * connection only) the settings value. The prepare functions create a folder with its parents and
 * then judge success by whether the folder exists afterwards.
 */
#include "environment.h"

#include "common/filemodes.h"
#include "common/filenames.h"
#include "common/privatefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace quendo::app {

namespace {

// Builds a failed result. The path may be empty when no path is known yet. Every caller passes a
// non-empty message, which is what makes ok() false.
DirectoryResult failure(const QString &path, const QString &message, const QString &protocolLine = {})
{
    return DirectoryResult{path, message, protocolLine};
}

// Creates the folder with its parents; success means it exists afterwards.
bool ensureDirectory(const QString &path)
{
    // The result of mkpath is ignored. A folder that already existed, or that appeared meanwhile,
    // therefore also counts as success.
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

QString withoutTrailingSeparator(QString path)
{
    // Keeps a lone "/" so the root stays the root. For example, "/data//" becomes "/data".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

DirectoryResult databaseFrom(const QStringList &arguments, const QProcessEnvironment &environment,
                             const QString &fromSettings)
{
    // Index 0, the program name, is scanned too. The first --db or --db= wins, and any later one
    // is ignored.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--db") {
            // A trailing "--db" with no value is an error; the lookup does not fall back to the
            // environment.
            if (i + 1 >= arguments.size())
                return failure({}, QStringLiteral("Nach --db fehlt die Verbindung zur Datenbank."));
            // An empty value is accepted here and yields an empty connection.
            return {arguments.at(i + 1).trimmed(), {}, {}};
        }
        if (argument.startsWith(u"--db="))
            return {argument.mid(5).trimmed(), {}, {}};
    }
    // A QUENDO_DB that is set but empty still wins over the settings.
    if (environment.contains(QStringLiteral("QUENDO_DB")))
        return {environment.value(QStringLiteral("QUENDO_DB")).trimmed(), {}, {}};
    static const QRegularExpression password(QStringLiteral("(^|\\s)password\\s*=|://[^/@]*:[^/@]*@"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (password.match(fromSettings).hasMatch())
        return failure({}, QStringLiteral("In der Einstellung Datenbank= steht ein Kennwort. Das Kennwort gehört nicht in "
                                          "die INI-Datei, sondern in die Datei ~/.pgpass oder eine Dienstdatei."));
    return {fromSettings.trimmed(), {}, {}};
}

DirectoryResult programDirectoryFrom(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QString dir;
    bool given = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--dir") {
            if (i + 1 >= arguments.size())
                return failure({}, QStringLiteral("Nach --dir fehlt das Programmverzeichnis."));
            dir = arguments.at(i + 1);
            given = true;
            // The first --dir ends the scan.
            break;
        }
        if (argument.startsWith(u"--dir=")) {
            dir = argument.mid(6);
            given = true;
            break;
        }
    }
    if (!given && environment.contains(QStringLiteral("QUENDO_DIR"))) {
        dir = environment.value(QStringLiteral("QUENDO_DIR"));
        given = true;
    }
    // A value of only whitespace counts as missing.
    if (!given || dir.trimmed().isEmpty())
        return failure({}, QStringLiteral("Es ist kein Programmverzeichnis angegeben. Bitte starten Sie das Programm "
                                          "mit --dir <Verzeichnis> oder setzen Sie die Umgebungsvariable QUENDO_DIR."));

    // A relative path is resolved against the current working directory and then cleaned, so
    // "prog/../kasse/" becomes "<cwd>/kasse". This folder is never created; it must already exist.
    const QString path = withoutTrailingSeparator(QDir::cleanPath(QFileInfo(dir).absoluteFilePath()));
    if (!QFileInfo(path).isDir())
        return failure(path, QStringLiteral("Das Programmverzeichnis ") + path + QStringLiteral(" existiert nicht."));
    return DirectoryResult{path, {}, {}};
}

DirectoryResult preparePrivateDirectory(const QString &privateBase)
{
    const QString path = common::privateFolderIn(withoutTrailingSeparator(QDir::cleanPath(privateBase)));
    const QString problem = common::preparePrivateFolder(path);
    // Existence is tested before the ownership problem, so a folder that could not be made reports
    // that failure first.
    if (!QFileInfo(path).isDir())
        return failure(path, QStringLiteral("Es konnte kein temporäres Datenverzeichnis angelegt werden. Abbruch!"),
                       QStringLiteral("Fataler Fehler! HauptPGM - Temporäres Datenverzeichnis nicht anlegbar"));
    // Scratch tables and the downloaded installer lie there: another
    // user's folder would let that user read or swap them.
    if (!problem.isEmpty())
        return failure(path, problem + QStringLiteral(" Abbruch!"),
                       QStringLiteral("Fataler Fehler! HauptPGM - Temporäres Datenverzeichnis nicht geschützt: ") +
                           path);
    return DirectoryResult{path, {}, {}};
}

DirectoryResult preparePrivateDirectory()
{
    return preparePrivateDirectory(common::privateFolderBase());
}

DirectoryResult prepareAppDataDirectory(const QString &base)
{
    const QString path = withoutTrailingSeparator(QDir::cleanPath(base)) + QStringLiteral("/Vornal/Kasse");
    // An empty base is refused before anything is created. Without this check, cleanPath("") plus
    // the subpath would name a folder directly under the filesystem root.
    if (base.isEmpty() || !ensureDirectory(path))
        return failure(path, QStringLiteral("Das Programmverzeichnis (AppData) konnte nicht erzeugt werden. Abbruch!"));
    return DirectoryResult{path, {}, {}};
}

DirectoryResult prepareAppDataDirectory()
{
    // Qt returns an empty path when it knows no config location, and that is refused above.
    return prepareAppDataDirectory(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

DirectoryResult prepareEventLogDirectory(const QString &eventLogDir)
{
    if (!common::makeFolders(eventLogDir))
        return failure(eventLogDir, QStringLiteral("Es konnte kein Event-Log-Verzeichnis angelegt werden. Abbruch!"),
                       QStringLiteral("Fataler Fehler! HauptPGM - Event-Log-Verzeichnis nicht anlegbar"));
    return DirectoryResult{eventLogDir, {}, {}};
}

DirectoryResult prepareSplitDirectory(const QString &splitDir)
{
    if (!common::makeFolders(splitDir))
        return failure(splitDir,
                       QStringLiteral("Es konnte kein Kasse-Aufteilungs-Verzeichnis angelegt werden. Abbruch!"),
                       QStringLiteral("Fataler Fehler! HauptPGM - Kasse-Aufteilung-Verzeichnis nicht anlegbar"));
    return DirectoryResult{splitDir, {}, {}};
}

// Each marker is looked up on its own, so several flags can be true at once; olvenar stays false.
EditionFlags detectEditionMarkers(const QString &programDir)
{
    EditionFlags flags;
    flags.tesmo = common::fileExistsIgnoringCase(programDir, QStringLiteral("TESMOTOOL.DLL"));
    flags.sunnek = common::fileExistsIgnoringCase(programDir, QStringLiteral("SUNNEKTOOL.DLL"));
    flags.lirvana = common::fileExistsIgnoringCase(programDir, QStringLiteral("LIRVANATOOL.DLL"));
    flags.scaling = common::fileExistsIgnoringCase(programDir, QStringLiteral("Kasse_ScalingTool.DLL"));
    flags.olvenar = false;
    return flags;
}

} // namespace quendo::app
