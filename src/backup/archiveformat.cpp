/*
 * Encodes the fixed-width pieces of the .FZH format: FAT date-times, little-endian 32-bit integers
 * and text with one byte per character. It also turns a stored entry name into the bare file name
 * it may be restored under.
 */
#include "archiveformat.h"

#include "archiveerror.h"

#include <QList>

namespace quendo::backup {

std::uint32_t toFatDateTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (!local.isValid() || d.year() < 1980)
        return (1u << 16) | (1u << 21); // 01.01.1980 00:00:00
    // Seven year bits hold at most 127, so later years are clamped to 2107.
    const int year = std::min(d.year(), 1980 + 127);
    // Seconds are halved to fit five bits. 14:30:59 packs 29 into bits 0 to 4, 30 from bit 5 and
    // 14 from bit 11.
    return std::uint32_t(t.second() / 2) | std::uint32_t(t.minute()) << 5 | std::uint32_t(t.hour()) << 11
           | std::uint32_t(d.day()) << 16 | std::uint32_t(d.month()) << 21 | std::uint32_t(year - 1980) << 25;
}

QDateTime fromFatDateTime(std::uint32_t packed)
{
    const QDate date(int(packed >> 25) + 1980, int((packed >> 21) & 0x0F), int((packed >> 16) & 0x1F));
    const QTime time(int((packed >> 11) & 0x1F), int((packed >> 5) & 0x3F), int(packed & 0x1F) * 2);
    // A month or day of zero, as in packed value 0, fails validity.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QByteArray toSingleBytes(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text.at(i).unicode() & 0xFF);
    return bytes;
}

QString restoreFileName(const QByteArray &storedName)
{
    const QString shown = QString::fromLatin1(storedName).replace(QChar(0), QChar(u'?'));
    const auto refuse = [&shown](const QString &reason) {
        return ArchiveError(QStringLiteral("Die Sicherungsdatei enthält den ungültigen Dateinamen >") + shown
                            + QStringLiteral("<: ") + reason);
    };
    if (storedName.contains('\0'))
        throw refuse(QStringLiteral("Er enthält ein Nullzeichen."));
    QByteArray normalised = storedName;
    // Backslash counts as a separator too, so "a\..\b" is caught by the ".." check.
    normalised.replace('\\', '/');
    const QList<QByteArray> parts = normalised.split('/');
    for (const QByteArray &part : parts) {
        if (part == "..")
            throw refuse(QStringLiteral("Er verweist mit \"..\" auf einen übergeordneten Ordner."));
    }
    const QByteArray name = parts.last();
    if (name.isEmpty() || name == ".")
        throw refuse(QStringLiteral("Er enthält keinen Dateinamen."));
    return QString::fromLatin1(name);
}

void putInt32(char *to, std::int32_t value)
{
    const auto v = std::uint32_t(value);
    to[0] = char(v & 0xFF);
    to[1] = char((v >> 8) & 0xFF);
    to[2] = char((v >> 16) & 0xFF);
    to[3] = char((v >> 24) & 0xFF);
}

std::int32_t getInt32(const char *from)
{
    const auto *b = reinterpret_cast<const unsigned char *>(from);
    return std::int32_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16
                        | std::uint32_t(b[3]) << 24);
}

} // namespace quendo::backup
