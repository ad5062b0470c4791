/*
 * Dialog for choosing a print list's sort order and whether the dialog is shown again, read from a
 * SortOrderChoice at start and written back only on OK. The order is coded 0 for Belegnummer and 1
 * for Zeilennummer. Abbruch and Escape reject without calling the logic, so its values stay as
 * they were.
 */
#include "tsortingform.h"

#include "app/sortorderchoice.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quendo::ui {

TSortingForm::TSortingForm(app::SortOrderChoice &logic, const FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic),
      m_byVoucher(new QRadioButton(QStringLiteral("Sortierung nach Belegnummer"), this)),
      m_byLine(new QRadioButton(QStringLiteral("Sortierung nach Zeilennummer"), this)),
      m_notShowAgain(new QCheckBox(QStringLiteral("Diesen Dialog nicht mehr anzeigen."), this))
{
    setObjectName(QStringLiteral("SortingForm"));
    setWindowTitle(QStringLiteral("Sortierung wählen ..."));
    auto *group = new QGroupBox(QStringLiteral("Sortierung der Druckliste:"), this);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_byVoucher);
    groupLayout->addWidget(m_byLine);
    (m_logic.sortParam() == 0 ? m_byVoucher : m_byLine)->setChecked(true);
    m_notShowAgain->setChecked(m_logic.notShowAgain());
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Abbruch"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &TSortingForm::OKBtnClick);
    // Abbruch goes straight to reject; nothing reaches the logic.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_notShowAgain);
    layout->addWidget(buttons);
    // The dialog keeps the size its contents need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    PrepareForm(this, look);
}

void TSortingForm::OKBtnClick()
{
    // The radio buttons map back to the codes: Belegnummer 0, otherwise 1.
    m_logic.OKBtnClick(m_byVoucher->isChecked() ? 0 : 1, m_notShowAgain->isChecked());
    accept();
}

} // namespace quendo::ui
