#pragma once

#include <QObject>

#include <functional>

class QAbstractButton;
class QLineEdit;

namespace quendo::entry::dialogs::ui {

// Runs a field's exit rule when the focus leaves the field for another
// control of the same window. Leaving for the abort button, or losing the
// focus to another window (a message box), runs nothing: a refused value
// must not stand between the user and cancelling.
class FieldExit : public QObject
{
    Q_OBJECT
public:
    FieldExit(QLineEdit *field, QAbstractButton *abort, std::function<void()> onExit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field;
    QAbstractButton *m_abort;
    std::function<void()> m_onExit;
    bool m_running = false;
};

} // namespace quendo::entry::dialogs::ui
