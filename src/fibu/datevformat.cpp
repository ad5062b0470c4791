/*
 * Reads and writes the DATEV settings of a named format file in the program folder, and reads the
 * DATEV tax keys of a client's kSteuer table. Reading goes through the generator's ini parser and
 * rejects files whose layout is not DATEV. Saving edits the file text line by line, so other
 * sections, comments and key order survive and only the five DATEV keys are rewritten or added.
 */
#include "datevformat.h"

#include "formatfile.h"

#include "common/atomicfile.h"
#include "common/filemodes.h"

#include "store/store.h"
#include "store/tables.h"

#include <QFile>
#include <QRegularExpression>

namespace quendo::fibu {

std::optional<generator::DatevSettings> readDatevFormat(const QString &programDir, const QString &formatName)
{
    const QString path = formatFilePath(programDir, formatName);
    // An empty path means no file for this name, so there are no settings.
    if (path.isEmpty())
        return std::nullopt;
    const auto values = generator::readIniFile(path);
    if (!values || !generator::isDatevLayout(*values, formatName + kFormatExtension))
        return std::nullopt;
    return generator::datevSettings(*values);
}

QString datevFormatRefusal(const QString &programDir, const QString &formatName)
{
    const auto settings = readDatevFormat(programDir, formatName);
    // An unreadable or non-DATEV file yields an empty string; otherwise the generator judges the
    // settings read.
    return settings ? generator::datevSettingsRefusal(*settings, formatName + kFormatExtension) : QString();
}

bool saveDatevFormat(const QString &programDir, const QString &formatName, const generator::DatevSettings &settings)
{
    const QString path = formatFilePath(programDir, formatName);
    QFile file(path);
    // Saving needs an existing, readable file; a missing one is not created.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // The file's line ending is kept: CRLF if it appears anywhere, otherwise LF.
    const QString eol = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = text.split(eol);
    // Drops the empty piece after a final newline so the join below adds back only one, e.g.
    // "a\nb\n" splits into a, b and an empty string, then rejoins as "a\nb\n".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    QVector<QPair<QString, QString>> pending{
        {generator::kBeraterKey, settings.berater},
        {generator::kMandantKey, settings.mandant},
        {generator::kWjBeginnKey, settings.wjBeginn},
        {generator::kSachkontenlaengeKey, QString::number(settings.sachkontenlaenge)},
        {generator::kKontenrahmenKey, settings.kontenrahmen},
    };
    static const QRegularExpression sectionLine(QStringLiteral("^\\s*\\[([^\\]]*)\\]\\s*$"));
    int sectionEnd = -1; // line after the last key line of [DATEV]
    bool inDatev = false;
    for (int i = 0; i < lines.size(); ++i) {
        const auto section = sectionLine.match(lines.at(i));
        if (section.hasMatch()) {
            // Any later header leaves or re-enters the section; with several [DATEV] headers
            // sectionEnd follows the last.
            inDatev = section.captured(1).trimmed().compare(QLatin1String("DATEV"), Qt::CaseInsensitive) == 0;
            if (inDatev)
                sectionEnd = i + 1;
            continue;
        }
        if (!inDatev)
            continue;
        const QString trimmed = lines.at(i).trimmed();
        // Blank and comment lines do not move sectionEnd, so new keys go after the last key line
        // rather than after trailing comments.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
            continue;
        sectionEnd = i + 1;
        // A line without '=' gives indexOf -1, and left(-1) returns the whole line as the key.
        const QString key = trimmed.left(trimmed.indexOf(QLatin1Char('='))).trimmed();
        for (int k = 0; k < pending.size(); ++k) {
            // Keys match case-insensitively and are rewritten in the canonical spelling without
            // spaces; removing the match leaves a later duplicate line untouched.
            if (key.compare(pending.at(k).first, Qt::CaseInsensitive) == 0) {
                lines[i] = pending.at(k).first + QLatin1Char('=') + pending.at(k).second;
                pending.removeAt(k);
                break;
            }
        }
    }
    QStringList added;
    for (const auto &[key, value] : pending)
        added << key + QLatin1Char('=') + value;
    // Without a [DATEV] section one is appended at the end after a blank line.
    if (sectionEnd < 0) {
        lines << QString() << QStringLiteral("[DATEV]") << added;
    } else {
        // Missing keys are inserted in order right after the section's last key line.
        for (int k = 0; k < added.size(); ++k)
            lines.insert(sectionEnd + k, added.at(k));
    }
    // A format file is a shared setting of the program folder, not an export.
    return common::writeFileAtomically(path, (lines.join(eol) + eol).toUtf8(), common::kSharedFileMode);
}

QHash<qint64, QString> datevTaxKeys(const QString &clientDir)
{
    QHash<qint64, QString> keys;
    // A missing table or a table without DATEVBU gives an empty map.
    if (!store::tableExists(clientDir, store::tables::kSteuer))
        return keys;
    store::Table steuer;
    steuer.setDirectory(clientDir);
    steuer.setTableName(store::tables::kSteuer);
    steuer.open();
    if (steuer.fieldPosition(QStringLiteral("DATEVBU")) < 0)
        return keys;
    for (steuer.first(); !steuer.eof(); steuer.next()) {
        const QString bu = steuer.fieldByName(QStringLiteral("DATEVBU")).asString().trimmed();
        // Blank keys are skipped; rows sharing a Nummer keep the last key, since insert replaces.
        if (!bu.isEmpty())
            keys.insert(steuer.fieldByName(QStringLiteral("Nummer")).asInteger(), bu);
    }
    return keys;
}

} // namespace quendo::fibu
