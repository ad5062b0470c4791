/*
 * Copies export tables into and out of the client folder. writeExportTable rebuilds a table from
 * fields and rows; readExportTable reads one back with its record numbers cleared. The name
 * helpers place the copy for register nummer under Kasse/Kasse_FIBUExport.
 */
#include "exportcopy.h"

#include "store/store.h"
#include "store/tables.h"

#include <QDir>

namespace quendo::fibu {

namespace tables = store::tables;

void writeExportTable(const QString &dir, const QString &name, const ExportTableContent &content)
{
    store::TableDef def;
    def.fields = content.fields;
    // createTable replaces the previous table in one step.
    store::createTable(dir, name, tables::fibuKasBu(def));
    store::Table table;
    // The table is opened write-only. Every row goes in through one bulk write inside a single
    // transaction, which is committed only after the last row.
    table.setWriteOnly(true);
    table.setDirectory(dir);
    table.setTableName(name);
    table.open();
    store::Transaction transaction({&table});
    store::BulkWrite bulk(table, QStringLiteral("Die Exporttabelle ist in Bearbeitung."));
    for (const QVector<store::Value> &row : content.rows)
        bulk.write(row);
    transaction.commit();
}

ExportTableContent readExportTable(const QString &dir, const QString &name)
{
    ExportTableContent content;
    store::Table table;
    table.setDirectory(dir);
    table.setTableName(name);
    table.open();
    table.setIndexName(QStringLiteral("I"));
    content.fields = table.fieldDefs();
    const int key = table.fieldPosition(QStringLiteral("INTNR"));
    for (table.first(); !table.eof(); table.next()) {
        QVector<store::Value> row(table.fieldCount());
        for (int i = 0; i < row.size(); ++i)
            row[i] = table.value(i);
        // Numbered anew in the same order, as a run numbers its records.
        if (key >= 0)
            row[key] = store::Value{};
        content.rows << row;
    }
    return content;
}

QString exportCopyDir(const QString &clientDir)
{
    return QDir(clientDir).filePath(QStringLiteral("Kasse/Kasse_FIBUExport"));
}

QString exportCopyName(const QString &nummer)
{
    // For example, nummer 2403150001 gives the base name of kFibuKasBu followed by
    // "_2403150001.DB".
    return tables::baseName(tables::kFibuKasBu) + QLatin1Char('_') + nummer + QStringLiteral(".DB");
}

bool hasExportCopy(const QString &clientDir, const QString &nummer)
{
    return store::tableExists(exportCopyDir(clientDir), exportCopyName(nummer));
}

} // namespace quendo::fibu
