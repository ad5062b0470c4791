/*
 * Keeps a per-thread chain of running dialog scopes, innermost last. keep() is called from event
 * dispatch with an error that escaped a handler; it stores the error in the innermost scope and
 * closes that dialog together with anything modal above it. exec() then rethrows the error once
 * the dialog's event loop has returned.
 */
#include "dialogerrorscope.h"

#include <QApplication>
#include <QDialog>

namespace quendo::ui {

namespace {

DialogErrorScope *&innermost()
{
    static thread_local DialogErrorScope *scope = nullptr;
    return scope;
}

// Closes the windows opened above the dialog (a message box shown by the
// failing handler) and then the dialog itself.
void closeDownTo(QDialog &dialog)
{
    // Bounded to 16 passes, so a modal window that will not close cannot make this loop forever.
    for (int guard = 0; guard < 16; ++guard) {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == &dialog)
            break;
        if (auto *box = qobject_cast<QDialog *>(modal))
            box->done(QDialog::Rejected);
        else
            modal->close();
    }
    dialog.done(QDialog::Rejected);
}

} // namespace

DialogErrorScope::DialogErrorScope(QDialog &dialog) : m_dialog(dialog), m_outer(innermost())
{
    innermost() = this;
}

DialogErrorScope::~DialogErrorScope()
{
    // Restores the enclosing scope, so scopes must end in the reverse order of their creation.
    innermost() = m_outer;
}

int DialogErrorScope::exec()
{
    const int result = m_dialog.exec();
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return result;
}

bool DialogErrorScope::keep(std::exception_ptr error)
{
    DialogErrorScope *scope = innermost();
    if (scope == nullptr)
        return false;
    // Only the first error counts; later ones are dropped but still reported as taken.
    if (!scope->m_error)
        scope->m_error = std::move(error);
    closeDownTo(scope->m_dialog);
    return true;
}

} // namespace quendo::ui
