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

#include <cmath>
#include <vector>

namespace quendo::store {

namespace journal {

namespace {

int fieldIndex(const QVector<FieldDef> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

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

QString formatValue(const FieldDef &field, const Value &v)
{
    if (isNull(v))
        return {};
    if (const auto *n = std::get_if<qint64>(&v)) {
        if (field.type == FieldType::Logical)
            return *n ? QStringLiteral("ja") : QStringLiteral("nein");
        return QString::number(*n);
    }
    if (const auto *d = std::get_if<double>(&v))
        return formatNumber(*d);
    const QString &s = std::get<QString>(v);
    if (field.type == FieldType::Date && s.size() == 10)
        return s.mid(8, 2) + QLatin1Char('.') + s.mid(5, 2) + QLatin1Char('.') + s.left(4);
    return s;
}

// "; " separates the fields, so the separator and the escape in a value are
// escaped; a line break would split a printed row.
void appendEscaped(QString &out, const QString &value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(';'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c != QLatin1Char('\r'))
            out += c;
    }
}

void appendField(QString &out, const Binding &b, const FieldDef &field, int i, const Value &v)
{
    if (!out.isEmpty())
        out += QStringLiteral("; ");
    out += field.name;
    out += QLatin1Char('=');
    if (i < b.masked.size() && b.masked.at(i))
        out += QStringLiteral("***");
    else
        appendEscaped(out, formatValue(field, v));
}

} // namespace

// The moment in UTC and local time. A save writes thousands of rows within
// a few milliseconds; the texts are made once per millisecond, as turning a
// moment into local time asks the system for the time zone every time.
void stamp(QString &utc, QString &local)
{
    thread_local qint64 lastMs = -1;
    thread_local QString lastUtc;
    thread_local QString lastLocal;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms != lastMs) {
        static const QString format = QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz");
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        lastUtc = now.toString(format);
        lastLocal = now.toLocalTime().toString(format);
        lastMs = ms;
    }
    utc = lastUtc;
    local = lastLocal;
}

// Who acts: the actor of session, or without a session an empty user (as
// before a login) at this machine.
void nameActor(const Session *session, Entry &e)
{
    const Session nobody;
    const Session &actor = session ? *session : nobody;
    e.user = actor.actorUser();
    e.terminal = actor.actorTerminal();
}

std::optional<Binding> bindingFor(const QString &dir, const QString &tableName, const QVector<FieldDef> &fields)
{
    const QString base = tables::baseName(QFileInfo(tableName).fileName());
    auto is = [&base](QLatin1String name) { return base.compare(tables::baseName(name), Qt::CaseInsensitive) == 0; };

    Binding b;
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
    if (b.keyFields.contains(-1))
        b.keyFields.removeAll(-1);
    // Looked for last: most tables a program opens are not journaled at all.
    b.journalPath = resolvePath(dir, tables::kJournal);
    if (!tableExists(dir, tables::kJournal))
        return std::nullopt;
    b.table = base;
    b.masked.fill(false, fields.size());
    if (is(tables::kUser)) {
        const int pass = fieldIndex(fields, QStringLiteral("PASS"));
        if (pass >= 0)
            b.masked[pass] = true;
    }
    return b;
}

void describe(const Binding &b, const QVector<FieldDef> &fields, Action action, const QVector<Value> *before,
              const QVector<Value> *after, Entry &e)
{
    const QVector<Value> &row = after ? *after : *before;
    e.action = actionText(action);
    e.table = b.table;
    e.kasse = b.kasseField >= 0 ? formatValue(fields.at(b.kasseField), row.at(b.kasseField)) : b.kasse;
    QStringList key;
    if (!b.kasse.isEmpty())
        key.append(b.kasse);
    for (int i : b.keyFields)
        key.append(formatValue(fields.at(i), row.at(i)));
    e.key = key.join(QLatin1Char('/'));
    e.oldValues.clear();
    e.newValues.clear();
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields.at(i);
        switch (action) {
        case Action::Insert:
            if (!isNull(after->at(i)))
                appendField(e.newValues, b, f, i, after->at(i));
            break;
        case Action::Delete:
            if (!isNull(before->at(i)))
                appendField(e.oldValues, b, f, i, before->at(i));
            break;
        case Action::Change: {
            if (differs(before->at(i), after->at(i))) {
                appendField(e.oldValues, b, f, i, before->at(i));
                appendField(e.newValues, b, f, i, after->at(i));
            }
            break;
        }
        }
    }
}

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

void Table::Impl::attachJournalOnOwn()
{
    if (journalOnOwn)
        return;
    Statement stmt = prepare(own.get(), QStringLiteral("ATTACH DATABASE ? AS jrnl"), journal->journalPath);
    bindText(stmt.get(), 1, journal->journalPath, journal->journalPath);
    step(stmt.get(), journal->journalPath, QStringLiteral("Änderungsjournal öffnen"));
    journalOnOwn = true;
    if (db == own.get())
        journalSchema = QStringLiteral("jrnl");
}

void Table::Impl::journaled(const std::function<void()> &change, const QVector<FieldDef> &fields, journal::Action action,
                            const QVector<Value> *before, const QVector<Value> *after)
{
    if (!journal) {
        change();
        return;
    }
    withJournal([&] {
        change();
        writeJournal(fields, action, before, after);
    });
}

void Table::Impl::withJournal(const std::function<void()> &work)
{
    if (server)
        return server::inTransaction(path, work);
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
    journal::inOwnTransaction(db, path, work);
}

void Table::Impl::writeJournal(const QVector<FieldDef> &fields, journal::Action action, const QVector<Value> *before,
                               const QVector<Value> *after)
{
    if (server) {
        server::appendJournal(*journal, session, fields, action, before, after);
        return;
    }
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
    QByteArray chain;
};

struct Appended
{
    sqlite3 *db;
    QString schema;
    QString path; // the journal's, for messages
    qint64 seq;
    QByteArray chain;
    std::vector<PendingRow> pending;
};

constexpr int kRowsPerInsert = 64;

// Few connections write at once; a short list is all it takes.
thread_local std::vector<Appended> appended;

Appended *lastAppended(sqlite3 *db, const QString &schema)
{
    for (Appended &a : appended)
        if (a.db == db && a.schema == schema)
            return &a;
    return nullptr;
}

QString insertSql(const QString &schema, int rows)
{
    QString sql = QStringLiteral("INSERT INTO ") + schema + QStringLiteral(".data(") + columnList() +
                  QStringLiteral(") VALUES");
    for (int i = 0; i < rows; ++i)
        sql += i == 0 ? QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?)") : QStringLiteral(",(?,?,?,?,?,?,?,?,?,?,?,?)");
    return sql;
}

void insertPending(sqlite3_stmt *insert, const Appended &a)
{
    int k = 1;
    for (const PendingRow &row : a.pending) {
        bindInt64(insert, k++, row.seq, a.path);
        for (const QByteArray &t : row.texts)
            bindUtf8(insert, k++, t, a.path);
        bindUtf8(insert, k++, row.chain, a.path);
    }
    step(insert, a.path, QStringLiteral("Änderungsjournal schreiben"));
}

} // namespace

void forgetAppended(sqlite3 *db)
{
    std::erase_if(appended, [db](const Appended &a) { return a.db == db; });
}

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
    exec(db, QStringLiteral("BEGIN IMMEDIATE"), path, QStringLiteral("Änderungen speichern"));
    forgetAppended(db);
    try {
        work();
        flushAppended(db);
        exec(db, QStringLiteral("COMMIT"), path, QStringLiteral("Änderungen speichern"));
    } catch (...) {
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
            previousChain =
                QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(last, 1)), sqlite3_column_bytes(last, 1));
        }
    }
    Entry e;
    e.seq = previousSeq + 1;
    stamp(e.utc, e.local);
    nameActor(session, e);
    describe(binding, fields, action, before, after, e);
    // Each text is turned into UTF-8 once: hashed and stored as it is.
    ChainedFields texts = chainedFields(e);
    const QByteArray chain = chainOf(previousChain, e.seq, texts);

    if (!last)
        last = &appended.emplace_back(Appended{db, schema, jpath, 0, {}, {}});
    last->seq = e.seq;
    last->chain = chain;
    last->pending.push_back({e.seq, std::move(texts), chain});
    if (last->pending.size() < kRowsPerInsert)
        return;
    // The text is made once per schema; the statement comes from the cache.
    thread_local QHash<QString, QString> batchSql;
    auto sql = batchSql.find(schema);
    if (sql == batchSql.end())
        sql = batchSql.insert(schema, insertSql(schema, kRowsPerInsert));
    sqlite3_stmt *insert = statement(*sql);
    StmtReset reset(insert);
    insertPending(insert, *last);
    last->pending.clear();
}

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
        stamp(e.utc, e.local);
        nameActor(session, e);
        e.chain = chainValue(previousChain, e);
        Statement insert = prepare(db.get(),
                                   QStringLiteral("INSERT INTO main.data(") + columnList() +
                                       QStringLiteral(") VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
                                   path);
        bindInt64(insert.get(), 1, e.seq, path);
        const QString *texts[] = {&e.utc,   &e.local, &e.user,      &e.terminal,  &e.action, &e.table,
                                  &e.kasse, &e.key,   &e.oldValues, &e.newValues, &e.chain};
        int k = 2;
        for (const QString *t : texts)
            bindText(insert.get(), k++, *t, path);
        step(insert.get(), path, QStringLiteral("Änderungsjournal schreiben"));
    });
    return e;
}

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
    auto statement = [&](const QString &sql) {
        auto it = statements.find(sql);
        if (it == statements.end())
            it = statements.emplace(sql, prepare(db.get(), sql, path)).first;
        return it->second.get();
    };
    if (binding) {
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
            while (step(all, path, QStringLiteral("Lesen")) == SQLITE_ROW)
                rows.append(rowValues(all, def.fields));
        }
        if (binding)
            for (const QVector<Value> &row : std::as_const(rows))
                append(db.get(), statement, QStringLiteral("jrnl"), *binding, session, def.fields, Action::Delete, &row,
                       nullptr);
        exec(db.get(), QStringLiteral("DELETE FROM main.data"), path, QStringLiteral("Tabelle leeren"));
        removed = int(rows.size());
    });
    return removed;
}

} // namespace journal

} // namespace quendo::store
