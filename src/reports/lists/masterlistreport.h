#pragma once

#include "reports/engine/report.h"

#include "store/table.h"

#include <QPageLayout>
#include <QString>
#include <QVector>

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::reports {

struct ListColumn
{
    QString head;
    QString fieldName;
    double width = 20; // mm
    Qt::Alignment alignment = Qt::AlignLeft;
    BandElement::Format format; // empty: the field's text
};

struct MasterListLayout
{
    QString heading;     // "Kontenstamm"
    QString reportTitle; // "Drucken Kontenstamm - Mandant (1000) Muster"
    QString tableName;   // in the client directory
    QString order;       // field names for the order of the rows
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QVector<ListColumn> columns;
};

// A plain list of one master table of the client: the heading block and the
// column heads on every page, one line per row, the creation note and the
// page number in the footer. No groups, no totals, no filter.
class MasterListReport
{
public:
    MasterListReport(const app::SessionContext &session, MasterListLayout layout);
    virtual ~MasterListReport();
    MasterListReport(const MasterListReport &) = delete;
    MasterListReport &operator=(const MasterListReport &) = delete;

    // Opens the table in the list's order. A missing table shows the warning
    // missingText and gives false.
    bool open(app::Prompts &prompts, const QString &missingText);

    Report &report() { return m_report; }
    store::Table &table() { return m_table; }
    const MasterListLayout &layout() const { return m_layout; }

private:
    void buildBands(const app::SessionContext &session);

    MasterListLayout m_layout;
    store::Table m_table;
    Report m_report;
};

// The common frame of the printed master lists and protocols.
QString clientText(const app::SessionContext &session); // "(1000) Muster"
inline constexpr const char *kProductName = "Vornal Quendo'";
// The page footer of every list and report: the creation note, "Seite:" and
// the page number.
void addCreationNoteFooter(Report &report);

namespace listformat {
// The field's text, or "-" when it is empty or "0".
QString dashWhenEmptyOrZero(const store::Field &field);
// "X" when the logical field is true, else "-".
QString cross(const store::Field &field);
// Two decimals with decimal comma; "0,00" when empty.
QString amount(const store::Field &field);
QString date(const store::Field &field);
} // namespace listformat

} // namespace quendo::reports
