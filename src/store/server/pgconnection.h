#pragma once

// Internal: the process's connection to the PostgreSQL server and thin,
// checked helpers over libpq. Nothing outside the store includes libpq.

#include "store/fielddef.h"
#include "store/storeerror.h"
#include "store/value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <memory>
#include <type_traits>

struct pg_conn;
struct pg_result;

namespace quendo::store::server {

// One result set; values are read in text form.
class Result
{
public:
    explicit Result(pg_result *res = nullptr) : m_res(res) {}
    int rows() const;
    bool isNull(int row, int column) const;
    QByteArray bytes(int row, int column) const;
    QString text(int row, int column) const { return QString::fromUtf8(bytes(row, column)); }
    qint64 int64(int row, int column) const { return bytes(row, column).toLongLong(); }
    // The value of a field of type type as the store keeps it.
    Value value(int row, int column, FieldType type) const;
    // Number of rows an INSERT, UPDATE or DELETE touched.
    qint64 affected() const;

private:
    struct Clear
    {
        void operator()(pg_result *r) const noexcept;
    };
    std::unique_ptr<pg_result, Clear> m_res;
};

class Connection
{
public:
    explicit Connection(const QString &conninfo);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Runs sql with parameters $1.. (values in text form; the server infers
    // their types from where they stand). Errors become StoreErrors that name
    // path and operation in German; the server's text goes to the detail.
    // Inside a transaction a failed statement is undone on its own (a save
    // point around it), as the table files do, so the transaction lives on.
    Result exec(const QString &sql, const QVector<Value> &params, const QString &path, const QString &operation);
    Result exec(const QString &sql, const QString &path, const QString &operation)
    {
        return exec(sql, {}, path, operation);
    }

    // oneSnapshot: every statement of the transaction reads the state of
    // its first one (a copy of several tables as of one moment).
    void begin(const QString &path, bool oneSnapshot = false);
    void commit(const QString &path);
    void rollback() noexcept;
    bool inTransaction() const;
    // Counts the transactions begun on this connection: what was learnt in
    // one is stale in the next.
    quint64 transactionNumber() const { return m_transactions; }

private:
    Result run(const QByteArray &sql, const QVector<Value> &params, const QString &path, const QString &operation);
    [[noreturn]] void raise(pg_result *res, const QString &path, const QString &operation, const QByteArray &sql);

    pg_conn *m_conn = nullptr;
    QString m_conninfoForErrors;
    quint64 m_transactions = 0;
    // Statements prepared on the server, by their text.
    QHash<QByteArray, QByteArray> m_prepared;
    int m_preparedCount = 0;
};

// Runs work in the open transaction, or in one of its own on connection(),
// committed when work returns and rolled back when it throws; returns what
// work returns. oneSnapshot as for Connection::begin.
template <typename F> auto inTransaction(const QString &path, F &&work, bool oneSnapshot = false);

// The connection of this process to database(), made at first use. The store
// runs on the main thread; a second thread gets a StoreError.
Connection &connection();
// Closes it (the server frees every lock it held), for tests and the end.
void disconnect();

// Quotes a name for SQL ("a""b").
QString quoted(const QString &name);
// The server's name of table tableName (file name, letter case ignored) in dir.
QString qualifiedName(const QString &dir, const QString &tableName);
// The key of a table in the catalogue of its schema: its file name in lower case.
QString catalogueKey(const QString &tableName);

template <typename F> auto inTransaction(const QString &path, F &&work, bool oneSnapshot)
{
    Connection &c = connection();
    if (c.inTransaction())
        return work();
    c.begin(path, oneSnapshot);
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            c.commit(path);
        } else {
            auto result = work();
            c.commit(path);
            return result;
        }
    } catch (...) {
        c.rollback();
        throw;
    }
}

} // namespace quendo::store::server
