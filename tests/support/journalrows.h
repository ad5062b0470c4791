#pragma once

#include "store/changejournal.h"
#include "store/database.h"
#include "store/server/pgconnection.h"
#include "store/tables.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QStringList>
#include <QVector>

namespace quendo::test {

// The change journal as a save sees it: the sequence number before the
// save, then the rows the save appended. Every read checks the whole chain.
inline qint64 journalEnd(const QString &dir)
{
    const QVector<store::journal::Entry> all = store::journal::readAll(dir);
    return all.isEmpty() ? 0 : all.last().seq;
}

// Runs raw SQL on the journal file of dir behind the program's back, as
// someone tampering with it would.
inline void tamperJournal(const QString &dir, const char *sql)
{
    if (store::onServer()) {
        // The same statement on the server: the table "data" is the
        // journal's table there, and the column names keep their case.
        QString text = QString::fromUtf8(sql);
        text.replace(QRegularExpression(QStringLiteral("\\bdata\\b")), store::server::qualifiedName(dir, store::tables::kJournal));
        for (const store::FieldDef &column : store::tables::journal().fields)
            text.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(column.name)),
                         QLatin1Char('"') + column.name + QLatin1Char('"'));
        ASSERT_NO_THROW(store::server::connection().exec(text, dir, QStringLiteral("Ändern")));
        return;
    }
    sqlite3 *db = nullptr;
    const QString path = dir + QLatin1Char('/') + store::tables::kJournal;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    const std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Edits row seq's new values and computes the chain again from there on,
// as someone who knows the chain rule would after editing a booking: the
// journal on its own then verifies.
inline void rechainJournal(const QString &dir, qint64 seq, const QString &newValues)
{
    QVector<store::journal::Entry> all = store::journal::readAll(dir);
    QString previous;
    QStringList sql;
    for (store::journal::Entry &e : all) {
        if (e.seq == seq)
            e.newValues = newValues;
        if (e.seq >= seq) {
            e.chain = store::journal::chainValue(previous, e);
            sql << QStringLiteral("UPDATE data SET NEU='%1', KETTE='%2' WHERE LFDNR=%3;")
                       .arg(QString(e.newValues).replace(QLatin1Char('\''), QStringLiteral("''")), e.chain)
                       .arg(e.seq);
        }
        previous = e.chain;
    }
    tamperJournal(dir, sql.join(QLatin1Char(' ')).toUtf8().constData());
}

inline QVector<store::journal::Entry> journalRowsAfter(const QString &dir, qint64 after)
{
    const QVector<store::journal::Entry> all = store::journal::readAll(dir);
    const store::journal::Verification check = store::journal::verify(all);
    EXPECT_TRUE(check.ok()) << check.firstBad << ": " << check.problem.toStdString();
    QVector<store::journal::Entry> rows;
    for (const store::journal::Entry &e : all)
        if (e.seq > after)
            rows.append(e);
    return rows;
}

// "Aktion|Tabelle|Kasse|Schlüssel" per row, for a readable comparison of
// what a save touched.
inline QStringList journalSummary(const QVector<store::journal::Entry> &rows)
{
    QStringList out;
    for (const store::journal::Entry &e : rows)
        out << e.action + QLatin1Char('|') + e.table + QLatin1Char('|') + e.kasse + QLatin1Char('|') + e.key;
    return out;
}

// The one row for table/key with action; a failure names all rows when
// there is none or more than one.
inline store::journal::Entry journalRow(const QVector<store::journal::Entry> &rows, const QString &action,
                                        const QString &table, const QString &key)
{
    QVector<store::journal::Entry> found;
    for (const store::journal::Entry &e : rows)
        if (e.action == action && e.table == table && e.key == key)
            found.append(e);
    EXPECT_EQ(found.size(), 1) << (action + QLatin1Char(' ') + table + QLatin1Char(' ') + key).toStdString()
                               << " among\n"
                               << journalSummary(rows).join(QLatin1Char('\n')).toStdString();
    return found.value(0);
}

// Whether the compact text "NAME=value; NAME=value" holds NAME=value.
inline bool hasValue(const QString &values, const QString &nameAndValue)
{
    return values.split(QStringLiteral("; ")).contains(nameAndValue);
}

} // namespace quendo::test
