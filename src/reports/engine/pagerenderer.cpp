/*
 * Draws the items of one page onto any QPainter device, scaled from millimetres to device pixels,
 * and builds page images on top of that. renderPage saves the painter, maps the paper onto the
 * target rectangle and draws the items in list order, so later items cover earlier ones.
 * Unhighlighted texts can be handed to a TextRunCache, which is flushed before any line, box or
 * directly drawn text, so the stacking order holds. renderPageImage makes a white image of paper
 * size at the chosen resolution and renders into it.
 */
#include "pagerenderer.h"

#include "textruncache.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace quendo::reports {

namespace {

constexpr double kMmPerInch = 25.4;

int textFlags(Qt::Alignment alignment)
{
    // One line only and no clipping: text wider than its rectangle still shows in full.
    return int(alignment) | Qt::TextSingleLine | Qt::TextDontClip;
}

} // namespace

void renderPage(QPainter &painter, const Page &page, const PageSetup &setup, const QRectF &target,
                const QVector<int> &highlighted, TextRunCache *texts)
{
    QPaintDevice *device = painter.device();
    const QRectF area = target.isEmpty() ? QRectF(0, 0, device->width(), device->height()) : target;
    // One factor for both axes, taken from the width. A4 portrait (210 mm) on a 1240 px target
    // gives about 5.9 px per mm; a target of another aspect ratio is not filled in height.
    const double scale = area.width() / setup.paperWidth(); // device pixels per mm

    painter.save();
    painter.translate(area.topLeft());
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // setFont is only called when the font differs from the last one set.
    QFont lastFont;
    bool haveFont = false;
    for (int i = 0; i < page.items.size(); ++i) {
        const PageItem &item = page.items.at(i);
        switch (item.kind) {
        case PageItem::Kind::Text: {
            if (item.text.isEmpty())
                break;
            const bool marked = highlighted.contains(i);
            // Highlighted texts need their yellow background drawn right beneath them, so they
            // skip the cache, and the cache is flushed before they are drawn.
            if (texts && !marked) {
                texts->draw(painter, item.font, item.color, item.rect, item.alignment, item.text);
                break;
            }
            if (texts)
                texts->flush(painter);
            const QFont font = pageFont(item.font, *device);
            if (!haveFont || font != lastFont) {
                painter.setFont(font);
                lastFont = font;
                haveFont = true;
            }
            if (marked)
                painter.fillRect(item.rect, QColor(255, 235, 59));
            painter.setPen(item.color);
            painter.drawText(item.rect, textFlags(item.alignment), item.text);
            break;
        }
        case PageItem::Kind::Line:
            if (texts)
                texts->flush(painter);
            painter.setPen(QPen(item.color, item.penWidth));
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case PageItem::Kind::Box:
            // A box without border and fill (an unshaded row) leaves no mark.
            if (item.penWidth <= 0 && !item.fill.isValid())
                break;
            if (texts)
                texts->flush(painter);
            painter.setPen(item.penWidth > 0 ? QPen(item.color, item.penWidth) : QPen(Qt::NoPen));
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(item.rect);
            painter.setBrush(Qt::NoBrush);
            break;
        }
    }
    // The last cached texts are flushed before the painter state is restored.
    if (texts)
        texts->flush(painter);
    painter.restore();
}

QImage renderPageImage(const Page &page, const PageSetup &setup, double dotsPerInch, const QVector<int> &highlighted)
{
    const double pixelsPerMm = dotsPerInch / kMmPerInch;
    // At 150 dpi, 150 / 25.4 ≈ 5.906 px per mm, so A4 portrait becomes 1240 × 1754 pixels.
    QImage image(int(std::lround(setup.paperWidth() * pixelsPerMm)),
                 int(std::lround(setup.paperHeight() * pixelsPerMm)), QImage::Format_RGB32);
    // 150 / 0.0254 ≈ 5905.5, stored as 5906 dots per metre.
    const int dotsPerMeter = int(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    // An empty target makes renderPage use the whole image.
    renderPage(painter, page, setup, {}, highlighted);
    return image;
}

} // namespace quendo::reports
