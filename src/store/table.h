#pragma once

#include "dataset.h"

#include <QString>

#include <memory>

namespace quendo::store {

class Session;
class Transaction;

// A stored table: one table file in a directory, opened as a cursor.
// Rows in edit are locked against every other handle and process until post
// or cancel; the lock of a process that dies is released by the system.
// The change journal names the actor of the table's session for every change
// written through it (as the actor is at the moment of writing); a table of
// no session names no user.
class Table : public DataSet
{
public:
    explicit Table(Session *session = nullptr);
    ~Table() override;

    void setDirectory(const QString &dir);
    QString directory() const { return m_dir; }
    void setTableName(const QString &name);
    QString tableName() const { return m_name; }
    // A write-only handle loads no rows: it is empty to navigation and
    // exists to take part in a transaction and to be written in bulk
    // (BulkWrite), where loading thousands of rows first would be wasted.
    void setWriteOnly(bool on) { m_writeOnly = on; }
    bool isWriteOnly() const { return m_writeOnly; }
    QString path() const;
    bool exists() const;

    void open() override;
    void close() override;
    QString displayName() const override { return path(); }
    QVector<IndexDef> indexDefs() const override;

    // Empties the table (every row removed). Refused with RecordLocked while
    // another handle or process has a row in edit.
    void emptyTable();

protected:
    QVector<Row> loadRows() override;
    void storeInsert(Row &row) override;
    void storeUpdate(const Row &before, const Row &after) override;
    void storeDelete(const Row &row) override;
    void lockRow(qint64 rowId) override;
    void unlockRow(qint64 rowId) override;
    std::optional<Row> rereadRow(const Row &row) override;

private:
    void requireOneChange(qint64 changes, const QString &message);
    void insertRow(Row &row);
    void updateRow(const Row &before, const Row &after);
    void deleteRow(const Row &row);

    friend class Transaction;
    friend class BulkWrite;
    struct Impl;
    std::unique_ptr<Impl> d;
    Session *m_session;
    QString m_dir;
    QString m_name;
    bool m_writeOnly = false;
};

} // namespace quendo::store
