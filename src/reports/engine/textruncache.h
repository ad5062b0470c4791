#pragma once

#include "reportfont.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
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
// The layouts belong to the painter's device and transformation; use one
// cache for one painter whose device and scale stay as they are.
class TextRunCache
{
public:
    // Draws text in rect like painter.drawText(rect, alignment |
    // Qt::TextSingleLine | Qt::TextDontClip, text) in the font of the page
    // (see pageFont) and this colour. The glyphs may wait for flush().
    void draw(QPainter &painter, const ReportFont &font, const QColor &color, const QRectF &rect,
              Qt::Alignment alignment, const QString &text);
    // Draws the glyphs still waiting; call before anything else is drawn
    // over them and at the end of the page.
    void flush(QPainter &painter);

    // How many laid-out texts are held at most, over both generations.
    static constexpr int kMaxTexts = 8192;

private:
    struct Layout
    {
        QList<QGlyphRun> runs; // positioned from the line's top-left corner
        double height = 0;
        double advance = 0;
        bool plain = true; // false: only drawText itself draws it right
    };
    struct Key
    {
        int font;
        QString text;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.font, key.text); }
    };

    int fontIndex(QPainter &painter, const ReportFont &font);
    const Layout &layout(int font, const QString &text, Qt::LayoutDirection direction);
    void add(QPainter &painter, const QGlyphRun &run, const QPointF &origin, const QColor &color);

    // The page fonts met so far, bound to the painter's device.
    std::vector<std::pair<ReportFont, QFont>> m_fonts;
    // Two generations: when the young one is full it becomes the old one,
    // and a text found in the old one moves back, so texts that recur stay
    // while texts met once (booking texts, voucher numbers) drop out.
    QHash<Key, Layout> m_young;
    QHash<Key, Layout> m_old;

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
