#pragma once

#include <QString>
#include <QVector>

#include <functional>

namespace quendo::store {

// One table copied between the table files and the server.
struct CopiedTable
{
    QString dir;  // its folder
    QString name; // its file name
    qint64 rows = 0;
};

using CopyProgress = std::function<void(const CopiedTable &)>;

// Copies every table file in programDir and its folders onto the server set
// with setDatabase(), rows with their row ids and the numbers given so far,
// in one transaction: all of them land, or none. Tables already on the
// server under the same names are replaced. Files that are not tables of
// this program stay where they are.
QVector<CopiedTable> copyFilesToServer(const QString &programDir, const CopyProgress &progress = {});

// The other way: every table the server keeps for programDir and its
// folders (those that exist on this machine) becomes a table file again,
// read as of one moment. Each folder's tables are written aside first and
// then replace the files of the same names each in one step.
QVector<CopiedTable> copyServerToFiles(const QString &programDir, const CopyProgress &progress = {});

// Rows of a table, counted on the server or in the file (TableMissing when
// there is none).
qint64 serverRowCount(const QString &dir, const QString &tableName);
qint64 fileRowCount(const QString &dir, const QString &tableName);

} // namespace quendo::store
