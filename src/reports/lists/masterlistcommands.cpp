/*
 * Runs the five master-data print commands through one routine, with a CommandRules record per
 * list holding everything that differs. The differences are the texts, whether a fiscal year is
 * needed, and which protocol lines are written and when. printMasterListCommand checks the
 * printer, the fiscal year, that the table is present and that it is not empty before previewing.
 * During that run session.mode holds the list's mode, and a guard clears it on every exit.
 * printMasterListFromScreen skips those checks and only wraps the preview in its start and end
 * lines.
 */
#include "masterlistcommands.h"

#include "masterlists.h"

#include "reports/previewreport.h"
#include "reports/printercheck.h"
#include "reports/reportservices.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::reports {

namespace {

// Everything in which the five menu commands differ.
struct CommandRules
{
    // Stored in session.mode while the command runs.
    QString mode;
    QString title;          // after "Programmstart : " and "Programmende : "
    QString screenTitle;    // the maintenance screen's print button
    bool noPrinterProtocol; // protocol line after the printer information
    // Only Kassen sets this; the command is refused when the session has no fiscal year.
    bool needsFiscalYear;
    // Warning shown when the table file does not exist.
    QString missingWarning;
    QString missingProtocol; // empty: none; "%1" is the table's full path
    // When true, the start line comes before the empty check, so an empty table leaves a start
    // line with no end line. When false, an empty table writes no start line.
    bool startBeforeEmptyCheck;
    // Information shown when the table has no rows.
    QString emptyInformation;
    QString emptyProtocol; // empty: none
};

CommandRules rulesOf(MasterList list)
{
    switch (list) {
    case MasterList::Kassen:
        // Kassen is the only list with %1 in its missing-table protocol, and it takes its missing
        // warning from TPrintKassen.
        return {QStringLiteral("KAS"),
                QStringLiteral("Kassen-Druck"),
                QStringLiteral("Kassen-Druck"),
                true,
                true,
                TPrintKassen::missingText(),
                QStringLiteral("Datei fehlt: Kassenstamm >%1< nicht gefunden. Abbruch."),
                true,
                QStringLiteral("Es wurden noch keine Kassen angelegt."),
                QStringLiteral("Drucken Kassenstamm: keine Kassen angelegt. Abbruch.")};
    case MasterList::Konten:
        return {QStringLiteral("KTO"),
                QStringLiteral("Konten-Druck"),
                QStringLiteral("KTO-Druck"),
                false,
                false,
                QStringLiteral("Der Kontenstamm wurde nicht gefunden. Abbruch."),
                {},
                false,
                QStringLiteral("Es wurden noch keine Konten angelegt."),
                {}};
    case MasterList::Kostenstellen:
        return {QStringLiteral("KST"),
                QStringLiteral("Kostenstellen-Druck"),
                QStringLiteral("KST-Druck"),
                true,
                false,
                QStringLiteral("Der Kostenstellenstamm wurde nicht gefunden. Abbruch."),
                QStringLiteral("KST-Stammaufruf: KST-Stamm wurde nicht gefunden. Abbruch."),
                true,
                QStringLiteral("Es wurden noch keine Kostenstellen angelegt."),
                QStringLiteral("Druck Kostenstellen: keine KST angelegt. Abbruch.")};
    case MasterList::Kostentraeger:
        return {QStringLiteral("KTR"),
                QStringLiteral("Kostenträger-Druck"),
                QStringLiteral("KTR-Druck"),
                true,
                false,
                QStringLiteral("Der Kostenträgerstamm wurde nicht gefunden. Abbruch."),
                QStringLiteral("KTR-Stammaufruf: KTR-Stamm wurde nicht gefunden. Abbruch."),
                true,
                QStringLiteral("Es wurden noch keine Kostenträger angelegt."),
                QStringLiteral("Druck Kostenträger: keine KTR angelegt. Abbruch.")};
    case MasterList::Steuer:
        return {QStringLiteral("ST"),
                QStringLiteral("Steuersatz-Druck"),
                QStringLiteral("Steuersatz-Druck"),
                false,
                false,
                QStringLiteral("Der Steuerstamm wurde nicht gefunden. Abbruch."),
                {},
                false,
                QStringLiteral("Es wurden noch keine Steuersätze angelegt."),
                {}};
    }
    // Reached only for a value outside the enumerators; every text is then empty and every flag
    // false.
    return {};
}

// The warning MasterListReport::open gives when the table file is missing. In
// printMasterListFromScreen, this is the only check for a missing table.
QString missingTextOf(MasterList list)
{
    switch (list) {
    case MasterList::Kassen:
        return TPrintKassen::missingText();
    case MasterList::Konten:
        return TPrintKto::missingText();
    case MasterList::Kostenstellen:
        return TPrintKst::missingText();
    case MasterList::Kostentraeger:
        return TPrintKtr::missingText();
    case MasterList::Steuer:
        return TPrintSt::missingText();
    }
    return {};
}

// Clears the command mode however the command ends.
struct ModeGuard
{
    app::SessionContext &session;
    // Runs on every return after the mode is set, and when an exception unwinds.
    ~ModeGuard() { session.mode.clear(); }
};

const QString kStart = QStringLiteral("Programmstart : ");
const QString kEnd = QStringLiteral("Programmende : ");

} // namespace

// The caller owns the returned report. The result is nullptr only for a value outside the
// enumerators.
std::unique_ptr<MasterListReport> createMasterList(MasterList list, const app::SessionContext &session)
{
    switch (list) {
    case MasterList::Kassen:
        return std::make_unique<TPrintKassen>(session);
    case MasterList::Konten:
        return std::make_unique<TPrintKto>(session);
    case MasterList::Kostenstellen:
        return std::make_unique<TPrintKst>(session);
    case MasterList::Kostentraeger:
        return std::make_unique<TPrintKtr>(session);
    case MasterList::Steuer:
        return std::make_unique<TPrintSt>(session);
    }
    return nullptr;
}

bool printMasterListCommand(MasterList list, app::SessionContext &session, ReportServices &services)
{
    const CommandRules rules = rulesOf(list);
    // The information always appears when there is no printer. The protocol line is written only
    // for Kassen, Kostenstellen and Kostentraeger.
    if (!GetPrinter(services.prompts, services.printers)) {
        services.prompts.information(QStringLiteral("Es wurden noch kein Drucker installiert."));
        if (rules.noPrinterProtocol)
            services.sysLog.WriteSysLogFile(QStringLiteral("Kein Drucker installiert. Abbruch."));
        return false;
    }
    // Checked before the mode is set, so this return leaves session.mode untouched.
    if (rules.needsFiscalYear && !session.hasFiscalYear()) {
        services.prompts.information(QStringLiteral("Es wurde noch kein Geschäftsjahr angelegt!"));
        return false;
    }
    session.mode = rules.mode;
    // Declared right after the mode is set, so every later return clears it.
    ModeGuard guard{session};

    std::unique_ptr<MasterListReport> report = createMasterList(list, session);
    // A reference into the report, valid as long as report lives.
    store::Table &table = report->table();
    if (!table.exists()) {
        services.prompts.warning(rules.missingWarning);
        if (!rules.missingProtocol.isEmpty())
            services.sysLog.WriteSysLogFile(rules.missingProtocol.contains(QLatin1String("%1"))
                                                ? rules.missingProtocol.arg(table.path())
                                                : rules.missingProtocol);
        return false;
    }
    // open sets the row order, clears any filter and moves to the first row. It returns false only
    // when the file is missing, after its own warning.
    if (!report->open(services.prompts, missingTextOf(list)))
        return false;

    // For example, an empty Kostenstellen table logs the start line and "Druck Kostenstellen:
    // keine KST angelegt. Abbruch.". An empty Konten table logs nothing and only shows the
    // information.
    if (rules.startBeforeEmptyCheck)
        services.sysLog.WriteSysLogFile(kStart + rules.title);
    if (table.isEmpty()) {
        services.prompts.information(rules.emptyInformation);
        if (!rules.emptyProtocol.isEmpty())
            services.sysLog.WriteSysLogFile(rules.emptyProtocol);
        return false;
    }
    if (!rules.startBeforeEmptyCheck)
        services.sysLog.WriteSysLogFile(kStart + rules.title);

    const bool shown = PreviewReport(&report->report(), services.prompts, services.viewer);
    // Written once the preview returns, whether or not the list was shown.
    services.sysLog.WriteSysLogFile(kEnd + rules.title);
    return shown;
}

bool printMasterListFromScreen(MasterList list, app::SessionContext &session, ReportServices &services)
{
    const CommandRules rules = rulesOf(list);
    // Uses screenTitle, for example "KTO-Druck" for Konten. The end line follows even when open
    // fails.
    services.sysLog.WriteSysLogFile(kStart + rules.screenTitle);
    std::unique_ptr<MasterListReport> report = createMasterList(list, session);
    bool shown = false;
    if (report->open(services.prompts, missingTextOf(list)))
        shown = PreviewReport(&report->report(), services.prompts, services.viewer);
    services.sysLog.WriteSysLogFile(kEnd + rules.screenTitle);
    return shown;
}

} // namespace quendo::reports
