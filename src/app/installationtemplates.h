#pragma once

#include <QString>

namespace quendo::store {
class Table;
}

namespace quendo::app::installation {

// Default content of the templates of a new installation. Each function fills
// an open, empty template table.

// The template client row (ENR 9996), the first row of the client table.
void fillClientTemplate(store::Table &fstamm);
// Profiles "Administrator" (every right) and "Kasse" (cash entry and printing).
void fillProfiles(store::Table &profile);
// Output and input tax at 19 % and 7 % with their SKR03 tax accounts.
void fillTaxKeys(store::Table &steuer);
// A small SKR03 chart of accounts for a cash book.
void fillAccounts(store::Table &konten);
void fillCostCentres(store::Table &kst);
// A few sample lines for recurring entries; their tax data come from steuer.
void fillSampleLines(store::Table &muster, store::Table &steuer);

} // namespace quendo::app::installation
