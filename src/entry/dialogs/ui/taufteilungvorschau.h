/*
 * Declares the split-template preview dialog. It is built from a SplitTemplatePreview and a form
 * look, and it hands out its table and OK button so that callers can read or drive them.
 */
#pragma once

#include "ui/formlook.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace quendo::entry::dialogs {
class SplitTemplatePreview;
}

namespace quendo::entry::dialogs::ui {

// "Vorschau Belegaufteilung": the lines of a stored split template.
class TAufteilungVorschau : public QDialog
{
    Q_OBJECT
public:
    TAufteilungVorschau(const SplitTemplatePreview &logic, const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    QPushButton *okButton() const { return m_ok; }

private:
    QTableWidget *m_grid;
    QPushButton *m_ok;
};

} // namespace quendo::entry::dialogs::ui
