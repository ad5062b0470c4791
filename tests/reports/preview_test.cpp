/*
 * Tests the report preview: the page model's search, paging, zoom and export over a three-page
 * display list, the preview window's title, thumbnail list and search, the progress window's fixed
 * geometry, and the system printer query. Each test builds its own PreviewModel from threePages()
 * with a RecordingOpener that records the paths the model hands on for opening. The window tests
 * also pass scripted prompts and dialogs, whose queued answers are used up in the order the window
 * asks for them.
 */
#include "reportfixtures.h"

#include "support/scripteddialogs.h"
#include "support/scriptedprompts.h"

#include "reports/engine/paginator.h"
#include "reports/engine/previewmodel.h"
#include "reports/engine/report.h"
#include "reports/ui/gaugewindow.h"
#include "reports/ui/previewwindow.h"
#include "reports/ui/systemprinterquery.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

// Three pages; "Summe" only on the last, "Konto" on every page.
reports::DisplayList threePages()
{
    reports::DisplayList list;
    // The title is also the window title and the base of the suggested export file name, as the
    // later tests expect.
    list.title = "Drucken Kontenstamm - Mandant (1000) Muster";
    for (int p = 0; p < 3; ++p) {
        reports::Page page;
        reports::PageItem item;
        // Every item gets the same rectangle; only the texts matter to these tests.
        item.rect = QRectF(20, 20, 80, 5);
        item.text = QStringLiteral("Konto %1").arg(p + 1);
        page.items.append(item);
        // The last page gets a second item, so "Summe" is item index 1 on page 2, which hitsOnPage
        // checks below.
        if (p == 2) {
            item.text = "Summe";
            page.items.append(item);
        }
        list.pages.append(page);
    }
    return list;
}

TEST(PreviewModelTest, SearchGoesFromHitToHitAcrossPages)
{
    RecordingOpener opener;
    reports::PreviewModel model(threePages(), opener);
    model.setCurrentPage(1);

    // The lower-case "konto" matches "Konto" on all three pages, so the expected count is 3.
    EXPECT_EQ(model.search("konto"), 3);
    EXPECT_EQ(model.currentPage(), 1); // the first hit on or after the page shown
    EXPECT_TRUE(model.findNext());
    EXPECT_EQ(model.currentPage(), 2);
    EXPECT_TRUE(model.findNext());
    // From the last page the next hit is page 0, and findPrevious from page 0 goes back to page 2.
    EXPECT_EQ(model.currentPage(), 0); // wraps round
    EXPECT_TRUE(model.findPrevious());
    EXPECT_EQ(model.currentPage(), 2);
    // hitsOnPage gives the item indexes of the hits on that page; "Konto" is item 0 on page 2.
    EXPECT_EQ(model.hitsOnPage(2), QVector<int>{0});

    EXPECT_EQ(model.search("Summe"), 1);
    EXPECT_EQ(model.hitsOnPage(2), QVector<int>{1});
    // With no hits, search returns 0 and findNext returns false instead of moving.
    EXPECT_EQ(model.search("fehlt"), 0);
    EXPECT_FALSE(model.findNext());
}

TEST(PreviewModelTest, PagesAndZoomStayInRange)
{
    RecordingOpener opener;
    reports::PreviewModel model(threePages(), opener);
    // Page 9 is out of range and is clamped to the last page, 2; three priorPage calls then go 2,
    // 1, 0, 0 and stop at the first page.
    model.setCurrentPage(9);
    EXPECT_EQ(model.currentPage(), 2);
    model.priorPage();
    model.priorPage();
    model.priorPage();
    EXPECT_EQ(model.currentPage(), 0);
    model.zoomIn();
    // One zoomIn from the starting zoom is expected to give 125; setZoom(1000) is clamped to
    // kMaxZoom, and zoomOut at 25 stays at 25.
    EXPECT_EQ(model.zoom(), 125);
    model.setZoom(1000);
    EXPECT_EQ(model.zoom(), reports::PreviewModel::kMaxZoom);
    model.setZoom(25);
    model.zoomOut();
    EXPECT_EQ(model.zoom(), 25);
}

TEST(PreviewModelTest, ExportWritesTheFileAndOpensIt)
{
    QTemporaryDir dir;
    RecordingOpener opener;
    reports::PreviewModel model(threePages(), opener);

    // The suggested name is the list title plus the format's extension.
    EXPECT_EQ(model.suggestedFileName(reports::ExportFormat::Xlsx), "Drucken Kontenstamm - Mandant (1000) Muster.xlsx");
    // A PNG export writes one file per page, so three paths are returned; the first keeps the
    // chosen name and later pages get a suffix such as "k_3.png".
    const QStringList files = model.exportTo(reports::ExportFormat::Png, dir.filePath("k.png"));

    EXPECT_EQ(files.size(), 3);
    // Only the first written file is handed to the opener.
    EXPECT_EQ(opener.opened, QStringList{dir.filePath("k.png")});
    EXPECT_TRUE(QFile::exists(dir.filePath("k_3.png")));
}

TEST(PreviewWindowTest, ShowsTitleThumbnailsAndFindsText)
{
    RecordingOpener opener;
    reports::PreviewModel model(threePages(), opener);
    ScriptedPrompts prompts;
    ScriptedDialogs dialogs;
    reports::ReportPreviewWindow window(model, prompts, dialogs);

    EXPECT_EQ(window.windowTitle(), "Drucken Kontenstamm - Mandant (1000) Muster");
    EXPECT_EQ(window.thumbnails()->count(), 3);
    window.searchEdit()->setText("Summe");
    // searchClick takes the text from the search edit; the hit on page 2 moves both the model and
    // the thumbnail row.
    window.searchClick();
    EXPECT_EQ(model.currentPage(), 2);
    EXPECT_EQ(window.thumbnails()->currentRow(), 2);
    // Selecting a thumbnail row moves the model the other way, so list and model stay in step.
    window.thumbnails()->setCurrentRow(0);
    EXPECT_EQ(model.currentPage(), 0);
}

// The file choice and the failure message are the program's dialogs and
// prompts, so that they can be answered like every other screen's.
TEST(PreviewWindowTest, ExportAsksForTheFileAndReportsFailuresThroughDialogsAndPrompts)
{
    QTemporaryDir dir;
    RecordingOpener opener;
    reports::PreviewModel model(threePages(), opener);
    ScriptedPrompts prompts;
    ScriptedDialogs dialogs;
    reports::ReportPreviewWindow window(model, prompts, dialogs);
    const QString unwritable = dir.filePath("fehlt/k.txt");
    // Three queued answers for the three exports below: a writable file, a cancel, and a path in
    // the folder "fehlt", which does not exist.
    dialogs.saveFileChosen(dir.filePath("k.pdf"));
    dialogs.saveFileCancel();
    dialogs.saveFileChosen(unwritable);

    window.exportClick(reports::ExportFormat::Pdf);
    window.exportClick(reports::ExportFormat::Xlsx);
    window.exportClick(reports::ExportFormat::Text);

    const QString name = "Drucken Kontenstamm - Mandant (1000) Muster";
    // Each request is recorded as the caption, the suggested file name and the filter, joined by
    // "|".
    EXPECT_EQ(dialogs.saveFileRequests(),
              (QStringList{"PDF Format|" + name + ".pdf|PDF Format (*.pdf)",
                           "Microsoft Excel Arbeitsblatt|" + name + ".xlsx|Microsoft Excel Arbeitsblatt (*.xlsx)",
                           "Text Format|" + name + ".txt|Text Format (*.txt)"}));
    // Cancelled: nothing written; failed: nothing opened.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"k.pdf"});
    EXPECT_EQ(opener.opened, QStringList{dir.filePath("k.pdf")});
    // Only the failed export shows a prompt: a warning naming the path, with the list title as its
    // caption.
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().first().kind, ScriptedPrompts::Kind::Warning);
    EXPECT_EQ(prompts.shown().first().text, "Die Datei " + unwritable + " konnte nicht geschrieben werden.");
    EXPECT_EQ(prompts.shown().first().caption, name);
}

TEST(GaugeWindowTest, HasTheSizeOfTheProgressBox)
{
    reports::GaugeWindow window;
    // The bar's maximum is 4 and its position 3.
    window.openGauge("Sicherung läuft", 4);
    window.setGaugePosition(3);

    EXPECT_EQ(window.windowTitle(), "Sicherung läuft");
    // The window has a fixed 509 by 40 size, with the bar inset 7 pixels from the left and top
    // edges.
    EXPECT_EQ(window.size(), QSize(509, 40));
    EXPECT_EQ(window.bar()->geometry(), QRect(7, 7, 491, 20));
    EXPECT_EQ(window.bar()->maximum(), 4);
    EXPECT_EQ(window.bar()->value(), 3);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    window.closeGauge();
    // closeGauge hides the window.
    EXPECT_FALSE(window.isVisible());
}

TEST(GetPrinterTest, SystemAlwaysHasAPrinterBecausePdfOutputServes)
{
    reports::SystemPrinterQuery system;
    const reports::DefaultPrinter printer = system.defaultPrinter();
    // The test expects an installed default printer with a name on any machine.
    EXPECT_TRUE(printer.installed);
    EXPECT_FALSE(printer.name.isEmpty());
}

} // namespace
} // namespace quendo::test
