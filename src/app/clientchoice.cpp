/*
 * Holds the client choice: reading the client list from the kFStamm table, preselecting the user's
 * last client, and checking on OK that the chosen client's folder exists, that the user has rights
 * for it and that its change journal passes. SetStation copies the chosen row into the session at
 * once, so the session follows the selection before OK. restoreRemembered puts back the client
 * that was current when FormCreate ran, or clears it, whenever OK is refused for rights or
 * journal, and on cancel outside start-up. FormCreate must run first, as it fills the list that
 * SetStation and OKBtnClick index.
 */
#include "clientchoice.h"

#include "clientjournal.h"

#include "fiscalyear.h"
#include "opentable.h"
#include "prompts.h"
#include "sessioncontext.h"

#include "common/filemodes.h"
#include "store/changejournal.h"
#include "store/storeerror.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QDir>
#include <QFileInfo>

namespace quendo::app {

namespace tables = store::tables;

namespace {

// Client number of the template row that ensureTemplateClient adds when kFStamm lacks it.
const QLatin1String kTemplateClientNr{"9996"};

QString clientDirOf(const SessionContext &session, const QString &enr)
{
    return session.programDir + QLatin1Char('/') + enr;
}

// Checks fields F<from> to F<to>; the loop continues after a match, so the result only says
// whether any slot equals enr.
bool slotsHold(store::DataSet &row, int from, int to, const QString &enr)
{
    bool found = false;
    for (int i = from; i <= to; ++i) {
        if (row.fieldByName(QStringLiteral("F%1").arg(i)).asString() == enr)
            found = true;
    }
    return found;
}

} // namespace

// Access needs the client number in the user's slots (the five passed in, or F6 to F25 of the
// user's kUser2 row) and a rights row for client and user in kUserId. A missing kUser2 table only
// skips the extra slots; a missing kUserId table warns and refuses.
bool Mand_Secure(const SessionContext &session, Prompts &prompts, const QStringList &userSlots, const QString &enr)
{
    bool access = userSlots.contains(enr);
    if (store::tableExists(session.programDir, tables::kUser2)) {
        store::Table user2;
        openTable(user2, session.programDir, tables::kUser2);
        if (user2.locate(QStringLiteral("USERID"), {session.userIntNr}) && slotsHold(user2, 6, 25, enr))
            access = true;
    }
    if (!access)
        return false;
    if (!store::tableExists(session.programDir, tables::kUserId)) {
        prompts.warning(QStringLiteral("Datei %1 nicht gefunden.").arg(QStringLiteral("Benuterrechte")));
        return false;
    }
    store::Table rights;
    openTable(rights, session.programDir, tables::kUserId);
    rights.setIndexFieldNames(QStringLiteral("Mandant;USERID"));
    // The key values follow the index order Mandant;USERID, client number first.
    return rights.findKey({enr, session.userIntNr});
}

ClientChoiceLogic::ClientChoiceLogic(SessionContext &session, Prompts &prompts, Mode mode, Clock clock)
    : m_session(session), m_prompts(prompts), m_mode(mode), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

bool ClientChoiceLogic::isIgnoredSearchCharacter(QChar c)
{
    return QStringLiteral("&(!\"#$%'").contains(c);
}

bool ClientChoiceLogic::FormCreate()
{
    // The client current before the dialog is remembered, so cancel or a refused OK can restore
    // it.
    if (!m_session.clientNr.isEmpty())
        m_remembered = Remembered{m_session.clientNr, m_session.clientKbz, m_session.clientIenr, m_session.clientOrt};
    if (!store::tableExists(m_session.programDir, tables::kFStamm)) {
        m_prompts.warning(QStringLiteral("Die Datei Firmenstamm fehlt."));
        m_state = State::Closed;
        return false;
    }
    // The template client is added before loading, so it appears in the list.
    ensureTemplateClient();
    loadClients();

    preselectLastClient();
    // Without a last client (the first login) the list still has a current
    // row, so Enter takes the first client instead of asking for a choice.
    if (!m_chosen && !m_clients.isEmpty())
        SetStation(0);
    return true;
}

void ClientChoiceLogic::preselectLastClient()
{
    if (!store::tableExists(m_session.programDir, tables::kUser))
        return;
    store::Table user;
    openTable(user, m_session.programDir, tables::kUser);
    if (!user.locate(QStringLiteral("KBZ"), {m_session.userKbz}))
        return;
    const QString last = user.fieldByName(QStringLiteral("LASTMAND")).asString();
    for (int i = 0; i < m_clients.size(); ++i) {
        if (!last.isEmpty() && m_clients.at(i).enr == last) {
            SetStation(i);
            // LASTSTAT is taken only when the user's last client is still in the list.
            m_station = user.fieldByName(QStringLiteral("LASTSTAT")).asString();
            return;
        }
    }
}

void ClientChoiceLogic::ensureTemplateClient()
{
    store::Table fstamm;
    openTable(fstamm, m_session.programDir, tables::kFStamm, QStringLiteral("Einrichtungsnummer"));
    if (fstamm.findKey({QString(kTemplateClientNr)}))
        return;
    const QString templateDir = tables::rootFilesDir(m_session.programDir);
    if (!store::tableExists(templateDir, tables::kFStamm))
        return;
    store::Table source;
    openTable(source, templateDir, tables::kFStamm);
    source.first();
    fstamm.append();
    // An empty source still appends a row, which then gets only the ENR below.
    if (!source.isEmpty()) {
        // Every field but the first, the client's own number.
        for (int i = 1; i < source.fieldCount(); ++i) {
            const auto target = fstamm.findField(source.field(i).name());
            if (target)
                fstamm.setValue(target->position(), source.value(i));
        }
    }
    // ENR receives the template number only when the copy left it empty.
    if (fstamm.fieldByName(QStringLiteral("ENR")).asString().isEmpty())
        fstamm.fieldByName(QStringLiteral("ENR")).setString(kTemplateClientNr);
    fstamm.post();
}

void ClientChoiceLogic::loadClients()
{
    store::Table fstamm;
    openTable(fstamm, m_session.programDir, tables::kFStamm, QStringLiteral("Einrichtungsnummer"));
    m_clients.clear();
    for (fstamm.first(); !fstamm.eof(); fstamm.next()) {
        m_clients.append({fstamm.fieldByName(QStringLiteral("ENR")).asString(),
                          fstamm.fieldByName(QStringLiteral("KBZ")).asString(),
                          fstamm.fieldByName(QStringLiteral("IENR")).asString(),
                          fstamm.fieldByName(QStringLiteral("ORT")).asString()});
    }
}

bool ClientChoiceLogic::SetStation(const QString &enr)
{
    for (int i = 0; i < m_clients.size(); ++i) {
        if (m_clients.at(i).enr == enr)
            return SetStation(i);
    }
    return false;
}

// An index out of range leaves choice and session unchanged; a missing client folder only informs,
// and the row stays chosen.
bool ClientChoiceLogic::SetStation(int index)
{
    if (index < 0 || index >= m_clients.size())
        return false;
    m_chosen = index;
    const ClientRow &c = m_clients.at(index);
    m_session.clientNr = c.enr;
    m_session.clientKbz = c.kbz;
    m_session.clientIenr = c.ienr;
    m_session.clientOrt = c.ort;
    if (!QFileInfo(clientDirOf(m_session, c.enr)).isDir())
        m_prompts.information(QStringLiteral("Das erforderliche Verzeichnis für Mandant (") + c.enr +
                              QStringLiteral(") ") + c.kbz +
                              QStringLiteral(" existiert nicht. Wählen Sie einen anderen Mandanten aus!"));
    return true;
}

void ClientChoiceLogic::restoreRemembered()
{
    if (m_remembered) {
        m_session.clientNr = m_remembered->enr;
        m_session.clientKbz = m_remembered->kbz;
        m_session.clientIenr = m_remembered->ienr;
        m_session.clientOrt = m_remembered->ort;
    } else {
        m_session.clientNr.clear();
        m_session.clientKbz.clear();
        m_session.clientIenr.clear();
        m_session.clientOrt.clear();
    }
}

void ClientChoiceLogic::prepareClientDirectories()
{
    const QString clientDir = clientDirOf(m_session, m_session.clientNr);
    // The three Kasse subfolders are created before the session derives its directories from
    // clientNr.
    for (const char *sub : {"Kasse/Kasse_Backup", "Kasse/Kasse_EventLog", "Kasse/Kasse_Aufteilung"})
        common::makeFolders(clientDir + QLatin1Char('/') + QLatin1String(sub));
    m_session.setClientDirectories();
}

ClientChoiceLogic::State ClientChoiceLogic::OKBtnClick()
{
    // Only an open choice reacts; after Accepted, Cancelled or Closed the state is returned
    // unchanged.
    if (m_state != State::Open)
        return m_state;
    if (!m_chosen) {
        m_prompts.information(QStringLiteral("Bitte wählen Sie einen Mandanten aus."));
        return m_state;
    }
    const ClientRow chosen = m_clients.at(*m_chosen);
    // Only number and short name are set here; ienr and ort were set by SetStation.
    m_session.clientNr = chosen.enr;
    m_session.clientKbz = chosen.kbz;
    if (!QFileInfo(clientDirOf(m_session, chosen.enr)).isDir()) {
        m_prompts.information(QStringLiteral("Das erforderliche Verzeichnis für Mandant ") + chosen.kbz +
                              QStringLiteral(" existiert nicht. Wählen Sie einen anderen Mandanten aus!"));
        return m_state;
    }

    bool access = false;
    // Without a kUser table or the user's row, access stays false and the warning below follows.
    if (store::tableExists(m_session.programDir, tables::kUser)) {
        store::Table user(m_session.store.get());
        openTable(user, m_session.programDir, tables::kUser);
        if (user.locate(QStringLiteral("KBZ"), {m_session.userKbz})) {
            QStringList userSlots;
            for (int i = 1; i <= 5; ++i)
                userSlots.append(user.fieldByName(QStringLiteral("F%1").arg(i)).asString());
            access = Mand_Secure(m_session, m_prompts, userSlots, chosen.enr);
            // LASTMAND is stored only for a client the user may open, so the next FormCreate
            // preselects it.
            if (access) {
                user.edit();
                user.fieldByName(QStringLiteral("LASTMAND")).setString(chosen.enr);
                user.post();
            }
        }
    }
    if (!access) {
        m_prompts.warning(QStringLiteral("Für den Mandanten ") + chosen.kbz +
                          QStringLiteral(" besitzen Sie keine gültige Zugriffsberechtigung.\n\rWählen Sie bitte "
                                         "einen anderen Mandanten oder brechen Sie den Vorgang ab."));
        restoreRemembered();
        return m_state;
    }

    // A client from before the change journal gets it when chosen, also on a
    // change of client in the running program; one whose journal went
    // missing after lines were booked is not opened.
    const QString clientDir = clientDirOf(m_session, chosen.enr);
    // A client folder without the kGesch table skips the journal check.
    if (store::tableExists(clientDir, tables::kGesch) &&
        !checkClientJournal(m_session.programDir, clientDir, chosen.enr, chosen.kbz, m_prompts)) {
        restoreRemembered();
        return m_state;
    }
    prepareClientDirectories();
    // The shift time is fixed for today's date from the clock, only after every check has passed.
    GetShiftTime(m_session, m_prompts, ShiftTimeMode::SelMand, m_clock().date());
    m_state = State::Accepted;
    return m_state;
}

ClientChoiceLogic::State ClientChoiceLogic::AbbruchBtnClick()
{
    // At start-up a cancel sets mayContinue to false; in change mode it restores the previous
    // client and reports Accepted, which ends the change loop.
    if (m_mode == Mode::StartUp) {
        m_session.mayContinue = false;
        m_state = State::Cancelled;
        return m_state;
    }
    restoreRemembered();
    m_state = State::Accepted;
    return m_state;
}

} // namespace quendo::app
