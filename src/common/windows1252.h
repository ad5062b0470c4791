#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace quendo::common {

// Text in Windows-1252, the character set of the files we hand to other
// programs (fixed-width accounting file, exchange file, DATEV).
struct Windows1252Text
{
    QByteArray bytes;
    // Characters the code page cannot hold; each was written as "?".
    int unmappable = 0;
};

// One byte per UTF-16 unit, so that fixed-width columns keep their widths; a
// character beyond the code page becomes "?" (a surrogate pair "??", counted
// once).
Windows1252Text encodeWindows1252(const QString &text);
// The same appended to out; gives the count of unmappable characters.
int appendWindows1252(QByteArray &out, QStringView text);

// Bytes 0x80-0x9F as Windows defines them ("€", "„", "–", ...); the five
// bytes it leaves undefined keep their Latin-1 meaning.
QString decodeWindows1252(QByteArrayView bytes);

// The protocol's note on a file written with unmappable characters.
QString unmappableNote(int count, const QString &file);

} // namespace quendo::common
