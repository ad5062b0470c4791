/*
 * Edits users over Kasse_User.DB (one row per user, client slots F1..F5) and Kasse_User2.DB (slots
 * F6..F25, filtered to the displayed user) behind the user master screen. open() checks the tables
 * and positions on the session's user. Every navigation first posts the displayed user through
 * postUser(), which checks the short name and any typed password, and then followUser() refilters
 * the slot row. A typed password lives only in m_password/m_repetition until a post hashes it into
 * PASS. ok() stamps LASTCHANGE and posts; ok() and cancel() both close the tables.
 */
#include "usermaster.h"

#include "app/datamodule.h"
#include "app/opentable.h"
#include "app/passwordhash.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/dates.h"
#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::users {

namespace tables = store::tables;

namespace {

const QString kName = QStringLiteral("NAME");
const QString kVorname = QStringLiteral("VORNAME");
const QString kKbz = QStringLiteral("KBZ");
const QString kIntNr = QStringLiteral("INTNR");
const QString kPass = QStringLiteral("PASS");

// New users may log in until the same far date as the first administrator.
const QDate kDefaultValidUntil(2099, 12, 31);

// Both tables name their slot columns this way, e.g. 7 gives "F7".
QString slotField(int n)
{
    return QStringLiteral("F%1").arg(n);
}

// Insert counts as a pending change as well as Edit, so an appended but unposted row is still
// posted or cancelled.
bool inEdit(const store::DataSet &ds)
{
    return ds.state() == store::DataSetState::Edit || ds.state() == store::DataSetState::Insert;
}

} // namespace

UserMaster::UserMaster(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                       app::TDatamodule1 &dataModule, app::Clock clock)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_dataModule(dataModule), m_clock(std::move(clock))
{
    // With no clock given, ok() stamps LASTCHANGE with the current date.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

bool UserMaster::open()
{
    // The three tables are checked in this order, and only the first missing one is reported; no
    // table is opened until all three exist.
    const QString &dir = m_session.programDir;
    if (!store::tableExists(dir, tables::kUser)) {
        m_prompts.warning(QStringLiteral("Die Nutzerdatenbank wurde nicht gefunden. Abbruch."));
        return false;
    }
    if (!store::tableExists(dir, tables::kUser2)) {
        m_prompts.warning(
            QStringLiteral("Die Datei Benutzerdatenbank - Zusätzliche Benutzerrechte wurde nicht gefunden."));
        return false;
    }
    if (!store::tableExists(dir, tables::kFStamm)) {
        m_prompts.warning(QStringLiteral("Die Datei Mandantenstamm wurde nicht gefunden. Abbruch."));
        return false;
    }
    return openTables();
}

bool UserMaster::openTables()
{
    const QString &dir = m_session.programDir;
    // m_users is opened with KBZ as the last argument, the same field the locate calls in
    // openTables() and positionOnKbz() search.
    app::openTable(m_users, dir, tables::kUser, kKbz);
    // A second handle on the same file, so checkKbz() can scan every user without moving the
    // displayed row.
    app::openTable(m_check, dir, tables::kUser);
    app::openTable(m_users2, dir, tables::kUser2);
    // The data module is told which table holds the slot rows and which holds the users.
    m_dataModule.attachUser2(m_users2, m_users);

    store::Table fstamm;
    // The client list is read once here. A client added later is missing from clients() until the
    // next open().
    app::openTable(fstamm, dir, tables::kFStamm, QStringLiteral("Einrichtungsnummer"));
    for (fstamm.first(); !fstamm.eof(); fstamm.next())
        m_clients.append({fstamm.fieldByName(QStringLiteral("ENR")).asString(), fstamm.fieldByName(kKbz).asString()});

    // If the session's short name has no row, the first user is shown instead.
    if (!m_users.locate(kKbz, {m_session.userKbz}, {true, false}))
        m_users.first();
    followUser();
    return true;
}

QString UserMaster::caption() const
{
    return QStringLiteral("Bearbeiten Nutzer und Rechte - Benutzer ") + m_session.userKbz;
}

QString UserMaster::header()
{
    // Empty while the table is closed or holds no user, except during an insert, whose fields
    // already exist.
    if (!m_users.isOpen() || (m_users.isEmpty() && m_users.state() != store::DataSetState::Insert))
        return {};
    const QString text = m_users.fieldByName(kName).asString() + QStringLiteral(", ") +
                         m_users.fieldByName(kVorname).asString();
    // From 26 characters on, the text is cut to 22 and "..." is added: a 30-character text becomes
    // 25 characters. A 25-character text stays whole.
    if (text.size() >= 26)
        return text.left(22) + QStringLiteral("...");
    return text;
}

qint64 UserMaster::currentIntNr()
{
    if (!m_users.isOpen())
        return 0;
    // A new row that is not yet posted has no number, so setSlot() and BerechtigungenClick() read
    // 0 as "not yet stored".
    return m_users.fieldByName(kIntNr).asInteger();
}

void UserMaster::followUser()
{
    // A password typed for the previous user must never be posted onto the one now shown.
    m_password.clear();
    m_repetition.clear();
    // An unposted slot row belongs to the previous user. It is dropped before the filter changes,
    // and a refused postUser() never reaches here.
    if (inEdit(m_users2))
        m_users2.cancel();
    // For a new, unposted user this filters on UserID=0, which leaves m_users2 empty until the
    // user is posted.
    m_users2.setFilter(QStringLiteral("UserID=") + QString::number(currentIntNr()));
    m_users2.setFiltered(true);
    m_users2.first();
}

void UserMaster::editUser()
{
    // Only a browsing table is switched. On an empty table an edit is impossible, so a first user
    // is appended instead.
    if (m_users.state() == store::DataSetState::Browse) {
        if (m_users.isEmpty())
            newUser();
        else
            m_users.edit();
    }
}

bool UserMaster::hasPendingChange() const
{
    // A typed password counts as a change even when neither table is in edit.
    return inEdit(m_users) || inEdit(m_users2) || passwordTyped();
}

bool UserMaster::move(Move move)
{
    // A refused post leaves the cursor on the current user, so that user's message and data stay
    // in view.
    if (!postUser())
        return false;
    switch (move) {
    case Move::First: m_users.first(); break;
    case Move::Prior: m_users.prior(); break;
    case Move::Next: m_users.next(); break;
    case Move::Last: m_users.last(); break;
    }
    followUser();
    return true;
}

bool UserMaster::positionOn(qint64 intNr)
{
    if (!postUser())
        return false;
    // The slot row is refiltered even when the search fails, for whichever row is current
    // afterwards.
    const bool found = m_users.locate(kIntNr, {intNr});
    followUser();
    return found;
}

bool UserMaster::positionOnKbz(const QString &kbz)
{
    if (!postUser())
        return false;
    const bool found = m_users.locate(kKbz, {kbz}, {true, false});
    followUser();
    return found;
}

bool UserMaster::newUser()
{
    if (!postUser())
        return false;
    // The appended row gets the screen defaults here. KBZ, NAME and PASS stay empty until the user
    // fills them.
    m_users.append();
    m_users.fieldByName(QStringLiteral("BIS")).setDate(kDefaultValidUntil);
    m_users.fieldByName(QStringLiteral("AKTIV")).setString(QStringLiteral("F"));
    followUser();
    return true;
}

bool UserMaster::deleteUser()
{
    // An unposted new user is simply discarded: nothing was stored, so nothing is logged.
    if (m_users.state() == store::DataSetState::Insert) {
        m_users.cancel();
        followUser();
        return true;
    }
    // Returns false without a message when there is no user to delete.
    if (m_users.isEmpty())
        return false;
    // Pending edits are dropped first, so the protocol line names the stored values and not
    // half-typed ones.
    if (inEdit(m_users))
        m_users.cancel();
    // The line is written before the delete, while the fields still belong to the user being
    // removed.
    m_sysLog.WriteSysLogFile(QStringLiteral("Benutzer (") + QString::number(currentIntNr()) + QStringLiteral(") ") +
                             m_users.fieldByName(kName).asString() + QStringLiteral(", ") +
                             m_users.fieldByName(kVorname).asString() + QStringLiteral(" gelöscht!"));
    const bool deleted = m_users.deleteRecord();
    followUser();
    return deleted;
}

void UserMaster::setField(const QString &field, const QString &value)
{
    // Leaving a field unchanged must not put the row into edit, or hasPendingChange() would report
    // a change that is not there.
    if (m_users.fieldByName(field).asString() == value)
        return;
    editUser();
    m_users.fieldByName(field).setString(value);
}

void UserMaster::NameExit()
{
    // A short name is derived only while KBZ is still empty, so a typed short name is never
    // overwritten.
    if (!m_users.fieldByName(kKbz).asString().isEmpty())
        return;
    const QString name = m_users.fieldByName(kName).asString();
    if (name.isEmpty())
        return;
    // Posting here, as the short name is set, would store a new user without
    // a password; the row is posted with the next save instead.
    setField(kKbz, name.left(3).toUpper());
}

bool UserMaster::setValidUntil(const QString &text)
{
    // Text that parseDate() cannot read leaves BIS as it was.
    const QDate date = common::parseDate(text);
    if (!date.isValid()) {
        m_prompts.information(QStringLiteral("Bitte geben Sie das Datum als TT.MM.JJJJ ein."));
        return false;
    }
    // As in setField(), an unchanged date does not start an edit.
    if (m_users.fieldByName(QStringLiteral("BIS")).asDate() != date) {
        editUser();
        m_users.fieldByName(QStringLiteral("BIS")).setDate(date);
    }
    return true;
}

bool UserMaster::checkKbz()
{
    const QString kbz = m_users.fieldByName(kKbz).asString();
    // A short name made only of blanks counts as empty.
    if (kbz.trimmed().isEmpty()) {
        m_prompts.information(QStringLiteral("Sie müssen ein eindeutiges Benutzerkürzel eingeben!"));
        return false;
    }
    // A stored user appears in m_check itself and must be skipped. An inserted user is not in the
    // file yet, so no row is skipped then.
    const bool stored = m_users.state() != store::DataSetState::Insert;
    const qint64 own = currentIntNr();
    // The scan has to see rows posted since open(), including those from other workstations.
    m_check.refresh();
    for (m_check.first(); !m_check.eof(); m_check.next()) {
        if (stored && m_check.fieldByName(kIntNr).asInteger() == own)
            continue;
        const QString other = m_check.fieldByName(kKbz).asString();
        // Letter case is ignored, so "abc" clashes with a stored "ABC".
        if (other.compare(kbz, Qt::CaseInsensitive) != 0)
            continue;
        // Each value in the message is cut to 40 characters.
        m_prompts.warning(QStringLiteral("Das Benutzerkürzel (") + kbz.left(40) + QStringLiteral(") wurde bereits für ") +
                          m_check.fieldByName(kName).asString().left(40) + QStringLiteral(", ") +
                          m_check.fieldByName(kVorname).asString().left(40) + QStringLiteral(" (hier: ") +
                          other.left(40) + QStringLiteral(") vergeben."));
        return false;
    }
    return true;
}

bool UserMaster::KbzExit()
{
    // Nothing to check while the table is closed or there is no user, so the field may be left.
    if (!m_users.isOpen() || (m_users.isEmpty() && m_users.state() != store::DataSetState::Insert))
        return true;
    return checkKbz();
}

void UserMaster::setPassword(const QString &password, const QString &repetition)
{
    m_password = password;
    m_repetition = repetition;
}

bool UserMaster::postUser()
{
    if (!m_users.isOpen())
        return true;
    // A typed password alone is enough to force a post of the user row.
    if (inEdit(m_users) || passwordTyped()) {
        if (!checkKbz())
            return false;
        if (passwordTyped()) {
            // A mismatch keeps the row in edit and keeps both typed fields, so the user can
            // correct them.
            if (m_password != m_repetition) {
                m_prompts.warning(QStringLiteral("Die beiden Kennwörter stimmen nicht überein."));
                return false;
            }
            editUser();
            // Only the hash is stored. editUser() is needed because the row may still be browsing
            // when only the password was typed.
            m_users.fieldByName(kPass).setString(app::hashPassword(m_password));
        } else if (m_users.fieldByName(kPass).asString().isEmpty()) {
            m_prompts.warning(QStringLiteral("Bitte geben Sie ein Kennwort für den Benutzer ein."));
            return false;
        }
        // Read before post(), which ends the insert state.
        const bool newUser = m_users.state() == store::DataSetState::Insert;
        if (!m_users.post())
            return false;
        m_password.clear();
        m_repetition.clear();
        // A new user has its number only now; it has no slot row yet, since
        // slots 6..25 post the user first.
        if (newUser)
            followUser();
    }
    // The slot row is posted after the user row. A slot row appended for a new user already
    // carries the user's number, because setSlot() posts the user before it appends that row.
    if (inEdit(m_users2))
        m_users2.post();
    return true;
}

QString UserMaster::slot(int n)
{
    // Slot numbers outside 1..kClientSlots read as free.
    if (n < 1 || n > kClientSlots)
        return {};
    // Slots 1..kSlotsInUserRow come from the user row itself.
    if (n <= kSlotsInUserRow)
        return m_users.fieldByName(slotField(n)).asString();
    // When the user has no slot row and none is being appended, slots 6..25 read as free.
    if (m_users2.isEmpty() && m_users2.state() != store::DataSetState::Insert)
        return {};
    return m_users2.fieldByName(slotField(n)).asString();
}

bool UserMaster::setSlot(int n, const QString &enr)
{
    // Out of range gives false and changes nothing. An unchanged value gives true without starting
    // an edit.
    if (n < 1 || n > kClientSlots || slot(n) == enr)
        return n >= 1 && n <= kClientSlots;
    if (n <= kSlotsInUserRow) {
        setField(slotField(n), enr);
        return true;
    }
    // A user without a number is posted first, so the slot row's filter and UserID refer to it. A
    // refused post leaves the slot empty.
    if (currentIntNr() == 0 && !postUser())
        return false;
    // The user's first slot among 6..25 appends the slot row. Later ones edit that row.
    if (m_users2.state() == store::DataSetState::Browse) {
        if (m_users2.isEmpty())
            m_users2.append();
        else
            m_users2.edit();
    }
    m_users2.fieldByName(slotField(n)).setString(enr);
    return true;
}

QString UserMaster::clientKbz(const QString &enr) const
{
    // Linear search over the clients read at open. An unknown number gives an empty short name.
    for (const SlotClient &c : m_clients) {
        if (c.enr == enr)
            return c.kbz;
    }
    return {};
}

std::optional<RightsTarget> UserMaster::BerechtigungenClick(int n)
{
    // Posting first gives a new user its number and stores the slot the rights will belong to.
    if (!postUser())
        return std::nullopt;
    const QString enr = slot(n);
    const qint64 intNr = currentIntNr();
    // No target for an empty slot or for a user that still has no number.
    if (enr.isEmpty() || intNr == 0)
        return std::nullopt;
    return RightsTarget{intNr, m_users.fieldByName(kName).asString(), m_users.fieldByName(kVorname).asString(), enr,
                        clientKbz(enr)};
}

bool UserMaster::ok()
{
    if (!m_users.isOpen())
        return true;
    // Every ok() on a user puts the row into edit to stamp it, so postUser() then runs the short
    // name and password checks even if nothing else changed.
    if (!m_users.isEmpty() || m_users.state() == store::DataSetState::Insert) {
        editUser();
        // The stamp is the clock's date as formatDate() writes it, a slash, and the changing
        // user's short name.
        m_users.fieldByName(QStringLiteral("LASTCHANGE"))
            .setString(common::formatDate(m_clock().date()) + QLatin1Char('/') + m_session.userKbz);
    }
    if (!postUser())
        return false;
    // The tables are closed only after a successful post. A refused post keeps the screen open
    // with its edits.
    m_users.close();
    m_users2.close();
    m_check.close();
    return true;
}

void UserMaster::cancel()
{
    // Pending edits in both tables are dropped before closing, so nothing unposted is written.
    for (store::Table *t : {&m_users, &m_users2}) {
        if (inEdit(*t))
            t->cancel();
    }
    // Typed passwords are discarded along with the edits.
    m_password.clear();
    m_repetition.clear();
    m_users.close();
    m_users2.close();
    m_check.close();
}

} // namespace quendo::users
