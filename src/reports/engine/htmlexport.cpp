/*
 * Writes the display list as one XHTML document in which each report page is a paper-sized div and
 * each item an absolutely placed child in millimetres. textStyle builds a text item's CSS from its
 * rectangle, font, alignment and colour. writeHtml writes the head with the shared classes, then
 * the pages in order, and saves the result as UTF-8 through writeFile.
 */
#include "documentwriters.h"

namespace quendo::reports::writers {

namespace {

QString mm(double value)
{
    // Always two decimals, e.g. 12.5 gives "12.50mm".
    return QString::number(value, 'f', 2) + QStringLiteral("mm");
}

QString textStyle(const PageItem &item)
{
    // Right wins over centre; any other horizontal flag, justify included, falls back to left.
    QString align = QStringLiteral("left");
    if (item.alignment & Qt::AlignRight)
        align = QStringLiteral("right");
    else if (item.alignment & Qt::AlignHCenter)
        align = QStringLiteral("center");
    // The height is reused as line-height, so a single line sits vertically centred in its box,
    // whatever its vertical alignment flag says. Bold and italic only add declarations when they
    // are set.
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;line-height:%4;font-family:'%5';font-size:%6pt;"
                          "text-align:%7;color:%8;%9%10")
        .arg(mm(item.rect.left()), mm(item.rect.top()), mm(item.rect.width()), mm(item.rect.height()),
             item.font.family.toHtmlEscaped(), QString::number(item.font.pointSize), align, item.color.name(),
             item.font.bold ? QStringLiteral("font-weight:bold;") : QString(),
             item.font.italic ? QStringLiteral("font-style:italic;") : QString());
}

} // namespace

// Every page as a box of paper size in millimetres, every text, line and box
// placed on it where it is printed. Written as well-formed XHTML.
void writeHtml(const DisplayList &list, const QString &path)
{
    const QSizeF paper = list.pageSetup.paperSize();
    QString out;
    // Every page div gets the same paper size from the page setup. The print media rule drops the
    // grey background and the shadows and puts a page break after each page.
    out +=
        QStringLiteral("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"de\">\n<head>\n"
                       "<meta charset=\"utf-8\"/>\n<title>%1</title>\n<style>\n"
                       ".page{position:relative;overflow:hidden;background:#fff;margin:0 auto 8mm auto;"
                       "width:%2;height:%3;box-shadow:0 0 2mm #888;}\n"
                       ".t{position:absolute;white-space:pre;overflow:visible;}\n"
                       ".g{position:absolute;box-sizing:border-box;}\n"
                       "body{background:#ddd;}\n"
                       "@media print{body{background:none;}.page{box-shadow:none;margin:0;page-break-after:always;}}\n"
                       "</style>\n</head>\n<body>\n")
            .arg(list.title.toHtmlEscaped(), mm(paper.width()), mm(paper.height()));
    for (int p = 0; p < list.pageCount(); ++p) {
        // Page ids count from 1: seite1, seite2, …
        out += QStringLiteral("<div class=\"page\" id=\"seite%1\">\n").arg(p + 1);
        for (const PageItem &item : list.pages.at(p).items) {
            switch (item.kind) {
            case PageItem::Kind::Text:
                // Empty texts are left out, as in renderPage.
                if (!item.text.isEmpty())
                    out += QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>\n")
                               .arg(textStyle(item), item.text.toHtmlEscaped());
                break;
            case PageItem::Kind::Line: {
                // normalized() gives a line drawn right to left or bottom up a non-negative width
                // and height.
                const QRectF r = item.rect.normalized();
                // A line becomes a div with zero width or height and one border. From (10,50) to
                // (100,52) the width 90 is larger than the height 2, so this is a 90 mm top
                // border. A slanted line is drawn along its longer side.
                const bool horizontal = r.height() < r.width();
                out +=
                    QStringLiteral(
                        "<div class=\"g\" style=\"left:%1;top:%2;width:%3;height:%4;%5:%6 solid %7;\"></div>\n")
                        .arg(mm(r.left()), mm(r.top()), mm(horizontal ? r.width() : 0), mm(horizontal ? 0 : r.height()),
                             horizontal ? QStringLiteral("border-top") : QStringLiteral("border-left"),
                             mm(item.penWidth), item.color.name());
                break;
            }
            case PageItem::Kind::Box:
                // Class g uses border-box, so the border lies inside the item's rectangle. An
                // invalid fill adds no background.
                out +=
                    QStringLiteral(
                        "<div class=\"g\" style=\"left:%1;top:%2;width:%3;height:%4;border:%5 solid %6;%7\"></div>\n")
                        .arg(mm(item.rect.left()), mm(item.rect.top()), mm(item.rect.width()), mm(item.rect.height()),
                             mm(item.penWidth), item.color.name(),
                             item.fill.isValid() ? QStringLiteral("background:%1;").arg(item.fill.name()) : QString());
                break;
            }
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body>\n</html>\n");
    writeFile(path, out.toUtf8());
}

} // namespace quendo::reports::writers
