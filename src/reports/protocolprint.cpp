/*
 * Maps each ProtocolFile to its file name in the event-log directory and to its report title, and
 * carries out the print and delete commands on those files. printProtocolFile checks the printer
 * for the system and backup protocols and reports a missing file. Otherwise it builds a TProt over
 * the file and previews it through PreviewReport. Only the system protocol writes lines to the
 * system log. deleteProtocolFile asks before removing a file and takes its name from the current
 * date.
 */
#include "protocolprint.h"

#include "lists/tprot.h"
#include "previewreport.h"
#include "printercheck.h"
#include "reportservices.h"

#include "app/prompts.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"

#include <QDir>
#include <QFile>

namespace quendo::reports {

namespace {

const QString kMissingForPrint = QStringLiteral("Die Protokolldatei ist nicht vorhanden. Ausdruck nicht möglich.");

} // namespace

// The system and backup names depend on the given date, while the three export and import names
// are fixed. The empty fallback is reached only for a value outside the enum.
QString protocolFileName(ProtocolFile file, const QDate &today)
{
    switch (file) {
    case ProtocolFile::System:
        return app::sysLogFileName(today);
    case ProtocolFile::Datensicherung:
        return app::dasiLogFileName(today);
    case ProtocolFile::FibuExport:
        return app::kFibuExportLogFileName;
    case ProtocolFile::KasseExport:
        return app::kKasseExportLogFileName;
    case ProtocolFile::KasseImport:
        return app::kKasseImportLogFileName;
    }
    return {};
}

QString protocolReportTitle(ProtocolFile file, const app::SessionContext &session)
{
    switch (file) {
    case ProtocolFile::System:
        return QStringLiteral("System Mandant ") + session.clientNr;
    case ProtocolFile::Datensicherung:
        return QStringLiteral("Datensicherung");
    case ProtocolFile::FibuExport:
        return QStringLiteral("Datenexport Finanzbuchhaltung");
    case ProtocolFile::KasseExport:
        return QStringLiteral("Datenexport Vornal Quendo' an Vornal Quendo'");
    case ProtocolFile::KasseImport:
        return QStringLiteral("Datenimport Vornal Quendo' aus Vornal Quendo'");
    }
    return {};
}

bool printProtocol(const QString &title, const QString &directory, const QString &fileName, ReportServices &services)
{
    TProt protocol(title, directory, fileName);
    return PreviewReport(&protocol.report(), services.prompts, services.viewer);
}

bool printProtocolFile(ProtocolFile file, const app::SessionContext &session, ReportServices &services,
                       const QDate &today)
{
    // Only the system and backup commands check the printer. A failed check ends the command
    // before the file is looked up.
    const bool withPrinterCheck = file == ProtocolFile::System || file == ProtocolFile::Datensicherung;
    if (withPrinterCheck && !GetPrinter(services.prompts, services.printers))
        return false;

    const QString fileName = protocolFileName(file, today);
    const QString title = protocolReportTitle(file, session);
    const bool exists = QFile::exists(QDir(session.eventLogDir).filePath(fileName));

    // Every file except the system protocol ends here. A missing file gives an information
    // message, which names the title for FibuExport only, and nothing is logged.
    if (file != ProtocolFile::System) {
        if (!exists) {
            services.prompts.information(file == ProtocolFile::FibuExport
                                             ? QStringLiteral("Die Protokolldatei (") + title +
                                                   QStringLiteral(") ist nicht vorhanden. Ausdruck nicht möglich.")
                                             : kMissingForPrint);
            return false;
        }
        return printProtocol(title, session.eventLogDir, fileName, services);
    }

    // The system protocol writes start and end lines to the system log whether or not the file
    // exists. A missing system protocol is reported as an error, not as information.
    services.sysLog.WriteSysLogFile(QStringLiteral("Programmstart : System-Protokoll drucken"));
    bool shown = false;
    if (!exists) {
        services.prompts.error(kMissingForPrint);
        services.sysLog.WriteSysLogFile(QStringLiteral("Fehler  : System-Protokoll fehlt"));
    } else {
        shown = printProtocol(title, session.eventLogDir, fileName, services);
        if (shown)
            services.sysLog.WriteSysLogFile(QStringLiteral("System-Protokoll ") + fileName +
                                            QStringLiteral(" gedruckt"));
    }
    services.sysLog.WriteSysLogFile(QStringLiteral("Programmende : System-Protokoll drucken"));
    // True only when printProtocol reported the preview as shown.
    return shown;
}

bool deleteProtocolFile(ProtocolFile file, const app::SessionContext &session, app::Prompts &prompts)
{
    // The name uses the current date, not a passed date, so the dated protocols resolve to today's
    // file.
    const QString path = QDir(session.eventLogDir).filePath(protocolFileName(file, QDate::currentDate()));
    if (!QFile::exists(path)) {
        prompts.information(QStringLiteral("Die Protokolldatei ist nicht vorhanden. Löschen nicht möglich."));
        return false;
    }
    if (!prompts.question(QStringLiteral("Möchten Sie die Protokolldatei wirklich löschen?")))
        return false;
    // Returns the result of QFile::remove, so a file that cannot be removed gives false even after
    // the user answered yes.
    return QFile::remove(path);
}

} // namespace quendo::reports
