#pragma once

#include "displaylist.h"
#include "exportformats.h"

#include <QString>
#include <QVector>

#include <optional>

namespace quendo::reports {

class DocumentOpener;

// The preview's state without widgets: the document, the page shown, the
// zoom, the search and its hits, and the export of the document.
class PreviewModel
{
public:
    struct Hit
    {
        int page = 0;
        int item = 0; // index into the page's items
    };

    PreviewModel(DisplayList list, DocumentOpener &opener);

    const DisplayList &document() const { return m_list; }
    QString windowTitle() const { return m_list.title; }

    int pageCount() const { return m_list.pageCount(); }
    int currentPage() const { return m_page; } // 0-based
    void setCurrentPage(int page);
    void firstPage() { setCurrentPage(0); }
    void priorPage() { setCurrentPage(m_page - 1); }
    void nextPage() { setCurrentPage(m_page + 1); }
    void lastPage() { setCurrentPage(pageCount() - 1); }

    // Zoom in percent; 100 shows the paper at its real size on a 96 dpi screen.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    void zoomIn();
    void zoomOut();
    static constexpr int kMinZoom = 25;
    static constexpr int kMaxZoom = 400;

    // Finds every text containing the search text, letter case ignored, and
    // goes to the first hit on or after the current page. Returns the count.
    int search(const QString &text);
    // Moves to the next (previous) hit, wrapping round; false without hits.
    bool findNext();
    bool findPrevious();
    std::optional<Hit> currentHit() const;
    // Items of a page to highlight: every hit on it.
    QVector<int> hitsOnPage(int page) const;
    const QString &searchText() const { return m_searchText; }

    // Writes the document and opens it with the desktop's program. Returns the
    // files written; ExportError passes through.
    QStringList exportTo(ExportFormat format, const QString &path);
    // "Drucken Kontenstamm - Mandant (1000) Muster.pdf" without characters
    // file systems refuse.
    QString suggestedFileName(ExportFormat format) const;

private:
    void showHit();

    DisplayList m_list;
    DocumentOpener &m_opener;
    int m_page = 0;
    int m_zoom = 100;
    QString m_searchText;
    QVector<Hit> m_hits;
    int m_hit = -1;
};

} // namespace quendo::reports
