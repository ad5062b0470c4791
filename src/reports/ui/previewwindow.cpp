/*
 * A preview window over a PreviewModel, which holds the pages, current page, zoom and search hits.
 * Every button or thumbnail change updates the model, and refresh then resizes the page widget,
 * syncs the thumbnail row and rewrites the status text. PreviewWindowViewer builds the model and
 * the window on the stack and blocks in a local event loop until the window reports closed, so
 * showReport returns only after the user is done.
 */
#include "previewwindow.h"

#include "printing.h"

#include "app/dialogs.h"
#include "app/prompts.h"
#include "reports/engine/pagerenderer.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace quendo::reports {

namespace {
constexpr double kScreenDpi = 96.0;
constexpr double kThumbnailDpi = 14.0;
constexpr int kPageMargin = 12;

// Screen pixels per millimetre at a zoom in percent: at 100 it is 96 / 25.4, about 3.78, so a 210
// mm wide page becomes about 794 pixels.
double pixelsPerMm(int zoom)
{
    return zoom / 100.0 * kScreenDpi / 25.4;
}
} // namespace

PreviewPageWidget::PreviewPageWidget(const PreviewModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    updateSize();
}

void PreviewPageWidget::updateSize()
{
    const QSizeF paper = m_model.document().pageSetup.paperSize();
    const double scale = pixelsPerMm(m_model.zoom());
    // The widget gets the page size plus a margin on each side, so the scroll area scrolls when
    // zoomed in; at 100 % a 210 by 297 mm page gives 818 by 1147 pixels.
    setFixedSize(int(std::lround(paper.width() * scale)) + 2 * kPageMargin,
                 int(std::lround(paper.height() * scale)) + 2 * kPageMargin);
    update();
}

void PreviewPageWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().dark());
    // With no pages only the dark background is drawn, so at() is never called on an empty list.
    if (m_model.pageCount() == 0)
        return;
    const QSizeF paper = m_model.document().pageSetup.paperSize();
    const double scale = pixelsPerMm(m_model.zoom());
    const QRectF target(kPageMargin, kPageMargin, paper.width() * scale, paper.height() * scale);
    painter.fillRect(target, Qt::white);
    const int page = m_model.currentPage();
    // The search hits of this page are passed along so the renderer can highlight them.
    renderPage(painter, m_model.document().pages.at(page), m_model.document().pageSetup, target,
               m_model.hitsOnPage(page));
}

ReportPreviewWindow::ReportPreviewWindow(PreviewModel &model, app::Prompts &prompts, app::Dialogs &dialogs,
                                         QWidget *parent)
    : QMainWindow(parent), m_model(model), m_prompts(prompts), m_dialogs(dialogs)
{
    setWindowTitle(model.windowTitle());
    // The window lives on the stack in showReport, so Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_thumbnails = new QListWidget;
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setIconSize(QSize(120, 170));
    m_thumbnails->setMaximumWidth(170);
    m_page = new PreviewPageWidget(model);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_page);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *splitter = new QSplitter;
    splitter->addWidget(m_thumbnails);
    splitter->addWidget(m_scroll);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);

    m_pageLabel = new QLabel;
    statusBar()->addWidget(m_pageLabel);
    buildToolBar();
    fillThumbnails();
    // Clearing the list reports row -1, and refresh itself selects the model's page, so both cases
    // are skipped to avoid a second update.
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != m_model.currentPage())
            showPage(row);
    });
    refresh();
}

void ReportPreviewWindow::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Vorschau"));
    bar->setMovable(false);
    bar->addAction(QStringLiteral("Drucken ..."), this, &ReportPreviewWindow::printClick);

    auto *exportButton = new QToolButton;
    exportButton->setText(QStringLiteral("Exportieren"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *exportMenu = new QMenu(exportButton);
    for (const ExportFormatInfo &info : exportFormats()) {
        const ExportFormat format = info.format;
        exportMenu->addAction(info.name, this, [this, format] { exportClick(format); });
    }
    exportButton->setMenu(exportMenu);
    bar->addWidget(exportButton);
    bar->addSeparator();

    bar->addAction(QStringLiteral("|<"), this, [this] { showPage(0); })->setToolTip(QStringLiteral("erste Seite"));
    bar->addAction(QStringLiteral("<"), this, [this] { showPage(m_model.currentPage() - 1); })
        ->setToolTip(QStringLiteral("vorherige Seite"));
    bar->addAction(QStringLiteral(">"), this, [this] { showPage(m_model.currentPage() + 1); })
        ->setToolTip(QStringLiteral("nächste Seite"));
    bar->addAction(QStringLiteral(">|"), this, [this] { showPage(m_model.pageCount() - 1); })
        ->setToolTip(QStringLiteral("letzte Seite"));
    bar->addSeparator();
    bar->addAction(QStringLiteral("Verkleinern"), this, [this] {
        m_model.zoomOut();
        refresh();
    });
    bar->addAction(QStringLiteral("Vergrößern"), this, [this] {
        m_model.zoomIn();
        refresh();
    });
    bar->addAction(QStringLiteral("Seitenbreite"), this, [this] {
        const double width = m_scroll->viewport()->width() - 2 * kPageMargin;
        // Zoom that fits the page width into the viewport: with an 800 pixel viewport the room is
        // 776 pixels, a 210 mm page is 793.7 pixels at 100 %, and 776 / 793.7 * 100 truncates to
        // 97.
        m_model.setZoom(int(width / (m_model.document().pageSetup.paperWidth() * pixelsPerMm(100)) * 100));
        refresh();
    });
    bar->addSeparator();
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Suchen ..."));
    m_search->setMaximumWidth(220);
    bar->addWidget(m_search);
    connect(m_search, &QLineEdit::returnPressed, this, &ReportPreviewWindow::searchClick);
    bar->addAction(QStringLiteral("Weitersuchen"), this, &ReportPreviewWindow::searchClick);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Schließen"), this, &QWidget::close);
}

void ReportPreviewWindow::fillThumbnails()
{
    m_thumbnails->clear();
    const DisplayList &doc = m_model.document();
    for (int p = 0; p < doc.pageCount(); ++p) {
        // At 14 dpi an A4 page comes to about 116 by 164 pixels, inside the 120 by 170 icon size.
        const QImage image = renderPageImage(doc.pages.at(p), doc.pageSetup, kThumbnailDpi);
        m_thumbnails->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString::number(p + 1)));
    }
}

void ReportPreviewWindow::searchClick()
{
    const QString text = m_search->text();
    // A changed text starts a new search and shows a miss for four seconds; the same text again
    // moves on to the next hit.
    if (text != m_model.searchText()) {
        if (m_model.search(text) == 0 && !text.isEmpty())
            statusBar()->showMessage(QStringLiteral("\"%1\" wurde nicht gefunden.").arg(text), 4000);
    } else {
        m_model.findNext();
    }
    refresh();
}

void ReportPreviewWindow::exportClick(ExportFormat format)
{
    const ExportFormatInfo &info = exportFormatInfo(format);
    const QString path = m_dialogs.chooseSaveFile(info.name, m_model.suggestedFileName(format),
                                                  QStringLiteral("%1 (*.%2)").arg(info.name, info.suffix));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        m_model.exportTo(format, path);
    } catch (const ExportError &e) {
        m_prompts.warning(e.message(), windowTitle());
    }
}

void ReportPreviewWindow::printClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_model.windowTitle());
    // The page range choices are bounded by the document's page count; printDocument reads the
    // range back from the printer.
    printer.setFromTo(1, m_model.pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, m_model.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printDocument(m_model.document(), printer))
        m_prompts.warning(QStringLiteral("Der Bericht konnte nicht gedruckt werden."), windowTitle());
}

void ReportPreviewWindow::showPage(int page)
{
    m_model.setCurrentPage(page);
    refresh();
}

void ReportPreviewWindow::refresh()
{
    m_page->updateSize();
    // Only a differing row is set, which keeps the thumbnail handler from calling showPage again.
    if (m_thumbnails->currentRow() != m_model.currentPage())
        m_thumbnails->setCurrentRow(m_model.currentPage());
    m_pageLabel->setText(QStringLiteral("Seite %1 von %2   Zoom %3 %")
                             .arg(m_model.currentPage() + 1)
                             .arg(m_model.pageCount())
                             .arg(m_model.zoom()));
}

void ReportPreviewWindow::closeEvent(QCloseEvent *event)
{
    // Accepting lets the window hide; the closed signal ends the event loop in showReport.
    event->accept();
    emit closed();
}

void PreviewWindowViewer::showReport(const DisplayList &list)
{
    PreviewModel model(list, m_opener);
    ReportPreviewWindow window(model, m_prompts, m_dialogs);
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&window, &ReportPreviewWindow::closed, &loop, &QEventLoop::quit);
    window.showMaximized();
    // Blocks until the window is closed; the model and window are destroyed when the method
    // returns.
    loop.exec();
}

} // namespace quendo::reports
