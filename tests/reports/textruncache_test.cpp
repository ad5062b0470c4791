#include "reports/engine/displaylist.h"
#include "reports/engine/pagerenderer.h"
#include "reports/engine/textruncache.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace quendo::test {
namespace {

using reports::Page;
using reports::PageItem;
using reports::ReportFont;

QByteArray output(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

PageItem text(const QRectF &rect, const QString &text, const ReportFont &font = ReportFont::sized(8),
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, const QColor &color = Qt::black)
{
    PageItem item;
    item.rect = rect;
    item.text = text;
    item.font = font;
    item.alignment = alignment;
    item.color = color;
    return item;
}

PageItem box(const QRectF &rect, const QColor &fill, double penWidth = 0)
{
    PageItem item;
    item.kind = PageItem::Kind::Box;
    item.rect = rect;
    item.fill = fill;
    item.penWidth = penWidth;
    return item;
}

// Three pages that repeat most of their texts in other places, in several
// fonts, colours and alignments, with texts printed once among them, a
// shaded box drawn over earlier texts and under later ones, and texts that
// drawText turns into one line.
QVector<Page> samplePages()
{
    ReportFont bold = ReportFont::sized(10.5, true);
    ReportFont italic = ReportFont::sized(7.5);
    italic.italic = true;
    const ReportFont mono = ReportFont::monospace(7.5);
    const Qt::Alignment alignments[] = {
        Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignVCenter,
        Qt::AlignLeft | Qt::AlignTop,     Qt::AlignRight | Qt::AlignBottom,  Qt::AlignHCenter | Qt::AlignBottom,
        Qt::AlignRight | Qt::AlignTop,    Qt::AlignLeft | Qt::AlignBottom,
    };
    const QString recurring[] = {
        "Kassenbestand :",  "1.234,56", "0,00",   "Straße 12 Größe Übergabe", " 19,00 ", "Zeile\teins\nzwei",
        "fi fl ffi Waffel", "5,00 €",   "-12,30", "Konto 4000 - Bürobedarf",
    };
    QVector<Page> pages(3);
    for (int p = 0; p < pages.size(); ++p) {
        QVector<PageItem> &items = pages[p].items;
        for (int row = 0; row < 24; ++row) {
            const double y = 10 + row * 7.3 + p * 0.37;
            if (row == 12)
                items.append(box(QRectF(5, y - 8, 280, 10), QColor(220, 230, 240), 0.3));
            for (int col = 0; col < 5; ++col) {
                const int k = row * 5 + col + p;
                const ReportFont font = k % 4 == 0 ? bold : k % 4 == 1 ? italic : k % 4 == 2 ? mono : ReportFont{};
                const QColor color = k % 7 == 0 ? QColor(Qt::darkRed) : QColor(Qt::black);
                const QRectF rect(8 + col * 55.5 + p * 0.21, y, 50 + col % 2 * 3.3, 4.2 + col % 3);
                const QString t = col == 4 ? QStringLiteral("Buchung Nr. %1 für Bürobedarf").arg(100 * p + row)
                                           : recurring[k % std::size(recurring)];
                items.append(text(rect, t, font, alignments[k % std::size(alignments)], color));
            }
        }
    }
    return pages;
}

// Writes the pages as the PDF export does, drawing its texts through the
// cache or each with drawText.
void writePdf(const QString &path, const QVector<Page> &pages, reports::TextRunCache *cache)
{
    reports::PageSetup setup;
    setup.orientation = QPageLayout::Landscape;
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), setup.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter(&writer);
    const QRectF target(0, 0, writer.width(), writer.height());
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        reports::renderPage(painter, pages[i], setup, target, {}, cache);
    }
}

// Word by word with its box in points, and the pages drawn.
struct Look
{
    std::string words;
    std::string layoutText;
    QList<QByteArray> images;
};

Look lookOf(const QString &pdf, const QString &imagePrefix)
{
    Look look;
    look.words = QString::fromUtf8(output("pdftotext", {"-bbox", pdf, "-"}))
                     .remove(QRegularExpression("<meta[^>]*>|<title>.*</title>"))
                     .toStdString();
    look.layoutText = output("pdftotext", {"-layout", pdf, "-"}).toStdString();
    output("pdftoppm", {"-r", "100", pdf, imagePrefix});
    for (int page = 1; page <= 3; ++page)
        look.images.append(fileBytes(QStringLiteral("%1-%2.ppm").arg(imagePrefix).arg(page)));
    return look;
}

// The cache lays a text out once and hands consecutive texts of one font and
// colour over as one glyph run; the page must look exactly as if every text
// had been drawn on its own, however small the cache and however often its
// texts are dropped and laid out again.
TEST(TextRunCacheTest, PagesLookAsWithEachTextDrawnOnItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QVector<Page> pages = samplePages();
    writePdf(dir.filePath("plain.pdf"), pages, nullptr);
    const Look plain = lookOf(dir.filePath("plain.pdf"), dir.filePath("plain"));
    ASSERT_NE(plain.layoutText.find("Straße 12 Größe Übergabe"), std::string::npos) << plain.layoutText;
    ASSERT_NE(plain.layoutText.find("Zeile eins zwei"), std::string::npos);
    ASSERT_NE(plain.words.find(">Buchung<"), std::string::npos);
    for (const QByteArray &image : plain.images)
        ASSERT_FALSE(image.isEmpty());

    for (const int maxTexts : {8192, 4, 1}) {
        SCOPED_TRACE(maxTexts);
        reports::TextRunCache cache(maxTexts);
        const QString name = QStringLiteral("cached%1").arg(maxTexts);
        writePdf(dir.filePath(name + ".pdf"), pages, &cache);
        const Look cached = lookOf(dir.filePath(name + ".pdf"), dir.filePath(name));
        EXPECT_EQ(cached.words, plain.words);
        EXPECT_EQ(cached.layoutText, plain.layoutText);
        for (int page = 0; page < 3; ++page)
            EXPECT_TRUE(cached.images.at(page) == plain.images.at(page)) << "page " << page + 1;
    }
}

} // namespace
} // namespace quendo::test
