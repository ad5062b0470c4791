/*
 * Registers the main window's handlers for printing master-data lists and for printing or deleting
 * protocol files. Each group is a table that pairs a command with the list or file it acts on.
 * Every handler holds the session and the services by reference, so both must outlive the window's
 * handlers. The list or file itself is copied into each handler.
 */
#include "reportcommands.h"

#include "thauptpgm.h"

#include "app/runcontext.h"
#include "reports/lists/masterlistcommands.h"
#include "reports/protocolprint.h"
#include "reports/reportservices.h"

namespace quendo::shell {

// Each setCommandHandler call replaces any earlier handler for that command and marks the command
// available in the menu model.
void installReportCommands(THauptPGM &window, app::RunContext &run, reports::ReportServices &services)
{
    using app::Command;
    using reports::MasterList;
    using reports::ProtocolFile;
    app::SessionContext &session = run.session;

    const QList<QPair<Command, MasterList>> lists{{Command::DruckKassenstamm, MasterList::Kassen},
                                                  {Command::DruckKontenstamm, MasterList::Konten},
                                                  {Command::DruckKostenstellenstamm, MasterList::Kostenstellen},
                                                  {Command::DruckKostentraegerstamm, MasterList::Kostentraeger},
                                                  {Command::DruckSteuerTabelle, MasterList::Steuer}};
    // Structured bindings cannot be captured directly before C++20, so the init-capture copies the
    // enum value into each handler.
    for (const auto &[command, list] : lists)
        window.setCommandHandler(command, [&session, &services, list = list] {
            reports::printMasterListCommand(list, session, services);
        });

    const QList<QPair<Command, ProtocolFile>> prints{{Command::SystemprotokollDrucken, ProtocolFile::System},
                                                     {Command::SicherungsprotokollDrucken, ProtocolFile::Datensicherung},
                                                     {Command::FibuProtokollDrucken, ProtocolFile::FibuExport},
                                                     {Command::KasseExportProtokollDrucken, ProtocolFile::KasseExport},
                                                     {Command::KasseImportProtokollDrucken, ProtocolFile::KasseImport}};
    for (const auto &[command, file] : prints)
        window.setCommandHandler(command, [&session, &services, file = file] {
            reports::printProtocolFile(file, session, services);
        });

    // Only the three export and import protocols get a delete command; the system and backup
    // protocols can only be printed from here.
    const QList<QPair<Command, ProtocolFile>> deletes{{Command::FibuProtokollLoeschen, ProtocolFile::FibuExport},
                                                      {Command::KasseExportProtokollLoeschen, ProtocolFile::KasseExport},
                                                      {Command::KasseImportProtokollLoeschen, ProtocolFile::KasseImport}};
    for (const auto &[command, file] : deletes)
        window.setCommandHandler(command, [&session, &services, file = file] {
            // Deleting needs only the prompts, not the whole service bundle.
            reports::deleteProtocolFile(file, session, services.prompts);
        });
}

} // namespace quendo::shell
