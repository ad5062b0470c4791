#pragma once

#include <QString>

#include <functional>

namespace quendo::app {

// The four message box kinds of the program. Logic classes report to the user
// only through this interface; the program installs a Qt implementation,
// tests a scripted one that records every text and answers from a script.
class Prompts
{
public:
    virtual ~Prompts() = default;
    virtual void information(const QString &text, const QString &caption = {}) = 0;
    virtual void warning(const QString &text, const QString &caption = {}) = 0;
    virtual void error(const QString &text, const QString &caption = {}) = 0;
    // Yes/No; true for Yes. defaultNo makes No the default button.
    virtual bool question(const QString &text, const QString &caption = {}, bool defaultNo = false) = 0;
    // Yes/No with a third button "&Hilfe" that runs help and leaves the
    // question open. Where there is nothing to show help in, a plain question.
    virtual bool questionWithHelp(const QString &text, const std::function<void()> &help)
    {
        (void)help;
        return question(text);
    }
};

// Message box function by type code: 0 warning with OK, 2 question Yes/No,
// 3 error with Yes/No and No as default, anything else information with OK.
// Returns true for OK or Yes.
bool messageBox(Prompts &prompts, const QString &caption, const QString &text, int type);

} // namespace quendo::app
