/*
 * Builds the Qt dialog for choosing an archive to restore. The caption, prompt and list entries
 * come from an ArchiveChoice, and every selection and answer is written back to it. Each change of
 * list row calls select and then reads the archive name, content text and content lines for
 * display. OK and cancel report to the logic before the dialog closes. QtRestoreDialogs shows the
 * dialog modally.
 */
#include "trestoredlg.h"

#include "app/helpandsupport.h"
#include "ui/helpbutton.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendo::backup::ui {

TRestoreDLG::TRestoreDLG(ArchiveChoice &logic, const QString &programDir, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_list(new QListWidget(this)), m_archive(new QLabel(this)),
      m_content(new QLabel(this)), m_box(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("RestoreDLG"));
    setWindowTitle(logic.caption());
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(logic.prompt(), this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    m_list->addItems(logic.items());
    layout->addWidget(m_list);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Archivname:"), m_archive);
    form->addRow(QStringLiteral("Inhalt:"), m_content);
    layout->addLayout(form);
    m_box->setReadOnly(true);
    layout->addWidget(m_box);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QPushButton *help = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("HelpBtn"));
    layout->addWidget(buttons);
    quendo::ui::connectHelp(help, this, app::topicPageName(ArchiveChoice::kHelpTopic), programDir);

    connect(m_list, &QListWidget::currentRowChanged, this, &TRestoreDLG::ListBoxClick);
    connect(ok, &QPushButton::clicked, this, &TRestoreDLG::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TRestoreDLG::CancelBtnClick);
    // Set after the connections, so the row change reaches ListBoxClick and the first archive's
    // details are filled in.
    m_list->setCurrentRow(0);
}

void TRestoreDLG::ListBoxClick()
{
    // The logic is told the row first; the labels then show whatever it reports for that
    // selection.
    m_logic.select(m_list->currentRow());
    m_archive->setText(m_logic.archiveText());
    m_content->setText(m_logic.contentText());
    m_box->setPlainText(m_logic.contentLines().join(QLatin1Char('\n')));
}

void TRestoreDLG::OKBtnClick()
{
    // The flag keeps a later reject() from Escape or the close button from also calling the
    // logic's cancel.
    m_answered = true;
    m_logic.ok();
    // The dialog counts as rejected when the logic ended without a chosen archive, even though OK
    // was pressed.
    done(m_logic.chosenArchive().isEmpty() ? QDialog::Rejected : QDialog::Accepted);
}

void TRestoreDLG::CancelBtnClick()
{
    m_answered = true;
    m_logic.cancel();
    // The base reject closes the dialog; the override would only come back here.
    QDialog::reject();
}

void TRestoreDLG::reject()
{
    // Escape and the window's close button cancel as the button does.
    if (!m_answered)
        CancelBtnClick();
}

void QtRestoreDialogs::chooseArchive(ArchiveChoice &choice)
{
    // The result of exec is not used, because the choice object already holds the outcome.
    TRestoreDLG dialog(choice, m_programDir, m_parent);
    dialog.exec();
}

} // namespace quendo::backup::ui
