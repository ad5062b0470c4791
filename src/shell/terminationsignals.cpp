#include "terminationsignals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quendo::shell {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The signal handler may only touch these.
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_caught = 0;

extern "C" void onTerminationSignal(int)
{
    const int savedErrno = errno;
    g_caught = 1;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void closeRound(std::function<void()> then, int roundsLeft)
{
    QWidget *modal = QApplication::activeModalWidget();
    const bool nested = QThread::currentThread()->loopLevel() > 1;
    if ((modal == nullptr && !nested) || roundsLeft == 0) {
        then();
        return;
    }
    if (modal != nullptr) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
    // Let the closed window's own event loop return before looking again.
    QTimer::singleShot(10, qApp, [then = std::move(then), roundsLeft] { closeRound(then, roundsLeft - 1); });
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return; // the signals keep their default: the process ends as before
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[64];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        emit requested();
    });
    struct sigaction action = {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (g_pipe[0] < 0)
        return;
    for (int signalNumber : kSignals)
        ::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

bool TerminationSignals::caught()
{
    return g_caught != 0;
}

void closeModalWindowsThen(std::function<void()> then)
{
    // About five seconds for the screens to close before the end goes on.
    closeRound(std::move(then), 500);
}

} // namespace quendo::shell
