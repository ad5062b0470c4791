#include "textruncache.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace quendo::reports {

namespace {

constexpr int kTextFlags = Qt::TextSingleLine | Qt::TextDontClip;

// A single line as drawText sets it: line breaks and tabs become spaces.
// Empty when the text needs drawText's other rules (several length variants).
QString singleLine(const QString &text, bool *plain)
{
    QString line = text;
    for (QChar &c : line) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
        else if (c == QChar(0x9c))
            *plain = false;
    }
    return line;
}

} // namespace

QFont pageFont(const ReportFont &font, const QPaintDevice &device)
{
    constexpr double mmPerInch = 25.4;
    QFont result = font.toQFont();
    result.setPointSizeF(font.pointSize * mmPerInch / device.logicalDpiY());
    return result;
}

int TextRunCache::fontIndex(QPainter &painter, const ReportFont &font)
{
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i].first == font)
            return int(i);
    }
    // The painter binds the font to its device as it does for drawText.
    const QFont before = painter.font();
    painter.setFont(pageFont(font, *painter.device()));
    m_fonts.emplace_back(font, painter.font());
    painter.setFont(before);
    return int(m_fonts.size() - 1);
}

const TextRunCache::Layout &TextRunCache::layout(int font, const QString &text, Qt::LayoutDirection direction)
{
    Key key{font, text};
    if (auto it = m_young.constFind(key); it != m_young.constEnd())
        return *it;
    Layout found;
    if (auto old = m_old.find(key); old != m_old.end()) {
        found = std::move(*old);
        m_old.erase(old);
    } else {
        QString line = singleLine(text, &found.plain);
        QTextLayout textLayout(line, m_fonts[std::size_t(font)].second);
        QTextOption option;
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft);
        textLayout.setTextOption(option);
        textLayout.setCacheEnabled(true);
        textLayout.beginLayout();
        QTextLine first = textLayout.createLine();
        if (first.isValid()) {
            first.setLineWidth(0x01000000);
            first.setPosition(QPointF(0, 0));
            // Unrounded, unlike QTextLine::height(): drawText centres by it.
            found.height = first.ascent() + first.descent();
            found.advance = first.horizontalAdvance();
        }
        if (textLayout.createLine().isValid())
            found.plain = false; // more than one line: drawText stacks them
        textLayout.endLayout();
        if (found.plain && first.isValid())
            found.runs = first.glyphRuns();
    }
    if (m_young.size() >= kMaxTexts / 2) {
        m_old = std::move(m_young);
        m_young.clear();
    }
    return *m_young.insert(std::move(key), std::move(found));
}

void TextRunCache::draw(QPainter &painter, const ReportFont &font, const QColor &color, const QRectF &rect,
                        Qt::Alignment alignment, const QString &text)
{
    const int index = fontIndex(painter, font);
    const Layout &laid = layout(index, text, painter.layoutDirection());
    if (!laid.plain || painter.layoutDirection() == Qt::RightToLeft || (alignment & Qt::AlignJustify)) {
        flush(painter);
        painter.setFont(m_fonts[std::size_t(index)].second);
        painter.setPen(color);
        painter.drawText(rect, int(alignment) | kTextFlags, text);
        return;
    }

    // The offsets drawText gives a single line in its rectangle.
    double xoff = 0;
    double yoff = 0;
    if (alignment & Qt::AlignBottom)
        yoff = rect.height() - laid.height;
    else if (alignment & Qt::AlignVCenter)
        yoff = (rect.height() - laid.height) / 2;
    if (alignment & Qt::AlignRight)
        xoff = rect.width() - laid.advance;
    else if (alignment & Qt::AlignHCenter)
        xoff = (rect.width() - laid.advance) / 2;
    const QPointF origin(rect.x() + xoff, rect.y() + yoff);
    for (const QGlyphRun &run : laid.runs)
        add(painter, run, origin, color);
}

void TextRunCache::add(QPainter &painter, const QGlyphRun &run, const QPointF &origin, const QColor &color)
{
    const QRawFont font = run.rawFont();
    if (!m_glyphs.isEmpty() && (font != m_runFont || color != m_runColor))
        flush(painter);
    m_runFont = font;
    m_runColor = color;
    m_glyphs += run.glyphIndexes();
    for (const QPointF &position : run.positions())
        m_positions.append(origin + position);
}

void TextRunCache::flush(QPainter &painter)
{
    if (m_glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_runFont);
    run.setGlyphIndexes(m_glyphs);
    run.setPositions(m_positions);
    painter.setPen(m_runColor);
    painter.drawGlyphRun(QPointF(0, 0), run);
    m_glyphs.clear();
    m_positions.clear();
}

} // namespace quendo::reports
