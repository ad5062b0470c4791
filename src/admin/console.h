#pragma once

#include "app/prompts.h"

#include <QString>
#include <QTextStream>

#include <optional>

namespace quendo::admin {

// Output of the admin commands: results on stdout, messages on stderr.
QTextStream &out();
QTextStream &err();

// A wrong call: the reason (when there is one) and the command's call form
// ("Aufruf: quendo-admin " + callForm) on stderr; returns the exit code for it.
int wrongCall(const QString &reason, const char *callForm);

// Asks for a password on the terminal without echoing it (twice, to catch a
// typing error). Without a terminal on stdin the first line of stdin is read.
// Nothing when the input ended or the two entries differ (the reason is
// written to stderr).
std::optional<QString> readPasswordFromTerminal(const QString &prompt);

// The first line of a file, without its line end; nothing when unreadable.
std::optional<QString> readFirstLine(const QString &path);

// Boxes become lines on stderr; a question is answered with No, because an
// unattended command must not agree to anything it was not told to do, unless
// the caller said Yes in advance (option --ja). A command that succeeds
// prints only its result: information boxes and answered questions are held
// and shown only when an error follows or the command fails
// (showHeldMessages); main() drops them after a success.
void showHeldMessages();
void dropHeldMessages();

class ConsolePrompts : public app::Prompts
{
public:
    explicit ConsolePrompts(bool answerYes = false) : m_answerYes(answerYes) {}
    void information(const QString &text, const QString &caption = {}) override;
    void warning(const QString &text, const QString &caption = {}) override;
    void error(const QString &text, const QString &caption = {}) override;
    bool question(const QString &text, const QString &caption = {}, bool defaultNo = false) override;

private:
    bool m_answerYes;
};

} // namespace quendo::admin
