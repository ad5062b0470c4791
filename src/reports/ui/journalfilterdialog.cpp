/*
 * A modal form that shows the filter's current from and to dates and its register list. On OK it
 * passes the edited texts and register index back to the filter logic, and it closes only when the
 * logic accepts them.
 */
#include "journalfilterdialog.h"

#include "reports/journal/journalfilterchoice.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendo::reports {

JournalFilterDialog::JournalFilterDialog(JournalFilterChoice &logic, app::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_prompts(prompts), m_from(new QLineEdit(this)), m_to(new QLineEdit(this)),
      m_register(new QComboBox(this))
{
    setObjectName(QStringLiteral("JournalFilterForm"));
    setWindowTitle(QStringLiteral("Änderungsprotokoll"));
    for (QLineEdit *edit : {m_from, m_to}) {
        edit->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
        // Ten characters fit exactly one date in the TT.MM.JJJJ form of the placeholder.
        edit->setMaxLength(10);
    }
    m_from->setText(m_logic.fromText());
    m_to->setText(m_logic.toText());
    m_register->addItems(m_logic.registerItems());
    m_register->setCurrentIndex(m_logic.registerIndex());

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Von Datum:"), m_from);
    form->addRow(QStringLiteral("&Bis Datum:"), m_to);
    form->addRow(QStringLiteral("&Kasse:"), m_register);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Abbruch"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &JournalFilterDialog::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Fixes the dialog at the size its layout needs, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void JournalFilterDialog::OKBtnClick()
{
    // When the logic rejects the input, the dialog stays open with the texts as typed, so the user
    // can correct them.
    if (m_logic.OKBtnClick(m_from->text(), m_to->text(), m_register->currentIndex(), m_prompts))
        accept();
}

} // namespace quendo::reports
