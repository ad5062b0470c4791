/*
 * Reads the test hook from the environment and implements the prompt and dialog interfaces so that
 * they answer without a screen. Prompts print a tagged line to stderr. Dialogs drive the logic
 * objects directly with the hook's values and cancel whatever is still open afterwards.
 */
#include "testhook.h"

#include "app/clientchoice.h"
#include "app/fiscalyearentry.h"
#include "app/login.h"

#include <QProcessEnvironment>

#include <cstdio>

namespace quendo::shell {

namespace {

void say(const char *kind, const QString &text)
{
    // Flushed at once so that a test reading stderr sees each line before the program waits or
    // ends.
    std::fprintf(stderr, "%s: %s\n", kind, text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

std::optional<TestHook> TestHook::fromEnvironment()
{
    const QString value = QProcessEnvironment::systemEnvironment().value(QStringLiteral("QUENDO_TEST_HOOK"));
    if (value.isEmpty())
        return std::nullopt;
    TestHook hook;
    for (const QString &part : value.split(QLatin1Char(';'))) {
        // section() splits at the first '=' only, so "password=a=b" gives key "password" and value
        // "a=b". A part without '=' gets an empty value, and unknown keys are ignored.
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const QString val = part.section(QLatin1Char('='), 1);
        if (key == u"login")
            hook.kbz = val;
        else if (key == u"password")
            hook.password = val;
        else if (key == u"client")
            hook.client = val;
        else if (key == u"register")
            hook.registerNr = val;
    }
    return hook;
}

void TestHookPrompts::information(const QString &text, const QString &)
{
    say("INFORMATION", text);
}

void TestHookPrompts::warning(const QString &text, const QString &)
{
    say("WARNUNG", text);
}

void TestHookPrompts::error(const QString &text, const QString &)
{
    say("FEHLER", text);
}

bool TestHookPrompts::question(const QString &text, const QString &, bool)
{
    say("FRAGE", text);
    // Returns false whatever defaultNo says, so every question counts as No.
    return false;
}

void TestHookDialogs::login(app::LoginLogic &logic)
{
    logic.FormShow();
    logic.OKBtnClick(m_hook.kbz, m_hook.password);
    // A rejected login leaves the form open; cancelling it then ends the dialog instead of waiting
    // for input that never comes.
    if (logic.state() == app::LoginLogic::State::Open)
        logic.AbbruchBtnClick();
}

void TestHookDialogs::chooseClient(app::ClientChoiceLogic &logic)
{
    if (logic.SetStation(m_hook.client))
        logic.OKBtnClick();
    if (logic.state() == app::ClientChoiceLogic::State::Open)
        logic.AbbruchBtnClick();
}

void TestHookDialogs::askFiscalYear(app::FiscalYearEntry &logic)
{
    logic.FormShow();
    // The fiscal-year entry is always cancelled rather than answered.
    logic.AbbruchBtnClick();
    logic.FormClose();
}

void TestHookDialogs::askSortOrder(app::SortOrderChoice &) {}

bool TestHookDialogs::chooseRegister(const QString &mode, app::CurrentRegister &chosen)
{
    if (m_hook.registerNr.isEmpty() || !m_registerLookup)
        return false;
    return m_registerLookup(mode, m_hook.registerNr, chosen);
}

} // namespace quendo::shell
