#pragma once

#include <QString>

namespace quendo::app {

class Prompts;

// Whether any line table of the client folder holds a line.
bool hasBookedLines(const QString &clientDir);

// "Das Änderungsjournal fehlt ...": why a client is refused whose journal
// was removed or emptied after lines were booked, and how to go on.
QString missingJournalText(const QString &programDir, const QString &clientNr, const QString &clientKbz);

// The client's change journal before anything of the client is used: a
// client that never booked a line (one from before the journal) gets it
// now; one with booked lines whose journal is missing or empty is refused
// with missingJournalText (false), because recreating it would hide that
// its history is gone. Only "quendo-admin journal neu" begins a new one.
bool checkClientJournal(const QString &programDir, const QString &clientDir, const QString &clientNr,
                        const QString &clientKbz, Prompts &prompts);

} // namespace quendo::app
