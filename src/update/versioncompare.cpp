/*
 * Compares dotted versions of up to four numeric parts, padding missing parts with zero. It sorts
 * the result into verdicts that the wizard turns into its version line and hint. Any unreadable
 * version makes the whole comparison Fehlerhaft.
 */
#include "versioncompare.h"

#include <QStringList>

#include <array>
#include <optional>

namespace quendo::update {

namespace {

std::optional<std::array<qulonglong, 4>> parts(const QString &version)
{
    const QString trimmed = version.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only the first three dots split: a fourth dot belongs to the build part
    // and makes it unreadable.
    const QStringList pieces = trimmed.split(QLatin1Char('.'));
    // For example, "1.2" becomes 1,2,0,0, while "1.2.3.4.5" is rejected.
    if (pieces.size() > 4)
        return std::nullopt;
    std::array<qulonglong, 4> numbers{};
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        bool ok = false;
        const QString &piece = pieces.at(i);
        for (const QChar c : piece) {
            // Only ASCII digits are accepted. An empty piece, as in "1..2", fails the conversion
            // below.
            if (!c.isDigit() || c.unicode() > 0x7F)
                return std::nullopt;
        }
        numbers[static_cast<size_t>(i)] = piece.toULongLong(&ok);
        // Values too large for qulonglong fail here too.
        if (!ok)
            return std::nullopt;
    }
    return numbers;
}

} // namespace

VersionVerdict compareVersions(const QString &installed, const QString &offered)
{
    const auto mine = parts(installed);
    const auto theirs = parts(offered);
    if (!mine || !theirs)
        return VersionVerdict::Fehlerhaft;
    for (size_t i = 0; i < 4; ++i) {
        if ((*mine)[i] == (*theirs)[i])
            continue;
        if ((*mine)[i] > (*theirs)[i])
            return VersionVerdict::InstalliertNeuer;
        return i < 2 ? VersionVerdict::CdUpdate : VersionVerdict::UpdateMoeglich;
    }
    return VersionVerdict::Gleich;
}

QString versionLineText(VersionVerdict verdict)
{
    switch (verdict) {
    case VersionVerdict::Fehlerhaft:
        return QStringLiteral("... Fehler in Versionsinformationen. Update nicht möglich.");
    case VersionVerdict::Gleich:
        return QStringLiteral("... Programmversionen Internet/Aktuell sind gleich.");
    case VersionVerdict::CdUpdate:
        return QStringLiteral("Installierte Version erfordert CD-Update.");
    case VersionVerdict::UpdateMoeglich:
        return QStringLiteral("... neuere Programmversion verfügbar.");
    case VersionVerdict::InstalliertNeuer:
        return QStringLiteral("Installierte Version ist neuer als Version im Internet.");
    }
    // This is reached only for a value outside the listed verdicts.
    return {};
}

QString versionHint(const QString &installed, const QString &offered)
{
    return QStringLiteral("aktuelle Version:") + installed + QStringLiteral(" Internet:") + offered;
}

} // namespace quendo::update
