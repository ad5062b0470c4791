#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace quendo::backup {

// The .FZH archive: little-endian 32-bit integers, one byte per character.
//   header:  title length, title, total size of the stored files, file count
//   entry:   name length (> 0), name (full path, lower case), FAT date-time,
//            marker "EC2" + one free byte, blocks, block length 0
//   end:     name length 0
// A block of length L > 0 is one zlib stream (level 1) inflating to at most
// kBlockSize bytes; L < 0 means -L raw bytes follow.
// This program also sets the marker's free byte to kChecksummed and ends the
// archive with a "FILE:LIST" entry holding a checksum per stored file
// (archivechecksum.h). The header's counts leave that entry out, so a reader
// that skips the list (as older ones do) reads the archive as before.
namespace format {
inline constexpr int kBlockSize = 16384;
inline constexpr char kMarker[4] = {'E', 'C', '2', 'Q'};
inline constexpr char kChecksummed = kMarker[3];
inline constexpr int kCompressionLevel = 1;
// Entries with reserved names: a per-file list (ours holds the checksums) and
// the continuation in a further volume (not supported).
inline constexpr char kFileList[] = "FILE:LIST";
inline constexpr char kNextDisk[] = "NEXT:DISK";
// Limits of a sane archive; anything longer is damage, not data.
inline constexpr int kMaxTitleLength = 4096;
inline constexpr int kMaxNameLength = 4096;
} // namespace format

// The packed date-time of the FAT file system (seconds/2, minutes, hours,
// day, month, year - 1980 from the low bit upwards), in local time. Times
// before 1980 become 01.01.1980 00:00:00; an invalid packed value reads as
// an invalid QDateTime.
std::uint32_t toFatDateTime(const QDateTime &time);
QDateTime fromFatDateTime(std::uint32_t packed);

// One byte per character: the low eight bits of each code unit.
QByteArray toSingleBytes(const QString &text);

// The name a stored entry is restored under: its file-name part (after the
// last '/' or '\'). Throws ArchiveError with the German reason for a name
// that would leave the target folder or is no file name at all: a NUL byte,
// a ".." part, an empty name, "." or "..".
QString restoreFileName(const QByteArray &storedName);

void putInt32(char *to, std::int32_t value);
std::int32_t getInt32(const char *from);

} // namespace quendo::backup
