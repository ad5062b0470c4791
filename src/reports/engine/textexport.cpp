#include "documentwriters.h"
#include "textgrid.h"

namespace quendo::reports::writers {

namespace {
// Width of one character of the text file on paper; small report fonts fit
// about this many millimetres per letter.
constexpr double kCharWidthMm = 1.8;

int charColumn(double mm, double marginLeft)
{
    return qMax(0, qRound((mm - marginLeft) / kCharWidthMm));
}
} // namespace

// Plain text in UTF-8, each printed line one text line, the columns placed by
// their position on paper; a form feed separates the pages.
void writeText(const DisplayList &list, const QString &path)
{
    const TextGrid grid = buildTextGrid(list);
    const double marginLeft = list.pageSetup.marginLeft;
    QString out;
    int page = 0;
    for (const GridLine &line : grid.lines) {
        if (line.page != page) {
            out += QLatin1Char('\f');
            page = line.page;
        }
        QString text;
        for (const GridCell &cell : line.cells) {
            int start = charColumn(cell.left, marginLeft);
            if (cell.alignment & Qt::AlignRight)
                start = charColumn(cell.right, marginLeft) - int(cell.text.size());
            else if (cell.alignment & Qt::AlignHCenter)
                start = charColumn((cell.left + cell.right) / 2, marginLeft) - int(cell.text.size()) / 2;
            if (!text.isEmpty())
                start = qMax(start, int(text.size()) + 1);
            text += QString(qMax(0, start - int(text.size())), QLatin1Char(' '));
            text += cell.text;
        }
        out += text + QLatin1Char('\n');
    }
    writeFile(path, out.toUtf8());
}

} // namespace quendo::reports::writers
