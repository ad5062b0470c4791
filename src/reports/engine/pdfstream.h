#pragma once

#include "displaylist.h"
#include "textruncache.h"

#include <QPainter>
#include <QPdfWriter>
#include <QString>

namespace quendo::reports {

// While it lives, memory the program frees stays with the process instead of
// going back to the system at once. Qt's PDF writer takes two buffers of
// 16 MB for each page it compresses and frees them again; handed back and
// faulted in anew for every page, they cost more than the compression.
// When the last one ends, the free memory is handed back.
class KeptFreedMemory
{
public:
    KeptFreedMemory();
    ~KeptFreedMemory();
    KeptFreedMemory(const KeptFreedMemory &) = delete;
    KeptFreedMemory &operator=(const KeptFreedMemory &) = delete;
};

// A PDF file written page by page: each page is drawn and left to the file
// as it comes, so a long report never has to be held as a whole.
// Throws ExportError when the file cannot be written.
class PdfStream
{
public:
    PdfStream(const QString &path, const QString &title, const PageSetup &setup);
    ~PdfStream();
    PdfStream(const PdfStream &) = delete;
    PdfStream &operator=(const PdfStream &) = delete;

    void addPage(const Page &page);
    // Completes the file; call once after the last page.
    void finish();

private:
    KeptFreedMemory m_keptMemory; // first, so it outlasts the writer
    QString m_path;
    PageSetup m_setup;
    QPdfWriter m_writer;
    QPainter m_painter;
    QRectF m_target;
    // Page after page repeats its texts: they are laid out once for the file.
    TextRunCache m_texts;
    int m_pages = 0;
};

} // namespace quendo::reports
