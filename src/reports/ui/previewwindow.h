#pragma once

#include "reports/engine/previewmodel.h"
#include "reports/engine/reportviewer.h"

#include <QMainWindow>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;

namespace quendo::app {
class Dialogs;
class Prompts;
} // namespace quendo::app

namespace quendo::reports {

// Draws the model's current page at the model's zoom, hits highlighted.
class PreviewPageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewPageWidget(const PreviewModel &model, QWidget *parent = nullptr);
    void updateSize();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const PreviewModel &m_model;
};

// The report preview: page thumbnails on the left, the page in the middle,
// a tool bar with page navigation, zoom, search, print and export. The export
// asks for its file through dialogs, failures go to prompts.
class ReportPreviewWindow : public QMainWindow
{
    Q_OBJECT
public:
    ReportPreviewWindow(PreviewModel &model, app::Prompts &prompts, app::Dialogs &dialogs, QWidget *parent = nullptr);

    QListWidget *thumbnails() const { return m_thumbnails; }
    QLineEdit *searchEdit() const { return m_search; }
    // The widgets call these; tests too.
    void searchClick();
    void exportClick(ExportFormat format);
    void printClick();
    void showPage(int page);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolBar();
    void fillThumbnails();
    void refresh();

    PreviewModel &m_model;
    app::Prompts &m_prompts;
    app::Dialogs &m_dialogs;
    QListWidget *m_thumbnails = nullptr;
    QScrollArea *m_scroll = nullptr;
    PreviewPageWidget *m_page = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_pageLabel = nullptr;
};

// The program's viewer: the preview window, maximised, until the user closes it.
class PreviewWindowViewer : public ReportViewer
{
public:
    PreviewWindowViewer(DocumentOpener &opener, app::Prompts &prompts, app::Dialogs &dialogs)
        : m_opener(opener), m_prompts(prompts), m_dialogs(dialogs)
    {
    }
    void showReport(const DisplayList &list) override;

private:
    DocumentOpener &m_opener;
    app::Prompts &m_prompts;
    app::Dialogs &m_dialogs;
};

} // namespace quendo::reports
