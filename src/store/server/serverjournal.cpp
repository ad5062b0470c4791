/*
 * Writes journal rows to server tables, each chained to the row before it through journal::chainOf
 * over its sequence number and texts, and reads them back. appendTexts is the only writer. Once
 * per transaction and journal it takes an advisory lock and reads the last LFDNR and KETTE, then
 * keeps both in a process-wide map keyed by table, so later rows of the same transaction chain
 * from memory. appendJournal runs in whatever transaction its caller has open, while appendEvent
 * opens one itself when none is open.
 */
#include "serverjournal.h"

#include "pgconnection.h"
#include "servercatalogue.h"

#include "store/tables.h"

#include <QFileInfo>
#include <QHash>

namespace quendo::store::server {

namespace {

// transaction holds the connection's transactionNumber at the time seq and chain were read; any
// other number marks them stale.
struct Last
{
    quint64 transaction = 0;
    qint64 seq = 0;
    QByteArray chain;
};

// The last row written per journal in the current transaction: the next
// row need not read it back.
QHash<QString, Last> &lastWritten()
{
    static QHash<QString, Last> map;
    return map;
}

// The chained fields in their order (see ChainedFields).
enum Chained { kUtc, kLocal, kUser, kTerminal };

// Chains a row of texts to the journal's last row and inserts it; returns
// its number and chain value.
std::pair<qint64, QByteArray> appendTexts(const QString &journalPath, const journal::ChainedFields &texts)
{
    Connection &c = connection();
    const QFileInfo where(journalPath);
    const QString table = qualifiedName(where.absolutePath(), where.fileName());
    Last &last = lastWritten()[table];
    // A new transaction number forces a fresh read, because rows written by other stations in
    // between, or rows rolled back, would make the cached values wrong.
    if (last.transaction != c.transactionNumber()) {
        // Stations append one after the other: the lock is held to the end
        // of the transaction, so the row read here stays the last one.
        c.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext($1))"), {Value{table}}, journalPath,
               QStringLiteral("Änderungsjournal schreiben"));
        const Result r =
            c.exec(QStringLiteral("SELECT \"LFDNR\",\"KETTE\" FROM ") + table + QStringLiteral(" ORDER BY ") +
                       quoted(rowIdColumn(tables::journal())) + QStringLiteral(" DESC LIMIT 1"),
                   journalPath, QStringLiteral("Änderungsjournal lesen"));
        last.transaction = c.transactionNumber();
        // An empty journal starts at sequence 1 with an empty previous chain.
        last.seq = r.rows() ? r.int64(0, 0) : 0;
        last.chain = r.rows() ? r.bytes(0, 1) : QByteArray();
    }
    const qint64 seq = last.seq + 1;
    const QByteArray chain = journal::chainOf(last.chain, seq, texts);
    QVector<Value> params;
    params.reserve(13);
    // $1 is the catalogue key and is used only by the counter UPDATE. $2 is the sequence number,
    // followed by the texts and finally the chain.
    params.append(Value{catalogueKey(where.fileName())});
    params.append(Value{seq});
    for (const QByteArray &t : texts)
        params.append(Value{QString::fromUtf8(t)});
    params.append(Value{QString::fromLatin1(chain)});
    QString marks = QStringLiteral("n.id,$2::bigint");
    for (int i = 3; i <= params.size(); ++i)
        marks += QStringLiteral(",$%1::text").arg(i);
    // The row id comes from the catalogue's counter, as for every table.
    c.exec(QStringLiteral("WITH n AS (UPDATE %1 SET last_rowid=last_rowid+1 WHERE key=$1 RETURNING last_rowid AS id) "
                          "INSERT INTO %2(%3,%4) SELECT %5 FROM n")
               .arg(catalogueName(where.absolutePath()), table, quoted(rowIdColumn(tables::journal())),
                    journal::columnList(), marks),
           params, journalPath, QStringLiteral("Änderungsjournal schreiben"));
    // The cache changes only after the insert has succeeded, so a failed insert leaves the next
    // row chaining from the row before it.
    last.seq = seq;
    last.chain = chain;
    return {seq, chain};
}

} // namespace

void appendJournal(const journal::Binding &binding, const Session *session, const QVector<FieldDef> &fields,
                   journal::Action action, const QVector<Value> *before, const QVector<Value> *after)
{
    journal::ChainedFields texts;
    journal::stamp(texts[kUtc], texts[kLocal]);
    journal::nameActor(session, texts[kUser], texts[kTerminal]);
    journal::describe(binding, fields, action, before, after, texts);
    appendTexts(binding.journalPath, texts);
}

// Works on a copy and fills in time stamps, actor, sequence number and chain inside the
// transaction, so the entry returned carries the values actually written.
journal::Entry appendEvent(const QString &journalPath, const journal::Entry &event, const Session *session)
{
    journal::Entry e = event;
    inTransaction(journalPath, [&] {
        QByteArray utc, local, user, terminal;
        journal::stamp(utc, local);
        journal::nameActor(session, user, terminal);
        e.utc = QString::fromUtf8(utc);
        e.local = QString::fromUtf8(local);
        e.user = QString::fromUtf8(user);
        e.terminal = QString::fromUtf8(terminal);
        const auto [seq, chain] = appendTexts(journalPath, journal::chainedFields(e));
        e.seq = seq;
        e.chain = QString::fromLatin1(chain);
    });
    return e;
}

// Column 0 is read as the sequence number and columns 1 to 11 as texts in the order of the array
// below, which relies on journal::columnList listing them that way. With lastOnly, only the row
// with the highest row id is returned.
QVector<journal::Entry> readJournal(const QString &dir, const QString &tableName, const QString &path, bool lastOnly)
{
    const QString table = qualifiedName(dir, tableName);
    const Result r =
        connection().exec(QStringLiteral("SELECT ") + journal::columnList() + QStringLiteral(" FROM ") + table +
                              QStringLiteral(" ORDER BY ") + quoted(rowIdColumn(tables::journal())) +
                              (lastOnly ? QStringLiteral(" DESC LIMIT 1") : QString()),
                          path, QStringLiteral("Lesen"));
    QVector<journal::Entry> entries;
    entries.reserve(r.rows());
    for (int i = 0; i < r.rows(); ++i) {
        journal::Entry e;
        e.seq = r.int64(i, 0);
        QString *texts[] = {&e.utc,   &e.local, &e.user,      &e.terminal,  &e.action, &e.table,
                            &e.kasse, &e.key,   &e.oldValues, &e.newValues, &e.chain};
        int k = 1;
        for (QString *t : texts)
            *t = r.text(i, k++);
        entries.append(std::move(e));
    }
    return entries;
}

} // namespace quendo::store::server
