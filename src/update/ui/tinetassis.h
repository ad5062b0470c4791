/*
 * Declares the update wizard dialog. It keeps a reference to the UpdateAssistant that holds all
 * state, plus raw pointers to widgets that Qt owns through the dialog and its pages. The public
 * accessors expose the head line, buttons and status bar. The slots are named after the buttons
 * they serve. reject is overridden so that every way of closing cancels the logic. Each status
 * line is a LineWidgets pair of lamp and text.
 */
#pragma once

#include "update/updateassistant.h"

#include "ui/formlook.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStatusBar;

namespace quendo::update::ui {

class LampLabel;

// The update assistant "INTERNET - Updateassistent": four steps from the
// connection check to the hand-over to the installer.
class TINETAssis : public QDialog
{
    Q_OBJECT
public:
    // Passed to topicPageName to pick the help page of the Hilfe button.
    static constexpr int kHelpTopic = 24;
    // Result of exec() when the installer runs and the program must end.
    static constexpr int kEndProgram = 2;

    TINETAssis(UpdateAssistant &logic, const QString &userKbz, const quendo::ui::FormLook &look,
               QWidget *parent = nullptr);

    // Waits on entering step 2 (before reading and before comparing); tests
    // shorten them.
    void setDelays(int readMs, int compareMs);

    int page() const; // 1..4
    QLabel *headLine() const { return m_head; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *finishButton() const { return m_finish; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *checkButton() const { return m_check; }
    QPushButton *downloadButton() const { return m_download; }
    QPushButton *cancelDownloadButton() const { return m_cancelDownload; }
    QStatusBar *statusBar() const { return m_status; }

public slots:
    void VerbindungBtnClick();
    void weiterBTNClick();
    void fertigBTNClick();
    void AbbruchBTNClick();
    void DownloadBtnClick();
    void DownloadAbbrechenBtnClick();

protected:
    void reject() override;

private:
    QWidget *connectionPage();
    QWidget *versionPage();
    QWidget *downloadPage();
    QWidget *finishPage();
    void showPage(int page);
    void showState();
    void chooseDefaultButton();

    UpdateAssistant &m_logic;
    // The default waits are 1.5 s before reading the description and 3 s before comparing
    // versions.
    int m_readDelay = 1500;
    int m_compareDelay = 3000;
    QLabel *m_head = nullptr;
    QStackedWidget *m_pages = nullptr;
    QStatusBar *m_status = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_finish = nullptr;
    QPushButton *m_abort = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_check = nullptr;
    QPushButton *m_download = nullptr;
    QPushButton *m_cancelDownload = nullptr;
    QGroupBox *m_downloadGroup = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
    LampLabel *m_blinkLamp = nullptr;
    // One status line: the lamp in column 0 and the wrapped text in column 1 of a page grid.
    struct LineWidgets
    {
        LampLabel *lamp = nullptr;
        QLabel *text = nullptr;
    };
    LineWidgets m_connection;
    LineWidgets m_found;
    LineWidgets m_version;
    QLabel *m_versionHint = nullptr;
    LineWidgets m_update;
    QLabel *m_versionsText = nullptr;
    LineWidgets m_loaded;
    LineWidgets m_downloaded;
    LineWidgets m_result;
    QLabel *m_downloadText = nullptr;
    bool m_closing = false;
};

} // namespace quendo::update::ui
