/*
 * Finds and reads the format files, which are INI files in the program directory named after a
 * format and kFormatExtension, and turns their general section into generator, output directory
 * and layout. generatorPath resolves the generator to an executable, generatorArguments builds its
 * command line, and makerOutputName and joinOutputPath give the name of the file the maker's
 * layout writes. writeDefaultFormatFiles creates the maker and DATEV format files when they are
 * missing.
 */
#include "formatfile.h"

#include "common/atomicfile.h"
#include "common/filemodes.h"
#include "common/text.h"
#include "generator/exportfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quendo::fibu {

bool isMakerFormat(const QString &formatName)
{
    // Compared without case, so any spelling of kMakerFormat counts as the maker's format.
    return formatName.compare(kMakerFormat, Qt::CaseInsensitive) == 0;
}

QString formatFilePath(const QString &programDir, const QString &formatName)
{
    // Only a plain name: a format name never leads out of the program directory.
    if (formatName.isEmpty() || formatName.contains(QLatin1Char('/')) || formatName.contains(QLatin1Char('\\')))
        return {};
    // Names are matched without regard to case, as on the workstations.
    const QString wanted = formatName + kFormatExtension;
    // The directory is scanned instead of opening a path so case differences still match; the
    // first matching entry wins.
    const QStringList names = QDir(programDir).entryList({QStringLiteral("*")}, QDir::Files);
    for (const QString &name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return QDir(programDir).filePath(name);
    }
    return {};
}

std::optional<FormatFile> readFormatFile(const QString &programDir, const QString &formatName)
{
    // nullopt when the name is refused, no file matches, it is unreadable or the INI reader fails.
    const QString path = formatFilePath(programDir, formatName);
    if (path.isEmpty() || !QFileInfo(path).isReadable())
        return std::nullopt;
    const auto values = generator::readIniFile(path);
    if (!values)
        return std::nullopt;
    const auto general = values->value(QStringLiteral("general"));
    return FormatFile{general.value(QStringLiteral("generator")), general.value(QStringLiteral("outputdir")),
                      generator::formatLayout(general.value(QStringLiteral("layout")), QFileInfo(path).fileName())};
}

QStringList formatNames(const QString &programDir)
{
    QStringList names;
    // The extension is matched without case and cut off, leaving names in the directory's name
    // order.
    const QFileInfoList files = QDir(programDir).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        if (file.fileName().endsWith(kFormatExtension, Qt::CaseInsensitive))
            names << file.fileName().chopped(kFormatExtension.size());
    }
    return names;
}

// Backslashes become slashes; absolute paths and any ".." part are refused. The program directory
// is searched first, subfolders allowed. Only a bare name is then looked for beside the
// executable, e.g. "gen" but not "tools\gen".
QString generatorPath(const QString &programDir, const QString &generator, const QString &executableDir)
{
    if (generator.isEmpty())
        return {};
    QString relative = generator;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(relative) || relative.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return {};
    const QFileInfo inProgramDir(QDir(programDir).filePath(relative));
    if (inProgramDir.isFile() && inProgramDir.isExecutable())
        return inProgramDir.absoluteFilePath();
    if (!relative.contains(QLatin1Char('/')) && !executableDir.isEmpty()) {
        const QFileInfo beside(QDir(executableDir).filePath(relative));
        if (beside.isFile() && beside.isExecutable())
            return beside.absoluteFilePath();
    }
    return {};
}

QStringList generatorArguments(const QString &formatName, const QString &clientNr, const QString &firmNr)
{
    // The generator expects this fixed order: switch, format file name, client number, firm
    // number, "K" and a switch.
    return {QStringLiteral("/MasterKey"), formatName + kFormatExtension, clientNr, firmNr,
            QStringLiteral("K"),          QStringLiteral("/NoAnimation")};
}

QString makerOutputName(const QString &firmNr)
{
    return QStringLiteral("extb") + common::PadLeft(firmNr, QStringLiteral("0"), 4);
}

QString joinOutputPath(const QString &outputDir, const QString &name)
{
    // Example: "C:\out" and "x" give "C:/out/x"; a trailing slash is not doubled.
    QString dir = outputDir;
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + name;
}

namespace {

// An existing file is never overwritten, so a user's edited format file survives.
void writeIfMissing(const QString &path, const QByteArray &content)
{
    if (QFileInfo::exists(path))
        return;
    common::writeFileAtomically(path, content, common::kSharedFileMode);
}

} // namespace

// Both files point to the FIBU_Export folder below the program directory, written as its UTF-8
// path; the folder is created first.
void writeDefaultFormatFiles(const QString &programDir)
{
    const QString outputDir = QDir(programDir).filePath(QStringLiteral("FIBU_Export"));
    QDir().mkpath(outputDir);
    const QByteArray out = outputDir.toUtf8();
    writeIfMissing(QDir(programDir).filePath(QString(kMakerFormat) + kFormatExtension),
                   "[General]\nGenerator=quendo-fibu\nOutputDir=" + out + "\nLayout=Vornal\n");
    writeIfMissing(QDir(programDir).filePath(QString(kDatevFormat) + kFormatExtension),
                   "[General]\nGenerator=quendo-fibu\nOutputDir=" + out +
                       "\nLayout=DATEV\n\n[DATEV]\n; Beraternummer und Mandantennummer der Kanzlei\nBerater=\n"
                       "Mandant=\n; Beginn des Wirtschaftsjahres (TTMM), Länge der Sachkonten\n"
                       "WJBeginn=0101\nSachkontenlaenge=4\nWaehrung=EUR\n; Kontenrahmen: 03 für SKR03, 04 für SKR04\n"
                       "Kontenrahmen=03\n");
}

} // namespace quendo::fibu
