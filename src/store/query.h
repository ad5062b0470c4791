#pragma once

#include "dataset.h"

#include <QStringList>

namespace quendo::store {

// One SQL select over table files of a directory. Table names in the text
// ("from Kasse_USER.DB") are file names resolved in that directory; the rows
// are read like a table (read-only). Values belong in bound parameters.
class Query : public DataSet
{
public:
    void setDirectory(const QString &dir) { m_dir = dir; }
    void setSql(const QStringList &lines) { m_sql = lines.join('\n'); }
    void setSql(const QString &text) { m_sql = text; }
    void setParams(const QVariantList &params) { m_params = params; }

    void open() override;
    // The directory only: a message shown to the user never carries SQL.
    QString displayName() const override { return m_dir; }

protected:
    bool isReadOnly() const override { return true; }
    QVector<Row> loadRows() override;
    void storeInsert(Row &row) override;
    void storeUpdate(const Row &before, const Row &after) override;
    void storeDelete(const Row &row) override;

private:
    QString m_dir;
    QString m_sql;
    QVariantList m_params;
    QVector<Row> m_result;
};

} // namespace quendo::store
