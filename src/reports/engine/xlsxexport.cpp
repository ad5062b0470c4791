/*
 * Exports the text grid as a single worksheet. Each grid line becomes one sheet row and each grid
 * column one sheet column, across all pages. German amounts are written as numbers with a
 * thousands format and everything else as strings, with bold carried over in both cases. Column
 * widths follow the longest text, and the file is written only when workbook_close runs.
 */
#include "documentwriters.h"
#include "exportformats.h"
#include "textgrid.h"

#include "common/money.h"

#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>

namespace quendo::reports::writers {

namespace {

// German amounts ("1.234,56", "-0,50") become numbers so that the sheet can
// calculate with them; every other text stays text.
std::optional<double> amountOf(const QString &text)
{
    // "1.234,56", "1234,56" and "-0,50" match. "1234.56", "12,5" and "1.23,45" do not, as a dotted
    // group needs exactly three digits and the decimals exactly two.
    static const QRegularExpression amount(QStringLiteral(R"(^-?(\d{1,3}(\.\d{3})+|\d+),\d{2}$)"));
    if (!amount.match(text.trimmed()).hasMatch())
        return std::nullopt;
    return common::parseAmount(text);
}

} // namespace

void writeXlsx(const DisplayList &list, const QString &path)
{
    const TextGrid grid = buildTextGrid(list);
    const QByteArray file = path.toUtf8();
    lxw_workbook *workbook = workbook_new(file.constData());
    if (!workbook)
        throw ExportError(cannotWriteMessage(path));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Tabelle1");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format *money = workbook_add_format(workbook);
    // The number format code uses Excel's neutral separators; the sheet shows them in the reader's
    // locale.
    format_set_num_format(money, "#,##0.00");
    lxw_format *boldMoney = workbook_add_format(workbook);
    format_set_num_format(boldMoney, "#,##0.00");
    format_set_bold(boldMoney);

    // Widths are in characters, starting at 8 for every column, including columns with no cells.
    QVector<int> widths(grid.columns.size(), 8);
    lxw_row_t row = 0;
    for (const GridLine &line : grid.lines) {
        for (const GridCell &cell : line.cells) {
            const auto column = lxw_col_t(cell.column);
            if (const auto value = amountOf(cell.text)) {
                worksheet_write_number(sheet, row, column, *value, cell.bold ? boldMoney : money);
            } else {
                const QByteArray text = cell.text.toUtf8();
                worksheet_write_string(sheet, row, column, text.constData(), cell.bold ? bold : nullptr);
            }
            // A 12-character text widens its column to 13. No column grows beyond 60, however long
            // its text.
            widths[cell.column] = std::min(60, std::max(widths[cell.column], int(cell.text.size()) + 1));
        }
        ++row;
    }
    for (int c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);

    // workbook_close writes the file, so write errors only show up here.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw ExportError(cannotWriteMessage(path));
}

} // namespace quendo::reports::writers
