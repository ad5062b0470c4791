#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quendo::fibu {

// The maker's own format: its generator writes extb<FFFF> and its result may
// be mailed.
inline constexpr QLatin1String kMakerFormat{"Vornal_Finanzbuchhaltung"};
inline constexpr QLatin1String kDatevFormat{"DATEV_Buchungsstapel"};
inline constexpr QLatin1String kFormatExtension{".FBX"};
// Name of our generator executable, installed beside quendo and quendo-admin.
inline constexpr QLatin1String kGeneratorExecutable{"quendo-fibu"};

bool isMakerFormat(const QString &formatName);

// An output format file (INI, section General).
struct FormatFile
{
    QString generator; // as written, relative to the program directory
    QString outputDir;
};

// Path of programDir/<formatName>.FBX, its name matched without regard to
// case; empty when there is none or the name is no plain file name.
QString formatFilePath(const QString &programDir, const QString &formatName);

// The format file programDir/<formatName>.FBX; nothing when it cannot be read.
std::optional<FormatFile> readFormatFile(const QString &programDir, const QString &formatName);

// Names of the *.FBX files of the program directory without extension, sorted.
QStringList formatNames(const QString &programDir);

// The generator program: the Generator value relative to the program
// directory. A bare file name that is not there is looked for beside the
// running executable, where the package installs quendo-fibu, so that a
// shared program directory needs no copy of it. Empty when neither exists.
QString generatorPath(const QString &programDir, const QString &generator, const QString &executableDir);

// The generator's arguments: the one argument line split into its words.
QStringList generatorArguments(const QString &formatName, const QString &clientNr, const QString &firmNr);

// "extb" + the firm number filled with "0" to four characters.
QString makerOutputName(const QString &firmNr);
// dir + "/" + name, whether or not dir ends with a separator.
QString joinOutputPath(const QString &outputDir, const QString &name);

// Writes the two format files of our generator into the program directory
// (the DATEV one with empty consultant and client numbers to be filled in).
// Existing files are kept: they may hold a customer's settings.
void writeDefaultFormatFiles(const QString &programDir);

} // namespace quendo::fibu
