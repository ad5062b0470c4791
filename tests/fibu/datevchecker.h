#pragma once

// A reader of DATEV "Buchungsstapel" files written from the published format
// description alone, without the writer's code: it decodes Windows-1252,
// splits the semicolon rows with their quoting and checks the header's
// fields, the column headings and each row's fields against their patterns.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quendo::test::datev {

struct Batch
{
    QStringList problems;      // empty: the file passed every check
    QStringList header;        // raw fields, quotes kept
    QStringList headings;      // column headings
    QVector<QStringList> rows; // raw fields, quotes kept
    QDate wjBeginn, from, to;  // from the header

    bool ok() const { return problems.isEmpty(); }
};

// Checks bytes as a batch of EXTF format 700, category 21, version 13.
Batch check(const QByteArray &bytes);

// A field without its enclosing quotes and with doubled quotes undone.
QString text(const QString &raw);

// The position of a column heading, -1 when absent.
int column(const Batch &batch, const QString &heading);

} // namespace quendo::test::datev
