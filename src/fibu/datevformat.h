#pragma once

#include "generator/datevwriter.h"

#include <QHash>
#include <QString>

#include <optional>

namespace quendo::fibu {

// The [DATEV] settings of format formatName; nothing when its file cannot be
// read or does not ask for the DATEV layout.
std::optional<generator::DatevSettings> readDatevFormat(const QString &programDir, const QString &formatName);

// Why a run with format formatName would give a batch the accounting program
// rejects, naming the format file and its keys; empty for any other format
// and for settings that will do.
QString datevFormatRefusal(const QString &programDir, const QString &formatName);

// Writes the editable [DATEV] keys of settings into the format file. Every
// other line (comments, other sections, unknown keys) stays as it was; a
// missing key or section is added. False when the file cannot be written.
bool saveDatevFormat(const QString &programDir, const QString &formatName, const generator::DatevSettings &settings);

// The client's tax keys that have a DATEV key: tax key number -> DATEVBU.
// Empty when the tax table or its DATEVBU field is missing.
QHash<qint64, QString> datevTaxKeys(const QString &clientDir);

} // namespace quendo::fibu
