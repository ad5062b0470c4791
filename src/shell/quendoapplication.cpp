/*
 * Wraps event delivery so that an exception thrown by a handler is either kept by
 * DialogErrorScope, handed to the reporter, or rethrown.
 */
#include "quendoapplication.h"

#include "ui/dialogerrorscope.h"

namespace quendo::shell {

QuendoApplication::QuendoApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool QuendoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (ui::DialogErrorScope::keep(std::current_exception()))
            return false;
        // With no reporter set, the exception leaves notify() unchanged.
        if (!m_reporter)
            throw;
        m_reporter(std::current_exception());
        return false;
    }
}

} // namespace quendo::shell
