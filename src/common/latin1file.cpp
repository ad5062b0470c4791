/*
 * Produces and reads the one-byte-per-character protocol files. toSingleBytes keeps the low byte
 * of each UTF-16 unit. appendLatin1Lines joins the lines with LF and appends them through a
 * descriptor opened with openSharedFile, handed over to a QFile. readLatin1Lines decodes the whole
 * file as Latin-1 and splits it back into lines.
 */
#include "latin1file.h"

#include "filemodes.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace quendo::common {

QByteArray toSingleBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    return bytes;
}

AppendResult appendLatin1Lines(const QString &path, const QStringList &lines)
{
    AppendResult result;
    // Taken before the open, which may create the file, so it tells whether the file was there
    // before this call.
    result.existed = QFileInfo::exists(path);

    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += toSingleBytes(line);
        bytes += '\n';
    }

    // Protocol files are appended to by every workstation user.
    const int fd = openSharedFile(path, O_WRONLY | O_APPEND, kSharedFileMode);
    if (fd < 0)
        return result;
    QFile file;
    // With AutoCloseHandle the file's close also closes fd; when open fails, fd is closed here by
    // hand.
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return result;
    }
    const qint64 written = file.write(bytes);
    const bool flushed = file.flush();
    file.close();
    // Success needs every byte written, a successful flush and no error left after closing.
    result.ok = written == bytes.size() && flushed && file.error() == QFileDevice::NoError;
    return result;
}

std::optional<QStringList> readLatin1Lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;

    QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    // A file ending in LF splits into a last empty string; dropping it gives "a\nb\n" two lines,
    // and an empty file no lines at all.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

} // namespace quendo::common
