// The export resets of the register screen: its lines may be exported again
// to another installation (F11) or to the accounting program (F12).

#include "registermaster.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/text.h"
#include "store/store.h"
#include "store/tables.h"

#include <QVector>

#include <memory>

namespace quendo::masterdata {

namespace {

// The description is framed by quote marks with two message breaks inside them, so it stands on
// its own line above the target.
QString resetQuestion(const QString &beschreibung, const QString &target)
{
    return QStringLiteral("Sind Sie sicher, dass Sie die Erfassungen der Kasse: \"") + beschreibung +
           common::kMessageBreak + common::kMessageBreak + QStringLiteral("\" erneut an eine ") + target +
           QStringLiteral(" exportieren möchten?");
}

// Example: count 3, description "Kasse A" and target FIBU give a line starting "3 bereits
// exportierte Erfassungen aus Kasse: "Kasse A" an FIBU".
QString resetDoneLine(int count, const QString &beschreibung, const QString &target)
{
    return QString::number(count) + QStringLiteral(" bereits exportierte Erfassungen aus Kasse: \"") + beschreibung +
           QStringLiteral("\" an ") + target + QStringLiteral(" vom Benutzer zurückgesetzt.");
}

// Sets FIBU of every line to the value and counts the lines it changed.
int markLines(store::Table &lines, bool exported)
{
    int count = 0;
    // Lines already at the value are skipped, so the count covers only lines actually changed; a
    // second run with the same value returns 0.
    for (lines.first(); !lines.eof(); lines.next()) {
        if (lines.fieldByName(QStringLiteral("FIBU")).asBoolean() == exported)
            continue;
        lines.edit();
        lines.fieldByName(QStringLiteral("FIBU")).setBoolean(exported);
        lines.post();
        ++count;
    }
    return count;
}

// The register's booking table in line order; none when it was never created.
std::unique_ptr<store::Table> openLines(const app::SessionContext &session, const QString &nummer)
{
    const QString &clientDir = session.clientDir;
    const QString name = store::tables::bookingTable(nummer);
    // Returns null rather than an empty table; callers then change only the register row and
    // report a count of 0.
    if (!store::tableExists(clientDir, name))
        return nullptr;
    auto lines = std::make_unique<store::Table>(session.store.get());
    lines->setDirectory(clientDir);
    lines->setTableName(name);
    lines->setIndexFieldNames(QStringLiteral("Zeile"));
    lines->open();
    return lines;
}

} // namespace

// F11 reset, only for an existing register whose Export flag is set. After confirmation it clears
// FIBU on every booking line, and Export with its date and user on the register row, in one
// transaction. It logs how many lines changed and returns false when the reset does not apply or
// is declined.
bool RegisterMaster::resetQuendoExport()
{
    if (!RegisterFacts::of(m_kassen).exists || !m_kassen.fieldByName(QStringLiteral("Export")).asBoolean())
        return false;
    const QString beschreibung = this->beschreibung();
    if (!m_prompts.question(resetQuestion(beschreibung, QStringLiteral("Vornal Quendo'")))) {
        protocol(QStringLiteral("Erneutes Exportieren von Erfassungen an Vornal Quendo' vom Benutzer abgelehnt."));
        return false;
    }
    protocol(QStringLiteral("Erneutes Exportieren von Erfassungen an Vornal Quendo' vom Benutzer gestartet."));

    // The lines and the register's flag change together or not at all.
    if (hasPendingChange()) {
        // A pending edit is stamped and posted before the transaction, so the row's earlier
        // changes are saved apart from the reset.
        stamp();
        m_kassen.post();
    }
    const std::unique_ptr<store::Table> lines = openLines(m_session, nummer());
    int count = 0;
    {
        QVector<store::Table *> involved{&m_kassen};
        if (lines)
            involved.append(lines.get());
        store::Transaction transaction(involved);
        if (lines)
            count = markLines(*lines, false);
        m_kassen.edit();
        m_kassen.fieldByName(QStringLiteral("Export")).setBoolean(false);
        m_kassen.fieldByName(QStringLiteral("ExportDat")).clear();
        m_kassen.fieldByName(QStringLiteral("ExportKuerzel")).clear();
        m_kassen.post();
        transaction.commit();
    }
    protocol(resetDoneLine(count, beschreibung, QStringLiteral("Vornal Quendo'")));
    shown();
    return true;
}

// F12 reset touches only the register row, so no transaction is opened. Any pending edit kept by
// ensureEdit is posted together with the cleared flag.
bool RegisterMaster::resetFibuExport()
{
    if (!RegisterFacts::of(m_kassen).exists || !m_kassen.fieldByName(QStringLiteral("ExportFibu")).asBoolean())
        return false;
    const QString beschreibung = this->beschreibung();
    if (!m_prompts.question(resetQuestion(beschreibung, QStringLiteral("Finanzbuchhaltung")))) {
        protocol(QStringLiteral("Erneutes Exportieren von Erfassungen an FIBU vom Benutzer abgelehnt."));
        return false;
    }
    protocol(QStringLiteral("Erneutes Exportieren von Erfassungen an FIBU vom Benutzer gestartet."));
    ensureEdit();
    m_kassen.fieldByName(QStringLiteral("ExportFibu")).setBoolean(false);
    m_kassen.fieldByName(QStringLiteral("ExportFibuDat")).clear();
    m_kassen.fieldByName(QStringLiteral("ExportFibuKuerzel")).clear();
    stamp();
    m_kassen.post();
    // The accounting export marks no line, so none is reset here.
    protocol(resetDoneLine(0, beschreibung, QStringLiteral("FIBU")));
    shown();
    return true;
}

// Offered only when m_session.tesmo is set, and only for a register with none of Export,
// ExportFibu, Import or Aktuell set. It marks every booking line and the row as exported and
// imported today by the session user. It returns false when not offered or declined.
bool RegisterMaster::simulateExchange()
{
    if (!m_session.tesmo || !RegisterFacts::of(m_kassen).exists)
        return false;
    const auto flag = [this](const char *field) { return m_kassen.fieldByName(QLatin1String(field)).asBoolean(); };
    if (flag("Export") || flag("ExportFibu") || flag("Import") || flag("Aktuell"))
        return false;
    const QString beschreibung = this->beschreibung();
    if (!m_prompts.question(QStringLiteral("Sind Sie sicher, dass Sie für die Kasse \"") + beschreibung +
                            QStringLiteral("\" den Datenex-/import simulieren möchten?")))
        return false;
    protocol(QStringLiteral("Simulation Datenex-/import der Kasse: \"") + beschreibung +
             QStringLiteral("\" vom Benutzer gestartet."));
    if (hasPendingChange()) {
        stamp();
        m_kassen.post();
    }
    const std::unique_ptr<store::Table> lines = openLines(m_session, nummer());
    // Read once, so the export and import dates written below are always the same day.
    const QDate today = m_now().date();
    int count = 0;
    {
        QVector<store::Table *> involved{&m_kassen};
        if (lines)
            involved.append(lines.get());
        store::Transaction transaction(involved);
        if (lines)
            count = markLines(*lines, true);
        m_kassen.edit();
        for (const char *field : {"Export", "Import", "Aktuell"})
            m_kassen.fieldByName(QLatin1String(field)).setBoolean(true);
        m_kassen.fieldByName(QStringLiteral("ExportDat")).setDate(today);
        m_kassen.fieldByName(QStringLiteral("ImportDat")).setDate(today);
        m_kassen.fieldByName(QStringLiteral("ExportKuerzel")).setString(m_session.userKbz);
        m_kassen.fieldByName(QStringLiteral("ImportKuerzel")).setString(m_session.userKbz);
        m_kassen.post();
        transaction.commit();
    }
    protocol(QString::number(count) + QStringLiteral(" Erfassungen der Kasse: \"") + beschreibung +
             QStringLiteral("\" als exportiert und importiert markiert."));
    shown();
    return true;
}

} // namespace quendo::masterdata
