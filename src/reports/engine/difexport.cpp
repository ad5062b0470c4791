#include "documentwriters.h"
#include "textgrid.h"

namespace quendo::reports::writers {

namespace {

QByteArray quoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + t.toLatin1() + '"';
}

void header(QByteArray &out, const char *topic, int number, const QByteArray &text)
{
    out += topic;
    out += "\r\n0," + QByteArray::number(number) + "\r\n" + text + "\r\n";
}

} // namespace

// Data Interchange Format: one tuple per printed line, one vector per text
// column; all values as strings in Latin-1, lines ending in CR LF.
void writeDif(const DisplayList &list, const QString &path)
{
    const TextGrid grid = buildTextGrid(list);
    const int columns = qMax(1, int(grid.columns.size()));
    QByteArray out;
    header(out, "TABLE", 1, quoted(list.title));
    header(out, "VECTORS", columns, "\"\"");
    header(out, "TUPLES", int(grid.lines.size()), "\"\"");
    header(out, "DATA", 0, "\"\"");
    for (const GridLine &line : grid.lines) {
        out += "-1,0\r\nBOT\r\n";
        int next = 0;
        for (const GridCell &cell : line.cells) {
            for (; next < cell.column; ++next)
                out += "1,0\r\n\"\"\r\n";
            out += "1,0\r\n" + quoted(cell.text) + "\r\n";
            next = cell.column + 1;
        }
        for (; next < columns; ++next)
            out += "1,0\r\n\"\"\r\n";
    }
    out += "-1,0\r\nEOD\r\n";
    writeFile(path, out);
}

} // namespace quendo::reports::writers
