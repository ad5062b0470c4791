/*
 * A dialog for choosing an import file or folder from a file-system list and a text field, where
 * an ImportFileChooser makes the decision. The constructor sets up the model from the chooser's
 * mode: text files and folders in file mode, folders only otherwise. It then shows the start
 * directory and puts focus on the list. Double-click or Enter on a folder opens that folder and
 * copies its path into the field; on a file it fills the field and runs OK. OK passes the field's
 * text to the chooser and accepts or rejects according to its success flag.
 */
#include "timportdateidlg.h"

#include "app/helpandsupport.h"
#include "entry/dialogs/importfilechooser.h"
#include "ui/helpbutton.h"

#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendo::entry::dialogs::ui {

TImportDateiDlg::TImportDateiDlg(ImportFileChooser &logic, const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_model(new QFileSystemModel(this)), m_list(new QListView(this)),
      m_datei(new QLineEdit(logic.initialText(), this))
{
    const bool fileMode = logic.mode() == ImportFileChooser::Mode::File;
    setObjectName(QStringLiteral("ImportDateiDlg"));
    setWindowTitle(logic.caption());
    auto *prompt = new QLabel(logic.prompt(), this);

    // QDir::NoDot hides "." but keeps "..", so the list can climb to the parent folder. Folder
    // mode lists no files at all.
    m_model->setFilter(fileMode ? QDir::AllDirs | QDir::Files | QDir::NoDot : QDir::AllDirs | QDir::NoDot);
    if (fileMode) {
        m_model->setNameFilters({QStringLiteral("*.TXT")});
        // With name-filter disabling switched off, files that don't match are hidden rather than
        // greyed out.
        m_model->setNameFilterDisables(false);
    }
    m_model->sort(0);
    m_list->setModel(m_model);
    m_list->installEventFilter(this);
    connect(m_list, &QListView::doubleClicked, this, &TImportDateiDlg::ListDblClick);
    m_datei->setObjectName(QStringLiteral("DateiEdit"));
    auto *filter = new QLabel(fileMode ? QStringLiteral("Dateityp: Textdateien (*.TXT)") : QString(), this);
    filter->setVisible(fileMode);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    QPushButton *abbruch = buttons->addButton(QStringLiteral("Abb&ruch"), QDialogButtonBox::RejectRole);
    QPushButton *help = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
    // Only the explicit default button reacts to Enter. With auto-default left on, whichever
    // button had focus would take Enter instead.
    for (QPushButton *button : {m_ok, abbruch, help})
        button->setAutoDefault(false);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TImportDateiDlg::OkBtnClick);
    connect(abbruch, &QPushButton::clicked, this, &TImportDateiDlg::reject);
    quendo::ui::connectHelp(help, this, app::topicPageName(ImportFileChooser::kHelpTopic), look.programDir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_datei);
    layout->addWidget(m_list, 1);
    layout->addWidget(filter);
    layout->addWidget(buttons);
    resize(520, 400);
    showFolder(logic.startDirectory());
    quendo::ui::PrepareForm(this, look);
    m_list->setFocus();
}

void TImportDateiDlg::showFolder(const QString &path)
{
    // setRootPath returns the model index of the path, and that index becomes the list's root so
    // only that folder's entries show.
    m_list->setRootIndex(m_model->setRootPath(path));
}

// A folder opens in the list; a file becomes the choice and is taken.
void TImportDateiDlg::ListDblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // cleanPath resolves ".." entries, e.g. /data/import/.. becomes /data, so the field holds the
    // real folder.
    const QString path = QDir::cleanPath(m_model->filePath(index));
    if (m_model->isDir(index)) {
        showFolder(path);
        const bool fileMode = m_logic.mode() == ImportFileChooser::Mode::File;
        // In file mode a trailing "/" is added (/data becomes /data/); in folder mode the bare
        // path is itself the choice.
        m_datei->setText(fileMode ? path + QLatin1Char('/') : path);
        return;
    }
    m_datei->setText(path);
    // A file double-click commits at once, through the same path as the OK button.
    OkBtnClick();
}

// Enter in the list acts like a double-click on the entry it stands on.
bool TImportDateiDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Without a current entry the key is not handled here and goes on to QDialog's own event
        // filtering.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
            ListDblClick(m_list->currentIndex());
            // Returning true consumes the key, so it is not also handled as a press on the
            // dialog's default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TImportDateiDlg::OkBtnClick()
{
    m_logic.OkBtnClick(m_datei->text());
    // A refused choice closes through QDialog::reject directly, so the chooser's AbbruchBtnClick
    // is not run after its own OkBtnClick.
    if (m_logic.success())
        accept();
    else
        QDialog::reject();
}

void TImportDateiDlg::reject()
{
    // The chooser hears of the cancel before the dialog closes. Escape also arrives here, because
    // QDialog turns it into reject().
    m_logic.AbbruchBtnClick();
    QDialog::reject();
}

} // namespace quendo::entry::dialogs::ui
