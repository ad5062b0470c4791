/*
 * Turns a line edit's focus-out into a call of an exit rule. It is parented to the field and so is
 * deleted with it.
 */
#include "fieldexit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

namespace quendo::entry::dialogs::ui {

FieldExit::FieldExit(QLineEdit *field, QAbstractButton *abort, std::function<void()> onExit)
    : QObject(field), m_field(field), m_abort(abort), m_onExit(std::move(onExit))
{
    field->installEventFilter(this);
}

bool FieldExit::eventFilter(QObject *watched, QEvent *event)
{
    // m_running stops re-entry: the rule may show a message box or move the focus back, which
    // raises another FocusOut while it runs.
    if (watched == m_field && event->type() == QEvent::FocusOut && !m_running) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const QWidget *next = QApplication::focusWidget();
        const bool toOwnWindow = next != nullptr && next->window() == m_field->window();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && toOwnWindow && next != m_abort) {
            m_running = true;
            m_onExit();
            m_running = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quendo::entry::dialogs::ui
