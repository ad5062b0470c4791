#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quendo::test {

// An export as audit software sees it: index.xml read with the columns of
// each table, every file parsed with what the description declares.
struct ReadTable
{
    QString url;
    QStringList columns; // primary key first, as declared
    QStringList keys;
    QStringList types; // "Numeric", "AlphaNumeric", "Date" per column
    QVector<QStringList> rows;

    int column(const QString &name) const { return int(columns.indexOf(name)); }
};

struct ReadExport
{
    QString error; // empty when index.xml parsed and every file was found
    QString doctypeSystemId;
    QString recordDelimiter;
    QHash<QString, ReadTable> tables; // by Name
};

ReadExport readExport(const QString &folder);

// Splits the records of a file back into their column texts (quotes
// removed, doubled quotes undone); a record delimiter inside quotes belongs
// to the text. Reading it back is how the export is checked.
QVector<QStringList> parseCsv(const QByteArray &data);

} // namespace quendo::test
