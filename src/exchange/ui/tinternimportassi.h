/*
 * Declares the import assistant dialog, a QDialog view over an InternImportAssistant that holds
 * the page index, the chosen file and the run; the dialog copies that state into its widgets and
 * forwards clicks. The getters expose child widgets owned by the dialog through Qt parenting.
 */
#pragma once

#include "ui/formlook.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace quendo::exchange {
class InternImportAssistant;
}

namespace quendo::exchange::ui {

// The import assistant: the file, its summary, the run with its protocol
// lines.
class TInternImportAssi : public QDialog
{
    Q_OBJECT
public:
    TInternImportAssi(InternImportAssistant &logic, std::function<void()> printProtocol,
                      const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QStackedWidget *pages() const { return m_pages; }
    QLineEdit *fileEdit() const { return m_file; }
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
    void DateiBTNClick();
    void ProtokollBTNClick();

public:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildWelcomePage();
    QWidget *buildSummaryPage();
    QWidget *buildRunPage();
    void showPage();
    void run();

    // Borrowed, not owned: the logic must outlive the dialog.
    InternImportAssistant &m_logic;
    // May be empty; ProtokollBTNClick checks it before calling.
    std::function<void()> m_printProtocol;
    QLabel *m_title = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_file = nullptr;
    // The file chooser button, wired to DateiBTNClick and not exposed by a getter.
    QPushButton *m_choose = nullptr;
    QLabel *m_summary = nullptr;
    QProgressBar *m_progress = nullptr;
    QListWidget *m_lines = nullptr;
    QLabel *m_state = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_finish = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_protocol = nullptr;
    // Set by the first done so FormClose runs only once.
    bool m_closed = false;
};

} // namespace quendo::exchange::ui
