#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QVector>

namespace quendo::exchange {

// One record of an exchange file that passed every check.
struct ExchangeRecord
{
    QChar kind;     // 'A', 'Z', 'Y', 'K', 'O' or 'T'
    int lineNo = 0; // 1-based line of the file
    QString text;   // without its line end
};

// Reads an exchange file and checks all of it before anything may be done
// with it: one A record first, then line records (a split record only after
// a line or split record), then account, cost-centre and cost-unit records
// in that order; the length of every record; every number, amount, date,
// time and J/N field; the line end of the last record; the register's
// balance against its carried balance and its lines. The first fault throws
// ExchangeError naming its line and record kind.
QVector<ExchangeRecord> readExchangeFile(const QByteArray &bytes);

// The first lines begin with an A and a Z record: the file looks like an
// exchange file at all (the check made when the file is chosen).
bool looksLikeExchangeFile(const QByteArray &bytes);

} // namespace quendo::exchange
