#pragma once

#include "app/dialogs.h"
#include "app/prompts.h"

#include <QString>

#include <functional>
#include <optional>

namespace quendo::shell {

// Automated tests start the real program without anybody at the screen:
// QUENDO_TEST_HOOK="login=KBZ;password=PASSWORT;client=ENR;register=NR"
// answers the login and the client choice once and every register choice
// with register NR (none is chosen without it); every message box is written
// to stderr instead of shown, and the program reports "BEREIT" on stdout when
// its main window is up and ends as with "Ende" when stdin gives "ENDE" or
// closes.
// Not for use outside tests: the password stands in the environment.
struct TestHook
{
    QString kbz;
    QString password;
    QString client;
    QString registerNr;

    static std::optional<TestHook> fromEnvironment();
};

// Message boxes as lines on stderr ("WARNUNG: text"); questions answer No.
class TestHookPrompts : public app::Prompts
{
public:
    void information(const QString &text, const QString &caption = {}) override;
    void warning(const QString &text, const QString &caption = {}) override;
    void error(const QString &text, const QString &caption = {}) override;
    bool question(const QString &text, const QString &caption = {}, bool defaultNo = false) override;
};

// Answers login and client choice from the hook, once each, and the
// register choice with the hook's register; any further showing is cancelled.
class TestHookDialogs : public app::Dialogs
{
public:
    // Finds the register numbered nummer among those the mode offers.
    using RegisterLookup = std::function<bool(const QString &mode, const QString &nummer, app::CurrentRegister &)>;

    explicit TestHookDialogs(TestHook hook) : m_hook(std::move(hook)) {}
    void setRegisterLookup(RegisterLookup lookup) { m_registerLookup = std::move(lookup); }

    void login(app::LoginLogic &logic) override;
    void chooseClient(app::ClientChoiceLogic &logic) override;
    void askFiscalYear(app::FiscalYearEntry &logic) override;
    void askSortOrder(app::SortOrderChoice &logic) override;
    bool chooseRegister(const QString &mode, app::CurrentRegister &chosen) override;

private:
    TestHook m_hook;
    RegisterLookup m_registerLookup;
};

} // namespace quendo::shell
