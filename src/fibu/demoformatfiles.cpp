/*
 * Writes the default format files of a program directory, then fills the demo's consultant and
 * client number into the DATEV format file. Only [DATEV] keys that are present with an empty value
 * are filled.
 */
#include "demoformatfiles.h"

#include "formatfile.h"

#include "common/atomicfile.h"
#include "common/filemodes.h"
#include "generator/exportfile.h"

#include <QDir>
#include <QFile>

namespace quendo::fibu {

namespace {

// Fills the empty keys of section [DATEV]; the rest of the file stays as
// written, comments included.
void fillDatevKeys(const QString &path, const QHash<QString, QString> &values)
{
    // An unreadable or missing file is left as it is, with no message.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    QString section;
    bool changed = false;
    for (QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // Section names are compared lower-cased, so [Datev] and [DATEV] both count as the
            // DATEV section.
            section = trimmed.mid(1, trimmed.size() - 2).trimmed().toLower();
            continue;
        }
        const int eq = trimmed.indexOf(QLatin1Char('='));
        if (section != QLatin1String("datev") || eq <= 0 || !trimmed.mid(eq + 1).trimmed().isEmpty())
            continue;
        const QString key = trimmed.left(eq).trimmed();
        // Keys are matched lower-cased as well. The rewritten line keeps the key's own spelling
        // but drops its indentation and spaces, so "  Berater =" becomes "Berater=1001", while
        // "Berater=42" is left alone.
        const QString value = values.value(key.toLower());
        if (value.isEmpty())
            continue;
        line = key + QLatin1Char('=') + value;
        changed = true;
    }
    if (changed)
        common::writeFileAtomically(path, lines.join(QLatin1Char('\n')).toUtf8(), common::kSharedFileMode);
}

} // namespace

void writeDemoFormatFiles(const QString &programDir)
{
    // Runs first so that the DATEV format file exists before its keys are filled.
    writeDefaultFormatFiles(programDir);
    fillDatevKeys(QDir(programDir).filePath(QString(kDatevFormat) + kFormatExtension),
                  {{QStringLiteral("berater"), kDemoBerater}, {QStringLiteral("mandant"), kDemoMandant}});
}

} // namespace quendo::fibu
