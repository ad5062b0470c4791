#pragma once

#include "reports/engine/report.h"

#include <QString>
#include <QVector>

#include <vector>

namespace quendo::app {
struct SessionContext;
}

namespace quendo::reports {

// Height of a line in the register reports' tables, in millimetres.
inline constexpr double kRowHeight = 4.2;

// What every register report shows at the top of each page.
struct RegisterHeading
{
    QString title; // "Kassenprotokoll für Kasse: Hauptkasse"
    bool showCashAccount = true;
    QString currency;
};

// "Vornal Quendo'", the title and the block Mandant, Periode, Kassenkonto,
// Währung, Druckdatum, Benutzer. Returns the height used.
double addRegisterHeading(Band &band, double width, const app::SessionContext &session, const RegisterHeading &heading);

// The register's month from its number (the opening date YYMMDD first, one
// digit of the year missing in the old nine-character numbers) and the year.
QString registerPeriod(const QString &nummer, const QString &fiscalYear);

// Page footer: the creation note and "Seite:" with the page number; below
// them journalLine when given.
void addRegisterPageFooter(Report &report, const QString &journalLine = {});
// "Journal: Nr. N, Prüfwert XXXXXXXX" of the client's journal as it is now:
// the printed report in the folder anchors the journal it was made from.
QString journalFooterLine(const QString &clientDir);

// A column of a register report: a two-line heading over a cell.
struct ReportColumn
{
    QString name;
    QString head1;
    QString head2;
    double width = 10; // relative; the columns are spread over the page width
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Cells of one band laid out in columns, set by a hook for each occurrence.
class ColumnCells
{
public:
    ColumnCells() = default;
    // Adds one label per column to the band, at height y.
    ColumnCells(Band &band, const QVector<ReportColumn> &columns, double totalWidth, double y, double height,
                double pointSize = 7.5, bool bold = false);

    void set(int column, const QString &text) { m_cells.at(std::size_t(column))->text = text; }
    void clear();
    BandElement &cell(int column) { return *m_cells.at(std::size_t(column)); }
    int size() const { return int(m_cells.size()); }

private:
    std::vector<BandElement *> m_cells; // band elements stay put in their deque
};

// Adds the two-line column heads and a rule under them; returns their height.
double addColumnHeads(Band &band, const QVector<ReportColumn> &columns, double totalWidth, double y);
// Left edge and width of a column in millimetres.
QPair<double, double> columnSpan(const QVector<ReportColumn> &columns, double totalWidth, int column);

// Alternating row backgrounds: white and the colour of the program's colour
// scheme, when one is switched on. Each band that shades gets a box of its
// own behind its cells; the alternation runs on across those bands.
class RowShading
{
public:
    void setColor(const QColor &color) { m_color = color; }
    // A box behind the band's cells (drawn first, so under them).
    BandElement &addTo(Band &band, double width, double height);
    // Shades the next row's box, every second one.
    void next(BandElement &box);
    // The next row is white again.
    void restart() { m_shaded = true; }

private:
    QColor m_color;
    bool m_shaded = true;
};

namespace registerformat {
// Two decimals, "0,00" for zero; optionally with thousands separators.
QString amount(double value, bool thousands = false);
// The stored date ("yyyy-MM-dd") as "dd.mm.yyyy"; empty when empty.
QString date(const QString &stored);
// "-" for an empty number or "0".
QString dashWhenEmptyOrZero(const QString &number);
} // namespace registerformat

} // namespace quendo::reports
