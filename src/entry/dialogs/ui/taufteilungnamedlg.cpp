/*
 * Qt form over SplitTemplateName. The field starts with the logic's proposal, and FieldExit runs
 * the name check when the focus leaves the field; Ok runs the same check before accepting. On a
 * refusal the logic has already shown its message, so the form only puts the focus back and
 * selects the text. Cancel tells the logic before closing, so chosen() is then false.
 */
#include "taufteilungnamedlg.h"

#include "fieldexit.h"

#include "entry/dialogs/splittemplatename.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendo::entry::dialogs::ui {

TAufteilungNameDlg::TAufteilungNameDlg(SplitTemplateName &logic, const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_logic(logic), m_name(new QLineEdit(logic.proposal(), this))
{
    setObjectName(QStringLiteral("AufteilungNameDlg"));
    setWindowTitle(SplitTemplateName::caption());
    auto *prompt = new QLabel(SplitTemplateName::prompt(), this);
    prompt->setBuddy(m_name);
    m_name->setObjectName(QStringLiteral("NameEdit"));
    m_name->setMinimumWidth(360);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    QPushButton *abbruch = buttons->addButton(QStringLiteral("Abb&ruch"), QDialogButtonBox::RejectRole);
    m_ok->setObjectName(QStringLiteral("OkBtn"));
    abbruch->setObjectName(QStringLiteral("AbbruchBtn"));
    m_ok->setAutoDefault(false);
    abbruch->setAutoDefault(false);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TAufteilungNameDlg::OkBtnClick);
    connect(abbruch, &QPushButton::clicked, this, &TAufteilungNameDlg::reject);
    // FieldExit is parented to the field and deleted with it, so the pointer is not kept.
    new FieldExit(m_name, abbruch, [this] { NameEditExit(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_name);
    layout->addStretch();
    layout->addWidget(buttons);
    quendo::ui::PrepareForm(this, look);
    m_name->setFocus();
    m_name->selectAll();
}

void TAufteilungNameDlg::NameEditExit()
{
    if (!m_logic.NameEditExit(m_name->text()))
        refuse();
}

void TAufteilungNameDlg::OkBtnClick()
{
    // The check runs again here because Ok can be pressed while the field still has the focus, and
    // then no focus-out exit rule has run.
    if (m_logic.OkBtnClick(m_name->text()))
        accept();
    else
        refuse();
}

void TAufteilungNameDlg::reject()
{
    m_logic.AbbruchBtnClick();
    QDialog::reject();
}

void TAufteilungNameDlg::refuse()
{
    m_name->setFocus();
    m_name->selectAll();
}

} // namespace quendo::entry::dialogs::ui
