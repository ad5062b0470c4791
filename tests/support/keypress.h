#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace quendo::test {

// Return pressed and released on the widget, as the user's keyboard sends it.
inline void pressReturn(QWidget *widget)
{
    QKeyEvent pressed(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &pressed);
    QKeyEvent released(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &released);
}

} // namespace quendo::test
