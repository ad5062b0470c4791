#pragma once

#include "dataset.h"

namespace quendo::store {

// An in-memory table with the cursor of a stored table. Structure and rows can
// be loaded from any data set; nothing is written anywhere.
class MemTable : public DataSet
{
public:
    explicit MemTable(QString name = QStringLiteral("MemTable"));

    void setFieldDefs(QVector<FieldDef> fields, QVector<IndexDef> indexes = {});
    // Takes the structure (and, when withRows, the rows in their current order
    // and filter) of source, and opens.
    void loadFrom(DataSet &source, bool withRows = true);
    void open() override;
    void close() override;
    void emptyTable();
    QString displayName() const override { return m_name; }

protected:
    QVector<Row> loadRows() override;
    void storeInsert(Row &row) override;
    void storeUpdate(const Row &before, const Row &after) override;
    void storeDelete(const Row &row) override;
    // Every row held, in the order stored, whatever the current order and filter.
    const QVector<Row> &storedRows() const { return m_all; }
    // Replaces every row held by these values, in this order, with new row
    // ids; the cursor goes to the first row of the current order and filter.
    // The rows are taken as they are, without the checks of a post: for rows
    // read from a table that made them.
    void replaceRows(QVector<QVector<Value>> rows);

private:
    void checkUnique(const Row &row, qint64 ignoreRowId) const;

    QString m_name;
    QVector<FieldDef> m_defs;
    QVector<IndexDef> m_indexes;
    QVector<Row> m_all;
    QHash<qint64, int> m_allPos;
    qint64 m_nextRowId = 1;
};

} // namespace quendo::store
