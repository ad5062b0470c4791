#pragma once

#include <QString>

namespace quendo::update {

// How the installed version stands against the offered one.
enum class VersionVerdict {
    Fehlerhaft,       // one of them empty or not four numbers
    Gleich,           // the same version
    CdUpdate,         // major or minor part lower: a full installation is needed
    UpdateMoeglich,   // release or build lower: the internet update applies
    InstalliertNeuer, // the installed version is newer
};

// Splits both dotted versions at their first three dots and compares the
// four parts as numbers, part after part ("1.0.10.0" is newer than
// "1.0.9.0"; "1.02" equals "1.2"). A missing part counts as 0.
VersionVerdict compareVersions(const QString &installed, const QString &offered);

// The text of the version line for a verdict.
QString versionLineText(VersionVerdict verdict);
// "aktuelle Version:" + installed + " Internet:" + offered
QString versionHint(const QString &installed, const QString &offered);

} // namespace quendo::update
