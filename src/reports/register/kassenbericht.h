#pragma once

#include "bookingrows.h"
#include "registerreportframe.h"

#include "reports/engine/report.h"
#include "reports/engine/rowset.h"

#include "common/money.h"

#include <QChar>

#include <array>

namespace quendo::app {
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::reports {

enum class CashReportLayout {
    I,         // receipts and payments, rate, share, net, currency, account, cost centre, cost unit
    II,        // net, tax and gross apart for receipts and payments
    III,       // as I without cost centre and cost unit
    IILirvana, // as II with the statistical period and reference voucher for the currency
};

// The cash reports of the session's current register: every stored line in
// voucher or line order, a split line's parts under it, the balance brought
// forward, the receipts and payments totals, the cash balance and a line for
// the signature.
class TKAS_Bericht
{
public:
    TKAS_Bericht(const app::SessionContext &session, CashReportLayout layout);
    TKAS_Bericht(const TKAS_Bericht &) = delete;
    TKAS_Bericht &operator=(const TKAS_Bericht &) = delete;

    // Reads the lines, creating the booking table from the template when it
    // is missing. False after the warning when there still is none.
    bool prepare(app::Prompts &prompts, app::SysLog &sysLog, QChar sort);
    // The rows alone, for a caller that has read the booking already.
    void buildRows(const RegisterBooking &booking, QChar sort);

    // Rows alternate between white and this colour; none when invalid.
    void setRowShade(const QColor &color) { m_shading.setColor(color); }
    Report &report() { return m_report; }
    RowSet &rows() { return m_rows; }
    CashReportLayout layout() const { return m_layout; }

    static QString reportTitle(const app::SessionContext &session, CashReportLayout layout);

private:
    enum Role {
        Datum,
        Beleg,
        Zeile,
        Text,
        Einnahmen,
        Ausgaben,
        Satz,
        SatzA,
        Netto,
        Waehrung,
        Konto,
        Kst,
        Ktr,
        ENetto,
        ESteuer,
        EBrutto,
        ANetto,
        ASteuer,
        ABrutto,
        StatPeriode,
        BezBeleg,
        RoleCount
    };
    using Cells = std::array<QString, RoleCount>;

    void buildColumns();
    void buildBands();
    void show(ColumnCells &cells, const Cells &values) const;
    void fillAmounts(Cells &values, bool receipt, double net, double tax, double gross) const;
    void fillLine(Cells &values, const store::DataSet &row, bool split) const;
    void fillSplitLine(Cells &values, const store::DataSet &row) const;
    bool usesCostUnits() const;
    bool detailed() const { return m_layout == CashReportLayout::II || m_layout == CashReportLayout::IILirvana; }

    const app::SessionContext &m_session;
    CashReportLayout m_layout;
    Report m_report;
    RowSet m_rows;
    RowSet m_splitRows{QStringLiteral("MTAufteilung")};
    RegisterBooking m_booking;
    BookingFields m_f{{}};

    QVector<ReportColumn> m_columns;
    QVector<Role> m_roles;
    RowShading m_shading;
    BandElement *m_detailBox = nullptr;
    BandElement *m_subBox = nullptr;
    ColumnCells m_detail;
    ColumnCells m_sub;
    BandElement *m_placeholder = nullptr;
    BandElement *m_vortrag = nullptr;
    BandElement *m_receipts = nullptr;
    BandElement *m_payments = nullptr;
    BandElement *m_bestand = nullptr;

    // The line whose split lines print below it.
    QVector<RowValues> m_currentSplits;
    bool m_currentReceipt = true;

    common::Total m_receiptsTotal;
    common::Total m_paymentsTotal;
};

} // namespace quendo::reports
