/*
 * Writes one report headless into a file whose extension picks the export format: a master-data
 * list, a protocol file from the client's event-log folder, a report of one register, or the
 * change journal. reportCommand validates every argument first. It then reads the client's short
 * name and current fiscal year straight from the store tables and fills the session by hand
 * instead of loading the client interactively. The report code receives a ReportServices bundle
 * whose viewer is a FileViewer, so output meant for the screen lands in the target file. Protocol
 * writing falls back to NoSysLog when the event-log folder does not exist. On success, the paths
 * of the written files are printed one per line.
 */
#include "reportcommand.h"

#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"
#include "documentfile.h"

#include "app/dialogs.h"
#include "app/environment.h"
#include "app/fiscalyear.h"
#include "app/installation.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "masterdata/registerchoice.h"
#include "reports/engine/exportformats.h"
#include "reports/engine/reportviewer.h"
#include "reports/journal/changejournalcommand.h"
#include "reports/journal/journalfilterchoice.h"
#include "reports/journal/journaltexts.h"
#include "reports/lists/masterlistcommands.h"
#include "reports/printercheck.h"
#include "reports/protocolprint.h"
#include "reports/register/registerreportcommands.h"
#include "reports/reportservices.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace quendo::admin {

namespace {

namespace tables = store::tables;

// Writes the paginated report into the file instead of showing it.
class FileViewer : public reports::ReportViewer, public DocumentFile
{
public:
    using DocumentFile::DocumentFile;
    // Both entry points write into the file; reportCommand afterwards reads files() and error() to
    // report the outcome.
    void showReport(const reports::DisplayList &list) override { write(list); }
    void runReport(reports::Report &report) override { write(report); }
};

// Before the client's event-log folder exists nothing is logged.
class NoSysLog : public app::SysLog
{
public:
    // Drops the text and reports every write as not done.
    bool WriteSysLogFile(const QString &) override { return false; }
};

// Maps the list name to a master list without regard to case, so "KST" and "kst" both give
// Kostenstellen. Any other name gives nullopt, and the caller then tries the other report kinds.
std::optional<reports::MasterList> masterListOf(const QString &name)
{
    const struct
    {
        const char *name;
        reports::MasterList list;
    } lists[] = {{"kassen", reports::MasterList::Kassen},
                 {"konten", reports::MasterList::Konten},
                 {"kst", reports::MasterList::Kostenstellen},
                 {"ktr", reports::MasterList::Kostentraeger},
                 {"steuer", reports::MasterList::Steuer}};
    for (const auto &l : lists) {
        if (name.compare(QLatin1String(l.name), Qt::CaseInsensitive) == 0)
            return l.list;
    }
    return std::nullopt;
}

// Same case-insensitive lookup for the register reports; none of these names overlaps with the
// master lists, the protocol or the change journal.
std::optional<reports::RegisterReport> registerReportOf(const QString &name)
{
    const struct
    {
        const char *name;
        reports::RegisterReport report;
    } list[] = {{"kassenprotokoll", reports::RegisterReport::Kassenprotokoll},
                {"kassenbericht1", reports::RegisterReport::KassenberichtI},
                {"kassenbericht2", reports::RegisterReport::KassenberichtII},
                {"kassenbericht3", reports::RegisterReport::KassenberichtIII},
                {"steuerauswertung", reports::RegisterReport::Steuerauswertung}};
    for (const auto &r : list) {
        if (name.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0)
            return r.report;
    }
    return std::nullopt;
}

// The register choice answered by --register: the register of that number
// among those the mode offers.
class RegisterByNumber : public app::Dialogs
{
public:
    RegisterByNumber(app::SessionContext &session, app::Prompts &prompts, QString nummer)
        : m_session(session), m_prompts(prompts), m_nummer(std::move(nummer))
    {
    }

    // Only the register choice is answered; the other dialog hooks leave the logic they receive
    // untouched.
    void login(app::LoginLogic &) override {}
    void chooseClient(app::ClientChoiceLogic &) override {}
    void askFiscalYear(app::FiscalYearEntry &) override {}
    void askSortOrder(app::SortOrderChoice &) override {}
    // Answers the register choice with the number from --register instead of asking, and returns
    // chooseRegisterByNumber's result unchanged.
    bool chooseRegister(const QString &mode, app::CurrentRegister &chosen) override
    {
        return masterdata::chooseRegisterByNumber(mode, m_nummer, m_session, m_prompts, chosen);
    }

private:
    // Session and prompts are held by reference and must outlive this object; in reportCommand all
    // three live in the same scope.
    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    QString m_nummer;
};

// Looks up the client's short name (KBZ) by number (ENR) in the program directory's client table.
// Returns nullopt when the table is missing or no row matches, and reportCommand then reports an
// unknown client.
std::optional<QString> clientShortName(const QString &programDir, const QString &clientNr)
{
    if (!store::tableExists(programDir, tables::kFStamm))
        return std::nullopt;
    store::Table clients;
    clients.setDirectory(programDir);
    clients.setTableName(tables::kFStamm);
    clients.open();
    if (!clients.locate(QStringLiteral("ENR"), {clientNr}))
        return std::nullopt;
    return clients.fieldByName(QStringLiteral("KBZ")).asString();
}

// Returns Jahr from the first row flagged Aktuell in the client's fiscal-year table. Returns an
// empty string when the table is missing or no row is flagged, and that empty value later sets
// noCurrentFiscalYear.
QString currentFiscalYear(const QString &clientDir)
{
    if (!store::tableExists(clientDir, tables::kGesch))
        return {};
    store::Table years;
    years.setDirectory(clientDir);
    years.setTableName(tables::kGesch);
    years.open();
    for (years.first(); !years.eof(); years.next()) {
        if (years.fieldByName(QStringLiteral("Aktuell")).asBoolean())
            return years.fieldByName(QStringLiteral("Jahr")).asString();
    }
    return {};
}

} // namespace

int reportCommand(const QStringList &args)
{
    const Arguments arguments(args, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("year"),
                                     QStringLiteral("out"), QStringLiteral("file"), QStringLiteral("title"),
                                     QStringLiteral("register"), QStringLiteral("sort"), QStringLiteral("from"),
                                     QStringLiteral("to")});
    // All argument checks run before the installation or any table is touched, so a malformed call
    // ends with the usage exit without reading data.
    if (!arguments.ok())
        return wrongCall(arguments.error(), kReportUsage);
    if (arguments.positional().size() != 1)
        return wrongCall(QStringLiteral("Bitte genau eine Liste angeben."), kReportUsage);
    const QString listName = arguments.positional().constFirst();
    const auto dir = arguments.option(QStringLiteral("dir"));
    const auto client = arguments.option(QStringLiteral("client"));
    const auto target = arguments.option(QStringLiteral("out"));
    if (!dir || !client || !target)
        return wrongCall(QStringLiteral("--dir, --client und --out sind anzugeben."), kReportUsage);
    const bool protocol = listName.compare(QLatin1String("protokoll"), Qt::CaseInsensitive) == 0;
    const auto masterList = masterListOf(listName);
    const auto registerReport = registerReportOf(listName);
    const bool journalReport = listName.compare(QLatin1String("aenderungsprotokoll"), Qt::CaseInsensitive) == 0;
    if (!protocol && !masterList && !registerReport && !journalReport)
        return wrongCall(QStringLiteral("Unbekannte Liste: ") + listName, kReportUsage);
    const auto registerNr = arguments.option(QStringLiteral("register"));
    // --sort defaults to B and is upper-cased, so "a" is accepted as A; anything else is refused
    // just below.
    const QString sort = arguments.option(QStringLiteral("sort")).value_or(QStringLiteral("B")).toUpper();
    if (registerReport && !registerNr)
        return wrongCall(QStringLiteral("Für die Auswertung einer Kasse ist --register anzugeben."), kReportUsage);
    if (sort != QLatin1String("A") && sort != QLatin1String("B"))
        return wrongCall(QStringLiteral("--sort ist A (nach Belegnummer) oder B (nach Zeilennummer)."), kReportUsage);
    if (protocol && (!arguments.option(QStringLiteral("file")) || !arguments.option(QStringLiteral("title"))))
        return wrongCall(QStringLiteral("Für das Protokoll sind --file und --title anzugeben."), kReportUsage);
    // The filter is parsed on every call, but its failure only stops the change journal;
    // --register also feeds it, so the journal can be narrowed to one register.
    QString filterError;
    const auto journalFilter = reports::journaltexts::parseFilter(
        arguments.option(QStringLiteral("from")).value_or(QString()),
        arguments.option(QStringLiteral("to")).value_or(QString()), registerNr.value_or(QString()), filterError);
    if (journalReport && !journalFilter)
        return wrongCall(filterError, kReportUsage);
    // An unsupported extension is a usage error raised before any data is read.
    const auto format = reports::exportFormatForFile(*target);
    if (!format)
        return wrongCall(QStringLiteral("Das Format der Datei %1 wird nicht unterstützt.").arg(*target), kReportUsage);

    app::SessionContext session = adminSession(*dir, *client);
    ConsolePrompts prompts;
    try {
        if (!app::installation::isInstallation(session.programDir)) {
            err() << QStringLiteral("Im Verzeichnis %1 befindet sich keine Installation.")
                         .arg(QDir::toNativeSeparators(session.programDir))
                  << Qt::endl;
            return kExitFailed;
        }
        const auto shortName = clientShortName(session.programDir, *client);
        if (!shortName) {
            err() << QStringLiteral("Der Mandant %1 wurde nicht gefunden. Abbruch.").arg(*client) << Qt::endl;
            return kExitFailed;
        }
        session.clientKbz = *shortName;
        // Called after the short name is set and before clientDir is used for the fiscal-year
        // lookup.
        session.setClientDirectories();
        // value_or evaluates its argument first, so the fiscal-year table is read even when --year
        // is given.
        session.fiscalYear = arguments.option(QStringLiteral("year")).value_or(currentFiscalYear(session.clientDir));
        session.noCurrentFiscalYear = session.fiscalYear.isEmpty();

        app::ProtocolWriter protocolWriter(session, prompts);
        NoSysLog noLog;
        // Protocol entries are only written when the client's event-log folder already exists.
        app::SysLog &sysLog = QFileInfo(session.eventLogDir).isDir() ? static_cast<app::SysLog &>(protocolWriter)
                                                                     : static_cast<app::SysLog &>(noLog);
        // A relative --out is resolved against the working directory here, so the paths printed at
        // the end are absolute.
        FileViewer viewer(*format, QFileInfo(*target).absoluteFilePath());
        FilePrinter printer;
        reports::ReportServices services{prompts, sysLog, printer, viewer};

        bool shown = false;
        if (protocol) {
            // Only a file name: the protocol lies in the client's event-log folder.
            const QString fileName = QFileInfo(*arguments.option(QStringLiteral("file"))).fileName();
            if (!QFileInfo::exists(QDir(session.eventLogDir).filePath(fileName))) {
                prompts.information(QStringLiteral("Die Protokolldatei ist nicht vorhanden. Ausdruck nicht möglich."));
                return kExitFailed;
            }
            shown = reports::printProtocol(*arguments.option(QStringLiteral("title")), session.eventLogDir, fileName,
                                           services);
        } else if (journalReport) {
            // The journal's filter dialog is answered with the filter parsed earlier; it is known
            // to be valid because a failed parse already ended the call for this report.
            shown = reports::printChangeJournalCommand(session, services, [&](reports::JournalFilterChoice &choice) {
                choice.setFilter(*journalFilter);
                return true;
            });
        } else if (registerReport) {
            // The edition markers found in the program directory set tesmo on the session and
            // lirvana on the report options before the register report runs.
            app::GetShiftTime(session, prompts, app::ShiftTimeMode::Plain);
            const app::EditionFlags editions = app::detectEditionMarkers(session.programDir);
            session.tesmo = editions.tesmo;
            RegisterByNumber dialogs(session, prompts, registerNr->trimmed());
            reports::RegisterReportOptions options;
            options.lirvana = editions.lirvana;
            // sort is known to be "A" or "B" at this point, so at(0) always exists and answers the
            // sort question.
            options.chooseSort = [&sort] { return sort.at(0); };
            shown = reports::printRegisterReportCommand(*registerReport, session, services, dialogs, options);
        } else {
            shown = reports::printMasterListCommand(*masterList, session, services);
        }
        // A write error from the viewer is reported with its own text even when the report itself
        // claims it was shown.
        if (!viewer.error().isEmpty()) {
            err() << viewer.error() << Qt::endl;
            return kExitFailed;
        }
        if (!shown)
            return kExitFailed;
        for (const QString &file : viewer.files())
            out() << QDir::toNativeSeparators(file) << Qt::endl;
        return kExitOk;
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
}

} // namespace quendo::admin
