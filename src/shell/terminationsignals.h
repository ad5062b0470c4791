#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace quendo::shell {

// SIGTERM, SIGHUP and SIGINT (the desktop session ends, the terminal closes,
// Ctrl+C) arrive in the event loop as the signal requested() instead of
// killing the process, so the program can end the way "Ende" ends it. One
// object per process; the default handling returns when it is destroyed.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // True once one of the signals arrived, also before the event loop ran.
    static bool caught();

signals:
    void requested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

// Closes the modal windows one after the other (a dialog as with Escape, so
// the screen below ends its step in order) and runs then() from the
// outermost event loop once none is left, or after a few seconds regardless.
void closeModalWindowsThen(std::function<void()> then);

} // namespace quendo::shell
