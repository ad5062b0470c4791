#pragma once

#include "store/dataset.h"

#include <QString>
#include <QVector>

namespace quendo::reports {

// A read-only in-memory data set filled in one go with rows a report has
// computed. Rows keep the order they are given in unless an order is set;
// reports that rebuild many
// rows (or swap a handful of sub-rows per detail row) avoid the append and
// post of an in-memory table for each of them.
class RowSet : public store::DataSet
{
public:
    using Values = QVector<store::Value>;

    explicit RowSet(QString name = QStringLiteral("MT1"));

    // The structure; closes the set.
    void setFieldDefs(QVector<store::FieldDef> fields);
    // Replaces every row, opens the set when needed and goes to the first row.
    void setRows(QVector<Values> rows);

    void open() override;
    QString displayName() const override { return m_name; }

    // The values of every row of a data set in its current order and filter,
    // read without moving its cursor.
    static QVector<Values> rowValues(const store::DataSet &source);

protected:
    QVector<Row> loadRows() override;
    void storeInsert(Row &row) override;
    void storeUpdate(const Row &before, const Row &after) override;
    void storeDelete(const Row &row) override;
    bool isReadOnly() const override { return true; }

private:
    [[noreturn]] void refuseChange() const;

    QString m_name;
    QVector<store::FieldDef> m_defs;
    QVector<Values> m_values;
};

} // namespace quendo::reports
