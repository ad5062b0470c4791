/*
 * Declares the export assistant dialog, a QDialog view over an InternExportAssistant that holds
 * the page index and all export state; the dialog mirrors that state into widgets and forwards
 * button presses. The getters expose child widgets owned by the dialog through Qt parenting and
 * valid for its lifetime. done is overridden so that every way of closing reaches the logic's
 * close handling once.
 */
#pragma once

#include "ui/formlook.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace quendo::exchange {
class InternExportAssistant;
}

namespace quendo::exchange::ui {

// The export assistant: register and way of dispatch, folder or mail,
// summary, the run with its protocol lines.
class TInternExportAssi : public QDialog
{
    Q_OBJECT
public:
    // printProtocol prints the protocol file once the pending lines are written.
    TInternExportAssi(InternExportAssistant &logic, std::function<void()> printProtocol,
                      const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QStackedWidget *pages() const { return m_pages; }
    QLineEdit *registerEdit() const { return m_register; }
    QPushButton *searchButton() const { return m_search; }
    QComboBox *dispatchBox() const { return m_dispatch; }
    QLineEdit *folderEdit() const { return m_folder; }
    QLineEdit *recipientEdit() const { return m_recipient; }
    QLineEdit *subjectEdit() const { return m_subject; }
    QLineEdit *bodyEdit() const { return m_body; }
    QLabel *summaryLabel() const { return m_summary; }
    QProgressBar *progressBar() const { return m_progress; }
    QListWidget *protocolList() const { return m_lines; }
    QLabel *stateLabel() const { return m_state; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *finishButton() const { return m_finish; }
    QPushButton *protocolButton() const { return m_protocol; }

public slots:
    void nextBTNClick();
    void backBTNClick();
    void SuchenBTNClick();
    void VerzeichnisBTNClick();
    void ProtokollBTNClick();
    void AbbruchBTNClick();

public:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildWelcomePage();
    QWidget *buildTargetPage();
    QWidget *buildSummaryPage();
    QWidget *buildRunPage();
    void showPage();
    void takeTarget();
    void run();

    // Borrowed, not owned: the logic must outlive the dialog.
    InternExportAssistant &m_logic;
    // May be empty; ProtokollBTNClick checks it before calling.
    std::function<void()> m_printProtocol;
    QLabel *m_title = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_register = nullptr;
    QPushButton *m_search = nullptr;
    QComboBox *m_dispatch = nullptr;
    // Holds the folder page at index 0 and the mail page at index 1.
    QStackedWidget *m_targetKinds = nullptr;
    QLineEdit *m_folder = nullptr;
    QLineEdit *m_recipient = nullptr;
    QLineEdit *m_subject = nullptr;
    QLineEdit *m_body = nullptr;
    QLabel *m_summary = nullptr;
    QProgressBar *m_progress = nullptr;
    QListWidget *m_lines = nullptr;
    QLabel *m_state = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_finish = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_protocol = nullptr;
    // Set by the first done so cancel and FormClose never run twice.
    bool m_closed = false;
};

} // namespace quendo::exchange::ui
