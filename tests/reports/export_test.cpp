/*
 * Exports a fixed two-page display list to each supported file format and inspects the output,
 * partly through external command-line tools started by run(). SetUp builds a report with a column
 * header, 70 detail rows, a summary and a page footer. It paginates that report once into list and
 * asserts two pages, so every test starts from the same pages. Tests call exportDocument on that
 * list, or exportReport on the report to write pages as they are laid out. They then check
 * signature bytes, structure, German letters and positions. Free tests cover choosing a format
 * from a file name and the error raised for a path that cannot be written.
 */
#include "reportfixtures.h"

#include "reports/engine/exportformats.h"
#include "reports/engine/paginator.h"
#include "reports/engine/report.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

using reports::ExportFormat;

// Returns an empty array when the file cannot be opened, so a missing export fails the content
// checks instead of the test crashing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs an external tool and returns its standard output as UTF-8; a run over 30 seconds or a
// non-zero exit yields an empty string, which makes the caller's contains checks fail.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Two pages: a heading with German letters, 70 lines of text and amounts,
// a line under the column heads and a box round the summary.
class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QVector<QStringList> rows;
        for (int i = 1; i <= 70; ++i)
            rows.append({QStringLiteral("Straße %1 Größe Übergabe").arg(i), QStringLiteral("1.%1,50").arg(100 + i)});
        fillTable(table, {"Text", "Betrag"}, rows);

        report.setTitle("Drucken Kostenträgerstamm - Mandant (1000) Müller & Söhne");
        report.setDataSet(&table);
        report.setPrintDate(QDate(2024, 3, 15));
        reports::Band &header = report.columnHeader();
        header.setHeight(12);
        // Two header lines per page: the bold heading at top 0 and the column heads at top 7, with
        // a rule under them at 11.5.
        header.addLabel("Titel", QRectF(0, 0, 120, 6), "Kostenträgerstamm äöüß ÄÖÜ").font.bold = true;
        header.addLabel("KopfText", QRectF(0, 7, 100, 4), "Bezeichnung");
        header.addLabel("KopfBetrag", QRectF(100, 7, 40, 4), "Betrag").alignment = Qt::AlignRight | Qt::AlignVCenter;
        header.addLine(QPointF(0, 11.5), QPointF(140, 11.5));
        reports::Band &detail = report.detail();
        detail.setHeight(5);
        detail.addDataField("Text", QRectF(0, 0, 100, 5), "Text");
        // Amount and its head are both right-aligned, which the text export test relies on to line
        // the columns up.
        detail.addDataField("Betrag", QRectF(100, 0, 40, 5), "Betrag").alignment = Qt::AlignRight | Qt::AlignVCenter;
        report.summary().setHeight(8);
        report.summary().addBox(QRectF(0, 1, 140, 6), 0.3, QColor(230, 230, 230));
        // The summary text holds <, &, > and quotes, which the HTML export must escape to stay
        // well-formed.
        report.summary().addLabel("Summe", QRectF(0, 1, 60, 6), "Summe <&> \"Ende\"");
        report.pageFooter().setHeight(5);
        report.pageFooter().addPageNumber("Seite", QRectF(0, 0, 40, 5), "Seite ");
        // Paginated once here; the two-page assertion underpins the page counts every test
        // expects.
        list = reports::paginate(report);
        ASSERT_EQ(list.pageCount(), 2);
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    store::MemTable table{"MT1"};
    reports::Report report;
    reports::DisplayList list;
};

TEST_F(ExportTest, PdfKeepsTheGermanLettersReadable)
{
    const QStringList files = reports::exportDocument(list, ExportFormat::Pdf, path("liste.pdf"));

    ASSERT_EQ(files, QStringList{path("liste.pdf")});
    EXPECT_TRUE(readAll(files.first()).startsWith("%PDF-"));
    // pdftotext -layout writes the extracted text to standard output ("-"); finding the umlauts
    // there shows they are stored so that a text extractor reads them back.
    const QString text = run("pdftotext", {"-layout", files.first(), "-"});
    EXPECT_TRUE(text.contains("Kostenträgerstamm äöüß ÄÖÜ")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("Straße 70 Größe Übergabe"));
    EXPECT_TRUE(text.contains("Seite 2"));
    // pdfinfo reports the page count on a "Pages:" line.
    EXPECT_EQ(run("pdfinfo", {files.first()}).contains(QRegularExpression("Pages:\\s+2")), true);
}

// Run straight into the file page by page, the PDF shows what the one
// written from the display list shows.
TEST_F(ExportTest, PdfWrittenAsThePagesComeEqualsThePdfOfTheDisplayList)
{
    const QStringList whole = reports::exportDocument(list, ExportFormat::Pdf, path("ganz.pdf"));
    // exportReport paginates the report itself and writes each page as it comes, rather than from
    // the ready list.
    const QStringList streamed = reports::exportReport(report, ExportFormat::Pdf, path("laufend.pdf"));
    ASSERT_EQ(streamed, QStringList{path("laufend.pdf")});
    const QString text = run("pdftotext", {"-layout", streamed.first(), "-"});
    EXPECT_TRUE(text.contains("Straße 70 Größe Übergabe"));
    EXPECT_EQ(text, run("pdftotext", {"-layout", whole.first(), "-"}));
    // Takes the value after "Pages:" up to the end of that line.
    const auto pageInfo = [](const QString &info) { return info.section("Pages:", 1).section('\n', 0, 0).trimmed(); };
    EXPECT_EQ(pageInfo(run("pdfinfo", {streamed.first()})), "2");
    EXPECT_EQ(pageInfo(run("pdfinfo", {whole.first()})), "2");
}

TEST_F(ExportTest, XlsxHasOneRowPerPrintedLineAndOneColumnPerTextColumn)
{
    reports::exportDocument(list, ExportFormat::Xlsx, path("liste.xlsx"));

    // unzip -p prints one member of the xlsx archive to standard output: the first sheet and the
    // shared string table.
    const QString sheet = run("unzip", {"-p", path("liste.xlsx"), "xl/worksheets/sheet1.xml"});
    const QString strings = run("unzip", {"-p", path("liste.xlsx"), "xl/sharedStrings.xml"});
    // The expected 77 rows are 2 * 2 heading rows on two pages, 70 details, the summary and 2 page
    // numbers. Cell B3 is the first detail's amount after the two heading rows, and "1.101,50"
    // must be stored as the number 1101.5, not as text.
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(strings.contains("Kostenträgerstamm äöüß ÄÖÜ"));
    EXPECT_TRUE(strings.contains("Straße 1 Größe Übergabe"));
    // heading and column heads on both pages, 70 lines, summary, two page numbers
    EXPECT_EQ(sheet.count("<row "), 2 * 2 + 70 + 1 + 2);
    // The texts are in column A, the amounts in B, as numbers.
    EXPECT_TRUE(sheet.contains(QRegularExpression(R"(<c r="B3"[^>]*><v>1101\.5</v>)")))
        << sheet.left(800).toStdString();
}

TEST_F(ExportTest, HtmlIsWellFormedAndPlacesTextsInMillimetres)
{
    reports::exportDocument(list, ExportFormat::Html, path("liste.html"));

    const QByteArray html = readAll(path("liste.html"));
    // The HTML is read as XML, so an unescaped & or < anywhere makes hasError true.
    QXmlStreamReader xml(html);
    int pages = 0;
    QStringList texts;
    while (!xml.atEnd()) {
        // Each page is a div of class page and each text a div of class t; readElementText returns
        // the unescaped text, so the summary label must come back exactly as set.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("div")) {
            const QString cls = xml.attributes().value("class").toString();
            if (cls == "page")
                ++pages;
            else if (cls == "t")
                texts.append(xml.readElementText());
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(texts.contains("Summe <&> \"Ende\""));
    // Positions are written in millimetres with two decimals; at least one element is placed at
    // 15.00 mm from the left.
    EXPECT_TRUE(html.contains("left:15.00mm"));
}

TEST_F(ExportTest, RtfIsBalancedAndEscapesTheGermanLetters)
{
    reports::exportDocument(list, ExportFormat::Rtf, path("liste.rtf"));

    const QByteArray rtf = readAll(path("liste.rtf"));
    // An RTF document must open with this header.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    int depth = 0;
    // Counts brace depth and skips the character after each backslash, so escaped braces such as
    // \{ do not count. The depth may never drop below zero and must end at zero.
    for (int i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    // Letters outside ASCII are written as \' followed by two hex digits of their Latin-1 code,
    // for example ä as e4 and ß as df.
    EXPECT_TRUE(rtf.contains("Kostentr\\'e4gerstamm \\'e4\\'f6\\'fc\\'df"));
    // Two pages give exactly one page break between them.
    EXPECT_EQ(rtf.count("\\page"), 1);
    // Paper size in twips: 210 mm × 1440 / 25.4 ≈ 11906 and 297 mm ≈ 16838, an A4 page.
    EXPECT_TRUE(rtf.contains("\\paperw11906\\paperh16838"));
    // Every byte must be 7-bit, which the escapes above make possible.
    for (char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST_F(ExportTest, DifDeclaresItsShapeAndHoldsEveryLine)
{
    reports::exportDocument(list, ExportFormat::Dif, path("liste.dif"));

    // Splitting on newline leaves an empty last element after the final newline, which is why EOD
    // is expected at size() - 2.
    const QList<QByteArray> lines = readAll(path("liste.dif")).split('\n');
    ASSERT_GT(lines.size(), 12);
    // Each header item takes fixed lines: the TABLE, VECTORS, TUPLES and DATA keywords, with the
    // column count 2 and the row count 77 on the line after VECTORS and TUPLES.
    EXPECT_EQ(lines[0].trimmed(), "TABLE");
    EXPECT_EQ(lines[3].trimmed(), "VECTORS");
    EXPECT_EQ(lines[4].trimmed(), "0,2");
    EXPECT_EQ(lines[6].trimmed(), "TUPLES");
    EXPECT_EQ(lines[7].trimmed(), "0,77");
    EXPECT_EQ(lines[9].trimmed(), "DATA");
    // Each tuple starts with BOT; 77 of them must match the row count declared in the header.
    int tuples = 0;
    for (const QByteArray &l : lines)
        tuples += l.trimmed() == "BOT";
    EXPECT_EQ(tuples, 77);
    EXPECT_EQ(lines[lines.size() - 2].trimmed(), "EOD");
    // The text is expected in quotes and as Latin-1 bytes.
    EXPECT_TRUE(readAll(path("liste.dif")).contains(QString("\"Straße 1 Größe Übergabe\"").toLatin1()));
}

TEST_F(ExportTest, TextPutsPagesApartAndKeepsColumns)
{
    reports::exportDocument(list, ExportFormat::Text, path("liste.txt"));

    const QString text = QString::fromUtf8(readAll(path("liste.txt")));
    // One form feed separates the two pages.
    EXPECT_EQ(text.count('\f'), 1);
    const QStringList lines = text.split('\n');
    EXPECT_EQ(lines.first(), "Kostenträgerstamm äöüß ÄÖÜ");
    // Right-aligned amounts end in the same column as their head.
    const int headEnd = lines.at(1).indexOf("Betrag") + 6;
    // lines.at(1) holds the column heads and lines.at(2) the first detail. "Betrag" is 6
    // characters and "1.101,50" is 8, so both end positions are their start index plus their
    // length.
    EXPECT_EQ(lines.at(2).indexOf("1.101,50") + 8, headEnd);
}

TEST_F(ExportTest, ImagesHaveOneFilePerPageAtPaperSize)
{
    const struct
    {
        ExportFormat format;
        const char *name;
        const char *readerFormat;
    } cases[] = {
        {ExportFormat::Tiff, "liste.tif", "tiff"},
        {ExportFormat::Png, "liste.png", "png"},
        {ExportFormat::Jpg, "liste.jpg", "jpeg"},
        {ExportFormat::Bmp, "liste.bmp", "bmp"},
    };
    // Each image format writes one file per page; the second page's file is named by pageFileName
    // with index 1.
    for (const auto &c : cases) {
        const QStringList files = reports::exportDocument(list, c.format, path(c.name));
        ASSERT_EQ(files.size(), 2) << c.name;
        EXPECT_EQ(files.at(1), reports::pageFileName(path(c.name), 1));
        for (const QString &file : files) {
            // The reader's detected format must match the expected encoder name for each file.
            QImageReader reader(file);
            EXPECT_EQ(reader.format(), QByteArray(c.readerFormat)) << file.toStdString();
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull()) << file.toStdString() << reader.errorString().toStdString();
            // Pixels divided by dots per millimetre give the paper size in millimetres, which must
            // be 210 × 297 within 1 mm.
            EXPECT_NEAR(image.width() / (image.dotsPerMeterX() / 1000.0), 210.0, 1.0) << file.toStdString();
            EXPECT_NEAR(image.height() / (image.dotsPerMeterY() / 1000.0), 297.0, 1.0) << file.toStdString();
        }
    }
}

TEST_F(ExportTest, WmfHasAPlaceableHeaderAndWholeRecords)
{
    const QStringList files = reports::exportDocument(list, ExportFormat::Wmf, path("liste.wmf"));
    ASSERT_EQ(files.size(), 2);

    const QByteArray wmf = readAll(files.first());
    // Fields are read little-endian from the raw bytes; the file must exceed 40 bytes so the
    // header reads stay inside it.
    const auto *d = reinterpret_cast<const uchar *>(wmf.constData());
    ASSERT_GT(wmf.size(), 40);
    // The first 32-bit word is the key the placeable header starts with.
    EXPECT_EQ(qFromLittleEndian<quint32>(d), 0x9AC6CDD7u);
    quint16 checksum = 0;
    // The checksum is the XOR of the ten 16-bit words before it.
    for (int i = 0; i < 20; i += 2)
        checksum ^= qFromLittleEndian<quint16>(d + i);
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 20), checksum);
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 10), 2100); // right edge in 0.1 mm
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 12), 2970);
    // 254 units per inch makes one unit 0.1 mm, so 2100 × 2970 units is 210 × 297 mm.
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 14), 254); // units per inch
    // The standard header follows the 22-byte placeable header. Its header size must be 9 words
    // (18 bytes), and its file size in words must cover the rest of the file.
    const uchar *header = d + 22;
    EXPECT_EQ(qFromLittleEndian<quint16>(header + 2), 9);
    EXPECT_EQ(qFromLittleEndian<quint32>(header + 6) * 2, quint32(wmf.size() - 22));
    // Walk the records: every size adds up, the last is the end record.
    int pos = 22 + 18;
    quint16 function = 0xFFFF;
    int texts = 0;
    while (pos < wmf.size()) {
        const quint32 words = qFromLittleEndian<quint32>(d + pos);
        function = qFromLittleEndian<quint16>(d + pos + 4);
        // A record of fewer than 3 words could not hold its own size and function fields.
        ASSERT_GE(words, 3u);
        // Records with function 0x0521 are counted as texts; a full page is expected to hold more
        // than 30.
        texts += function == 0x0521;
        pos += int(words * 2);
    }
    // The sizes must land exactly on the end of the file, and the last record read must have
    // function 0.
    EXPECT_EQ(pos, wmf.size());
    EXPECT_EQ(function, 0x0000);
    EXPECT_GT(texts, 30);
    // Texts are stored as Latin-1 bytes.
    EXPECT_TRUE(wmf.contains(QString("Straße 1 Größe").toLatin1()));
}

TEST(ExportFormatsTest, FormatFollowsTheFileExtension)
{
    const struct
    {
        const char *file;
        std::optional<ExportFormat> format;
    } cases[] = {
        {"a.pdf", ExportFormat::Pdf},  {"a.XLSX", ExportFormat::Xlsx}, {"a.rtf", ExportFormat::Rtf},
        {"a.dif", ExportFormat::Dif},  {"a.htm", ExportFormat::Html},  {"a.html", ExportFormat::Html},
        {"a.txt", ExportFormat::Text}, {"a.tiff", ExportFormat::Tiff}, {"a.tif", ExportFormat::Tiff},
        {"a.png", ExportFormat::Png},  {"a.jpeg", ExportFormat::Jpg},  {"a.bmp", ExportFormat::Bmp},
        {"a.wmf", ExportFormat::Wmf},  {"a.doc", std::nullopt},        {"ohne", std::nullopt},
    };
    // The extension is matched regardless of case; unknown extensions and names without one give
    // nullopt.
    for (const auto &c : cases)
        EXPECT_EQ(reports::exportFormatForFile(c.file), c.format) << c.file;
    QStringList names;
    for (const auto &info : reports::exportFormats())
        names << info.name;
    // The first format's name is skipped; the rest must appear in this order.
    EXPECT_EQ(names.mid(1),
              QStringList({"Microsoft Excel Arbeitsblatt", "Rich Text Format", "Data Interchange Format", "HTML Format",
                           "Text Format", "TIFF Format", "PNG Format", "JPG Format", "BMP Format", "WMF Format"}));
}

TEST(ExportFormatsTest, UnwritableTargetGivesAGermanMessage)
{
    reports::DisplayList list;
    list.pages.append(reports::Page{});
    // Each format in turn must throw ExportError for a file in a directory that does not exist,
    // and the message must start with the file's path.
    for (ExportFormat format : {ExportFormat::Pdf, ExportFormat::Xlsx, ExportFormat::Text, ExportFormat::Png}) {
        try {
            reports::exportDocument(list, format, "/nicht/vorhanden/liste.x");
            ADD_FAILURE() << "no error";
        } catch (const reports::ExportError &e) {
            EXPECT_TRUE(e.message().startsWith("Die Datei /nicht/vorhanden/liste.x")) << e.message().toStdString();
        }
    }
}

} // namespace
} // namespace quendo::test
