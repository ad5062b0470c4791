/*
 * Converts between QString and Windows-1252 bytes. Units below 0x80 and from 0xA0 to 0xFF map to
 * the same byte. The 32-entry table gives the characters of bytes 0x80–0x9F and serves both
 * directions. Any other unit becomes '?' and is counted by appendWindows1252.
 */
#include "windows1252.h"

#include <array>

namespace quendo::common {

namespace {

// Unicode of the bytes 0x80-0x9F; 0 where Windows-1252 has no character.
constexpr std::array<char16_t, 32> kHighControls{
    u'€', 0,    u'‚', u'ƒ', u'„', u'…', u'†', u'‡', u'ˆ', u'‰', u'Š', u'‹', u'Œ', 0,    u'Ž', 0,
    0,    u'‘', u'’', u'“', u'”', u'•', u'–', u'—', u'˜', u'™', u'š', u'›', u'œ', 0,    u'ž', u'Ÿ',
};

char byteFor(char16_t u, bool &mapped)
{
    mapped = true;
    // Units 0x80–0x9F are not taken directly; they are looked up in the table and become '?' when
    // absent.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        // Zero entries are skipped, so the five undefined bytes are never produced from a
        // character.
        if (kHighControls[i] != 0 && kHighControls[i] == u)
            return char(0x80 + i);
    }
    mapped = false;
    return '?';
}

} // namespace

int appendWindows1252(QByteArray &out, QStringView text)
{
    int unmappable = 0;
    const qsizetype start = out.size();
    // One byte per UTF-16 unit is reserved up front and filled in place, so the output length
    // always equals the text length.
    out.resize(start + text.size());
    char *bytes = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        bool mapped = true;
        bytes[i] = byteFor(c.unicode(), mapped);
        if (mapped)
            continue;
        // The low half of a pair is the same character: one "?" per unit, one count.
        if (!(c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++unmappable;
    }
    return unmappable;
}

Windows1252Text encodeWindows1252(const QString &text)
{
    Windows1252Text out;
    out.unmappable = appendWindows1252(out.bytes, text);
    return out;
}

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        // Bytes whose table entry is zero, and all bytes outside 0x80–0x9F, keep their own value
        // as code point.
        const char16_t mapped = u >= 0x80 && u <= 0x9F ? kHighControls[u - 0x80] : 0;
        *out++ = QChar(mapped != 0 ? mapped : char16_t(u));
    }
    return text;
}

QString unmappableNote(int count, const QString &file)
{
    return QStringLiteral("... Hinweis: %1 Zeichen ohne Entsprechung im Zeichensatz Windows-1252 wurden in der Datei "
                          "%2 als \"?\" geschrieben.")
        .arg(count)
        .arg(file);
}

} // namespace quendo::common
