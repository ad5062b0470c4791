#pragma once

#include "bookingrows.h"
#include "registerreportframe.h"

#include "reports/engine/report.h"
#include "reports/engine/rowset.h"

#include "common/money.h"

#include <QHash>

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::reports {

// The cash protocol of the session's current register: every stored line by
// account and voucher number, split lines in place of their line, a total
// per account, the grand totals, the balance brought forward and the cash
// balance.
class TKAS_Protokoll
{
public:
    explicit TKAS_Protokoll(const app::SessionContext &session);
    TKAS_Protokoll(const TKAS_Protokoll &) = delete;
    TKAS_Protokoll &operator=(const TKAS_Protokoll &) = delete;

    // Reads the tables and builds the rows. False after the warning when a
    // table is missing or there is no row.
    bool prepare(app::Prompts &prompts);
    // The rows alone, for a caller that has read the booking already.
    void buildRows(const RegisterBooking &booking);

    // Rows alternate between white and this colour; none when invalid.
    void setRowShade(const QColor &color) { m_shading.setColor(color); }
    Report &report() { return m_report; }
    RowSet &rows() { return m_rows; }

    static QString reportTitle(const app::SessionContext &session);

private:
    void buildBands();
    QString groupKey(const store::DataSet &row) const;
    QString accountHeading(const store::DataSet &row) const;
    QString accountFooter(const store::DataSet &row) const;
    void addRow(const store::DataSet &row);
    void resetTotals();

    const app::SessionContext &m_session;
    Report m_report;
    RowSet m_rows;
    BookingFields m_f{{}};
    QHash<QString, QString> m_accountNames;
    QHash<QString, QString> m_costCentreNames; // one edition only

    RowShading m_shading;
    BandElement *m_detailBox = nullptr;
    ColumnCells m_detail;
    ColumnCells m_footer;
    ColumnCells m_grand;
    ColumnCells m_textFooter;
    int m_textGroup = -1; // position of the text-group field; -1 without text groups
    BandElement *m_heading = nullptr;
    BandElement *m_vortrag = nullptr;
    BandElement *m_bestand = nullptr;

    common::Total m_accountReceipts, m_accountPayments, m_accountNet, m_accountTax;
    common::Total m_groupReceipts, m_groupPayments, m_groupNet, m_groupTax;
    common::Total m_grandReceipts, m_grandPayments, m_grandNet, m_grandTax;
};

} // namespace quendo::reports
