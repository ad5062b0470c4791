#pragma once

#include <QApplication>

#include <exception>
#include <functional>

namespace quendo::shell {

// The application object: an error that escapes an event handler closes the
// dialog it happened in when that dialog runs in a DialogErrorScope (which
// rethrows it to the dialog's caller); otherwise it is handed to the reporter
// and the event loop goes on.
class QuendoApplication : public QApplication
{
public:
    using Reporter = std::function<void(std::exception_ptr)>;

    QuendoApplication(int &argc, char **argv);
    void setErrorReporter(Reporter reporter) { m_reporter = std::move(reporter); }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    Reporter m_reporter;
};

} // namespace quendo::shell
