#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quendo::common {

// Protocol and exchange files hold one byte per character: the low eight bits
// of each UTF-16 code unit (Latin-1 for the German letters; a character beyond
// U+00FF keeps only its low byte, the euro sign U+20AC becomes 0xAC).
QByteArray toSingleBytes(const QString &text);

struct AppendResult
{
    bool ok = false;
    bool existed = false; // the file was there before this call
};

// Appends every line followed by a single LF. One open-append-write-close per
// call, so lines of several workstations interleave whole. Creates the file
// when missing, never its folder.
AppendResult appendLatin1Lines(const QString &path, const QStringList &lines);

// The lines of a Latin-1 file, without their LF (a CR before it is dropped
// too); empty when the file cannot be read.
std::optional<QStringList> readLatin1Lines(const QString &path);

} // namespace quendo::common
