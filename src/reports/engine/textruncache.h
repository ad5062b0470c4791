#pragma once

#include "reportfont.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSet>
#include <QString>

#include <vector>

class QPainter;

namespace quendo::reports {

// Draws the texts of many pages with one painter, each text laid out once.
// A long report repeats most of its texts (column heads, page heads and
// footers, amounts, dates), and laying a text out costs far more than
// drawing its glyphs. A text lands where QPainter::drawText puts a single
// line in its rectangle with the same flags, so the output looks the same.
// Texts drawn one after the other in one font and colour reach the device as
// one run of glyphs, which keeps a PDF page's content short.
//
// The layouts belong to the painter's device: use one cache for one device.
class TextRunCache
{
public:
    // maxTexts: how many laid-out texts are kept at most.
    explicit TextRunCache(int maxTexts = 8192) : m_maxTexts(maxTexts) {}

    // Draws text in rect like painter.drawText(rect, alignment |
    // Qt::TextSingleLine | Qt::TextDontClip, text) in the font of the page
    // (see pageFont) and this colour. The glyphs may wait for flush().
    void draw(QPainter &painter, const ReportFont &font, const QColor &color, const QRectF &rect,
              Qt::Alignment alignment, const QString &text);
    // Draws the glyphs still waiting; call before anything else is drawn
    // over them and at the end of the page.
    void flush(QPainter &painter);

private:
    struct Run
    {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions; // from the line's top-left corner
    };
    struct Layout
    {
        std::vector<Run> runs;
        double height = 0;
        double advance = 0;
        bool plain = true; // false: only drawText itself draws it right
    };
    struct Entry
    {
        int font = -1;
        QString text;
        Layout layout;
    };

    int fontIndex(QPainter &painter, const ReportFont &font);
    const Layout &layout(int font, const QString &text, Qt::LayoutDirection direction);
    Layout makeLayout(int font, const QString &text, Qt::LayoutDirection direction) const;
    void add(QPainter &painter, const Run &run, const QPointF &origin, const QColor &color);

    const int m_maxTexts;
    // The page fonts met so far, bound to the painter's device.
    std::vector<std::pair<ReportFont, QFont>> m_fonts;
    // Layouts by the hash of font and text. A text is kept once it is met a
    // second time, so the many texts printed once (booking texts, voucher
    // numbers) pass by without filling the cache. Two generations: when the
    // young one is full it becomes the old one, and a text found in the old
    // one moves back, so the texts that keep recurring stay.
    QHash<size_t, Entry> m_young;
    QHash<size_t, Entry> m_old;
    QSet<size_t> m_seen;
    Layout m_passing; // the last text not kept

    // The glyphs waiting to be drawn, all in one font and colour.
    QRawFont m_runFont;
    QColor m_runColor;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

// The font a page is drawn in: the painter works in millimetres, so a font
// of n points is drawn with a pixel size of n millimetres. The device's own
// resolution must not enter a second time.
QFont pageFont(const ReportFont &font, const QPaintDevice &device);

} // namespace quendo::reports
