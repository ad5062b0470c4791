#pragma once

#include "reports/engine/report.h"
#include "reports/engine/rowset.h"

#include "store/changejournal.h"

namespace quendo::app {
struct SessionContext;
}

namespace quendo::reports {

// "Änderungsprotokoll": the rows of a change journal that pass the filter,
// one entry per block of lines (long old and new values wrap onto further
// lines), on landscape pages; the head names client and filter, the end of
// the report the result of the chain check over the whole journal.
class ChangeJournalReport
{
public:
    explicit ChangeJournalReport(const app::SessionContext &session);
    ChangeJournalReport(const ChangeJournalReport &) = delete;
    ChangeJournalReport &operator=(const ChangeJournalReport &) = delete;

    // Fills the rows from every entry of the journal; the check runs over all
    // of them, the list shows those the filter passes. Returns their number.
    int build(const QVector<store::journal::Entry> &entries, const store::journal::Filter &filter);

    Report &report() { return m_report; }
    RowSet &rows() { return m_rows; }

    static QString title() { return QStringLiteral("Änderungsprotokoll"); }

private:
    void buildBands(const app::SessionContext &session);

    Report m_report;
    RowSet m_rows;
    BandElement *m_filterText = nullptr;
    BandElement *m_checkText = nullptr;
    int m_valueChars = 40;
};

} // namespace quendo::reports
