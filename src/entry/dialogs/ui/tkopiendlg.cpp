/*
 * A dialog that asks for a number of copies, with CopyCount holding the value and judging every
 * input. The field takes at most three ASCII digits. Leaving the field or pressing OK passes its
 * text to the logic. If the logic accepts, focus moves to OK or the dialog closes; if it refuses,
 * refuse() puts the logic's text back and selects it. Cancel tells the logic before closing.
 */
#include "tkopiendlg.h"

#include "fieldexit.h"

#include "entry/dialogs/copycount.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quendo::entry::dialogs::ui {

TKopienDlg::TKopienDlg(CopyCount &logic, const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_anzahl(new QLineEdit(logic.text(), this))
{
    setObjectName(QStringLiteral("KopienDlg"));
    setWindowTitle(CopyCount::caption());
    auto *note = new QLabel(CopyCount::note(), this);
    m_anzahl->setObjectName(QStringLiteral("AnzahlEdit"));
    m_anzahl->setMaxLength(3);
    // [0-9]* lets the field be empty, so an empty count still reaches the logic. Together with the
    // length of 3 this gives 0 to 999.
    m_anzahl->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_anzahl));
    m_anzahl->setAlignment(Qt::AlignRight);
    m_anzahl->setMaximumWidth(60);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    m_abbruch = buttons->addButton(QStringLiteral("Abb&ruch"), QDialogButtonBox::RejectRole);
    m_ok->setObjectName(QStringLiteral("OkBtn"));
    m_abbruch->setObjectName(QStringLiteral("AbbruchBtn"));
    m_ok->setAutoDefault(false);
    m_abbruch->setAutoDefault(false);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TKopienDlg::OkBtnClick);
    connect(m_abbruch, &QPushButton::clicked, this, &TKopienDlg::reject);
    new FieldExit(m_anzahl, m_abbruch, [this] { AnzahlEditExit(); });

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Anzahl der Kopien:"), m_anzahl);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    // A fixed size constraint stops the dialog from being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    quendo::ui::PrepareForm(this, look);
    m_anzahl->setFocus();
    // Selecting everything lets a typed number replace the preset one.
    m_anzahl->selectAll();
}

void TKopienDlg::AnzahlEditExit()
{
    if (m_logic.AnzahlEditExit(m_anzahl->text()))
        m_ok->setFocus();
    else
        refuse();
}

void TKopienDlg::OkBtnClick()
{
    if (m_logic.OkBtnClick(m_anzahl->text()))
        accept();
    else
        refuse();
}

void TKopienDlg::reject()
{
    m_logic.AbbruchBtnClick();
    QDialog::reject();
}

void TKopienDlg::refuse()
{
    // The field is reset to the logic's current text, so a refused entry is overwritten rather
    // than left for mending.
    m_anzahl->setText(m_logic.text());
    m_anzahl->setFocus();
    m_anzahl->selectAll();
}

} // namespace quendo::entry::dialogs::ui
