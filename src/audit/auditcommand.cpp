/*
 * Runs the tax-audit data export for the current client. The session's client folder and fiscal
 * year give the defaults. The user confirms or changes the year and target folder through
 * AuditTargetChoice, and AuditExport writes the files while reporting progress back to that
 * choice. The outcome then becomes either a warning or a summary message.
 */
#include "auditcommand.h"

#include "app/opentable.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "common/dates.h"
#include "store/table.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>

namespace quendo::audit {

AuditRequest requestFor(const app::SessionContext &session, const QString &year, const QString &folder)
{
    AuditRequest request;
    request.clientDir = session.clientDir;
    request.fiscalYear = year;
    request.targetFolder = folder;
    // Example: short name "Muster  " and client number "7" give "Muster (Mandant 7)".
    request.supplier.name =
        session.clientKbz.trimmed() + QStringLiteral(" (Mandant ") + session.clientNr + QLatin1Char(')');
    request.supplier.location = session.clientOrt.trimmed();
    // The comment is stamped with the moment the request is built, not with the moment of export.
    request.supplier.comment = QStringLiteral("Kassenbuch des Geschäftsjahres %1, erstellt am %2")
                                   .arg(year, common::formatDateTime(QDateTime::currentDateTime()));
    return request;
}

QStringList summaryLines(const AuditOutcome &outcome)
{
    QStringList lines;
    qint64 total = 0;
    for (const ExportedFile &file : outcome.files) {
        lines.append(QStringLiteral("%1: %2 Datensätze").arg(file.fileName).arg(file.rows));
        total += file.rows;
    }
    // With no files the total line reads "Gesamt: 0 Dateien, 0 Datensätze".
    lines.append(QStringLiteral("Gesamt: %1 Dateien, %2 Datensätze").arg(outcome.files.size()).arg(total));
    return lines;
}

QStringList fiscalYearsOf(const QString &clientDir)
{
    QStringList years;
    // A client without the fiscal-year table yields an empty list instead of an open error.
    if (!store::tableExists(clientDir, store::tables::kGesch))
        return years;
    store::Table gesch;
    app::openTable(gesch, clientDir, store::tables::kGesch);
    for (gesch.first(); !gesch.eof(); gesch.next())
        years.append(gesch.fieldByName(QStringLiteral("Jahr")).asString().trimmed());
    // Sorted as text in descending order, so "2024" comes before "2023", which is correct as long
    // as all years have four digits.
    std::sort(years.begin(), years.end(), std::greater<>());
    return years;
}

app::CommandSpec auditExportCommandSpec()
{
    app::CommandSpec spec;
    spec.title = kAuditTitle;
    spec.screenName = QStringLiteral("Datenträgerüberlassung");
    // Only a session with a chosen fiscal year may run this command.
    spec.fiscalYear = app::FiscalYearCheck::Required;
    return spec;
}

AuditExportCommand::AuditExportCommand(app::SessionContext &session, app::Prompts &prompts, AuditTargetChoice &choice)
    : m_session(session), m_prompts(prompts), m_choice(choice)
{
}

bool AuditExportCommand::run()
{
    QString year = m_session.fiscalYear;
    // Example default folder: the home directory plus "/Betriebspruefung_7_2024" for client 7 and
    // year 2024.
    QString folder =
        QDir::homePath() + QStringLiteral("/Betriebspruefung_") + m_session.clientNr + QLatin1Char('_') + year;
    // Cancelling the choice ends the command without exporting anything; the year and folder as
    // they stand afterwards are what is exported and reported.
    if (!m_choice.choose(fiscalYearsOf(m_session.clientDir), year, folder))
        return false;
    AuditExport exporter(requestFor(m_session, year, folder),
                         [this](int done, int total) { m_choice.progress(done, total); });
    const AuditOutcome outcome = exporter.run();
    if (!outcome.written) {
        // The exporter's refusal text is shown unchanged, and nothing is reported as written.
        m_prompts.warning(outcome.refusal);
        return false;
    }
    qint64 rows = 0;
    // Counted the same way as in summaryLines, so both show the same row total.
    for (const ExportedFile &file : outcome.files)
        rows += file.rows;
    m_prompts.information(QStringLiteral("Die Daten des Geschäftsjahres %1 für die Betriebsprüfung wurden in den "
                                         "Ordner \"%2\" geschrieben: %3 Dateien mit %4 Datensätzen und die "
                                         "Beschreibung index.xml.")
                              .arg(year, QDir::toNativeSeparators(folder))
                              .arg(outcome.files.size())
                              .arg(rows));
    return true;
}

} // namespace quendo::audit
