/*
 * Backs the client master screen with four tables. The client and tax-data tables come from the
 * program directory; the options and fiscal-year tables come from the session's client directory.
 * open must run first: it positions the clients on the session's client, and followClient then
 * keeps the tax data on the displayed client's IENR after every move or delete. ok and cancel post
 * or discard the pending edits of all four tables and then close them. The year actions hand over
 * to FiscalYears and refresh the current-year text afterwards.
 */
#include "clientmaster.h"

#include "app/datamodule.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "clientfields.h"
#include "common/filenames.h"
#include "common/inisection.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::masterdata {

namespace st = quendo::store;

namespace {

using clientfields::kEnr;
using clientfields::kKbz;
const QString kIenr = QStringLiteral("IENR");
const QString kLink = QStringLiteral("INT_FSTAMMNR");

// A table counts as changed while it is in edit or insert state.
bool pending(const st::DataSet &t)
{
    return t.state() == st::DataSetState::Edit || t.state() == st::DataSetState::Insert;
}

} // namespace

ClientMaster::ClientMaster(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                           app::TDatamodule1 &dataModule)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_dataModule(dataModule)
{
}

// A missing client table stops before anything is opened; a later missing table closes whatever is
// already open.
bool ClientMaster::open(const QDate &today)
{
    if (!st::tableExists(m_session.programDir, st::tables::kFStamm)) {
        m_prompts.warning(QStringLiteral("Die Firmenstamm wurde nicht gefunden. Abbruch."));
        return false;
    }
    m_clients.setDirectory(m_session.programDir);
    m_clients.setTableName(st::tables::kFStamm);
    m_clients.setIndexName(QStringLiteral("Einrichtungsnummer"));
    m_clients.open();
    m_clients.locate(kEnr, {m_session.clientNr});

    if (!st::tableExists(m_session.programDir, st::tables::kFStamm2)) {
        m_prompts.warning(QStringLiteral("Die Firmenstamm (Zusatzinformationen) wurde nicht gefunden. Abbruch."));
        closeAll();
        return false;
    }
    m_taxData.setDirectory(m_session.programDir);
    m_taxData.setTableName(st::tables::kFStamm2);
    m_taxData.setIndexFieldNames(kLink);
    m_dataModule.attachFStamm2(m_taxData, m_clients);
    m_taxData.open();
    followClient();

    // The options table is optional: without it the screen still opens, and m_options stays
    // closed.
    if (st::tableExists(m_session.clientDir, st::tables::kOptionen)) {
        m_options.setDirectory(m_session.clientDir);
        m_options.setTableName(st::tables::kOptionen);
        m_dataModule.attachOptionen(m_options);
        m_options.open();
        m_options.locate(QStringLiteral("MandNr"), {m_session.clientNr}, {true, false});
    }

    if (!st::tableExists(m_session.clientDir, st::tables::kGesch)) {
        m_prompts.warning(QStringLiteral("Die Datei Geschäftsjahre wurde nicht gefunden. Abbruch."));
        closeAll();
        return false;
    }
    m_years.setDirectory(m_session.clientDir);
    m_years.setTableName(st::tables::kGesch);
    m_years.setIndexFieldNames(QStringLiteral("Jahr"));
    m_dataModule.attachGesch(m_years);
    m_years.open();
    m_currentYear = FiscalYears::currentYear(m_years);
    // With no year flagged as current, the proposal is today's calendar year.
    m_proposedYear = m_currentYear.isEmpty() ? QString::number(today.year()) : m_currentYear;
    return true;
}

QString ClientMaster::caption() const
{
    return QStringLiteral("Bearbeiten Mandantenstamm - Benutzer ") + m_session.userKbz;
}

QString ClientMaster::header()
{
    return m_clients.fieldByName(kEnr).asString() + QLatin1Char(' ') + m_clients.fieldByName(kKbz).asString();
}

QString ClientMaster::currentYearText() const
{
    return m_currentYear.isEmpty() ? QStringLiteral("Nicht angelegt") : m_currentYear;
}

// Compares the displayed row's number with the session's client, so the answer changes with every
// move.
bool ClientMaster::isCurrentClient()
{
    return m_clients.isOpen() && !m_clients.isEmpty() && m_clients.fieldByName(kEnr).asString() == m_session.clientNr;
}

void ClientMaster::followClient()
{
    // An empty table or an empty IENR counts as having no tax data; otherwise findKey both checks
    // for the row and positions the tax data on it.
    const QString ienr = m_clients.isEmpty() ? QString() : m_clients.fieldByName(kIenr).asString();
    m_taxDataPresent = !ienr.isEmpty() && m_taxData.findKey({ienr});
}

void ClientMaster::move(Move move)
{
    switch (move) {
    case Move::First: m_clients.first(); break;
    case Move::Prior: m_clients.prior(); break;
    case Move::Next: m_clients.next(); break;
    case Move::Last: m_clients.last(); break;
    }
    followClient();
}

void ClientMaster::editTaxData()
{
    // A row that is already being edited or appended is left alone, so repeated calls do not
    // append twice.
    if (pending(m_taxData))
        return;
    if (m_taxDataPresent) {
        m_taxData.edit();
        return;
    }
    // Once the row is appended, the flag is set at once, so after the post the next call edits
    // this row instead of appending again.
    m_taxData.append();
    m_taxDataPresent = true;
}

bool ClientMaster::deleteClient()
{
    // The session's own client can never be deleted, and neither can a row of an empty table.
    if (isCurrentClient() || m_clients.isEmpty())
        return false;
    if (!m_prompts.question(QStringLiteral("Datensatz löschen?")))
        return false;
    // The number and short name are read before the delete, while the row is still the current
    // one.
    const QString line = QStringLiteral("Mandant ") + m_clients.fieldByName(kEnr).asString() + QLatin1Char(' ')
                         + m_clients.fieldByName(kKbz).asString() + QStringLiteral(" gelöscht!");
    // Only the row goes: the client's folder and tables stay for a restore.
    if (!m_clients.deleteRecord())
        return false;
    m_sysLog.WriteSysLogFile(line);
    followClient();
    return true;
}

bool ClientMaster::checkRegisterRange(const QString &first, const QString &last)
{
    if (first.trimmed().isEmpty() || last.trimmed().isEmpty())
        return true;
    // Both ends compare as numbers: "10" to "9" is refused, "9" to "010" passes; text that is not
    // a number counts as 0.
    if (last.trimmed().toLongLong() < first.trimmed().toLongLong()) {
        m_prompts.information(QStringLiteral("Kassennummer von GRÖßER Kassennummer bis?"));
        return false;
    }
    return true;
}

bool ClientMaster::hasPendingChange() const
{
    return pending(m_clients) || pending(m_taxData) || pending(m_years) || pending(m_options);
}

bool ClientMaster::ok()
{
    // Tables are posted in a fixed order; a failed post stops the loop and leaves every table
    // open, with the tables before it already saved.
    for (st::Table *t : {&m_clients, &m_taxData, &m_years, &m_options})
        if (pending(*t) && !t->post())
            return false;
    closeAll();
    return true;
}

void ClientMaster::cancel()
{
    if (hasPendingChange()) {
        const bool save = m_prompts.question(QStringLiteral("Änderungen speichern?"));
        // One answer covers every changed table; post results are not checked, and the tables are
        // closed whatever happens.
        for (st::Table *t : {&m_clients, &m_taxData, &m_years, &m_options}) {
            if (!pending(*t))
                continue;
            if (save)
                t->post();
            else
                t->cancel();
        }
    }
    closeAll();
}

void ClientMaster::closeAll()
{
    for (st::Table *t : {&m_clients, &m_taxData, &m_years, &m_options})
        if (t->isOpen())
            t->close();
}

bool ClientMaster::newYear(const std::optional<QString> &chosen)
{
    FiscalYears years(m_session, m_prompts);
    const bool created = years.newYear(m_years, chosen);
    if (created)
        m_currentYear = m_session.fiscalYear;
    return created;
}

bool ClientMaster::switchYear(const std::optional<QString> &chosen)
{
    FiscalYears years(m_session, m_prompts);
    const bool switched = years.switchYear(m_years, chosen);
    // The year is read again even when switchYear returns false, because with only one year it can
    // still set that year's flag.
    m_currentYear = FiscalYears::currentYear(m_years);
    return switched;
}

ClientMaster::ClientRange ClientMaster::loadClientRange(const QString &programDir)
{
    // The settings file is found by name regardless of case; keys that are missing read as "0".
    const QString path = common::findIgnoringCase(programDir, QStringLiteral("Vornal_SubSettings.INI"));
    common::IniSection ini(path, QStringLiteral("Settings"));
    return {ini.text(QStringLiteral("M_From"), QStringLiteral("0")), ini.text(QStringLiteral("M_To"), QStringLiteral("0"))};
}

bool ClientMaster::saveClientRange(const QString &programDir, const ClientRange &range)
{
    const QString path = common::findIgnoringCase(programDir, QStringLiteral("Vornal_SubSettings.INI"));
    common::IniSection ini(path, QStringLiteral("Settings"));
    ini.setText(QStringLiteral("M_From"), range.from);
    ini.setText(QStringLiteral("M_To"), range.to);
    return ini.sync();
}

} // namespace quendo::masterdata
