/*
 * Declares the export assistant dialog. It works on an ExportAssistant, an ExportRun, the session,
 * the dialogs, the mail client and the report services, all held by reference, plus its own copy
 * of the form look. Its pages sit in a stacked widget built by four page builders, and the back
 * and next slots move between them through showPage. The creation page has two progress bars and a
 * protocol list, and the result of the run is kept in m_result. The public accessors hand out the
 * child widgets and the mail timer so outside code can reach them directly.
 */
#pragma once

#include "fibu/exportrun.h"

#include "ui/formlook.h"

#include <QDialog>
#include <QHash>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QStatusBar;

namespace quendo::app {
class Dialogs;
class MailClient;
} // namespace quendo::app

namespace quendo::reports {
struct ReportServices;
}

namespace quendo::fibu {
class ExportAssistant;
}

namespace quendo::fibu::ui {

// The export assistant: register, output kind and format, summary, and the
// run with its protocol, voucher print and the mail of the result.
class TFIBUAssi : public QDialog
{
    Q_OBJECT
public:
    // Every argument except look and parent is stored as a reference member, so those objects must
    // outlive the dialog.
    TFIBUAssi(ExportAssistant &logic, ExportRun &run, app::SessionContext &session, app::Dialogs &dialogs,
              app::MailClient &mail, reports::ReportServices &services, const quendo::ui::FormLook &look,
              QWidget *parent = nullptr);

    QLabel *headLine() const { return m_head; }
    QStackedWidget *pages() const { return m_pages; }
    QLineEdit *registerEdit() const { return m_register; }
    QPushButton *searchButton() const { return m_search; }
    QRadioButton *makerButton() const { return m_maker; }
    QRadioButton *otherButton() const { return m_other; }
    QComboBox *formatBox() const { return m_format; }
    QCheckBox *emailBox() const { return m_email; }
    // The [DATEV] values of a DATEV format, shown only for such a format.
    QGroupBox *datevBox() const { return m_datevBox; }
    QLineEdit *datevEdit(const QString &key) const;
    QLabel *summaryLabel(const QString &name) const;
    QProgressBar *lineBar() const { return m_lineBar; }
    QProgressBar *runBar() const { return m_runBar; }
    QListWidget *protocolPanel() const { return m_panel; }
    QLabel *pageText() const { return m_pageText; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *finishButton() const { return m_finish; }
    QPushButton *protocolButton() const { return m_protocol; }
    QPushButton *voucherButton() const { return m_voucher; }
    // Returns a non-const reference, so a caller can start, stop or inspect the dialog's own
    // timer.
    QTimer &mailTimer() { return m_mailTimer; }
    const RunResult &runResult() const { return m_result; }

public slots:
    void nextBTNClick();
    void backBTNClick();
    void SuchenBtnClick();
    void ProtokollBtnClick();
    void BuchungsbelegBtnClick();
    // The mail follow-up, once the generator has had its time.
    void SendA_FIFile();

public:
    // QDialog routes both accept() and reject() through done(), so this override sees every way
    // the dialog is closed with a result code.
    void done(int result) override;

private:
    QWidget *buildWelcomePage();
    QWidget *buildVariantPage();
    QWidget *buildSummaryPage();
    QWidget *buildCreationPage();
    void showPage(int page);
    void showKind();
    void showDatevSettings();
    void takeDatevSettings();
    void fillSummary();
    void startRun();
    void addSummaryRow(QWidget *page, QFormLayout *form, const QString &caption, const QString &name);

    // Borrowed, not owned: these references are bound once in the constructor and cannot be
    // reseated.
    ExportAssistant &m_logic;
    ExportRun &m_run;
    app::SessionContext &m_session;
    app::Dialogs &m_dialogs;
    app::MailClient &m_mail;
    reports::ReportServices &m_services;
    // Held by value, a copy of the look passed in, so the caller's FormLook need not outlive the
    // dialog.
    quendo::ui::FormLook m_look;
    // Child widget pointers start as null until they are set, so any code that runs before that
    // must not dereference them.
    QLabel *m_head = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_register = nullptr;
    QPushButton *m_search = nullptr;
    QRadioButton *m_maker = nullptr;
    QRadioButton *m_other = nullptr;
    QComboBox *m_format = nullptr;
    QCheckBox *m_email = nullptr;
    QGroupBox *m_datevBox = nullptr;
    // One line edit per key of the DATEV values; datevEdit looks widgets up by such a key.
    QHash<QString, QLineEdit *> m_datevEdits;
    QProgressBar *m_lineBar = nullptr;
    QProgressBar *m_runBar = nullptr;
    QListWidget *m_panel = nullptr;
    QLabel *m_pageText = nullptr;
    QStatusBar *m_status = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_finish = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_protocol = nullptr;
    QPushButton *m_voucher = nullptr;
    // A value member rather than a heap child, so the timer is destroyed together with the dialog.
    QTimer m_mailTimer;
    RunResult m_result;
    bool m_ran = false;
};

} // namespace quendo::fibu::ui
