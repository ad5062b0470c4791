/*
 * Wraps libpq for the server store. Result owns one pg_result and converts its text cells to
 * Values. Connection opens one session, runs statements with text parameters and maps SQLSTATE
 * codes to StoreError kinds. Inside a transaction each statement is sent in pipeline mode between
 * a savepoint and its release, as a prepared statement cached by its SQL text, so a failing
 * statement is undone without ending the transaction. The free functions keep one process-wide
 * connection tied to the thread that made it, which a forked child drops together with its locks.
 * Table names are built from a per-directory schema and a lowercased file name.
 */
#include "pgconnection.h"

#include "serverlocks.h"

#include "store/database.h"

#include <QThread>

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <pthread.h>

namespace quendo::store::server {

void Result::Clear::operator()(pg_result *r) const noexcept
{
    PQclear(r);
}

int Result::rows() const
{
    // A Result without a reply has zero rows.
    return m_res ? PQntuples(m_res.get()) : 0;
}

bool Result::isNull(int row, int column) const
{
    return PQgetisnull(m_res.get(), row, column) != 0;
}

QByteArray Result::bytes(int row, int column) const
{
    // Copies exactly the reported length, so zero bytes inside the value are kept.
    return QByteArray(PQgetvalue(m_res.get(), row, column), PQgetlength(m_res.get(), row, column));
}

Value Result::value(int row, int column, FieldType type) const
{
    // Null is checked first, because libpq gives an empty string for a null cell.
    if (isNull(row, column))
        return {};
    const char *raw = PQgetvalue(m_res.get(), row, column);
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Logical:
    case FieldType::AutoInc:
        // Base-10 parse of the server's text; text that is not a number gives 0.
        return Value{qint64(std::strtoll(raw, nullptr, 10))};
    case FieldType::Number:
    case FieldType::Currency:
        // The server writes the shortest text that reads back to the same double.
        return Value{QByteArray::fromRawData(raw, PQgetlength(m_res.get(), row, column)).toDouble()};
    default:
        // Every other type stays UTF-8 text.
        return Value{QString::fromUtf8(raw, PQgetlength(m_res.get(), row, column))};
    }
}

qint64 Result::affected() const
{
    // PQcmdTuples is empty for commands without a row count, and an empty text converts to 0.
    return QByteArray(PQcmdTuples(m_res.get())).toLongLong();
}

namespace {

// The connection string may carry a password: messages name only where.
QString describeTarget(pg_conn *conn)
{
    // Without a connection object only the server kind is named.
    if (!conn)
        return QStringLiteral("PostgreSQL");
    return QStringLiteral("PostgreSQL %1:%2/%3")
        .arg(QString::fromUtf8(PQhost(conn)), QString::fromUtf8(PQport(conn)), QString::fromUtf8(PQdb(conn)));
}

QByteArray textOf(const Value &v)
{
    // Index 1 holds qint64 and index 2 holds double. Nulls never reach here, because ParamTexts
    // skips them.
    switch (v.index()) {
    case 1:
        return QByteArray::number(std::get<qint64>(v));
    case 2: {
        const double d = std::get<double>(v);
        if (std::isnan(d))
            return QByteArrayLiteral("NaN");
        if (std::isinf(d))
            return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
        // 17 significant digits read back as the same double; NaN and the infinities use the
        // spellings PostgreSQL accepts for float8.
        return QByteArray::number(d, 'g', 17);
    }
    default:
        return std::get<QString>(v).toUtf8();
    }
}

// The parameters in text form as libpq takes them; null stays a null pointer.
struct ParamTexts
{
    // The values point into texts, so both must stay alive until the libpq call returns. run() and
    // exec() keep them on the stack for that call.
    explicit ParamTexts(const QVector<Value> &params) : texts(params.size()), values(params.size(), nullptr)
    {
        for (int i = 0; i < params.size(); ++i) {
            if (!isNull(params.at(i))) {
                texts[i] = textOf(params.at(i));
                values[i] = texts[i].constData();
            }
        }
    }
    QVector<QByteArray> texts;
    QVector<const char *> values;
};

} // namespace

Connection::Connection(const QString &conninfo)
{
    m_conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // Message and target are read before PQfinish frees the connection.
        const QString detail = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        const QString where = describeTarget(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw StoreError(StoreError::Kind::Io, where, QStringLiteral("Die Datenbank ist nicht erreichbar"), detail);
    }
    // Worked out once, from host, port and database only, never from the connection string.
    m_conninfoForErrors = describeTarget(m_conn);
    // Notices (a schema that already exists, ...) are no business of the user.
    PQsetNoticeProcessor(
        m_conn, [](void *, const char *) {}, nullptr);
    // The reply is freed at once. extra_float_digits=3 makes the server send round-trip float
    // text, which value() relies on.
    Result r(
        PQexec(m_conn, "SET client_encoding='UTF8'; SET standard_conforming_strings=on; SET extra_float_digits=3"));
}

Connection::~Connection()
{
    PQfinish(m_conn);
}

void Connection::raise(pg_result *res, const QString &path, const QString &operation, const QByteArray &sql)
{
    // Without a reply (a send failure) the state is empty and the connection's own message is
    // used.
    const QByteArray state = res ? QByteArray(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QByteArray();
    QString detail = QStringLiteral("PostgreSQL %1: %2")
                         .arg(QString::fromLatin1(state),
                              QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(m_conn)).trimmed());
    if (!sql.isEmpty())
        detail += QStringLiteral(" | ") + QString::fromUtf8(sql);
    // raise takes ownership of res and frees it once its texts are copied.
    PQclear(res);
    using K = StoreError::Kind;
    const QString where = path.isEmpty() ? m_conninfoForErrors : path;
    // Standard SQLSTATEs: 23505 unique violation, 23502 not-null violation, 42P01/3F000 missing
    // table or schema, class 22 data exception, 40001/40P01/55P03 serialization, deadlock or lock
    // not available, class 08 connection failure.
    if (state == "23505")
        throw StoreError(K::KeyViolation, where,
                         QStringLiteral("Schlüsselverletzung: der Schlüssel ist bereits vorhanden (%1)").arg(operation),
                         detail);
    if (state == "23502")
        throw StoreError(K::RequiredField, where, QStringLiteral("Pflichtfeld ohne Wert (%1)").arg(operation), detail);
    if (state == "42P01" || state == "3F000")
        throw StoreError(K::TableMissing, where,
                         QStringLiteral("Die Tabelle kann nicht geöffnet werden (%1)").arg(operation), detail);
    if (state.startsWith("22"))
        throw StoreError(K::BadValue, where, QStringLiteral("Der Wert passt nicht zum Feld (%1)").arg(operation),
                         detail);
    if (state == "40001" || state == "40P01" || state == "55P03")
        throw StoreError(
            K::TableBusy, where,
            QStringLiteral("Die Tabelle wird gerade von einem anderen Arbeitsplatz geschrieben (%1)").arg(operation),
            detail);
    // A lost connection with no state also ends up here.
    if (state.startsWith("08") || PQstatus(m_conn) != CONNECTION_OK)
        throw StoreError(K::Io, where,
                         QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen (%1)").arg(operation), detail);
    throw StoreError(K::Io, where, QStringLiteral("Fehler beim Zugriff auf die Tabelle (%1)").arg(operation), detail);
}

Result Connection::run(const QByteArray &sql, const QVector<Value> &params, const QString &path,
                       const QString &operation)
{
    const ParamTexts texts(params);
    const QVector<const char *> &values = texts.values;
    // Without parameters PQexec takes the text as is, several statements included; with parameters
    // they go as text and the server infers their types.
    pg_result *res = params.isEmpty() ? PQexec(m_conn, sql.constData())
                                      : PQexecParams(m_conn, sql.constData(), int(params.size()), nullptr,
                                                     values.constData(), nullptr, nullptr, 0);
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    // raise always throws, so a Result only ever wraps a successful reply.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        raise(res, path, operation, sql);
    return Result(res);
}

Result Connection::exec(const QString &sql, const QVector<Value> &params, const QString &path, const QString &operation)
{
    const QByteArray utf8 = sql.toUtf8();
    // Outside a transaction the statement is its own transaction and needs no savepoint.
    if (!inTransaction())
        return run(utf8, params, path, operation);
    // Save point, statement and release go to the server together: one
    // round trip instead of three for every write of a save.
    const ParamTexts texts(params);
    const QVector<const char *> &values = texts.values;
    if (PQenterPipelineMode(m_conn) != 1)
        raise(nullptr, path, operation, utf8);
    // A save writes the same few statements thousands of times: each is
    // parsed and planned by the server once per connection.
    QByteArray &name = m_prepared[utf8];
    const bool preparing = name.isEmpty();
    if (preparing)
        name = "q" + QByteArray::number(++m_preparedCount);
    // Sent in order: savepoint, prepare (first time only), execute, release, then sync. The &&
    // chain stops sending at the first failed send.
    bool sent = PQsendQueryParams(m_conn, "SAVEPOINT quendo_statement", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    if (sent && preparing)
        sent = PQsendPrepare(m_conn, name.constData(), utf8.constData(), int(params.size()), nullptr) == 1;
    sent = sent &&
           PQsendQueryPrepared(m_conn, name.constData(), int(params.size()), values.constData(), nullptr, nullptr, 0) ==
               1 &&
           PQsendQueryParams(m_conn, "RELEASE SAVEPOINT quendo_statement", 0, nullptr, nullptr, nullptr, nullptr, 0) ==
               1 &&
           PQpipelineSync(m_conn) == 1;
    // Each statement's result, then the end of the pipeline. The rows are
    // those of the statement itself.
    std::vector<pg_result *> results(preparing ? 4 : 3, nullptr);
    // The execute's reply is slot 2 when preparing and slot 1 otherwise.
    const std::size_t statement = preparing ? 2 : 1;
    if (sent) {
        // Each slot keeps the first reply of its query. PQgetResult gives null at the end of each
        // query's replies, which moves the loop on to the next slot.
        for (pg_result *&slot : results)
            while (pg_result *r = PQgetResult(m_conn)) {
                if (!slot)
                    slot = r;
                else
                    PQclear(r);
            }
    }
    // Leaving pipeline mode fails while replies are pending, such as the sync's or those of
    // queries after an error. They are drained until it succeeds, or until the connection is gone.
    while (PQexitPipelineMode(m_conn) != 1) {
        pg_result *r = PQgetResult(m_conn);
        if (!r && PQstatus(m_conn) != CONNECTION_OK)
            break;
        PQclear(r);
    }
    auto good = [](pg_result *r) {
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    };
    // On success only the execute's reply is kept.
    if (sent && std::all_of(results.begin(), results.end(), good)) {
        pg_result *rows = results[statement];
        for (pg_result *r : results)
            if (r != rows)
                PQclear(r);
        return Result(rows);
    }
    // Made again next time: the failure may have been the preparing.
    if (preparing)
        m_prepared.remove(utf8);
    // The first failure tells why; the statement's effects are undone and
    // the transaction goes on.
    pg_result *failed = nullptr;
    for (pg_result *&r : results) {
        // After an error the later queries of a pipeline come back aborted, not fatal, so the
        // first fatal reply gives the cause.
        if (!failed && r && PQresultStatus(r) == PGRES_FATAL_ERROR)
            std::swap(failed, r);
        PQclear(r);
    }
    // Rolling back to the savepoint undoes the statement and lets the enclosing transaction
    // continue.
    PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT quendo_statement; RELEASE SAVEPOINT quendo_statement"));
    // With no fatal reply, as after a send failure, raise falls back to the connection's message.
    raise(failed, path, operation, utf8);
}

void Connection::begin(const QString &path, bool oneSnapshot)
{
    ++m_transactions;
    // REPEATABLE READ gives every statement the snapshot of the first, so a multi-table read sees
    // one moment.
    run(oneSnapshot ? QByteArrayLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ") : QByteArrayLiteral("BEGIN"), {}, path,
        QStringLiteral("Transaktion beginnen"));
}

void Connection::commit(const QString &path)
{
    run(QByteArrayLiteral("COMMIT"), {}, path, QStringLiteral("Änderungen speichern"));
}

void Connection::rollback() noexcept
{
    // Any state but idle sends ROLLBACK; its reply is freed unchecked, since this cannot throw.
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        PQclear(PQexec(m_conn, "ROLLBACK"));
}

bool Connection::inTransaction() const
{
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    // A failed transaction still counts as open until a rollback ends it.
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

namespace {

std::unique_ptr<Connection> g_connection;
// Kept reachable: a forked child's copy of its parent's connection.
Connection *g_abandoned = nullptr;
Qt::HANDLE g_thread = nullptr;

} // namespace

// A forked child must not speak on its parent's socket, nor close it: it
// forgets the connection (and with it the locks the parent holds there)
// and makes its own at first use.
void forgetInChild()
{
    // Released, not deleted: the destructor's PQfinish would end the parent's session over the
    // shared socket.
    g_abandoned = g_connection.release();
    forgetHeldLocks();
}

Connection &connection()
{
    // Static initialization registers the fork handler once, on the first call from any thread.
    static const bool forkHandled = [] {
        pthread_atfork(nullptr, nullptr, &forgetInChild);
        return true;
    }();
    (void)forkHandled;
    if (database().isEmpty())
        throw StoreError(StoreError::Kind::BadState, QString(), QStringLiteral("Es ist keine Datenbank eingestellt"));
    // The thread of the first call owns the connection, and other threads get BadState. After
    // disconnect() the next caller's thread becomes the owner.
    if (!g_connection) {
        g_connection = std::make_unique<Connection>(database());
        g_thread = QThread::currentThreadId();
    } else if (g_thread != QThread::currentThreadId()) {
        throw StoreError(StoreError::Kind::BadState, QString(),
                         QStringLiteral("Die Datenbankverbindung gehört einem anderen Programmteil"));
    }
    return *g_connection;
}

void disconnect()
{
    // The next connection() call opens a new session.
    g_connection.reset();
}

QString quoted(const QString &name)
{
    QString q = name;
    // Double quotes are doubled: a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString catalogueKey(const QString &tableName)
{
    // "Kasse" and "Kasse.DB" both give "kasse.db"; a name with any dot keeps its extension and is
    // only lowercased.
    const QString name = tableName.contains(QLatin1Char('.')) ? tableName : tableName + QStringLiteral(".DB");
    return name.toLower();
}

QString qualifiedName(const QString &dir, const QString &tableName)
{
    // Each part is quoted separately, giving "schema"."kasse.db".
    return quoted(serverSchemaOf(dir)) + QLatin1Char('.') + quoted(catalogueKey(tableName));
}

} // namespace quendo::store::server
