#pragma once

#include <QDate>
#include <QString>

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::reports {

struct ReportServices;

// The protocol files of the event-log directory that the menus print.
enum class ProtocolFile {
    System,         // this month's system protocol
    Datensicherung, // this month's backup protocol
    FibuExport,
    KasseExport,
    KasseImport,
};

QString protocolFileName(ProtocolFile file, const QDate &today);
QString protocolReportTitle(ProtocolFile file, const app::SessionContext &session);

// The print command of a protocol file: printer check where the menu asks for
// one, the message when the file is missing, the protocol printout in the
// preview, and the system-protocol lines of the system protocol's command.
// True when the printout was shown.
bool printProtocolFile(ProtocolFile file, const app::SessionContext &session, ReportServices &services,
                       const QDate &today = QDate::currentDate());

// The delete command (accounting export, data export and data import only):
// the message when the file is missing, otherwise the question and the delete
// on Yes. True when the file was deleted.
bool deleteProtocolFile(ProtocolFile file, const app::SessionContext &session, app::Prompts &prompts);

// Any text file of a folder as protocol printout (quendo-admin).
bool printProtocol(const QString &title, const QString &directory, const QString &fileName, ReportServices &services);

} // namespace quendo::reports
