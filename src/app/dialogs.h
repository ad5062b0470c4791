#pragma once

#include <QDate>
#include <QString>

namespace quendo::app {

class ClientChoiceLogic;
class FiscalYearEntry;
class LoginLogic;
class SortOrderChoice;
struct CurrentRegister;
struct ChosenAccount;
struct ChosenEntry;
struct ChosenTax;

// The nested dialogs the logic classes open. Each method receives the logic of
// its dialog: the program's implementation shows the form wired to it, the
// scripted test double drives the same logic from a script. The caller reads
// the outcome from the logic once the method returns.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // Login; runs FormShow and returns when the logic has ended (logged in,
    // cancelled, program end).
    virtual void login(LoginLogic &logic) = 0;
    // Client choice, after the caller's FormCreate succeeded; returns when the
    // dialog closed, accepted or not.
    virtual void chooseClient(ClientChoiceLogic &logic) = 0;
    // Fiscal-year entry "Geschäftsjahr anlegen/wechseln": runs FormShow and,
    // when it closes, FormClose.
    virtual void askFiscalYear(FiscalYearEntry &logic) = 0;
    // Sort order of a print list.
    virtual void askSortOrder(SortOrderChoice &logic) = 0;
    // Register selection of the given mode text; fills chosen and returns true,
    // or false when nothing was chosen.
    virtual bool chooseRegister(const QString &mode, CurrentRegister &chosen) = 0;
    // The file to write a document to, proposing suggestedName, offering the
    // files of filter ("PDF Format (*.pdf)"); empty when nothing was chosen.
    // Without a screen nobody can choose, hence the default.
    virtual QString chooseSaveFile(const QString &caption, const QString &suggestedName, const QString &filter)
    {
        Q_UNUSED(caption);
        Q_UNUSED(suggestedName);
        Q_UNUSED(filter);
        return {};
    }
    // "Kopien anlegen ...": how many copies of the current line to create,
    // 1 to 50; 0 when cancelled.
    virtual int askCopyCount() { return 0; }
    // "zusätzliche Belegdaten" under caption, showing period and reference;
    // true when closed with OK, and then both hold what was typed.
    virtual bool editVoucherData(const QString &caption, QDate &period, QString &reference)
    {
        Q_UNUSED(caption);
        Q_UNUSED(period);
        Q_UNUSED(reference);
        return false;
    }
    // The choices behind F9 in a cash line, each opened on the current value;
    // they fill chosen and return true, or false when nothing was chosen. The
    // tax choice offers only keys of the kind "U" (output) or "V" (input).
    virtual bool chooseAccount(const QString &current, ChosenAccount &chosen)
    {
        Q_UNUSED(current);
        Q_UNUSED(chosen);
        return false;
    }
    virtual bool chooseCostCentre(const QString &current, ChosenEntry &chosen)
    {
        Q_UNUSED(current);
        Q_UNUSED(chosen);
        return false;
    }
    virtual bool chooseCostUnit(const QString &current, ChosenEntry &chosen)
    {
        Q_UNUSED(current);
        Q_UNUSED(chosen);
        return false;
    }
    virtual bool chooseTaxKey(const QString &kind, const QString &current, ChosenTax &chosen)
    {
        Q_UNUSED(kind);
        Q_UNUSED(current);
        Q_UNUSED(chosen);
        return false;
    }
};

} // namespace quendo::app
