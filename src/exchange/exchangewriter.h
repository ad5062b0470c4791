#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QVector>

#include <functional>

namespace quendo::exchange {

// What the exchange file of one register holds besides its bytes.
struct ExchangeContent
{
    QByteArray bytes; // only when no sink took them
    int lines = 0;
    int splitLines = 0;
    // Split lines written after each line, in line order.
    QVector<int> splitsPerLine;
    int accounts = 0;
    int costCentres = 0;
    int costUnits = 0;
    // Characters Windows-1252 lacks, written as "?".
    int unmappable = 0;
};

struct ExchangeSource
{
    QString clientDir;
    QString registerTableName; // Kasse_Kassen<Jahr>.DB
    QString nummer;
    QDate today;     // the date of the export
    QString userKbz; // who exports
};

// Builds the exchange file of a register from its tables: the A record, each
// line's Z record followed by its split lines' Y records, then one K, O and T
// record per account, cost centre and cost unit the lines use, in
// Windows-1252. Reads only.
// Throws ExchangeError (register missing, amount too large) and StoreError.
// The bytes go to sink a block of records at a time, so that a large
// register is never held whole; whatever sink throws ends the build.
using ExchangeSink = std::function<void(QByteArrayView)>;
ExchangeContent buildExchangeFile(const ExchangeSource &source, const ExchangeSink &sink);
// The same with the bytes collected in content.bytes.
ExchangeContent buildExchangeFile(const ExchangeSource &source);

} // namespace quendo::exchange
