/*
 * Keeps and checks a hash-chained change journal. Each entry's chain value is SHA-256 over the
 * previous entry's chain value, its sequence number and its text fields, so altering, dropping or
 * reordering entries breaks either the numbering or the chain. Entries come from a local SQLite
 * table file, or through the server functions when onServer() holds. verify walks them from 1.
 * Anchors carry a sequence number and chain value printed in text, or recorded as "Anker" events
 * in the program directory's journal, and let checkAnchor detect entries removed at the end or a
 * journal chained anew. Restart and restore entries mark breaks that excuse anchors recorded
 * earlier.
 */
#include "changejournal.h"

#include "database.h"
#include "server/servercatalogue.h"
#include "server/serverjournal.h"

#include "sqlitefile.h"
#include "sqlnames.h"
#include "tablefiles.h"
#include "tables.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <sodium.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

namespace quendo::store::journal {

using namespace sqlitefile;

namespace {

// readAll reads the columns by these positions, 0 for LFDNR through 11 for KETTE, so reordering
// this list means changing it there too.
const QStringList &columnNames()
{
    static const QStringList names = {
        QStringLiteral("LFDNR"),  QStringLiteral("ZEITUTC"), QStringLiteral("ZEITLOKAL"),  QStringLiteral("BENUTZER"),
        QStringLiteral("TERMINAL"), QStringLiteral("AKTION"), QStringLiteral("TABELLE"),   QStringLiteral("KASSE"),
        QStringLiteral("SCHLUESSEL"), QStringLiteral("ALT"),  QStringLiteral("NEU"),       QStringLiteral("KETTE"),
    };
    return names;
}

QString text(sqlite3_stmt *stmt, int column)
{
    // An SQL NULL reads as an empty string.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
}

} // namespace

QString actionText(Action action)
{
    switch (action) {
    case Action::Insert:
        return QStringLiteral("Neu");
    case Action::Change:
        return QStringLiteral("Geändert");
    case Action::Delete:
        return QStringLiteral("Gelöscht");
    }
    return {};
}

// The field order fixes the hash input. seq is hashed separately by chainOf, and chain is left out
// because it is the result.
ChainedFields chainedFields(const Entry &e)
{
    return {e.utc.toUtf8(),   e.local.toUtf8(), e.user.toUtf8(), e.terminal.toUtf8(),  e.action.toUtf8(),
            e.table.toUtf8(), e.kasse.toUtf8(), e.key.toUtf8(),  e.oldValues.toUtf8(), e.newValues.toUtf8()};
}

namespace {

// SHA-256 by OpenSSL, which uses the processor's SHA instructions where it
// has them: several times faster than libsodium's portable code, and a save
// hashes a row for every line it writes. libsodium's gives the same digest
// should OpenSSL refuse.
void sha256(const QByteArray &data, unsigned char (&digest)[32])
{
    // The algorithm is fetched once per process. If it comes back null, every call falls through
    // to libsodium.
    static EVP_MD *const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    struct Context
    {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        ~Context() { EVP_MD_CTX_free(ctx); }
    };
    // One context per thread, reused for each hash and reinitialised by EVP_DigestInit_ex2 on
    // every call.
    thread_local Context context;
    unsigned int size = 0;
    // Any failing step, or a digest size other than 32, falls through to libsodium, which writes
    // all 32 bytes again.
    if (md && context.ctx && EVP_DigestInit_ex2(context.ctx, md, nullptr) == 1 &&
        EVP_DigestUpdate(context.ctx, data.constData(), size_t(data.size())) == 1 &&
        EVP_DigestFinal_ex(context.ctx, digest, &size) == 1 && size == sizeof digest)
        return;
    static const bool ready = sodium_init() >= 0;
    Q_UNUSED(ready);
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(data.constData()),
                       static_cast<unsigned long long>(data.size()));
}

} // namespace

QByteArray chainOf(const QByteArray &previous, qint64 seq, const ChainedFields &fields)
{
    // Unit separators between the fields: no text of a field can make two
    // different rows read the same. The previous value is hex, so its
    // UTF-8 is its Latin-1. Each part is whole text, so the parts' UTF-8
    // joined is the UTF-8 of the joined text. The buffer is kept for the
    // next row.
    const char sep = 0x1f;
    thread_local QByteArray content;
    content.clear();
    content += previous;
    content += '\n';
    // Example: a previous value "ab…" and seq 7 give "ab…\n7", followed by 0x1f and one field for
    // each of the ten fields.
    content += QByteArray::number(seq);
    for (const QByteArray &f : fields) {
        content += sep;
        content += f;
    }
    unsigned char digest[32];
    sha256(content, digest);
    // fromRawData does not copy, but toHex builds a new 64-character lowercase array before digest
    // goes out of scope.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(digest), sizeof digest).toHex();
}

QString chainValue(const QString &previous, const Entry &e)
{
    // The first entry is chained to an empty previous value, just as verify starts from one.
    return QString::fromLatin1(chainOf(previous.toUtf8(), e.seq, chainedFields(e)));
}

bool exists(const QString &dir)
{
    return tableExists(dir, tables::kJournal);
}

// Returns true only when this call created the journal, and false when it already existed or
// another creator won the race.
bool createIfMissing(const QString &dir)
{
    if (onServer())
        return server::createIfMissing(dir, tables::kJournal, tables::journal());
    if (exists(dir))
        return false;
    const QString target = dir + QLatin1Char('/') + tables::kJournal;
    // The temporary name carries the process id, and any leftover file under that name is removed
    // first.
    const QString temp = dir + QStringLiteral("/.creating-%1-").arg(::getpid()) + tables::kJournal;
    QFile::remove(temp);
    writeNewTableFile(temp, tables::journal());
    // A hard link never replaces: of two workstations creating it at once,
    // one links its file, the other finds the name taken and keeps that one.
    const int rc = ::link(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData());
    const int err = errno;
    // The temporary name is removed whatever link returned; after a successful link the file lives
    // on under the target name.
    QFile::remove(temp);
    if (rc == 0)
        return true;
    if (err == EEXIST)
        return false;
    throw StoreError(StoreError::Kind::FileOperation, target, QStringLiteral("Das Änderungsjournal kann nicht angelegt werden"),
                     QString::fromLocal8Bit(strerror(err)));
}

QVector<Entry> readAll(const QString &dir)
{
    const QString path = resolvePath(dir, tables::kJournal);
    if (onServer()) {
        if (!exists(dir))
            throw StoreError(StoreError::Kind::TableMissing, path, QStringLiteral("Die Tabelle existiert nicht"));
        return server::readJournal(dir, tables::kJournal, path, false);
    }
    Connection db = openTableFile(path);
    QStringList cols;
    for (const QString &c : columnNames())
        cols.append(quoteIdentifier(c));
    // Ordering by rowid gives the order of appending, which verify checks against the sequence
    // numbers.
    Statement stmt = prepare(db.get(), QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + QStringLiteral(" FROM main.data ORDER BY rowid"), path);
    QVector<Entry> entries;
    while (step(stmt.get(), path, QStringLiteral("Lesen")) == SQLITE_ROW) {
        Entry e;
        e.seq = sqlite3_column_int64(stmt.get(), 0);
        e.utc = text(stmt.get(), 1);
        e.local = text(stmt.get(), 2);
        e.user = text(stmt.get(), 3);
        e.terminal = text(stmt.get(), 4);
        e.action = text(stmt.get(), 5);
        e.table = text(stmt.get(), 6);
        e.kasse = text(stmt.get(), 7);
        e.key = text(stmt.get(), 8);
        e.oldValues = text(stmt.get(), 9);
        e.newValues = text(stmt.get(), 10);
        e.chain = text(stmt.get(), 11);
        entries.append(std::move(e));
    }
    return entries;
}

// Expects seq 1, 2, 3, … with each chain equal to chainValue of the previous chain, and stops at
// the first fault. Example: seqs 1, 2, 4 give count 3, firstBad 3 and "Eintrag 3 fehlt"; seqs 1,
// 2, 2 report the entry as out of place.
Verification verify(const QVector<Entry> &entries)
{
    Verification v;
    QString previous;
    qint64 expected = 1;
    for (const Entry &e : entries) {
        ++v.count;
        if (e.seq != expected) {
            v.firstBad = expected;
            v.problem = e.seq > expected
                            ? QStringLiteral("Eintrag %1 fehlt (gefunden: Eintrag %2).").arg(expected).arg(e.seq)
                            : QStringLiteral("Eintrag %1 steht nicht an seiner Stelle (gefunden: Eintrag %2).").arg(expected).arg(e.seq);
            return v;
        }
        // Changing entry 5's text fails here at 5. Recomputing every later chain would pass
        // verify, and only anchors catch that case.
        if (chainValue(previous, e) != e.chain) {
            v.firstBad = expected;
            v.problem = QStringLiteral("Eintrag %1 wurde verändert (Prüfwert stimmt nicht).").arg(expected);
            return v;
        }
        previous = e.chain;
        ++expected;
    }
    return v;
}

namespace {

const QString kAnchorAction = QStringLiteral("Anker");

QDateTime utcOf(const Entry &e)
{
    // Takes the first 10 characters as the date and characters 11 to 22 as hh:mm:ss.zzz in UTC. A
    // malformed text gives an invalid QDateTime.
    return QDateTime(QDate::fromString(e.utc.left(10), Qt::ISODate),
                     QTime::fromString(e.utc.mid(11, 12), QStringLiteral("hh:mm:ss.zzz")), Qt::UTC);
}

} // namespace

// Returns the last entry's seq and chain, or seq 0 and an empty chain when the journal is missing
// or empty. The server read called with true returns the last entry first.
Anchor current(const QString &dir)
{
    Anchor anchor;
    if (!exists(dir))
        return anchor;
    const QString path = resolvePath(dir, tables::kJournal);
    if (onServer()) {
        const QVector<Entry> last = server::readJournal(dir, tables::kJournal, path, true);
        if (!last.isEmpty()) {
            anchor.seq = last.first().seq;
            anchor.chain = last.first().chain;
        }
        return anchor;
    }
    Connection db = openTableFile(path);
    Statement stmt = prepare(
        db.get(), QStringLiteral("SELECT \"LFDNR\",\"KETTE\" FROM main.data ORDER BY rowid DESC LIMIT 1"), path);
    if (step(stmt.get(), path, QStringLiteral("Lesen")) == SQLITE_ROW) {
        anchor.seq = sqlite3_column_int64(stmt.get(), 0);
        anchor.chain = text(stmt.get(), 1);
    }
    return anchor;
}

QString anchorText(const Anchor &anchor, bool forPaper)
{
    // Paper carries only the first 8 hex digits, in upper case; checkAnchor compares them as a
    // case-insensitive prefix. An empty chain is shown as "-".
    const QString chain = forPaper ? anchor.chain.left(8).toUpper() : anchor.chain;
    return QStringLiteral("Journal: Nr. %1, Prüfwert %2")
        .arg(anchor.seq)
        .arg(chain.isEmpty() ? QStringLiteral("-") : chain);
}

QVector<Anchor> findAnchors(const QString &text, const QString &source, const QDateTime &recorded)
{
    // Accepts 8 to 64 hex digits, so both the paper and the full form are found. A "-" anchor of
    // an empty journal does not match.
    static const QRegularExpression pattern(QStringLiteral("Journal: Nr\\. (\\d+), Prüfwert ([0-9A-Fa-f]{8,64})"));
    QVector<Anchor> anchors;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        anchors.append({m.captured(1).toLongLong(), m.captured(2), source, recorded});
    }
    return anchors;
}

// An empty result means the anchor agrees with the entries, and an anchor with seq 0 or less
// checks nothing.
QString checkAnchor(const QVector<Entry> &entries, const Anchor &anchor)
{
    if (anchor.seq <= 0)
        return {};
    if (anchor.recorded.isValid()) {
        // Rows written after the anchor that began the journal anew or
        // brought an older one back: what lay beyond them is gone lawfully.
        for (const Entry &e : entries) {
            if (e.action != restartAction() && e.action != restoreAction())
                continue;
            // A restart after the anchor was recorded excuses it. A restore excuses it only when
            // the anchor's seq is at least the restore entry's: with a later restore at seq 80, an
            // anchor at 120 is excused and one at 50 is still checked.
            if (utcOf(e) > anchor.recorded && (e.action == restartAction() || anchor.seq >= e.seq))
                return {};
        }
    }
    if (anchor.seq > entries.size())
        return QStringLiteral(
                   "Das Journal endet mit Eintrag %1, %2 nennt aber Eintrag %3: Einträge am Ende wurden entfernt.")
            .arg(entries.size())
            .arg(anchor.source)
            .arg(anchor.seq);
    // Indexing by seq - 1 assumes entries numbered 1..n in order. If the entry found there has
    // another seq, it is reported as altered.
    const Entry &e = entries.at(anchor.seq - 1);
    if (e.seq != anchor.seq || !e.chain.startsWith(anchor.chain, Qt::CaseInsensitive))
        return QStringLiteral(
                   "Eintrag %1 hat nicht den Prüfwert, den %2 nennt: das Journal wurde verändert und neu verkettet.")
            .arg(anchor.seq)
            .arg(anchor.source);
    return {};
}

Anchor recordAnchor(const QString &programDir, const QString &clientNr, const QString &clientDir, const QString &what,
                    const Session *session)
{
    // The client's current anchor is returned even when empty, and its full chain goes into the
    // event text.
    const Anchor anchor = current(clientDir);
    Entry event;
    event.action = kAnchorAction;
    event.table = tables::baseName(tables::kJournal);
    event.key = clientNr;
    event.newValues = what + QStringLiteral("; ") + anchorText(anchor);
    appendEvent(programDir, event, session);
    return anchor;
}

QVector<Anchor> recordedAnchors(const QString &programDir, const QString &clientNr)
{
    QVector<Anchor> anchors;
    if (!exists(programDir))
        return anchors;
    for (const Entry &e : readAll(programDir)) {
        if (e.action != kAnchorAction || e.key != clientNr)
            continue;
        // The source names the entry and the text before its first "; ", and the entry's UTC time
        // becomes the recorded time that checkAnchor's restart rule compares.
        anchors += findAnchors(e.newValues,
                               QStringLiteral("Eintrag %1 im Journal des Programmverzeichnisses (%2)")
                                   .arg(e.seq)
                                   .arg(e.newValues.section(QStringLiteral("; "), 0, 0)),
                               utcOf(e));
    }
    return anchors;
}

QString restartAction()
{
    return QStringLiteral("Neubeginn");
}

QString restoreAction()
{
    return QStringLiteral("Rücklesen");
}

bool isMissingOrEmpty(const QString &dir)
{
    // A missing journal counts as empty too, since current() gives seq 0 for both.
    return current(dir).seq == 0;
}

// Refuses once entries exist; the returned first entry is a restart entry whose new values hold
// the reason.
Entry startNew(const QString &dir, const QString &reason, const Session *session)
{
    if (!isMissingOrEmpty(dir))
        throw StoreError(StoreError::Kind::BadState, resolvePath(dir, tables::kJournal),
                         QStringLiteral("Das Änderungsjournal hat Einträge und wird nicht neu begonnen"));
    Entry first;
    first.action = restartAction();
    first.table = tables::baseName(tables::kJournal);
    first.newValues = reason;
    return appendEvent(dir, first, session);
}

// An empty kasse filter matches any entry. Dates are compared on the local timestamp's day, and
// both bounds are inclusive.
bool matches(const Entry &entry, const Filter &filter)
{
    if (!filter.kasse.isEmpty() && entry.kasse != filter.kasse)
        return false;
    if (filter.from.isValid() || filter.to.isValid()) {
        const QDate day = QDate::fromString(entry.local.left(10), Qt::ISODate);
        if (filter.from.isValid() && day < filter.from)
            return false;
        if (filter.to.isValid() && day > filter.to)
            return false;
    }
    return true;
}

} // namespace quendo::store::journal
