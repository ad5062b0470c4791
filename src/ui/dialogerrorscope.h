#pragma once

#include <exception>

class QDialog;

namespace quendo::ui {

// Runs a dialog so that an error escaping one of its event handlers closes
// the dialog and is rethrown where the dialog was opened. The caller then
// ends its step in order (the start-up logs the user out, a command reports
// the error) instead of leaving the dialog open over a half-done step.
class DialogErrorScope
{
public:
    explicit DialogErrorScope(QDialog &dialog);
    ~DialogErrorScope();
    DialogErrorScope(const DialogErrorScope &) = delete;
    DialogErrorScope &operator=(const DialogErrorScope &) = delete;

    // The dialog's exec(); rethrows the first error kept while it ran.
    int exec();

    // For the application's event dispatch: an error that escaped an event
    // handler. True when a running scope took it and closed its dialog.
    static bool keep(std::exception_ptr error);

private:
    QDialog &m_dialog;
    DialogErrorScope *m_outer;
    std::exception_ptr m_error;
};

} // namespace quendo::ui
