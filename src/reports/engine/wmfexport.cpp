/*
 * Writes each page of a display list as a placeable Windows Metafile. MetafileBuilder collects
 * records with their sizes in words and, on finish, puts the placeable header and the standard
 * header in front. pen, brush and font build the object parameters. pageMetafile emits the window
 * setup, three object slots and a white paper rectangle, then one group of records for each text,
 * line or box. Objects are swapped by delete, create and select in the same slot, and text colour
 * and alignment records are written only when they change.
 */
#include "documentwriters.h"
#include "exportformats.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace quendo::reports::writers {

namespace {

// Logical units of the metafile: tenths of a millimetre (254 per inch).
constexpr int kUnitsPerMm = 10;
// One unit per tenth of a millimetre gives 254 units per inch, the value the placeable header
// carries.
constexpr quint16 kUnitsPerInch = 254;

enum : quint16 {
    kEof = 0x0000,
    kSetBkMode = 0x0102,
    kSetTextAlign = 0x012E,
    kSelectObject = 0x012D,
    kDeleteObject = 0x01F0,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetTextColor = 0x0209,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kRectangle = 0x041B,
    kTextOut = 0x0521,
};

// Object slots: created in this order at the start, then replaced in place
// (a deleted slot is the lowest free one, so the new object takes it).
enum : quint16 { kPenSlot = 0, kBrushSlot = 1, kFontSlot = 2, kSlotCount = 3 };

// 297 mm gives 2970 units. 4000 mm would give 40000, which is clamped to 32767 so the value fits
// the 16-bit coordinates.
qint16 units(double mm)
{
    return qint16(std::clamp<long>(std::lround(mm * kUnitsPerMm), -32768, 32767));
}

// Windows colour order 0x00BBGGRR: pure red gives 0x0000FF and pure blue 0xFF0000.
quint32 colorRef(const QColor &c)
{
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

class MetafileBuilder
{
public:
    void record(quint16 function, const QByteArray &params)
    {
        // Sizes count 16-bit words: the 4-byte size and 2-byte function make 3 words, followed by
        // the parameters, which must be of even length. The 50-byte font parameters give 28 words.
        const quint32 words = 3 + quint32(params.size() / 2);
        put32(m_records, words);
        put16(m_records, function);
        m_records += params;
        // The header must state the largest record, so the size of each record is tracked.
        m_maxRecord = std::max(m_maxRecord, words);
    }

    QByteArray finish(double widthMm, double heightMm)
    {
        // The end-of-file record is part of the records, so it is counted in the sizes below.
        record(kEof, {});
        QByteArray placeable;
        put32(placeable, 0x9AC6CDD7u);
        put16(placeable, 0);
        put16(placeable, 0);
        put16(placeable, 0);
        // The bounding box runs from 0, 0 to the paper size: A4 portrait gives 2100 by 2970.
        put16(placeable, quint16(units(widthMm)));
        put16(placeable, quint16(units(heightMm)));
        put16(placeable, kUnitsPerInch);
        put32(placeable, 0);
        // The checksum is the XOR of the ten 16-bit words before it.
        quint16 checksum = 0;
        for (int i = 0; i < 20; i += 2)
            checksum ^= qFromLittleEndian<quint16>(placeable.constData() + i);
        put16(placeable, checksum);

        QByteArray header;
        put16(header, 1);      // in memory
        put16(header, 9);      // header size in words
        put16(header, 0x0300); // version
        // The file size in words counts the 18-byte standard header and the records, not the
        // 22-byte placeable header.
        put32(header, quint32((18 + m_records.size()) / 2));
        // The object count matches the three slots that pageMetafile keeps filled.
        put16(header, kSlotCount);
        put32(header, m_maxRecord);
        put16(header, 0);
        return placeable + header + m_records;
    }

    static void put16(QByteArray &out, quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    }
    static void put32(QByteArray &out, quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }

private:
    QByteArray m_records;
    quint32 m_maxRecord = 3;
};

QByteArray pen(const QColor &color, double widthMm, quint16 style = 0 /* PS_SOLID */)
{
    QByteArray p;
    MetafileBuilder::put16(p, style);
    // A pen is at least one unit wide: 0.2 mm gives 2 units and 0 mm gives 1.
    MetafileBuilder::put16(p, quint16(std::max<qint16>(1, units(widthMm))));
    MetafileBuilder::put16(p, 0);
    MetafileBuilder::put32(p, colorRef(color));
    return p;
}

QByteArray brush(const QColor &fill)
{
    QByteArray b;
    // An invalid fill gives a null brush, so such boxes draw only their outline.
    MetafileBuilder::put16(b, fill.isValid() ? 0 : 1); // BS_SOLID or BS_NULL
    MetafileBuilder::put32(b, fill.isValid() ? colorRef(fill) : 0);
    MetafileBuilder::put16(b, 0);
    return b;
}

QByteArray font(const ReportFont &f)
{
    QByteArray lf;
    // A negative height asks for the character height instead of the cell height. A 10 pt font is
    // 3.53 mm, which gives 35 units and is written as -35.
    MetafileBuilder::put16(lf, quint16(-units(f.pointSize * 25.4 / 72.0))); // character height
    MetafileBuilder::put16(lf, 0);
    MetafileBuilder::put16(lf, 0);
    MetafileBuilder::put16(lf, 0);
    MetafileBuilder::put16(lf, f.bold ? 700 : 400);
    lf += char(f.italic ? 1 : 0);
    lf += char(0);                                                // underline
    lf += char(0);                                                // strike out
    lf += char(0);                                                // ANSI charset
    lf += char(0);                                                // out precision
    lf += char(0);                                                // clip precision
    lf += char(0);                                                // quality
    lf += char(f.family.contains(QLatin1String("Mono")) ? 1 : 2); // fixed or variable pitch
    // The face name field holds 32 bytes: at most 31 characters, padded with zero bytes.
    QByteArray face = f.family.toLatin1().left(31);
    face.append(QByteArray(32 - face.size(), '\0'));
    return lf + face;
}

QByteArray words(std::initializer_list<qint16> values)
{
    QByteArray out;
    for (qint16 v : values)
        MetafileBuilder::put16(out, quint16(v));
    return out;
}

QByteArray pageMetafile(const Page &page, const PageSetup &setup)
{
    MetafileBuilder mf;
    // The format lists a point y before x and a size height before width; every record below keeps
    // that order.
    mf.record(kSetWindowOrg, words({0, 0}));
    mf.record(kSetWindowExt, words({units(setup.paperHeight()), units(setup.paperWidth())}));
    mf.record(kSetBkMode, words({1})); // transparent
    mf.record(kCreatePenIndirect, pen(Qt::black, 0.2));
    mf.record(kCreateBrushIndirect, brush({}));
    ReportFont currentFont;
    mf.record(kCreateFontIndirect, font(currentFont));
    // A new metafile has no objects, so the three creates above filled slots 0, 1 and 2 in that
    // order.
    for (quint16 slot : {kPenSlot, kBrushSlot, kFontSlot})
        mf.record(kSelectObject, words({qint16(slot)}));

    auto replace = [&](quint16 slot, quint16 createFunction, const QByteArray &params) {
        mf.record(kDeleteObject, words({qint16(slot)}));
        mf.record(createFunction, params);
        mf.record(kSelectObject, words({qint16(slot)}));
    };

    // The white paper first: readers that fit the picture to what is drawn
    // then keep the margins.
    replace(kPenSlot, kCreatePenIndirect, pen(Qt::white, 0, 5 /* PS_NULL */));
    replace(kBrushSlot, kCreateBrushIndirect, brush(Qt::white));
    // A rectangle is given as bottom, right, top, left.
    mf.record(kRectangle, words({units(setup.paperHeight()), units(setup.paperWidth()), 0, 0}));
    // An empty brush is left selected after the paper rectangle.
    replace(kBrushSlot, kCreateBrushIndirect, brush({}));

    QColor textColor = Qt::black;
    {
        QByteArray c;
        MetafileBuilder::put32(c, colorRef(textColor));
        mf.record(kSetTextColor, c);
    }
    // -1 matches no alignment, so the first text always writes its alignment.
    qint16 textAlign = -1;
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text: {
            if (item.text.isEmpty())
                break;
            if (!(item.font == currentFont)) {
                currentFont = item.font;
                replace(kFontSlot, kCreateFontIndirect, font(currentFont));
            }
            if (item.color != textColor) {
                textColor = item.color;
                QByteArray c;
                MetafileBuilder::put32(c, colorRef(textColor));
                mf.record(kSetTextColor, c);
            }
            qint16 align = 0; // TA_LEFT | TA_TOP
            double x = item.rect.left();
            if (item.alignment & Qt::AlignRight) {
                align = 2;
                x = item.rect.right();
            } else if (item.alignment & Qt::AlignHCenter) {
                // 2 and 6 are the right and centre alignment flags, combined with the top flag 0,
                // so x is the anchor the grid uses.
                align = 6;
                x = item.rect.center().x();
            }
            if (align != textAlign) {
                mf.record(kSetTextAlign, words({align}));
                textAlign = align;
            }
            // y is the top of the text cell. A 10 pt font gives a height of 3.528 times 1.17,
            // about 4.13 mm; centred in a rect from 20 to 26 mm, this yields 20.94 mm, or unit
            // 209.
            const double height = item.font.pointSize * 25.4 / 72.0 * 1.17;
            double y = item.rect.top();
            if (item.alignment & Qt::AlignVCenter)
                y = item.rect.center().y() - height / 2;
            else if (item.alignment & Qt::AlignBottom)
                y = item.rect.bottom() - height;
            QByteArray text = item.text.toLatin1();
            QByteArray params;
            // The character count is taken before padding; the odd byte only keeps the record to
            // whole words.
            MetafileBuilder::put16(params, quint16(text.size()));
            if (text.size() % 2)
                text += '\0';
            params += text;
            params += words({units(y), units(x)});
            mf.record(kTextOut, params);
            break;
        }
        case PageItem::Kind::Line:
            // Each line gets a new pen, even when it has the colour and width of the one before.
            replace(kPenSlot, kCreatePenIndirect, pen(item.color, item.penWidth));
            mf.record(kMoveTo, words({units(item.rect.top()), units(item.rect.left())}));
            mf.record(kLineTo, words({units(item.rect.bottom()), units(item.rect.right())}));
            break;
        case PageItem::Kind::Box:
            replace(kPenSlot, kCreatePenIndirect, pen(item.color, item.penWidth));
            replace(kBrushSlot, kCreateBrushIndirect, brush(item.fill));
            mf.record(kRectangle, words({units(item.rect.bottom()), units(item.rect.right()), units(item.rect.top()),
                                         units(item.rect.left())}));
            break;
        }
    }
    return mf.finish(setup.paperWidth(), setup.paperHeight());
}

} // namespace

// Windows Metafiles with a placeable header, one page per file, in tenths of
// a millimetre; texts in the ANSI code page as the format expects.
QStringList writeWmf(const DisplayList &list, const QString &path)
{
    QStringList files;
    for (int p = 0; p < list.pageCount(); ++p) {
        // Page files are returned in page order, one per page, even for pages with no items.
        const QString file = pageFileName(path, p);
        writeFile(file, pageMetafile(list.pages.at(p), list.pageSetup));
        files.append(file);
    }
    return files;
}

} // namespace quendo::reports::writers
