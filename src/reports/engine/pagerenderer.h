#pragma once

#include "displaylist.h"

#include <QImage>
#include <QVector>

class QPainter;

namespace quendo::reports {

class TextRunCache;

// Draws one page of a display list with QPainter. The painter's device
// decides the resolution; target is the page's rectangle on the device in
// device pixels (the whole device when empty). Highlighted items (indexes into
// the page's items) get a yellow background, for the preview's search.
// With a text cache, texts are drawn through it (see TextRunCache); an
// output of many pages keeps one for all of them.
void renderPage(QPainter &painter, const Page &page, const PageSetup &setup, const QRectF &target = {},
                const QVector<int> &highlighted = {}, TextRunCache *texts = nullptr);

// The page as an image at the given resolution, white background, with the
// resolution stored in the image so that image files keep their size in mm.
QImage renderPageImage(const Page &page, const PageSetup &setup, double dotsPerInch,
                       const QVector<int> &highlighted = {});

} // namespace quendo::reports
