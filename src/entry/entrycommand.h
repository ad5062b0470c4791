#pragma once

#include "app/commandframe.h"

namespace quendo::entry {

// The frame of "Kassenzeilen Erfassen": a fiscal year, the register choice
// for entry, the booking lock with its refusal line, start and end lines.
inline app::CommandSpec entryCommandSpec()
{
    app::CommandSpec spec;
    spec.title = QStringLiteral("Buchen");
    spec.screenName = QStringLiteral("TBuchungen");
    spec.fiscalYear = app::FiscalYearCheck::Required;
    spec.registerMode = QStringLiteral("BUCH");
    spec.bookingLock = true;
    spec.lockRefusedLine = QStringLiteral("Fehler : LOCK-Datei gefunden. Buchen nicht möglich.");
    return spec;
}

} // namespace quendo::entry
