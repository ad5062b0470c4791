#pragma once

#include <QKeyEvent>

namespace quendo::ui {

// Return and the keypad's Enter both confirm a field or a choice.
inline bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

inline bool isEnter(const QEvent *event)
{
    return event->type() == QEvent::KeyPress && isEnter(static_cast<const QKeyEvent *>(event));
}

} // namespace quendo::ui
