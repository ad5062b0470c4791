#pragma once

#include <QDate>
#include <QString>

namespace quendo::app {

class Prompts;
struct SessionContext;

// The date new cash lines get by default: today when the fiscal year is
// today's calendar year, else the last day of the fiscal year.
QDate workingDateFor(const QString &fiscalYear, const QDate &today);

// "Get current fiscal year": loads the client's current fiscal year (the row of Kasse_Gesch.DB marked
// Aktuell) into the session: year, register counter and working date, status
// 1. Without such a row there is no year (noCurrentFiscalYear), status -1. A missing
// file is reported and leaves the session as it was.
void AktuellesGSholen(SessionContext &session, Prompts &prompts, const QDate &today = QDate::currentDate());

// Who loads the client options.
enum class ShiftTimeMode {
    Plain,   // options only
    SelMand, // the client choice: the fiscal year too
};

// Despite its name it reads no shift times: it loads the client's settings
// for the day's work, KZ1..KZ30 and Sprache from Kasse_Optionen.DB; in the
// client choice also the fiscal year (none when its file is missing), with a
// note when the client has none.
void GetShiftTime(SessionContext &session, Prompts &prompts, ShiftTimeMode mode,
                  const QDate &today = QDate::currentDate());

} // namespace quendo::app
