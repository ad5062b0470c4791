/*
 * Turns a display list into an RTF document by way of the text grid. A header first sets the font
 * table, the title, the paper size, the margins and the orientation. Each grid line then becomes
 * one paragraph whose tab stops come from the anchors of its cells. Lengths go from millimetres to
 * twips and font sizes to half points.
 */
#include "documentwriters.h"
#include "textgrid.h"

#include <cmath>

namespace quendo::reports::writers {

namespace {

// There are 1440 twips per inch and 25.4 mm per inch, so 20 mm gives 1133.86, which rounds to
// 1134.
constexpr double kTwipsPerMm = 1440.0 / 25.4;

int twips(double mm)
{
    return int(std::lround(mm * kTwipsPerMm));
}

// RTF is 7-bit: Latin-1 letters as \'hh, everything beyond as \uN?.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u < 0x80) {
            out += char(u);
        } else if (u < 0x100) {
            out += "\\'" + QByteArray::number(u, 16).rightJustified(2, '0');
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

} // namespace

// One paragraph per printed line; each text column becomes a tab stop at its
// position in twips (left, right or centred as printed). Lines and boxes are
// not carried: the format holds them only as drawings.
void writeRtf(const DisplayList &list, const QString &path)
{
    const TextGrid grid = buildTextGrid(list);
    const PageSetup &setup = list.pageSetup;
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\n";
    out += "{\\info{\\title " + escaped(list.title) + "}}\n";
    out += "\\paperw" + QByteArray::number(twips(setup.paperWidth())) + "\\paperh" +
           QByteArray::number(twips(setup.paperHeight())) + "\\margl" + QByteArray::number(twips(setup.marginLeft)) +
           "\\margr" + QByteArray::number(twips(setup.marginRight)) + "\\margt" +
           QByteArray::number(twips(setup.marginTop)) + "\\margb" + QByteArray::number(twips(setup.marginBottom));
    if (setup.orientation == QPageLayout::Landscape)
        out += "\\landscape";
    out += "\n";

    int page = 0;
    for (const GridLine &line : grid.lines) {
        // page starts at 0, so lines of the first page need no break, and each later change of
        // page number inserts one.
        if (line.page != page) {
            out += "\\page\n";
            page = line.page;
        }
        QByteArray stops;
        QByteArray text;
        int lastStop = -1;
        for (const GridCell &cell : line.cells) {
            double anchor = cell.left;
            const char *kind = "";
            if (cell.alignment & Qt::AlignRight) {
                anchor = cell.right;
                kind = "\\tqr";
            } else if (cell.alignment & Qt::AlignHCenter) {
                anchor = (cell.left + cell.right) / 2;
                kind = "\\tqc";
            }
            // Tab stops count from the left margin, where the paragraph text begins.
            const int stop = twips(anchor - setup.marginLeft);
            // RTF tab stops must rise from left to right. A cell whose stop is not beyond the last
            // one follows the previous text after a blank instead of getting a stop of its own.
            if (stop > lastStop) {
                stops += QByteArray(kind) + "\\tx" + QByteArray::number(stop);
                text += "\\tab ";
                lastStop = stop;
            } else {
                text += ' ';
            }
            // \fs takes half points, so a 9.5 pt cell gives \fs19.
            const QByteArray body = "\\fs" + QByteArray::number(qRound(cell.pointSize * 2)) + ' ' + escaped(cell.text);
            text += cell.bold ? "{\\b" + body + "}" : "{" + body + "}";
        }
        out += "\\pard\\sl0" + stops + ' ' + text + "\\par\n";
    }
    out += "}\n";
    writeFile(path, out);
}

} // namespace quendo::reports::writers
