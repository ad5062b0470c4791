#pragma once

#include "store/fielddef.h"
#include "store/value.h"

#include <QString>
#include <QVector>

namespace quendo::fibu {

// The rows of an export table with its fields.
struct ExportTableContent
{
    QVector<store::FieldDef> fields;
    QVector<QVector<store::Value>> rows; // in field order
};

// Creates dir/name anew as an export table (the fields, the indexes I and EB)
// holding the rows, in one transaction. Throws StoreError.
void writeExportTable(const QString &dir, const QString &name, const ExportTableContent &content);
// The rows of dir/name in the order of their numbers. Throws StoreError.
ExportTableContent readExportTable(const QString &dir, const QString &name);

// The copy of the last export table of every exported register, kept in the
// client folder: the temporary folder is no place for the only record of
// what the accounting program received, and "Export wiederholen" writes the
// file again from it.
QString exportCopyDir(const QString &clientDir);
QString exportCopyName(const QString &nummer); // "FIBU_KASBu_2403150001.DB"
bool hasExportCopy(const QString &clientDir, const QString &nummer);

} // namespace quendo::fibu
