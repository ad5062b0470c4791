#pragma once

#include <QByteArray>
#include <QString>

namespace quendo::update {

// File name of the description file in the private directory.
inline constexpr QLatin1String kDescriptionFileName{"kasseupdate.ini"};

// Section [Data] of kasseupdate.ini: what the server offers. FileSHA256 and
// FileSignature let the program check the installer before it runs it.
struct UpdateDescription
{
    QString fileDate;
    QString fileVersion;
    QString file;          // address of the installer
    QString destFile;      // its file name in the private directory
    QString fileSize;      // bytes, as text
    QString fileSha256;    // hex
    QString fileSignature; // base64 Ed25519 signature over the installer

    // Found only when the five classic values are all given.
    bool isFound() const;
    // The seven lines of [Data] with the section line, as a release writes them.
    QString toDataSection() const;
};

// Reads [Data] from the text of the file. Section and key names are matched
// without regard to letter case; blanks around names and values are dropped;
// lines starting with ';' or '#' are comments.
UpdateDescription parseUpdateDescription(const QByteArray &text);
// Empty description when the file cannot be read.
UpdateDescription readUpdateDescription(const QString &path);

// A file name without any folder part: no separator, not "." or "..", not empty.
bool isPlainFileName(const QString &name);

} // namespace quendo::update
