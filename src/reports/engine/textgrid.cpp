/*
 * Turns the text items of every page into printed lines and text columns; lines and boxes are
 * ignored. The anchors of all texts on all pages are sorted and clustered into one shared column
 * list. The texts are then sorted by page and top and grouped into lines, and cells of one line
 * that fall into the same column are joined.
 */
#include "textgrid.h"

#include <algorithm>

namespace quendo::reports {

namespace {

constexpr double kLineTolerance = 0.5;
constexpr double kColumnTolerance = 1.5;

double anchorOf(const PageItem &item)
{
    if (item.alignment & Qt::AlignRight)
        return item.rect.right();
    if (item.alignment & Qt::AlignHCenter)
        return item.rect.center().x();
    return item.rect.left();
}

int columnOf(const QVector<double> &columns, double anchor)
{
    // Each column is more than 1.5 mm beyond the one before it, and an anchor lies at most 1.5 mm
    // past its own column. The lower bound of anchor minus 1.5 is therefore always that column and
    // never the end.
    const auto it = std::lower_bound(columns.begin(), columns.end(), anchor - kColumnTolerance);
    return int(it - columns.begin());
}

} // namespace

TextGrid buildTextGrid(const DisplayList &list)
{
    TextGrid grid;
    struct Placed
    {
        const PageItem *item;
        int page;
    };
    QVector<Placed> texts;
    QVector<double> anchors;
    for (int p = 0; p < list.pageCount(); ++p) {
        for (const PageItem &item : list.pages.at(p).items) {
            if (item.kind != PageItem::Kind::Text || item.text.trimmed().isEmpty())
                continue;
            texts.append({&item, p});
            anchors.append(anchorOf(item));
        }
    }

    std::sort(anchors.begin(), anchors.end());
    for (double a : anchors) {
        // A cluster is measured from its first anchor: anchors 10, 11 and 12 give columns 10 and
        // 12, and 11 falls into column 0.
        if (grid.columns.isEmpty() || a - grid.columns.last() > kColumnTolerance)
            grid.columns.append(a);
    }

    // The sort is stable, so texts with equal tops keep their display-list order, which the later
    // joining of cells follows.
    std::stable_sort(texts.begin(), texts.end(), [](const Placed &a, const Placed &b) {
        if (a.page != b.page)
            return a.page < b.page;
        return a.item->rect.top() < b.item->rect.top();
    });
    for (const Placed &placed : texts) {
        const PageItem &item = *placed.item;
        // The tolerance is measured from the top of the line's first text: tops 20.0, 20.4 and
        // 20.7 give two lines, because 20.7 minus 20.0 is 0.7.
        if (grid.lines.isEmpty() || grid.lines.last().page != placed.page ||
            item.rect.top() - grid.lines.last().top > kLineTolerance) {
            grid.lines.append(GridLine{placed.page, item.rect.top(), {}});
        }
        GridCell cell;
        cell.column = columnOf(grid.columns, anchorOf(item));
        cell.text = item.text;
        cell.alignment = item.alignment;
        cell.left = item.rect.left();
        cell.right = item.rect.right();
        cell.bold = item.font.bold;
        cell.pointSize = item.font.pointSize;
        grid.lines.last().cells.append(cell);
    }

    for (GridLine &line : grid.lines) {
        std::stable_sort(line.cells.begin(), line.cells.end(),
                         [](const GridCell &a, const GridCell &b) { return a.column < b.column; });
        QVector<GridCell> merged;
        for (const GridCell &cell : line.cells) {
            if (!merged.isEmpty() && merged.last().column == cell.column) {
                // The joined cell keeps the first text's left edge, alignment and font and takes
                // the last text's right edge.
                merged.last().text += QLatin1Char(' ') + cell.text;
                merged.last().right = cell.right;
            } else {
                merged.append(cell);
            }
        }
        line.cells = merged;
    }
    return grid;
}

} // namespace quendo::reports
