/*
 * Declares the chooser form. It holds a reference to the SplitTemplateChooser, which must outlive
 * it, and exposes its grid and buttons.
 */
#pragma once

#include "entry/dialogs/splittemplatepreview.h"
#include "ui/formlook.h"

#include <QDialog>

class QModelIndex;
class QPushButton;
class QTableWidget;

namespace quendo::entry::dialogs {
class SplitTemplateChooser;
}

namespace quendo::entry::dialogs::ui {

// "Auswahl einer Belegaufteilung ...": the stored split templates, with
// preview and deletion.
class TAufteilungAuswahl : public QDialog
{
    Q_OBJECT
public:
    TAufteilungAuswahl(SplitTemplateChooser &logic, SplitTemplatePreview::Context previewContext,
                       const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    QPushButton *doneButton() const { return m_fertig; }
    QPushButton *previewButton() const { return m_vorschau; }
    QPushButton *deleteButton() const { return m_loeschen; }
    // The preview being shown, while it is open (for tests).
    QDialog *openPreview() const { return m_preview; }

public slots:
    void FertigBtnClick();
    void VorschauBtnClick();
    void LoeschenBtnClick();
    void GridDblClick(const QModelIndex &index);
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFiles();

    SplitTemplateChooser &m_logic;
    // Copied from the caller and passed to each preview for its caption.
    SplitTemplatePreview::Context m_previewContext;
    // A copy of the look, kept to style the preview dialogs opened later.
    quendo::ui::FormLook m_look;
    QTableWidget *m_grid;
    QPushButton *m_fertig;
    QPushButton *m_vorschau;
    QPushButton *m_loeschen;
    QDialog *m_preview = nullptr;
    // Set by whichever comes first, finishing or cancelling; after that, neither step reaches the
    // chooser again.
    bool m_finished = false;
};

} // namespace quendo::entry::dialogs::ui
