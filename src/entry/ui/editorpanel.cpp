/*
 * Builds the editor widgets of a line screen and runs their keyboard and focus events. Editors
 * made by addEdit are mapped to a line field for show and commit, and optionally to an input
 * filter checked on printable keys; addShown fields only display. The screen forwards watched
 * widgets' events to filter. filter turns plain Enter or Tab into the leave rule and F9 into the
 * f9 rule, and apply then moves the focus by the returned FocusMove. setFinishButtons must run
 * before any focus move, because nextInOrder and apply fall back on its buttons.
 */
#include "editorpanel.h"

#include "busyscope.h"

#include "entry/fieldlimits.h"
#include "entry/linefields.h"
#include "ui/enterkey.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quendo::entry::ui {

QLineEdit *EditorPanel::addEdit(const QString &objectName, const EditorField &field, std::optional<InputField> filter)
{
    auto *edit = new QLineEdit(&m_screen);
    edit->setObjectName(objectName);
    // Without a filter every character is accepted; the edit is still watched for Enter, Tab, F9
    // and focus loss.
    if (filter)
        m_filters.insert(edit, *filter);
    if (field.kind == EditorKind::Amount)
        edit->setAlignment(Qt::AlignRight);
    m_fields.insert(edit, field);
    watch(edit);
    return edit;
}

QLineEdit *EditorPanel::addFree(const QString &objectName, InputField filter)
{
    auto *edit = new QLineEdit(&m_screen);
    edit->setObjectName(objectName);
    // Not entered in m_fields, so show leaves its text alone and commit always returns false for
    // it.
    m_filters.insert(edit, filter);
    watch(edit);
    return edit;
}

QLineEdit *EditorPanel::addShown(const EditorField &field)
{
    auto *edit = new QLineEdit(&m_screen);
    // Read-only and without focus, so commit refuses it. It is not watched and only displays what
    // show writes.
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAlignment(Qt::AlignRight);
    m_fields.insert(edit, field);
    return edit;
}

LineEdits EditorPanel::addLineEdits()
{
    namespace f = entry::fields;
    const auto text = [](const QString &name) { return EditorField{name, EditorKind::Text}; };
    const auto amount = [](const QString &name) { return EditorField{name, EditorKind::Amount}; };
    LineEdits &e = m_line;
    e.brutto = addEdit(QStringLiteral("BruttoDBEdit"), amount(f::kBrutto), InputField::Gross);
    e.steuer = addEdit(QStringLiteral("MwstSchlEdit"), text(f::kMwstSchl), InputField::TaxKey);
    e.konto = addEdit(QStringLiteral("KontoEdit"), text(f::kKtoNr), InputField::Account);
    e.kst = addEdit(QStringLiteral("KstEdit"), text(f::kKstNr), InputField::CostCentre);
    e.ktr = addEdit(QStringLiteral("KtrEdit"), text(f::kI2), InputField::CostUnit);
    e.text = addEdit(QStringLiteral("BuchungstextEdit"), text(f::kText));
    // The text editor stops accepting input at lineTextWidth() characters.
    e.text->setMaxLength(lineTextWidth());
    e.netto = addShown(amount(f::kNetto));
    e.satz = addShown(amount(f::kMwstSatz));
    e.betrag = addShown(amount(f::kMwstBetrag));
    e.kontoHint = new QLabel(&m_screen);
    e.kstHint = new QLabel(&m_screen);
    e.ktrHint = new QLabel(&m_screen);
    // Only the six editable fields become focus targets; the shown amounts and the hints have
    // none.
    const std::pair<FocusTarget, QWidget *> targets[] = {
        {FocusTarget::Gross, e.brutto},   {FocusTarget::TaxKey, e.steuer}, {FocusTarget::Account, e.konto},
        {FocusTarget::CostCentre, e.kst}, {FocusTarget::CostUnit, e.ktr},  {FocusTarget::Text, e.text}};
    for (const auto &[target, widget] : targets)
        setTarget(target, widget);
    return e;
}

QHBoxLayout *EditorPanel::taxRow() const
{
    // The layout is returned without a parent and the caller must place it; its labels are
    // parented to the screen.
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("%"), &m_screen));
    row->addWidget(m_line.satz);
    row->addWidget(new QLabel(QStringLiteral("Netto"), &m_screen));
    row->addWidget(m_line.netto);
    row->addWidget(new QLabel(QStringLiteral("MwSt."), &m_screen));
    row->addWidget(m_line.betrag);
    return row;
}

QLabel *EditorPanel::label(const QString &text, QWidget *buddy) const
{
    auto *l = new QLabel(text, &m_screen);
    l->setBuddy(buddy);
    return l;
}

void EditorPanel::addKeyRows(QGridLayout *grid, int row, int hintColumns) const
{
    const std::tuple<QString, QLineEdit *, QLabel *> keys[] = {
        {QStringLiteral("&Konto"), m_line.konto, m_line.kontoHint},
        {QStringLiteral("Kost&enstelle"), m_line.kst, m_line.kstHint},
        {QStringLiteral("Kostentr&äger"), m_line.ktr, m_line.ktrHint}};
    for (const auto &[text, edit, hint] : keys) {
        grid->addWidget(label(text, edit), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(hint, row, 2, 1, hintColumns);
        ++row;
    }
}

void EditorPanel::watch(QWidget *widget)
{
    widget->installEventFilter(&m_screen);
}

// Shift+Tab walks the same order back.
void EditorPanel::setOrder(QList<QWidget *> order)
{
    m_order = std::move(order);
    // Each neighbouring pair is chained, so Qt's tab order follows the list.
    for (int i = 1; i < m_order.size(); ++i)
        QWidget::setTabOrder(m_order.at(i - 1), m_order.at(i));
}

void EditorPanel::setFinishButtons(QPushButton *newLine, QPushButton *saveLine, QPushButton *ok)
{
    m_newLine = newLine;
    m_saveLine = saveLine;
    m_ok = ok;
    // Only the new-line and save buttons become focus targets; ok is reached only as a fallback.
    setTarget(FocusTarget::NewLineButton, newLine);
    setTarget(FocusTarget::SaveLineButton, saveLine);
}

void EditorPanel::show(bool any)
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.key()->setText(any ? m_editor.shown(it.value()) : QString());
    // Without addLineEdits there are no hints, so only the field editors are filled.
    if (!m_line.kontoHint)
        return;
    LineRules &rules = m_editor.rules();
    m_line.kontoHint->setText(any ? rules.accountHint() : QString());
    m_line.kstHint->setText(any ? rules.costCentreHint() : QString());
    m_line.ktrHint->setText(any ? rules.costUnitHint() : QString());
}

bool EditorPanel::commit(QLineEdit *edit)
{
    const auto field = m_fields.constFind(edit);
    // Unknown, disabled and read-only edits are rejected before the line editor sees the text.
    if (field == m_fields.cend() || !edit->isEnabled() || edit->isReadOnly())
        return false;
    return m_editor.commit(*field, edit->text());
}

QWidget *EditorPanel::nextInOrder(QWidget *from) const
{
    // A widget not in the order gives -1, so the search starts at the first field.
    const int at = static_cast<int>(m_order.indexOf(from));
    for (int i = at + 1; i < m_order.size(); ++i)
        if (m_order.at(i)->isEnabled())
            return m_order.at(i);
    // After the last field Enter leads to the buttons that finish the line.
    if (m_newLine->isEnabled())
        return m_newLine;
    // Example: with new line disabled and save enabled, Enter after the last field lands on save;
    // with both disabled, it lands on ok.
    return m_saveLine->isEnabled() ? m_saveLine : m_ok;
}

void EditorPanel::apply(const FocusMove &move, QWidget *from)
{
    QWidget *to = nullptr;
    // Stay keeps the focus and Default walks on in order. Any other target is looked up in
    // m_targets and is null when it was never set.
    if (move.target == FocusTarget::Stay)
        to = from;
    else if (move.target == FocusTarget::Default)
        to = from ? nextInOrder(from) : nullptr;
    else
        to = m_targets.value(int(move.target));
    // A missing or disabled destination falls back to the next field after from. Without a usable
    // from, it falls back to the new-line button, or to ok when that is disabled.
    if (!to || !to->isEnabled())
        to = from && from->isEnabled() ? nextInOrder(from) : (m_newLine->isEnabled() ? m_newLine : m_ok);
    to->setFocus(Qt::TabFocusReason);
    // Text is selected when asked, or when walking in order, so typing replaces the old value.
    if (auto *edit = qobject_cast<QLineEdit *>(to))
        if (move.selectText || move.target == FocusTarget::Default)
            edit->selectAll();
}

bool EditorPanel::filter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter on a watched button clicks it; other keys reach the button as usual.
        if (auto *button = qobject_cast<QPushButton *>(watched)) {
            if (!quendo::ui::isEnter(key))
                return false;
            button->click();
            return true;
        }
        // Only plain Enter or Tab is taken, so Shift+Tab and other combinations keep Qt's own
        // handling.
        const bool forward =
            (quendo::ui::isEnter(key) || key->key() == Qt::Key_Tab) && key->modifiers() == Qt::NoModifier;
        // While busy a forward key is not taken here and falls through to the checks below.
        if (forward && !m_busy) {
            const BusyScope busy(m_busy);
            apply(m_events.leave(widget, LeftWith::EnterOrTab), widget);
            return true;
        }
        // F9 does not check busy; the scope restores whatever busy was before.
        if (edit && key->key() == Qt::Key_F9) {
            const BusyScope busy(m_busy);
            apply(m_events.f9(edit), edit);
            return true;
        }
        const auto filter = m_filters.constFind(edit);
        // A key is checked only when its text starts with a printable character; one rejected
        // character swallows the whole key.
        if (filter != m_filters.cend() && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            for (const QChar c : key->text())
                if (!m_editor.rules().acceptsCharacter(*filter, c))
                    return true;
        }
    } else if (event->type() == QEvent::FocusOut && !m_busy && !qobject_cast<QPushButton *>(watched)) {
        // Leaving by mouse runs the same rules; the focus stays where the user put it.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus lost to a popup or to another window runs no rules.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            const BusyScope busy(m_busy);
            const FocusMove move = m_events.leave(widget, LeftWith::Other);
            // Only a move other than Default is applied, so a rule can still pull the focus back
            // or send it elsewhere.
            if (move.target != FocusTarget::Default)
                apply(move, widget);
        }
    }
    // Every other event reaches the widget unchanged.
    return false;
}

} // namespace quendo::entry::ui
