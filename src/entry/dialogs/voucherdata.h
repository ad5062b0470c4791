#pragma once

#include <QChar>
#include <QDate>
#include <QString>

namespace quendo::app {
class Dialogs;
class Prompts;
} // namespace quendo::app

namespace quendo::store {
class DataSet;
}

namespace quendo::entry::dialogs {

// "zusätzliche Belegdaten": statistical period and reference voucher number
// of a line or split line.
class VoucherData
{
public:
    static constexpr int kReferenceLength = 11;

    // Entry screen: with the line's voucher number when it has one.
    static QString entryCaption(const QString &belegNummer);
    static QString splitCaption() { return QStringLiteral("zusätzliche Belegdaten (Belegaufteilung)..."); }
    static QString periodLabel() { return QStringLiteral("statistische Periode"); }
    static QString referenceLabel() { return QStringLiteral("Bezugsbelegnummer"); }
    // The reference number takes digits only.
    static bool acceptsReference(QChar c) { return c.isDigit() && c.unicode() < 128; }

    VoucherData(const QDate &period, const QString &reference, app::Prompts &prompts);

    QString periodText() const;
    QString reference() const { return m_reference; }
    QDate period() const { return m_period; }

    // Leaving the period: empty clears it; anything but a date is refused
    // with a message and the field keeps the focus (false).
    bool PeriodeEditExit(const QString &typed);
    // "&OK": takes both fields; false (dialog stays) when the period is refused.
    bool OKBtnClick(const QString &periodTyped, const QString &referenceTyped);

    bool accepted() const { return m_accepted; }

private:
    app::Prompts &m_prompts;
    QDate m_period;
    QString m_reference;
    bool m_accepted = false;
};

// Opens the additional voucher data for the current row of line, a line
// table with the layout of the booking lines: nothing happens (false) when
// the table has no field "SPeriode" or no current row. An empty period is
// first set to voucherDate, which puts the row into edit; what the dialog
// takes is written into the row, which stays in edit for the caller to post.
// True when the dialog was closed with OK.
bool editVoucherData(store::DataSet &line, const QString &caption, const QDate &voucherDate, app::Dialogs &dialogs);

} // namespace quendo::entry::dialogs
