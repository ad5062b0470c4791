#pragma once

#include "displaylist.h"
#include "textruncache.h"

#include <QPainter>
#include <QPdfWriter>
#include <QString>

namespace quendo::reports {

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
