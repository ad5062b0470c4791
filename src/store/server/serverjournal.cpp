#include "serverjournal.h"

#include "pgconnection.h"
#include "servercatalogue.h"

#include "store/tables.h"

#include <QFileInfo>
#include <QHash>

namespace quendo::store::server {

namespace {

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

} // namespace

void appendJournal(const journal::Binding &binding, const Session *session, const QVector<FieldDef> &fields,
                   journal::Action action, const QVector<Value> *before, const QVector<Value> *after)
{
    Connection &c = connection();
    const QFileInfo where(binding.journalPath);
    const QString dir = where.absolutePath();
    const QString table = qualifiedName(dir, where.fileName());
    const QString &path = binding.journalPath;
    Last &last = lastWritten()[table];
    if (last.transaction != c.transactionNumber()) {
        // Stations append one after the other: the lock is held to the end
        // of the transaction, so the row read here stays the last one.
        c.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext($1))"), {Value{table}}, path,
               QStringLiteral("Änderungsjournal schreiben"));
        const Result r = c.exec(QStringLiteral("SELECT \"LFDNR\",\"KETTE\" FROM ") + table + QStringLiteral(" ORDER BY ")
                                    + quoted(rowIdColumn(tables::journal())) + QStringLiteral(" DESC LIMIT 1"),
                                path, QStringLiteral("Änderungsjournal lesen"));
        last.transaction = c.transactionNumber();
        last.seq = r.rows() ? r.int64(0, 0) : 0;
        last.chain = r.rows() ? r.bytes(0, 1) : QByteArray();
    }
    journal::Entry e;
    e.seq = last.seq + 1;
    journal::stamp(e.utc, e.local);
    journal::nameActor(session, e);
    journal::describe(binding, fields, action, before, after, e);
    const journal::ChainedFields texts = journal::chainedFields(e);
    const QByteArray chain = journal::chainOf(last.chain, e.seq, texts);
    QVector<Value> params;
    params.reserve(12);
    params.append(Value{e.seq});
    for (const QByteArray &t : texts)
        params.append(Value{QString::fromUtf8(t)});
    params.append(Value{QString::fromLatin1(chain)});
    QString marks;
    for (int i = 1; i <= params.size(); ++i)
        marks += (i > 1 ? QStringLiteral(",$") : QStringLiteral("$")) + QString::number(i);
    c.exec(QStringLiteral("INSERT INTO ") + table + QLatin1Char('(') + journal::columnList() + QStringLiteral(") VALUES(") + marks
               + QLatin1Char(')'),
           params, path, QStringLiteral("Änderungsjournal schreiben"));
    last.seq = e.seq;
    last.chain = chain;
}

} // namespace quendo::store::server
