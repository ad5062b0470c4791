#pragma once

#include "backup/archivechoice.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace quendo::backup::ui {

// "Kassen-Daten zurücklesen ...": the list of archives, what the chosen one
// holds, OK and cancel. The logic decides; the form shows it.
class TRestoreDLG : public QDialog
{
    Q_OBJECT
public:
    TRestoreDLG(ArchiveChoice &logic, const QString &programDir, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    QLabel *archiveLabel() const { return m_archive; }
    QLabel *contentLabel() const { return m_content; }
    QPlainTextEdit *contentBox() const { return m_box; }

public slots:
    void ListBoxClick();
    void OKBtnClick();
    void CancelBtnClick();
    void reject() override;

private:
    bool m_answered = false;
    ArchiveChoice &m_logic;
    QListWidget *m_list;
    QLabel *m_archive;
    QLabel *m_content;
    QPlainTextEdit *m_box;
};

// Shows the dialog for the restore.
class QtRestoreDialogs : public RestoreDialogs
{
public:
    QtRestoreDialogs(QWidget *parent, QString programDir) : m_parent(parent), m_programDir(std::move(programDir)) {}
    void chooseArchive(ArchiveChoice &choice) override;

private:
    QWidget *m_parent;
    QString m_programDir;
};

} // namespace quendo::backup::ui
