#pragma once

#include "formlook.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace quendo::app {
class SortOrderChoice;
}

namespace quendo::ui {

// "Sortierung wählen ...": the sort order of a cash-report print list.
class TSortingForm : public QDialog
{
    Q_OBJECT
public:
    TSortingForm(app::SortOrderChoice &logic, const FormLook &look, QWidget *parent = nullptr);

public slots:
    void OKBtnClick();

private:
    app::SortOrderChoice &m_logic;
    QRadioButton *m_byVoucher;
    QRadioButton *m_byLine;
    QCheckBox *m_notShowAgain;
};

} // namespace quendo::ui
