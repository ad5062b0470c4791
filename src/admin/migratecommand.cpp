/*
 * Copies every table of an installation between file tables and a database server, files to server
 * by default or server to files with --reverse, and then checks the copy. The check compares each
 * table's row count on the server with the count in the files. For each folder holding a journal,
 * it verifies the chain on both sides and compares their last rows. Every difference is printed
 * and fails the command. A StoreError ends the command with its text.
 */
#include "arguments.h"
#include "commands.h"
#include "console.h"

#include "store/changejournal.h"
#include "store/database.h"
#include "store/installationvfs.h"
#include "store/migration.h"
#include "store/storeerror.h"
#include "store/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace quendo::admin {

namespace {

namespace journal = store::journal;

QString shown(const store::CopiedTable &t, const QString &programDir)
{
    // A table in the program folder itself gives ".", and then only its name is shown. Otherwise
    // the relative folder is put in front of the name.
    const QString relative = QDir(programDir).relativeFilePath(t.dir);
    return QDir::toNativeSeparators(relative == QLatin1String(".") ? t.name : relative + QLatin1Char('/') + t.name);
}

// After the copy: every table holds as many rows on both sides, and every
// journal verifies on both and ends with the same row.
QStringList differences(const QVector<store::CopiedTable> &copied, const QString &programDir)
{
    QStringList problems;
    QSet<QString> journalDirs;
    for (const store::CopiedTable &t : copied) {
        const qint64 onServer = store::serverRowCount(t.dir, t.name);
        qint64 inFile = 0;
        {
            // The file-side count is read while a TableFilesOnly is held within the braces. The
            // same call outside the braces gives the server-side figure.
            const store::TableFilesOnly files;
            inFile = store::fileRowCount(t.dir, t.name);
        }
        if (onServer != inFile)
            problems << QStringLiteral("%1: %2 Zeilen in der Datei, %3 auf dem Server")
                            .arg(shown(t, programDir))
                            .arg(inFile)
                            .arg(onServer);
        // Journal folders go into a set, so each folder is verified only once.
        if (t.name.compare(store::tables::kJournal, Qt::CaseInsensitive) == 0)
            journalDirs.insert(t.dir);
    }
    for (const QString &dir : std::as_const(journalDirs)) {
        const journal::Verification server = journal::verify(journal::readAll(dir));
        journal::Anchor fileEnd;
        journal::Verification file;
        {
            const store::TableFilesOnly files;
            file = journal::verify(journal::readAll(dir));
            fileEnd = journal::current(dir);
        }
        const journal::Anchor serverEnd = journal::current(dir);
        const QString where = QDir::toNativeSeparators(QDir(programDir).relativeFilePath(dir));
        // When both sides fail, the server's problem is the one named.
        if (!server.ok() || !file.ok())
            problems << QStringLiteral("Änderungsjournal in %1: die Kette ist nicht in Ordnung (%2)")
                            .arg(where, !server.ok() ? server.problem : file.problem);
        else if (serverEnd.seq != fileEnd.seq || serverEnd.chain != fileEnd.chain)
            problems << QStringLiteral(
                            "Änderungsjournal in %1: endet in der Datei mit Nr. %2, auf dem Server mit Nr. %3")
                            .arg(where)
                            .arg(fileEnd.seq)
                            .arg(serverEnd.seq);
    }
    return problems;
}

} // namespace

int migrateCommand(const QStringList &args)
{
    QStringList rest = args;
    // --reverse is a flag without a value and is taken out before parsing.
    const bool reverse = rest.removeAll(QStringLiteral("--reverse")) > 0;
    const Arguments arguments(rest, {QStringLiteral("from"), QStringLiteral("to")});
    if (!arguments.ok() || !arguments.has({"from", "to"}) || !arguments.positional().isEmpty()) {
        err() << (arguments.ok()
                      ? QStringLiteral("Aufruf: quendo-admin migrate --from VERZEICHNIS --to VERBINDUNG [--reverse]")
                      : arguments.error())
              << Qt::endl;
        return kExitUsage;
    }
    // Made absolute, so that the relative names in reports and the installation root do not depend
    // on the working directory.
    const QString programDir = QDir(*arguments.option(QStringLiteral("from"))).absolutePath();
    if (!QFileInfo(programDir).isDir()) {
        err() << QStringLiteral("Das Programmverzeichnis %1 existiert nicht.").arg(QDir::toNativeSeparators(programDir))
              << Qt::endl;
        return kExitFailed;
    }
    try {
        // The server's schemas are named after the folders below this one.
        store::setInstallationRoot(programDir);
        // The root and the connection are set before connecting, and the connection before
        // anything is copied.
        store::setDatabase(*arguments.option(QStringLiteral("to")));
        store::connectDatabase();
        auto report = [&](const store::CopiedTable &t) {
            out() << QStringLiteral("Kopiert: %1 (%2 Zeilen)").arg(shown(t, programDir)).arg(t.rows) << Qt::endl;
        };
        const QVector<store::CopiedTable> copied =
            reverse ? store::copyServerToFiles(programDir, report) : store::copyFilesToServer(programDir, report);
        const QStringList problems = differences(copied, programDir);
        for (const QString &p : problems)
            err() << p << Qt::endl;
        if (!problems.isEmpty())
            return kExitFailed;
        // Printed only when no problem was found, with the number of tables copied.
        out() << QStringLiteral("%1 Tabellen kopiert und geprüft: gleiche Zeilenzahlen, Änderungsjournale vollständig.")
                     .arg(copied.size())
              << Qt::endl;
        return kExitOk;
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
}

} // namespace quendo::admin
