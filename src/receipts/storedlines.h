#pragma once

#include "receiptvalues.h"

#include <QString>
#include <QVector>

#include <optional>

namespace quendo::app {
struct SessionContext;
}

namespace quendo::receipts {

// The stored lines of one register as the line chooser lists them, in line
// order, each with the receipt values it prints.
class StoredLines
{
public:
    enum class Colour { Receipt, Payment, Grey };

    struct Line
    {
        qint64 zeile = 0;
        QString belegnummer;
        QString kind;
        QString betrag; // two decimals
        QString steuerSchluessel;
        QString satz;
        QString text;
        QString belegnummer2; // split key
        Colour colour = Colour::Receipt;
        ReceiptValues values;
    };

    // False when the register's booking table is missing.
    bool load(const app::SessionContext &session, const QString &registerNummer, const QString &registerDescription);

    const QVector<Line> &lines() const { return m_lines; }
    const Line *byZeile(qint64 zeile) const;

    static QString missingBookingsText() { return QStringLiteral("Erfassungsdatei (Buchungen) fehlt! Abbruch!"); }

private:
    QVector<Line> m_lines;
};

// The receipt values of the split-th (from 1) split line of a stored line:
// the split line's text and amounts with the line's voucher data. Split lines
// marked deleted do not count. Nothing when the register has no split table
// or the line has no such split line.
std::optional<ReceiptValues> storedSplitLineValues(const app::SessionContext &session, const QString &registerNummer,
                                                   const StoredLines::Line &line, int split);

} // namespace quendo::receipts
