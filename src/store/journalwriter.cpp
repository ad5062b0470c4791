/*
 * Writes journal rows for changes to selected tables into a separate journal table file, or
 * through the server functions when tables live on the server. Each row carries a chain value
 * computed from the previous row's chain, its sequence number and its texts. bindingFor decides
 * whether a table is journaled and which fields form its key, and describe turns one change into
 * the texts of a row. append numbers, chains and queues the row, and inserts queued rows 64 at a
 * time with one statement. inOwnTransaction and flushAppended insert the rest before COMMIT.
 * Table::Impl wraps each change and its journal rows in one transaction, and appendEvent and
 * removeAllJournaled reuse the same pieces.
 */
#include "journalwriter.h"

#include "database.h"
#include "server/pgconnection.h"
#include "server/serverjournal.h"

#include "session.h"
#include "sqlitefile.h"
#include "sqlnames.h"
#include "tableimpl.h"
#include "tablefiles.h"
#include "tables.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace quendo::store {

namespace journal {

namespace {

// Gives the first field whose name matches without letter case, or -1 when none does.
int fieldIndex(const QVector<FieldDef> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Names with no matching field are dropped, so the result may be shorter than names, or empty.
QVector<int> indexes(const QVector<FieldDef> &fields, const QStringList &names)
{
    QVector<int> out;
    for (const QString &n : names) {
        const int i = fieldIndex(fields, n);
        if (i >= 0)
            out.append(i);
    }
    return out;
}

// A value within a millionth of a whole cent gets two decimals. Any other value gets up to six,
// with trailing zeros removed. The dot becomes a decimal comma: 12.5 gives 12,50, 0.125 gives
// 0,125, and 0.1234 gives 0,1234.
QString formatNumber(double v)
{
    // Money reads with two decimals; rates and quarter cents keep theirs.
    const double cents = v * 100.0;
    QString s;
    if (std::fabs(cents - std::round(cents)) < 1e-6) {
        s = QString::number(v, 'f', 2);
    } else {
        s = QString::number(v, 'f', 6);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// formatNumber() of an amount in whole cents below a billion, without the
// general conversion: a save writes two amounts for every changed line.
// Such a value lies within a millionth of a cent of its cents, so its
// correctly rounded two decimals are those cents. False for any other
// value, and for a negative one that rounds to zero (written "-0,00").
bool appendCents(QByteArray &out, double v)
{
    // The negated test also rejects NaN. The limit keeps the cents far inside qint64 and inside
    // the precision the 1e-6 test needs.
    if (!(std::fabs(v) < 1e9))
        return false;
    const double cents = v * 100.0;
    const double whole = std::round(cents);
    // A tiny negative value such as -1e-10 rounds to zero cents but keeps its sign, so it goes to
    // formatNumber, which keeps the minus sign.
    if (!(std::fabs(cents - whole) < 1e-6) || (whole == 0.0 && std::signbit(v)))
        return false;
    const qint64 n = qint64(whole);
    const qint64 units = n < 0 ? -n : n;
    if (n < 0)
        out += '-';
    // For example, -1234.5 gives n = -123450 and units = 123450, written as -1234,50.
    out += QByteArray::number(units / 100);
    out += ',';
    out += char('0' + units % 100 / 10);
    out += char('0' + units % 10);
    return true;
}

// The UTF-8 of text appended to out; the text of a field holds no
// surrogates as a rule, and one that does goes the general way.
void appendUtf8(QByteArray &out, QStringView text)
{
    // Reserves three bytes per UTF-16 unit, the most a unit outside a surrogate pair needs. The
    // loop writes through a raw pointer, and the buffer is trimmed to the bytes written at the
    // end.
    const qsizetype start = out.size();
    out.resize(start + text.size() * 3);
    char *p = out.data() + start;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xc0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            // A surrogate leaves the fast path: the partial bytes are cut off, and Qt converts the
            // whole text instead.
            out.truncate(start);
            out += text.toUtf8();
            return;
        } else {
            *p++ = char(0xe0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3f));
            *p++ = char(0x80 | (c & 0x3f));
        }
    }
    out.truncate(p - out.constData());
}

// The positions of ChainedFields.
enum Text { kUtc, kLocal, kUser, kTerminal, kAction, kTable, kKasse, kKey, kOld, kNew };

// The text of a value as the journal shows it, appended in UTF-8.
void appendValue(QByteArray &out, const FieldDef &field, const Value &v)
{
    // An empty value adds nothing, so a field is never written as a placeholder text.
    if (isNull(v))
        return;
    // Integers are written in plain decimal. A Logical value is written as ja for nonzero and nein
    // for 0.
    if (const auto *n = std::get_if<qint64>(&v)) {
        if (field.type == FieldType::Logical)
            out += *n ? "ja" : "nein";
        else
            out += QByteArray::number(*n);
        return;
    }
    if (const auto *d = std::get_if<double>(&v)) {
        if (!appendCents(out, *d))
            out += formatNumber(*d).toLatin1();
        return;
    }
    const QString &s = std::get<QString>(v);
    // A ten-character Date text in yyyy-MM-dd form is reordered to dd.MM.yyyy. Any other length is
    // written as it is.
    if (field.type == FieldType::Date && s.size() == 10) {
        appendUtf8(out, QStringView(s).mid(8, 2));
        out += '.';
        appendUtf8(out, QStringView(s).mid(5, 2));
        out += '.';
        appendUtf8(out, QStringView(s).left(4));
        return;
    }
    appendUtf8(out, s);
}

// "; " separates the fields, so the separator and the escape in a value are
// escaped; a line break would split a printed row. All four are single
// bytes that no multi-byte UTF-8 sequence contains.
void appendEscaped(QByteArray &out, QByteArrayView value)
{
    // Backslash and semicolon get a leading backslash, a newline becomes the two characters \n,
    // and a carriage return is dropped. For example, a;b is written as a\;b.
    for (const char c : value) {
        if (c == '\\' || c == ';')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
}

void appendField(QByteArray &out, const Binding &b, const FieldDef &field, int i, const Value &v)
{
    if (!out.isEmpty())
        out += "; ";
    // Uses the binding's cached UTF-8 name when there is one for i, and otherwise converts the
    // name afresh.
    out += i < b.namesUtf8.size() ? b.namesUtf8.at(i) : field.name.toUtf8();
    out += '=';
    // A masked field shows *** in both the old and the new text. A change to it is therefore still
    // recorded, without its value.
    if (i < b.masked.size() && b.masked.at(i)) {
        out += "***";
        return;
    }
    // Written in place, and escaped afresh only when it needs it.
    const qsizetype start = out.size();
    appendValue(out, field, v);
    const auto special = [](char c) { return c == '\\' || c == ';' || c == '\n' || c == '\r'; };
    // The value is appended raw first. Only when it holds one of the four special bytes is it cut
    // out and appended again escaped.
    if (std::any_of(out.cbegin() + start, out.cend(), special)) {
        const QByteArray text = out.mid(start);
        out.truncate(start);
        appendEscaped(out, text);
    }
}

// "yyyy-MM-ddThh:mm:ss.zzz" of the wall time ms milliseconds after the epoch.
QByteArray stampText(qint64 ms)
{
    // Builds the text from the UTC date and time parts with a fixed-width format. stamp() passes a
    // moment already shifted by the offset to get the local text.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    const QDate d = t.date();
    const QTime h = t.time();
    char text[40];
    // The buffer of 40 bytes holds the 23 characters of the format with room to spare. n is the
    // number of characters written, without the terminator.
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year(), d.month(), d.day(),
                                h.hour(), h.minute(), h.second(), h.msec());
    return QByteArray(text, n);
}

} // namespace

// The moment in UTC and local time. A save writes thousands of rows within
// a few milliseconds; the texts are made once per millisecond, and the
// local time's offset once per minute, as turning a moment into local time
// asks the system for the time zone every time. Offsets are whole minutes,
// so a minute never spans a change of offset.
void stamp(QByteArray &utc, QByteArray &local)
{
    // These caches are per thread, so threads never share or lock them.
    thread_local qint64 lastMs = -1;
    thread_local qint64 offsetMinute = -1;
    thread_local qint64 offsetMs = 0;
    thread_local QByteArray lastUtc;
    thread_local QByteArray lastLocal;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms != lastMs) {
        // The offset is taken at the start of the current minute, which the integer division
        // finds.
        const qint64 minute = ms / 60000;
        if (minute != offsetMinute) {
            offsetMs =
                qint64(QDateTime::fromMSecsSinceEpoch(minute * 60000, Qt::UTC).toLocalTime().offsetFromUtc()) * 1000;
            offsetMinute = minute;
        }
        lastUtc = stampText(ms);
        // The local text is the UTC text of the moment shifted by the cached offset, so no
        // time-zone lookup happens per call.
        lastLocal = stampText(ms + offsetMs);
        lastMs = ms;
    }
    utc = lastUtc;
    local = lastLocal;
}

// Who acts: the actor of session, or without a session an empty user (as
// before a login) at this machine. The UTF-8 of the last actor is kept.
void nameActor(const Session *session, QByteArray &user, QByteArray &terminal)
{
    thread_local QString lastUser;
    thread_local QString lastTerminal;
    thread_local QByteArray userUtf8;
    thread_local QByteArray terminalUtf8;
    // A default Session supplies the actor when session is null.
    const Session nobody;
    const Session &actor = session ? *session : nobody;
    const QString u = actor.actorUser();
    const QString t = actor.actorTerminal();
    // The text is converted to UTF-8 again only when the user or the terminal differs from the
    // last call on this thread.
    if (u != lastUser) {
        lastUser = u;
        userUtf8 = u.toUtf8();
    }
    if (t != lastTerminal) {
        lastTerminal = t;
        terminalUtf8 = t.toUtf8();
    }
    user = userUtf8;
    terminal = terminalUtf8;
}

std::optional<Binding> bindingFor(const QString &dir, const QString &tableName, const QVector<FieldDef> &fields)
{
    // Only the file name of tableName counts, reduced by tables::baseName, and all comparisons
    // ignore letter case.
    const QString base = tables::baseName(QFileInfo(tableName).fileName());
    auto is = [&base](QLatin1String name) { return base.compare(tables::baseName(name), Qt::CaseInsensitive) == 0; };

    Binding b;
    // The first pattern matches Kasse_Bu tables: its digits become the fixed kasse text, so
    // Kasse_Bu12_AT gives 12, and INTNR is the key. The second pattern matches Kasse_Kassen tables
    // with four digits: Nummer is both the key and the source of each row's kasse text.
    static const QRegularExpression lines(QStringLiteral("^Kasse_Bu(\\d+)(_AT)?$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression registers(QStringLiteral("^Kasse_Kassen\\d{4}$"), QRegularExpression::CaseInsensitiveOption);
    if (const auto m = lines.match(base); m.hasMatch()) {
        b.kasse = m.captured(1);
        b.keyFields = indexes(fields, {QStringLiteral("INTNR")});
    } else if (registers.match(base).hasMatch()) {
        b.kasseField = fieldIndex(fields, QStringLiteral("Nummer"));
        b.keyFields = {b.kasseField};
    } else if (is(tables::kKonten) || is(tables::kKst) || is(tables::kKtr)) {
        b.keyFields = indexes(fields, {QStringLiteral("KTONR")});
    } else if (is(tables::kSteuer)) {
        b.keyFields = indexes(fields, {QStringLiteral("Nummer")});
    } else if (is(tables::kUser) || is(tables::kProfile)) {
        b.keyFields = indexes(fields, {QStringLiteral("INTNR")});
    } else if (is(tables::kUser2)) {
        b.keyFields = indexes(fields, {QStringLiteral("USERID")});
    } else if (is(tables::kUserId)) {
        b.keyFields = indexes(fields, {QStringLiteral("Mandant"), QStringLiteral("USERID")});
    } else {
        return std::nullopt;
    }
    // The register case uses fieldIndex directly, so a missing Nummer field leaves -1 here.
    // Removing it keeps describe from indexing with -1.
    if (b.keyFields.contains(-1))
        b.keyFields.removeAll(-1);
    // Looked for last: most tables a program opens are not journaled at all.
    b.journalPath = resolvePath(dir, tables::kJournal);
    // With no journal file in dir, no table is journaled, whatever its name.
    if (!tableExists(dir, tables::kJournal))
        return std::nullopt;
    b.table = base;
    b.tableUtf8 = base.toUtf8();
    b.kasseUtf8 = b.kasse.toUtf8();
    for (const FieldDef &f : fields)
        b.namesUtf8.append(f.name.toUtf8());
    // Only the PASS field of the kUser table is masked. Every other field, in every other table,
    // is written with its value.
    b.masked.fill(false, fields.size());
    if (is(tables::kUser)) {
        const int pass = fieldIndex(fields, QStringLiteral("PASS"));
        if (pass >= 0)
            b.masked[pass] = true;
    }
    return b;
}

void describe(const Binding &b, const QVector<FieldDef> &fields, Action action, const QVector<Value> *before,
              const QVector<Value> *after, ChainedFields &texts)
{
    // Indexed by int(action), so the array must follow the order Insert, Change, Delete. The texts
    // are built once.
    static const QByteArray actions[] = {actionText(Action::Insert).toUtf8(), actionText(Action::Change).toUtf8(),
                                         actionText(Action::Delete).toUtf8()};
    // The key and kasse come from the new row, or from the old row for a delete.
    const QVector<Value> &row = after ? *after : *before;
    texts[kAction] = actions[int(action)];
    texts[kTable] = b.tableUtf8;
    QByteArray &kasse = texts[kKasse];
    kasse.clear();
    if (b.kasseField >= 0)
        appendValue(kasse, fields.at(b.kasseField), row.at(b.kasseField));
    else
        kasse = b.kasseUtf8;
    QByteArray &key = texts[kKey];
    // The key is the fixed kasse text followed by the key fields, joined by '/'. Kasse_Bu12 with
    // INTNR 7 gives 12/7. A register table with Nummer 3 gives 3, because no fixed text comes
    // first.
    key = b.kasseUtf8;
    bool first = b.kasseUtf8.isEmpty();
    for (int i : b.keyFields) {
        if (!first)
            key += '/';
        first = false;
        appendValue(key, fields.at(i), row.at(i));
    }
    QByteArray &oldValues = texts[kOld];
    QByteArray &newValues = texts[kNew];
    oldValues.clear();
    newValues.clear();
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields.at(i);
        // An insert lists its non-empty new values and a delete its non-empty old values. A change
        // lists, in both texts, only the fields that differs() reports. An insert needs after, a
        // delete needs before, and a change needs both.
        switch (action) {
        case Action::Insert:
            if (!isNull(after->at(i)))
                appendField(newValues, b, f, i, after->at(i));
            break;
        case Action::Delete:
            if (!isNull(before->at(i)))
                appendField(oldValues, b, f, i, before->at(i));
            break;
        case Action::Change: {
            if (differs(before->at(i), after->at(i))) {
                appendField(oldValues, b, f, i, before->at(i));
                appendField(newValues, b, f, i, after->at(i));
            }
            break;
        }
        }
    }
}

// Holds the quoted journal columns, built once. The statements here bind twelve values, so the
// journal definition must have exactly that many fields.
const QString &columnList()
{
    static const QString list = [] {
        QStringList cols;
        for (const FieldDef &f : tables::journal().fields)
            cols.append(quoteIdentifier(f.name));
        return cols.join(QLatin1Char(','));
    }();
    return list;
}

} // namespace journal

using namespace sqlitefile;

// Attaches the journal file once to the table's own connection as jrnl, with its cache size. Only
// when the working connection is that same one do the journal rows go to schema jrnl.
void Table::Impl::attachJournalOnOwn()
{
    if (journalOnOwn)
        return;
    Statement stmt = prepare(own.get(), QStringLiteral("ATTACH DATABASE ? AS jrnl"), journal->journalPath);
    bindText(stmt.get(), 1, journal->journalPath, journal->journalPath);
    step(stmt.get(), journal->journalPath, QStringLiteral("Änderungsjournal öffnen"));
    exec(own.get(), QStringLiteral("PRAGMA jrnl.cache_size=%1").arg(journal::kCacheKiB), journal->journalPath,
         QStringLiteral("Änderungsjournal öffnen"));
    journalOnOwn = true;
    if (db == own.get())
        journalSchema = QStringLiteral("jrnl");
}

void Table::Impl::journaled(const std::function<void()> &change, const QVector<FieldDef> &fields, journal::Action action,
                            const QVector<Value> *before, const QVector<Value> *after)
{
    // Without a binding, the change runs alone and writes no journal row.
    if (!journal) {
        change();
        return;
    }
    // The change runs first, so a change that throws writes no journal row. Both parts share the
    // transaction that withJournal provides.
    withJournal([&] {
        change();
        writeJournal(fields, action, before, after);
    });
}

void Table::Impl::withJournal(const std::function<void()> &work)
{
    if (server)
        return server::inTransaction(path, work);
    // Zero means a transaction is already open on db. The journal must then be reachable through
    // journalSchema, or the rows would land outside that transaction, so this case throws.
    if (sqlite3_get_autocommit(db) == 0) {
        // Inside a transaction the journal lands with everything else.
        if (journalSchema.isEmpty())
            throw StoreError(StoreError::Kind::BadState, path,
                             QStringLiteral("Das Änderungsjournal ist nicht Teil der Transaktion"));
        work();
        return;
    }
    // A change on its own: it and its journal rows in one transaction.
    attachJournalOnOwn();
    // Outside a transaction the journal is attached first, because SQLite refuses ATTACH inside
    // one. Only then do the change and its rows run in one transaction.
    journal::inOwnTransaction(db, path, work);
}

void Table::Impl::writeJournal(const QVector<FieldDef> &fields, journal::Action action, const QVector<Value> *before,
                               const QVector<Value> *after)
{
    if (server) {
        server::appendJournal(*journal, session, fields, action, before, after);
        return;
    }
    // The local form passes the table's statement cache, so repeated journal statements are
    // prepared once.
    journal::append(
        db, [this](const QString &sql) { return statement(sql); }, journalSchema, *journal, session, fields, action,
        before, after);
}

namespace journal {

namespace {

// A journal row made but not inserted yet: a save inserts its rows many at
// a time with one statement, and the rest just before it commits.
struct PendingRow
{
    qint64 seq;
    ChainedFields texts;
    // The chain value of this row, which the next row's chain is computed from.
    QByteArray chain;
};

struct Appended
{
    // Keyed by connection and schema. It remembers the last sequence number and chain written or
    // queued, so the next row need not read the journal table, and it holds the rows not inserted
    // yet.
    sqlite3 *db;
    QString schema;
    QString path; // the journal's, for messages
    qint64 seq;
    QByteArray chain;
    std::vector<PendingRow> pending;
};

// At twelve values per row, a full batch binds 768 parameters.
constexpr int kRowsPerInsert = 64;

// Few connections write at once; a short list is all it takes.
thread_local std::vector<Appended> appended;

// A linear search, because the list holds an entry only per connection and schema that wrote
// during the current transaction.
Appended *lastAppended(sqlite3 *db, const QString &schema)
{
    for (Appended &a : appended)
        if (a.db == db && a.schema == schema)
            return &a;
    return nullptr;
}

// Builds one VALUES group of twelve marks per row. With rows = 2 it gives two groups separated by
// a comma.
QString insertSql(const QString &schema, int rows)
{
    QString sql = QStringLiteral("INSERT INTO ") + schema + QStringLiteral(".data(") + columnList() +
                  QStringLiteral(") VALUES");
    for (int i = 0; i < rows; ++i)
        sql += i == 0 ? QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?)") : QStringLiteral(",(?,?,?,?,?,?,?,?,?,?,?,?)");
    return sql;
}

// Binds text that stays as it is until the statement has run, uncopied.
void bindHeld(sqlite3_stmt *stmt, int index, const QByteArray &utf8, const QString &path)
{
    // SQLITE_STATIC means SQLite keeps the pointer and does not copy the bytes. utf8 must
    // therefore stay unchanged until the statement is reset.
    const int rc =
        sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        raise(sqlite3_db_handle(stmt), rc, path, QStringLiteral("Wert übergeben"),
              QString::fromUtf8(sqlite3_sql(stmt)));
}

void insertPending(sqlite3_stmt *insert, const Appended &a)
{
    // k runs on across rows, so row r, counted from 0, takes parameters 12r+1 to 12r+12.
    int k = 1;
    for (const PendingRow &row : a.pending) {
        bindInt64(insert, k++, row.seq, a.path);
        for (const QByteArray &t : row.texts)
            bindHeld(insert, k++, t, a.path);
        bindHeld(insert, k++, row.chain, a.path);
    }
    // The rows' texts go once the statement has run: it keeps no pointer to them.
    struct Unbind
    {
        sqlite3_stmt *stmt;
        // The destructor runs even when step throws. It resets the statement and clears its
        // bindings before the caller clears the pending rows that those bindings point into.
        ~Unbind()
        {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } unbind{insert};
    step(insert, a.path, QStringLiteral("Änderungsjournal schreiben"));
}

} // namespace

// Drops the cached number, chain and queued rows for db, so nothing from an earlier or failed
// transaction carries into the next one.
void forgetAppended(sqlite3 *db)
{
    std::erase_if(appended, [db](const Appended &a) { return a.db == db; });
}

// Inserts each schema's leftover rows with a statement sized to their exact count, prepared anew
// for each flush.
void flushAppended(sqlite3 *db)
{
    for (Appended &a : appended) {
        if (a.db != db || a.pending.empty())
            continue;
        Statement insert = prepare(db, insertSql(a.schema, int(a.pending.size())), a.path);
        insertPending(insert.get(), a);
        a.pending.clear();
    }
}

void inOwnTransaction(sqlite3 *db, const QString &path, const std::function<void()> &work)
{
    // IMMEDIATE takes the write lock at once, so no other writer can add journal rows between
    // reading the last row and inserting the next.
    exec(db, QStringLiteral("BEGIN IMMEDIATE"), path, QStringLiteral("Änderungen speichern"));
    forgetAppended(db);
    try {
        work();
        // Queued rows go in before COMMIT, so they belong to the same transaction as the change.
        flushAppended(db);
        exec(db, QStringLiteral("COMMIT"), path, QStringLiteral("Änderungen speichern"));
    } catch (...) {
        // Rolls back only if the transaction is still open. The ROLLBACK result is ignored so that
        // the original exception is the one rethrown.
        if (sqlite3_get_autocommit(db) == 0)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        forgetAppended(db);
        throw;
    }
    forgetAppended(db);
}

void append(sqlite3 *db, const StatementSource &statement, const QString &schema, const Binding &binding,
            const Session *session, const QVector<FieldDef> &fields, Action action, const QVector<Value> *before,
            const QVector<Value> *after)
{
    const QString &jpath = binding.journalPath;
    qint64 previousSeq = 0;
    QByteArray previousChain;
    // Takes the previous number and chain from the cache when possible. Otherwise it reads the
    // journal's last row by rowid, and an empty journal starts at 1 with an empty chain.
    Appended *last = lastAppended(db, schema);
    if (last) {
        previousSeq = last->seq;
        previousChain = last->chain;
    } else {
        sqlite3_stmt *last = statement(QStringLiteral("SELECT \"LFDNR\",\"KETTE\" FROM ") + schema +
                                       QStringLiteral(".data ORDER BY rowid DESC LIMIT 1"));
        StmtReset reset(last);
        if (step(last, jpath, QStringLiteral("Änderungsjournal lesen")) == SQLITE_ROW) {
            previousSeq = sqlite3_column_int64(last, 0);
            // The bytes are copied because the reset at the end of this block invalidates the
            // column text.
            previousChain =
                QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(last, 1)), sqlite3_column_bytes(last, 1));
        }
    }
    // Every text is made in UTF-8 once: hashed and stored as it is.
    const qint64 seq = previousSeq + 1;
    ChainedFields texts;
    stamp(texts[kUtc], texts[kLocal]);
    nameActor(session, texts[kUser], texts[kTerminal]);
    describe(binding, fields, action, before, after, texts);
    // The chain covers the previous chain, this row's number and all ten texts, so any later
    // change to an earlier row would change every chain after it.
    const QByteArray chain = chainOf(previousChain, seq, texts);

    if (!last)
        last = &appended.emplace_back(Appended{db, schema, jpath, 0, {}, {}});
    last->seq = seq;
    last->chain = chain;
    last->pending.push_back({seq, std::move(texts), chain});
    // Fewer than 64 queued rows wait for a later call or for flushAppended before COMMIT.
    if (last->pending.size() < kRowsPerInsert)
        return;
    // The text is made once per schema; the statement comes from the cache.
    thread_local QHash<QString, QString> batchSql;
    // The SQL text is cached per schema on this thread. The statement callback caches the prepared
    // statement for that text.
    auto sql = batchSql.find(schema);
    if (sql == batchSql.end())
        sql = batchSql.insert(schema, insertSql(schema, kRowsPerInsert));
    sqlite3_stmt *insert = statement(*sql);
    StmtReset reset(insert);
    insertPending(insert, *last);
    last->pending.clear();
}

// Writes one standalone entry straight into the journal file, outside any table change, and
// creates the file if needed. The number, times, actor and chain are filled in inside the
// transaction and returned with the entry.
Entry appendEvent(const QString &dir, const Entry &event, const Session *session)
{
    createIfMissing(dir);
    const QString path = resolvePath(dir, tables::kJournal);
    if (onServer())
        return server::appendEvent(path, event, session);
    Connection db = openTableFile(path);
    Entry e = event;
    inOwnTransaction(db.get(), path, [&] {
        QString previousChain;
        e.seq = 1;
        {
            Statement last =
                prepare(db.get(),
                        QStringLiteral("SELECT \"LFDNR\",\"KETTE\" FROM main.data ORDER BY rowid DESC LIMIT 1"), path);
            if (step(last.get(), path, QStringLiteral("Änderungsjournal lesen")) == SQLITE_ROW) {
                e.seq = sqlite3_column_int64(last.get(), 0) + 1;
                previousChain = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(last.get(), 1)));
            }
        }
        QByteArray utc, local, user, terminal;
        stamp(utc, local);
        nameActor(session, user, terminal);
        e.utc = QString::fromUtf8(utc);
        e.local = QString::fromUtf8(local);
        e.user = QString::fromUtf8(user);
        e.terminal = QString::fromUtf8(terminal);
        // Uses chainValue over the QString form of the entry, unlike the byte-based chainOf used
        // by append.
        e.chain = chainValue(previousChain, e);
        Statement insert = prepare(db.get(),
                                   QStringLiteral("INSERT INTO main.data(") + columnList() +
                                       QStringLiteral(") VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
                                   path);
        bindInt64(insert.get(), 1, e.seq, path);
        // The eleven texts are bound to parameters 2 to 12, in the column order after the sequence
        // number.
        const QString *texts[] = {&e.utc,   &e.local, &e.user,      &e.terminal,  &e.action, &e.table,
                                  &e.kasse, &e.key,   &e.oldValues, &e.newValues, &e.chain};
        int k = 2;
        for (const QString *t : texts)
            bindText(insert.get(), k++, *t, path);
        step(insert.get(), path, QStringLiteral("Änderungsjournal schreiben"));
    });
    return e;
}

// Empties tableName in one transaction and returns how many rows it held. When journalName maps to
// a binding, each row first gets a Delete journal row.
int removeAllJournaled(const QString &dir, const QString &tableName, const QString &journalName, const Session *session)
{
    const QString path = resolvePath(dir, tableName);
    if (onServer()) {
        server::ServerTable table(dir, tableName, path);
        const std::optional<Binding> binding = bindingFor(dir, journalName, table.definition().fields);
        int removed = 0;
        server::inTransaction(path, [&] {
            const auto rows = table.rows();
            if (binding)
                for (const auto &row : rows)
                    server::appendJournal(*binding, session, table.definition().fields, Action::Delete, &row.second, nullptr);
            table.removeAll();
            removed = int(rows.size());
        });
        return removed;
    }
    Connection db = openTableFile(path);
    const TableDef def = readDefinition(db.get(), QStringLiteral("main"), path);
    const std::optional<Binding> binding = bindingFor(dir, journalName, def.fields);
    // Declared after the connection: the statements go first.
    std::unordered_map<QString, Statement> statements;
    // Caches prepared statements by SQL text, so append reuses its statements for every row.
    auto statement = [&](const QString &sql) {
        auto it = statements.find(sql);
        if (it == statements.end())
            it = statements.emplace(sql, prepare(db.get(), sql, path)).first;
        return it->second.get();
    };
    if (binding) {
        // Attached before inOwnTransaction starts, because ATTACH is refused inside a transaction.
        Statement attach = prepare(db.get(), QStringLiteral("ATTACH DATABASE ? AS jrnl"), binding->journalPath);
        bindText(attach.get(), 1, binding->journalPath, binding->journalPath);
        step(attach.get(), binding->journalPath, QStringLiteral("Änderungsjournal öffnen"));
    }
    QStringList cols;
    for (const FieldDef &f : def.fields)
        cols.append(quoteIdentifier(f.name));
    int removed = 0;
    inOwnTransaction(db.get(), path, [&] {
        QVector<QVector<Value>> rows;
        {
            sqlite3_stmt *all = statement(QStringLiteral("SELECT ") + cols.join(QLatin1Char(','))
                                          + QStringLiteral(" FROM main.data ORDER BY rowid"));
            StmtReset reset(all);
            // All rows are read before any journal row is written, so the journal inserts never
            // interleave with this query.
            while (step(all, path, QStringLiteral("Lesen")) == SQLITE_ROW)
                rows.append(rowValues(all, def.fields));
        }
        if (binding)
            for (const QVector<Value> &row : std::as_const(rows))
                append(db.get(), statement, QStringLiteral("jrnl"), *binding, session, def.fields, Action::Delete, &row,
                       nullptr);
        // Runs after the journal rows and in the same transaction, so a failure anywhere rolls
        // back both the delete and its journal rows.
        exec(db.get(), QStringLiteral("DELETE FROM main.data"), path, QStringLiteral("Tabelle leeren"));
        removed = int(rows.size());
    });
    return removed;
}

} // namespace journal

} // namespace quendo::store
