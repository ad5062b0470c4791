/*
 * Writes a display list to a PDF file one page at a time. The constructor sets up a QPdfWriter
 * with an A4 layout and zero margins and begins a QPainter on it. addPage renders each page into
 * the whole sheet, and finish ends the painter. KeptFreedMemory counts every live stream through
 * one atomic counter, so the allocator settings change when the first stream starts and are
 * restored after the last one ends.
 */
#include "documentwriters.h"
#include "exportformats.h"
#include "pagerenderer.h"
#include "pdfstream.h"

#include <QPageLayout>
#include <QPageSize>

#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quendo::reports {

namespace {
constexpr int kPdfResolution = 600;

std::atomic<int> keptMemoryUsers{0};
} // namespace

KeptFreedMemory::KeptFreedMemory()
{
#ifdef __GLIBC__
    // The post-increment compares the old count, so only the instance that raises it from 0
    // changes the settings.
    if (keptMemoryUsers++ == 0) {
        // Large blocks come from the heap, and the heap's free top is kept.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the most it takes
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    }
#endif
}

KeptFreedMemory::~KeptFreedMemory()
{
#ifdef __GLIBC__
    if (--keptMemoryUsers == 0) {
        // The allocator's own starting values.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        malloc_trim(0);
    }
#endif
}

PdfStream::PdfStream(const QString &path, const QString &title, const PageSetup &setup)
    : m_path(path), m_setup(setup), m_writer(path)
{
    m_writer.setResolution(kPdfResolution);
    m_writer.setTitle(title);
    m_writer.setCreator(QStringLiteral("Vornal Quendo'"));
    m_writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), setup.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    if (!m_painter.begin(&m_writer))
        throw ExportError(writers::cannotWriteMessage(path));
    m_target = QRectF(0, 0, m_writer.width(), m_writer.height());
}

PdfStream::~PdfStream()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PdfStream::addPage(const Page &page)
{
    // The writer opens its first page when the painter begins, so newPage is called only from the
    // second page on.
    if (m_pages++ > 0)
        m_writer.newPage();
    renderPage(m_painter, page, m_setup, m_target, {}, &m_texts);
}

void PdfStream::finish()
{
    // An empty list still gets something drawn before the painter ends.
    if (m_pages == 0)
        m_painter.drawText(QPointF(0, 0), QString());
    if (!m_painter.end())
        throw ExportError(writers::cannotWriteMessage(m_path));
}

void writers::writePdf(const DisplayList &list, const QString &path)
{
    PdfStream pdf(path, list.title, list.pageSetup);
    for (const Page &page : list.pages)
        pdf.addPage(page);
    pdf.finish();
}

} // namespace quendo::reports
