/*
 * Holds the preview's navigation, zoom, search and export state over one display list. Page moves
 * clamp into the document, and zoom steps move along a fixed ladder. search collects every
 * matching text item in document order and picks a starting hit. findNext and findPrevious cycle
 * through the hits, and showHit moves the current page to the chosen hit. exportTo writes through
 * exportDocument and hands the first written file to the opener.
 */
#include "previewmodel.h"

#include "reportviewer.h"

#include <QRegularExpression>

#include <algorithm>

namespace quendo::reports {

namespace {
constexpr int kZoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};
} // namespace

PreviewModel::PreviewModel(DisplayList list, DocumentOpener &opener) : m_list(std::move(list)), m_opener(opener) {}

void PreviewModel::setCurrentPage(int page)
{
    // With no pages the range would be 0 to -1, so the current page stays where it is.
    if (pageCount() == 0)
        return;
    m_page = std::clamp(page, 0, pageCount() - 1);
}

void PreviewModel::setZoom(int percent)
{
    m_zoom = std::clamp(percent, kMinZoom, kMaxZoom);
}

// Takes the smallest step above the current zoom: 110 goes to 125, and 400 or more stays
// unchanged.
void PreviewModel::zoomIn()
{
    for (int step : kZoomSteps) {
        if (step > m_zoom) {
            m_zoom = step;
            return;
        }
    }
}

void PreviewModel::zoomOut()
{
    // Takes the largest step below the current zoom: 110 goes to 100, and 25 or less stays
    // unchanged.
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
        if (*it < m_zoom) {
            m_zoom = *it;
            return;
        }
    }
}

int PreviewModel::search(const QString &text)
{
    m_searchText = text;
    m_hits.clear();
    m_hit = -1;
    if (text.isEmpty())
        return 0;
    // Pages and items are walked in order, so the hit list runs through the document from front to
    // back.
    for (int p = 0; p < pageCount(); ++p) {
        const QVector<PageItem> &items = m_list.pages.at(p).items;
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).kind == PageItem::Kind::Text && items.at(i).text.contains(text, Qt::CaseInsensitive))
                m_hits.append({p, i});
        }
    }
    if (m_hits.isEmpty())
        return 0;
    m_hit = 0;
    // When every hit lies before the current page, m_hit keeps 0 and the search starts again at
    // the first hit.
    for (int h = 0; h < m_hits.size(); ++h) {
        if (m_hits.at(h).page >= m_page) {
            m_hit = h;
            break;
        }
    }
    showHit();
    return int(m_hits.size());
}

bool PreviewModel::findNext()
{
    if (m_hits.isEmpty())
        return false;
    // Wraps round: with 3 hits, the next hit after 2 is 0.
    m_hit = (m_hit + 1) % int(m_hits.size());
    showHit();
    return true;
}

bool PreviewModel::findPrevious()
{
    if (m_hits.isEmpty())
        return false;
    // Adding the size keeps the operand from going negative: from 0 with 3 hits, (0 - 1 + 3) % 3 =
    // 2.
    m_hit = (m_hit - 1 + int(m_hits.size())) % int(m_hits.size());
    showHit();
    return true;
}

std::optional<PreviewModel::Hit> PreviewModel::currentHit() const
{
    if (m_hit < 0)
        return std::nullopt;
    return m_hits.at(m_hit);
}

QVector<int> PreviewModel::hitsOnPage(int page) const
{
    QVector<int> items;
    for (const Hit &hit : m_hits) {
        if (hit.page == page)
            items.append(hit.item);
    }
    return items;
}

void PreviewModel::showHit()
{
    if (const auto hit = currentHit())
        m_page = hit->page;
}

QStringList PreviewModel::exportTo(ExportFormat format, const QString &path)
{
    const QStringList files = exportDocument(m_list, format, path);
    // When the export writes several files, only the first one is opened.
    if (!files.isEmpty())
        m_opener.openDocument(files.first());
    return files;
}

QString PreviewModel::suggestedFileName(ExportFormat format) const
{
    // Backslash, slash, colon, asterisk, question mark, double quote, angle brackets, bar and
    // control characters each become an underscore.
    static const QRegularExpression refused(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f])"));
    QString name = m_list.title;
    name.replace(refused, QStringLiteral("_"));
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Bericht");
    // Surrounding spaces are dropped, so " A/B " becomes "A_B", followed by a dot and the format's
    // suffix.
    return name.trimmed() + QLatin1Char('.') + exportFormatInfo(format).suffix;
}

} // namespace quendo::reports
