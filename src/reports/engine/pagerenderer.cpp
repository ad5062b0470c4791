#include "pagerenderer.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace quendo::reports {

namespace {

constexpr double kMmPerInch = 25.4;

int textFlags(Qt::Alignment alignment)
{
    return int(alignment) | Qt::TextSingleLine | Qt::TextDontClip;
}

} // namespace

void renderPage(QPainter &painter, const Page &page, const PageSetup &setup, const QRectF &target,
                const QVector<int> &highlighted)
{
    QPaintDevice *device = painter.device();
    const QRectF area = target.isEmpty() ? QRectF(0, 0, device->width(), device->height()) : target;
    const double scale = area.width() / setup.paperWidth(); // device pixels per mm

    painter.save();
    painter.translate(area.topLeft());
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // Fonts are given in points; at this scale one unit is a millimetre, so
    // the pixel size of a font is its point size in millimetres. The device's
    // own resolution must not enter a second time.
    QFont lastFont;
    bool haveFont = false;
    for (int i = 0; i < page.items.size(); ++i) {
        const PageItem &item = page.items.at(i);
        switch (item.kind) {
        case PageItem::Kind::Text: {
            if (item.text.isEmpty())
                break;
            QFont font = item.font.toQFont();
            font.setPointSizeF(item.font.pointSize * kMmPerInch / device->logicalDpiY());
            if (!haveFont || font != lastFont) {
                painter.setFont(font);
                lastFont = font;
                haveFont = true;
            }
            if (highlighted.contains(i))
                painter.fillRect(item.rect, QColor(255, 235, 59));
            painter.setPen(item.color);
            painter.drawText(item.rect, textFlags(item.alignment), item.text);
            break;
        }
        case PageItem::Kind::Line:
            painter.setPen(QPen(item.color, item.penWidth));
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case PageItem::Kind::Box:
            painter.setPen(item.penWidth > 0 ? QPen(item.color, item.penWidth) : QPen(Qt::NoPen));
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(item.rect);
            painter.setBrush(Qt::NoBrush);
            break;
        }
    }
    painter.restore();
}

QImage renderPageImage(const Page &page, const PageSetup &setup, double dotsPerInch, const QVector<int> &highlighted)
{
    const double pixelsPerMm = dotsPerInch / kMmPerInch;
    QImage image(int(std::lround(setup.paperWidth() * pixelsPerMm)),
                 int(std::lround(setup.paperHeight() * pixelsPerMm)), QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(painter, page, setup, {}, highlighted);
    return image;
}

} // namespace quendo::reports
