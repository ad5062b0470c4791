#pragma once

#include "ui/formlook.h"

#include <QDialog>

class QFileSystemModel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;

namespace quendo::entry::dialogs {
class ImportFileChooser;
}

namespace quendo::entry::dialogs::ui {

// The file (or folder) an import reads: a list of the folder's text files
// and folders, and the field whose text is the choice.
class TImportDateiDlg : public QDialog
{
    Q_OBJECT
public:
    TImportDateiDlg(ImportFileChooser &logic, const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    QLineEdit *fileEdit() const { return m_datei; }
    QListView *list() const { return m_list; }
    QPushButton *okButton() const { return m_ok; }

public slots:
    void OkBtnClick();
    void ListDblClick(const QModelIndex &index);
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFolder(const QString &path);

    ImportFileChooser &m_logic;
    QFileSystemModel *m_model;
    QListView *m_list;
    QLineEdit *m_datei;
    QPushButton *m_ok;
};

} // namespace quendo::entry::dialogs::ui
