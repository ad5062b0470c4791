#pragma once

#include "bookingrows.h"
#include "registerreportframe.h"

#include "reports/engine/report.h"
#include "reports/engine/rowset.h"

#include "common/money.h"

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::reports {

// The tax evaluation of the session's current register: the lines (split
// lines in place of their line) by tax key, grouped into output tax, input
// tax and tax-free, the totals per kind, output minus input tax, the balance
// brought forward and the register's stored balance.
class TKAS_Steuer
{
public:
    explicit TKAS_Steuer(const app::SessionContext &session);
    TKAS_Steuer(const TKAS_Steuer &) = delete;
    TKAS_Steuer &operator=(const TKAS_Steuer &) = delete;

    // False after the warning when the booking table is missing or empty.
    bool prepare(app::Prompts &prompts);
    void buildRows(const RegisterBooking &booking);

    // Rows alternate between white and this colour; none when invalid.
    void setRowShade(const QColor &color) { m_shading.setColor(color); }
    Report &report() { return m_report; }
    RowSet &rows() { return m_rows; }

    static QString reportTitle(const app::SessionContext &session);
    static QString availabilityText();

    // The tax kind of a row from the first letter of its tax code.
    enum class Kind { Output, Input, Free };
    static Kind kindOf(const QString &a2);
    static QString kindHeading(Kind kind);

private:
    struct Sums
    {
        common::Total net, tax, gross;
        void add(double n, double t, double g)
        {
            net.add(n);
            tax.add(t);
            gross.add(g);
        }
    };

    void buildBands();
    void resetTotals();

    const app::SessionContext &m_session;
    Report m_report;
    RowSet m_rows;
    BookingFields m_f{{}};

    RowShading m_shading;
    BandElement *m_detailBox = nullptr;
    ColumnCells m_detail;
    ColumnCells m_footer;
    BandElement *m_heading = nullptr;
    struct SummaryRow
    {
        BandElement *net = nullptr;
        BandElement *tax = nullptr;
        BandElement *gross = nullptr;
    };
    SummaryRow m_freeRow, m_outputRow, m_inputRow, m_balanceRow;
    BandElement *m_vortrag = nullptr;
    BandElement *m_bestand = nullptr;

    Sums m_group, m_output, m_input, m_free, m_all;
};

} // namespace quendo::reports
