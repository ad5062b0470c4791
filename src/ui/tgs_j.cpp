/*
 * Dialog for entering a four-digit fiscal year that keeps no state of its own and hands each step
 * to a FiscalYearEntry: FormShow supplies the starting text, JahrEditExit checks the typed year,
 * and the buttons report OK or Abbruch. Every ending passes through done, which reports Abbruch
 * for any result but Accepted and always calls FormClose.
 */
#include "tgs_j.h"

#include "app/fiscalyearentry.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendo::ui {

TGS_J::TGS_J(app::FiscalYearEntry &logic, const FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_year(new QLineEdit(this))
{
    setObjectName(QStringLiteral("GS_J"));
    setWindowTitle(QStringLiteral("Geschäftsjahr anlegen/wechseln"));
    auto *text = new QLabel(QStringLiteral("Bitte geben Sie das Geschäftsjahr 4-stellig ein ..."), this);
    m_year->setMaxLength(4);
    m_year->installEventFilter(this);
    m_year->setText(m_logic.FormShow());
    // The proposed year is selected so typing replaces it.
    m_year->selectAll();
    connect(m_year, &QLineEdit::editingFinished, this, &TGS_J::JahrEditExit);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Abbruch"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &TGS_J::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TGS_J::AbbruchBtnClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_year);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    PrepareForm(this, look);
}

bool TGS_J::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_year && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Single characters the logic refuses never reach the edit; keys without text and longer
        // texts pass.
        if (typed.size() == 1 && !app::FiscalYearEntry::acceptsCharacter(typed.front()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TGS_J::JahrEditExit()
{
    // editingFinished fires on Enter and on focus loss; a refused year gets focus back, selected
    // for retyping.
    if (!m_logic.JahrEditExit(m_year->text())) {
        m_year->setFocus();
        m_year->selectAll();
    }
}

void TGS_J::OkBtnClick()
{
    // The check runs on the current text before OkBtnClick; its answer does not hold the dialog
    // open.
    m_logic.JahrEditExit(m_year->text());
    m_logic.OkBtnClick();
    accept();
}

void TGS_J::AbbruchBtnClick()
{
    m_logic.AbbruchBtnClick();
    reject();
}

void TGS_J::done(int result)
{
    // Escape and the close button end through reject without AbbruchBtnClick, so the cancel is
    // reported here; FormClose runs for every result.
    if (result != QDialog::Accepted)
        m_logic.AbbruchBtnClick();
    m_logic.FormClose();
    QDialog::done(result);
}

} // namespace quendo::ui
