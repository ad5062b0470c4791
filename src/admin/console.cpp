/*
 * Console input and output for the admin commands: results go to the stdout stream, messages to
 * the stderr stream, and wrong calls to a usage line with the usage exit code. Passwords are read
 * with the terminal echo off, and typed twice when stdin is a terminal. ConsolePrompts turns the
 * program's message boxes into stderr lines. Information and answered questions go into one static
 * list, which stays hidden until an error or showHeldMessages prints it and is emptied by
 * dropHeldMessages.
 */
#include "console.h"

#include "commands.h"

#include <QFile>

#include <cstdio>

#include <termios.h>
#include <unistd.h>

namespace quendo::admin {

QTextStream &out()
{
    // Built on first use and shared by every caller, so all output to stdout goes through one
    // buffer.
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

int wrongCall(const QString &reason, const char *callForm)
{
    if (!reason.isEmpty())
        err() << reason << Qt::endl;
    // Printed even when the reason is empty, so each wrong call ends with the command's call form.
    err() << QStringLiteral("Aufruf: quendo-admin ") << QString::fromUtf8(callForm) << Qt::endl;
    return kExitUsage;
}

namespace {

// Echo off for as long as the object lives; restored also on early return.
class EchoOff
{
public:
    EchoOff()
    {
        // When stdin has no terminal attributes, m_active stays false and the destructor restores
        // nothing.
        if (::tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH drops input typed before the change, so keystrokes made before the prompt
        // cannot become part of the password.
        m_active = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (m_active)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

std::optional<QString> readLine(QTextStream &in)
{
    QString line;
    if (!in.readLineInto(&line))
        return std::nullopt;
    return line;
}

} // namespace

std::optional<QString> readPasswordFromTerminal(const QString &prompt)
{
    QTextStream in(stdin);
    // Without a terminal, one line is read with no second entry, so a piped password is taken as
    // it is.
    if (!::isatty(STDIN_FILENO))
        return readLine(in);

    std::optional<QString> first;
    std::optional<QString> second;
    {
        EchoOff quiet;
        // The prompts go to stderr and are flushed at once, so they show before the read blocks
        // and never mix with stdout results.
        err() << prompt << Qt::flush;
        first = readLine(in);
        err() << Qt::endl << QStringLiteral("Kennwort wiederholen: ") << Qt::flush;
        // The repeat is only asked when the first entry arrived; at end of input both stay empty.
        if (first)
            second = readLine(in);
        // Echo off also swallows the Enter key, so this line end moves the cursor on.
        err() << Qt::endl;
    }
    if (!first || !second)
        return std::nullopt;
    if (*first != *second) {
        err() << QStringLiteral("Die beiden Eingaben stimmen nicht überein.") << Qt::endl;
        return std::nullopt;
    }
    return first;
}

std::optional<QString> readFirstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QString line = QString::fromUtf8(file.readLine());
    // A loop rather than a single chop, so a "\r\n" ending loses both characters.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

namespace {

// Information and the questions a command answered itself: only worth
// reading when the command fails.
QStringList &heldLines()
{
    static QStringList lines;
    return lines;
}

} // namespace

void showHeldMessages()
{
    // The list is printed and then emptied, so a later error does not print the same lines twice.
    for (const QString &line : std::as_const(heldLines()))
        err() << line << Qt::endl;
    heldLines().clear();
}

void dropHeldMessages()
{
    heldLines().clear();
}

void ConsolePrompts::information(const QString &text, const QString &)
{
    heldLines() << text;
}

void ConsolePrompts::warning(const QString &text, const QString &)
{
    // Reported also when the command succeeds (a balance turning negative).
    err() << QStringLiteral("Warnung: ") << text << Qt::endl;
}

void ConsolePrompts::error(const QString &text, const QString &)
{
    // The held lines come first, so the information and answers that led to the error show above
    // it.
    showHeldMessages();
    err() << QStringLiteral("Fehler: ") << text << Qt::endl;
}

bool ConsolePrompts::question(const QString &text, const QString &, bool)
{
    // The answer is written next to the question in the held lines and does not depend on
    // defaultNo; only the constructor's flag decides it.
    heldLines() << text + (m_answerYes ? QStringLiteral(" -> Ja") : QStringLiteral(" -> Nein"));
    return m_answerYes;
}

} // namespace quendo::admin
