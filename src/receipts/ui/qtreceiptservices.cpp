/*
 * The Qt side of receipt printing, made of the preview output, the payer prompt and the line
 * chooser window. It also provides the helpers that put these together with the system printer
 * query for the entry and split screens. PreviewReceiptOutput shows the pages in a modal preview
 * and runs its own event loop until the window closes. It counts every export, and every print the
 * printer accepted, as printed. A store error raised by the printed callback is caught inside the
 * loop, closes the preview, and is rethrown once showReceipt returns.
 */
#include "qtreceiptservices.h"

#include "tvorschaukasse.h"

#include "app/prompts.h"
#include "receipts/linechooser.h"
#include "reports/engine/previewmodel.h"
#include "reports/engine/reportviewer.h"
#include "reports/ui/previewwindow.h"
#include "reports/ui/printing.h"
#include "reports/ui/systemprinterquery.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <exception>

namespace quendo::receipts::ui {

namespace {

// Opens a written export as usual, after telling that it was written.
class ReportingOpener : public reports::DocumentOpener
{
public:
    ReportingOpener(reports::DocumentOpener &inner, std::function<void()> written)
        : m_inner(inner), m_written(std::move(written))
    {
    }
    bool openDocument(const QString &path) override
    {
        // The export is reported before it is opened, so it counts as printed whether or not
        // opening succeeds.
        m_written();
        return m_inner.openDocument(path);
    }

private:
    reports::DocumentOpener &m_inner;
    std::function<void()> m_written;
};

// The preview's print action is found by this exact text, so the two must match.
const QString kPrintAction = QStringLiteral("Drucken ...");

} // namespace

void PreviewReceiptOutput::showReceipt(const reports::DisplayList &list, const std::function<void()> &printed)
{
    std::exception_ptr failure;
    // Stays null until the window exists, so an error raised before that only records the failure.
    reports::ReportPreviewWindow *shown = nullptr;
    // A store error while the number is written ends the preview and then
    // goes on to the command's error handling.
    const auto report = [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Errors are not allowed to leave through Qt's event handling. They are stored, the
        // preview is closed, and the error is rethrown after the loop.
        try {
            printed();
        } catch (...) {
            failure = std::current_exception();
            if (shown)
                shown->close();
        }
        QApplication::restoreOverrideCursor();
    };
    // The wrapper makes every export of the preview pass through report.
    ReportingOpener opener(m_opener, report);
    reports::PreviewModel model(list, opener);
    reports::ReportPreviewWindow window(model, m_prompts, m_dialogs);
    shown = &window;
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->text() != kPrintAction)
            continue;
        // Only the connections to the window itself are removed, so the window's own print handler
        // no longer runs and the handler below takes its place.
        QObject::disconnect(action, nullptr, &window, nullptr);
        QObject::connect(action, &QAction::triggered, &window, [&] {
            QPrinter printer(QPrinter::HighResolution);
            printer.setDocName(model.windowTitle());
            // The dialog offers all pages of the receipt, from 1 up to the page count.
            printer.setFromTo(1, model.pageCount());
            QPrintDialog dialog(&printer, &window);
            dialog.setMinMax(1, model.pageCount());
            // A cancelled print dialog neither prints nor counts as printed.
            if (dialog.exec() != QDialog::Accepted)
                return;
            if (reports::printDocument(model.document(), printer))
                report();
            else
                m_prompts.warning(QStringLiteral("Der Bericht konnte nicht gedruckt werden."), window.windowTitle());
        });
    }
    // The window lives on this stack frame, so a local loop keeps this call open until the window
    // emits closed.
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&window, &reports::ReportPreviewWindow::closed, &loop, &QEventLoop::quit);
    window.showMaximized();
    loop.exec();
    // The error comes out here, after the window has closed, and goes on to the caller's error
    // handling.
    if (failure)
        std::rethrow_exception(failure);
}

QString QtReceiptDialogs::askPayer()
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, QStringLiteral("Betrag erhalten von..."),
                                               QStringLiteral("Text"), QLineEdit::Normal, {}, &ok);
    // A cancelled prompt returns a null string even when text was typed.
    return ok ? text : QString();
}

bool QtReceiptDialogs::chooseLine(LineChooser &chooser)
{
    TVorschauKasse form(chooser, m_parent);
    // Both are needed: the dialog must be accepted, and the chooser must report that a line was
    // taken.
    return form.exec() == QDialog::Accepted && chooser.chosen();
}

namespace {

// The services live on this stack frame and are valid only while print runs.
template <typename Print>
void withProgramServices(app::Prompts &prompts, app::Dialogs &dialogs, QWidget *parent, Print print)
{
    reports::SystemPrinterQuery printers;
    reports::DesktopDocumentOpener opener;
    PreviewReceiptOutput output(opener, prompts, dialogs);
    QtReceiptDialogs receiptDialogs(parent);
    ReceiptServices services{prompts, printers, receiptDialogs, output};
    print(services);
}

} // namespace

void printLineReceipt(app::SessionContext &session, app::Prompts &prompts, app::Dialogs &dialogs, store::DataSet &line,
                      QWidget *parent)
{
    withProgramServices(prompts, dialogs, parent,
                        [&](ReceiptServices &services) { receipts::printLineReceipt(session, services, line); });
}

void printSplitLineReceipt(app::SessionContext &session, app::Prompts &prompts, app::Dialogs &dialogs,
                           store::DataSet &splitLine, store::DataSet &lineBeingSplit, QWidget *parent)
{
    withProgramServices(prompts, dialogs, parent, [&](ReceiptServices &services) {
        receipts::printSplitLineReceipt(session, services, splitLine, lineBeingSplit);
    });
}

} // namespace quendo::receipts::ui
