#pragma once

#include "reports/engine/report.h"

#include "store/memtable.h"

#include <QString>

namespace quendo::reports {

// The printout of a protocol text file: heading "Ereignisprotokoll " + title,
// every line of the file unchanged, date and page number in the footer.
// A missing file gives an empty body; the report prints all the same.
class TProt
{
public:
    TProt(const QString &title, const QString &directory, const QString &fileName);

    Report &report() { return m_report; }
    int lineCount() const { return m_lines.recordCount(); }

private:
    store::MemTable m_lines;
    Report m_report;
};

} // namespace quendo::reports
