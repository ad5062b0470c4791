/*
 * Keeps laid-out single-line texts per font and replays their glyphs, so that repeated texts skip
 * QTextLayout. draw turns the font into an index in m_fonts, gets a layout through the
 * two-generation cache and then either hands odd cases to QPainter::drawText or queues glyph runs
 * through add. flush sends the queued glyphs as one QGlyphRun. The font index is part of the cache
 * key, so m_fonts must only grow while cached layouts exist.
 */
#include "textruncache.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace quendo::reports {

namespace {

// These are the same flags draw passes to drawText on its fallback path, so both paths set a text
// alike.
constexpr int kTextFlags = Qt::TextSingleLine | Qt::TextDontClip;

// A single line as drawText sets it: line breaks and tabs become spaces.
// plain turns false for a text with several length variants, which only
// drawText chooses from.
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
    // Qt turns points into pixels as size times dpi over 72. At 96 dpi, 10 pt becomes 2.6458 pt,
    // which Qt draws 3.53 units high: the millimetre height of 10 pt.
    result.setPointSizeF(font.pointSize * mmPerInch / device.logicalDpiY());
    return result;
}

int TextRunCache::fontIndex(QPainter &painter, const ReportFont &font)
{
    // A linear search, because a report uses only a few distinct fonts.
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i].first == font)
            return int(i);
    }
    // The painter binds the font to its device as it does for drawText.
    const QFont before = painter.font();
    // Reading painter.font() back yields the font as bound to the device. The old font is restored
    // so the caller's painter state stays as it was.
    painter.setFont(pageFont(font, *painter.device()));
    m_fonts.emplace_back(font, painter.font());
    painter.setFont(before);
    return int(m_fonts.size() - 1);
}

const TextRunCache::Layout &TextRunCache::layout(int font, const QString &text, Qt::LayoutDirection direction)
{
    // An entry is checked against font and text as well, because two texts may share a hash.
    const size_t hash = qHashMulti(0, font, text);
    const auto matches = [&](const Entry &entry) { return entry.font == font && entry.text == text; };
    if (auto young = m_young.constFind(hash); young != m_young.constEnd() && matches(*young))
        return young->layout;
    Entry entry;
    if (auto old = m_old.find(hash); old != m_old.end() && matches(*old)) {
        entry = std::move(*old);
        m_old.erase(old);
    } else if (m_seen.contains(hash)) {
        // The second sighting of a text: it is laid out again and now kept.
        entry = Entry{font, text, makeLayout(font, text, direction)};
    } else {
        // With the default of 8192 texts, the seen set is cleared at 65536 hashes, so texts met
        // once long ago count as new again.
        if (m_seen.size() >= 8 * m_maxTexts)
            m_seen.clear();
        m_seen.insert(hash);
        m_passing = makeLayout(font, text, direction);
        // m_passing is overwritten by the next text that is not kept. The reference must be used
        // before layout is called again, as draw does.
        return m_passing;
    }
    // With 8192 texts the young generation holds up to 4096 entries. When it is full it replaces
    // the old generation, whose remaining entries are dropped, so at most about 8192 layouts stay.
    if (m_young.size() >= std::max(1, m_maxTexts / 2)) {
        m_old = std::move(m_young);
        m_young.clear();
    }
    // A text of the same hash gives way.
    return (m_young[hash] = std::move(entry)).layout;
}

TextRunCache::Layout TextRunCache::makeLayout(int font, const QString &text, Qt::LayoutDirection direction) const
{
    Layout laid;
    QTextLayout textLayout(singleLine(text, &laid.plain), m_fonts[std::size_t(font)].second);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    textLayout.setTextOption(option);
    textLayout.setCacheEnabled(true);
    textLayout.beginLayout();
    QTextLine first = textLayout.createLine();
    if (first.isValid()) {
        // A width far beyond any text keeps the whole text on this one line.
        first.setLineWidth(0x01000000);
        first.setPosition(QPointF(0, 0));
        // Unrounded, unlike QTextLine::height(): drawText centres by it.
        laid.height = first.ascent() + first.descent();
        laid.advance = first.horizontalAdvance();
    }
    if (textLayout.createLine().isValid())
        laid.plain = false; // more than one line: drawText stacks them
    textLayout.endLayout();
    // Glyph runs are kept only for texts draw can replay; other layouts keep just their sizes.
    if (laid.plain && first.isValid()) {
        for (const QGlyphRun &run : first.glyphRuns())
            laid.runs.push_back(Run{run.rawFont(), run.glyphIndexes(), run.positions()});
    }
    return laid;
}

void TextRunCache::draw(QPainter &painter, const ReportFont &font, const QColor &color, const QRectF &rect,
                        Qt::Alignment alignment, const QString &text)
{
    const int index = fontIndex(painter, font);
    const Layout &laid = layout(index, text, painter.layoutDirection());
    // Flushing first puts the queued glyphs on the device before the drawText output, so the
    // drawing order holds.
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
    // For a rect 6 mm high and a text 4 mm high, bottom alignment gives 2 and vertical centring
    // gives 1. For 40 mm width and a 12 mm advance, right alignment gives 28 and centring gives
    // 14.
    if (alignment & Qt::AlignBottom)
        yoff = rect.height() - laid.height;
    else if (alignment & Qt::AlignVCenter)
        yoff = (rect.height() - laid.height) / 2;
    if (alignment & Qt::AlignRight)
        xoff = rect.width() - laid.advance;
    else if (alignment & Qt::AlignHCenter)
        xoff = (rect.width() - laid.advance) / 2;
    // Offsets turn negative when the text is larger than its rect; as with TextDontClip, the text
    // then reaches beyond it.
    const QPointF origin(rect.x() + xoff, rect.y() + yoff);
    for (const Run &run : laid.runs)
        add(painter, run, origin, color);
}

void TextRunCache::add(QPainter &painter, const Run &run, const QPointF &origin, const QColor &color)
{
    // A queued run can hold only one raw font and one colour, so any change draws what is queued
    // first.
    if (!m_glyphs.isEmpty() && (run.font != m_runFont || color != m_runColor))
        flush(painter);
    if (m_glyphs.isEmpty()) {
        m_runFont = run.font;
        m_runColor = color;
    }
    m_glyphs += run.glyphs;
    for (const QPointF &position : run.positions)
        m_positions.append(origin + position);
}

void TextRunCache::flush(QPainter &painter)
{
    if (m_glyphs.isEmpty())
        return;
    {
        QGlyphRun run;
        run.setRawFont(m_runFont);
        run.setGlyphIndexes(m_glyphs);
        run.setPositions(m_positions);
        painter.setPen(m_runColor);
        // The positions are already absolute, so the run is drawn from the origin.
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    // The run is gone, so the lists keep their room for the next one.
    m_glyphs.clear();
    m_positions.clear();
}

} // namespace quendo::reports
