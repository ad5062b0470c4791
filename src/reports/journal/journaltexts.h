#pragma once

// Texts shared by the journal's admin command, its report and the report's
// filter dialog, so that a terminal and a printout say the same.

#include "store/changejournal.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quendo::reports::journaltexts {

// "Journal in Ordnung: n Einträge" or "Journal fehlerhaft: <problem>".
QString verificationText(const store::journal::Verification &verification);

// The entry's local time as "dd.mm.yyyy hh:mm:ss".
QString localTime(const store::journal::Entry &entry);

// The head line of the report: "Zeitraum: ... · Kasse: ...".
QString filterText(const store::journal::Filter &filter);

// Reads the filter from its texts: dates dd.mm.yyyy or empty for open, a
// register number or empty for all registers. Nothing, and error set to the
// German reason, when a date is not a date or from lies after to.
std::optional<store::journal::Filter> parseFilter(const QString &from, const QString &to, const QString &kasse,
                                                  QString &error);

// The changed fields "NAME=value; NAME=value" cut into lines of at most
// width characters, breaking between fields where one fits; at most maxLines
// lines, the last one ending in "…" when something was left out.
QStringList wrapValues(const QString &values, int width, int maxLines);

} // namespace quendo::reports::journaltexts
