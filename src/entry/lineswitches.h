#pragma once

namespace quendo::entry {

// What governs the rules of a cash line: the register's flags, the client's
// options, the three check items of the entry screen's menu and the edition.
struct LineSwitches
{
    // register
    bool kto = false; // books to accounts
    bool kst = false; // uses cost centres
    bool l1 = false;  // uses cost units
    // client options
    bool kz1 = false; // amounts typed in cents
    bool kz4 = false; // lines carry tax keys
    bool kz8 = false; // additional voucher data after the text
    // menu items "Gültigkeit ... prüfen"
    bool checkAccount = false;
    bool checkCostCentre = false;
    bool checkCostUnit = false;
    // editions (see app::EditionFlags)
    bool tesmo = false;  // transfer data, tax key to the accounting
    bool sunnek = false; // saved lines are locked

    // A check counts only while its menu item is enabled.
    bool accountCheck() const { return kto && checkAccount; }
    bool costCentreCheck() const { return kto && kst && checkCostCentre; }
    bool costUnitCheck() const { return kto && l1 && checkCostUnit; }
};

} // namespace quendo::entry
