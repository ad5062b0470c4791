#pragma once

#include "app/fiscalyear.h"

#include <QString>

#include <optional>

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::admin {

class Arguments;

// The session of a quendo-admin run on the program folder dir: the tool's
// actor is its user, clientNr (trimmed) the client loadClient opens, and
// protocol lines go to the program folder until the client's own is known.
app::SessionContext adminSession(const QString &dir, const QString &clientNr = {});
// The same from the options --dir and --client.
app::SessionContext adminSession(const Arguments &arguments);

// Whether a command may open a client whose change journal went missing
// after lines were booked: only those that report on it or put it back.
enum class JournalCheck { Required, Skipped };

// The client of session.clientNr with its directories and options, as after
// the client choice of the program (with SelMand also its current fiscal
// year). False after the German message when the number is not a client's,
// or (unless skipped) when its journal is missing or empty although lines
// are booked.
bool loadClient(app::SessionContext &session, app::Prompts &prompts, app::ShiftTimeMode mode,
                JournalCheck journal = JournalCheck::Required);

// loadClient with SelMand for a command that first makes sure the program
// folder holds an installation at all.
bool loadInstalledClient(app::SessionContext &session, app::Prompts &prompts);

// Whether text is a year of four digits, as --year must be.
bool isFourDigitYear(const QString &text);

// Takes the fiscal year of --year when one is given; false after the German
// message when it is not a year of four digits (a wrong call).
bool takeYearOption(app::SessionContext &session, app::Prompts &prompts, const std::optional<QString> &year);

} // namespace quendo::admin
