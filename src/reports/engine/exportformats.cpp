/*
 * Holds the table of export formats with their menu names and file suffixes, finds a format from a
 * file name and sends a display list or a running report to the writer of its format.
 * exportFormats() is the one static table that exportFormatInfo and exportFormatForFile search.
 * exportReport streams a PDF page by page through PdfStream; for every other format it paginates
 * the whole report first and hands the result to exportDocument. writeFile and cannotWriteMessage
 * serve all writers and turn any write failure into ExportError.
 */
#include "exportformats.h"

#include "documentwriters.h"
#include "paginator.h"
#include "pdfstream.h"
#include "report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quendo::reports {

// The QString is kept beside the narrow what() text, so message() returns the German text
// unchanged.
ExportError::ExportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

const QVector<ExportFormatInfo> &exportFormats()
{
    // A function-local static, built on the first call. Its order is the order the preview lists
    // the formats in.
    static const QVector<ExportFormatInfo> formats = {
        {ExportFormat::Pdf, QStringLiteral("PDF Format"), QStringLiteral("pdf")},
        {ExportFormat::Xlsx, QStringLiteral("Microsoft Excel Arbeitsblatt"), QStringLiteral("xlsx")},
        {ExportFormat::Rtf, QStringLiteral("Rich Text Format"), QStringLiteral("rtf")},
        {ExportFormat::Dif, QStringLiteral("Data Interchange Format"), QStringLiteral("dif")},
        {ExportFormat::Html, QStringLiteral("HTML Format"), QStringLiteral("html")},
        {ExportFormat::Text, QStringLiteral("Text Format"), QStringLiteral("txt")},
        {ExportFormat::Tiff, QStringLiteral("TIFF Format"), QStringLiteral("tif")},
        {ExportFormat::Png, QStringLiteral("PNG Format"), QStringLiteral("png")},
        {ExportFormat::Jpg, QStringLiteral("JPG Format"), QStringLiteral("jpg")},
        {ExportFormat::Bmp, QStringLiteral("BMP Format"), QStringLiteral("bmp")},
        {ExportFormat::Wmf, QStringLiteral("WMF Format"), QStringLiteral("wmf")},
    };
    return formats;
}

const ExportFormatInfo &exportFormatInfo(ExportFormat format)
{
    for (const ExportFormatInfo &info : exportFormats()) {
        if (info.format == format)
            return info;
    }
    // A value that is not in the table falls back to the first entry (PDF), so callers always get
    // a valid reference.
    return exportFormats().first();
}

std::optional<ExportFormat> exportFormatForFile(const QString &path)
{
    // suffix() is the text after the last dot, so "a.b.PNG" gives "png".
    QString suffix = QFileInfo(path).suffix().toLower();
    // The alternative spellings are mapped to the table's suffix before the lookup.
    if (suffix == QLatin1String("tiff"))
        suffix = QStringLiteral("tif");
    else if (suffix == QLatin1String("jpeg"))
        suffix = QStringLiteral("jpg");
    else if (suffix == QLatin1String("htm"))
        suffix = QStringLiteral("html");
    for (const ExportFormatInfo &info : exportFormats()) {
        if (info.suffix == suffix)
            return info.format;
    }
    return std::nullopt;
}

QString pageFileName(const QString &path, int pageIndex)
{
    // Page 0 keeps the chosen name, so a one-page export writes exactly the file that was asked
    // for.
    if (pageIndex == 0)
        return path;
    const QFileInfo info(path);
    // For "/tmp/liste.png" and pageIndex 2 this gives "/tmp/liste_3.png". completeBaseName keeps
    // inner dots, so page 1 of "a.b.png" is "a.b_2.png".
    const QString name = info.completeBaseName() + QLatin1Char('_') + QString::number(pageIndex + 1) +
                         (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    return info.dir().filePath(name);
}

QStringList exportDocument(const DisplayList &list, ExportFormat format, const QString &path)
{
    switch (format) {
    case ExportFormat::Pdf:
        writers::writePdf(list, path);
        break;
    case ExportFormat::Xlsx:
        writers::writeXlsx(list, path);
        break;
    case ExportFormat::Rtf:
        writers::writeRtf(list, path);
        break;
    case ExportFormat::Dif:
        writers::writeDif(list, path);
        break;
    case ExportFormat::Html:
        writers::writeHtml(list, path);
        break;
    case ExportFormat::Text:
        writers::writeText(list, path);
        break;
    case ExportFormat::Tiff:
        return writers::writeImages(list, path, "TIFF");
    case ExportFormat::Png:
        return writers::writeImages(list, path, "PNG");
    case ExportFormat::Jpg:
        return writers::writeImages(list, path, "JPG");
    case ExportFormat::Bmp:
        return writers::writeImages(list, path, "BMP");
    case ExportFormat::Wmf:
        return writers::writeWmf(list, path);
    }
    // Single-file formats report only the one path they wrote.
    return {path};
}

QStringList exportReport(Report &report, ExportFormat format, const QString &path)
{
    // These writers need the complete display list, so every page is laid out before anything is
    // written.
    if (format != ExportFormat::Pdf)
        return exportDocument(paginate(report), format, path);
    PdfStream pdf(path, report.title(), report.pageSetup());
    // Each page reaches the PDF as soon as it is laid out, so only one page is held at a time.
    // finish() must come after paginate has returned.
    paginate(report, [&pdf](Page &page) { pdf.addPage(page); });
    pdf.finish();
    return {path};
}

namespace writers {

QString cannotWriteMessage(const QString &path)
{
    return QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(path);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed open, a short write and a failed flush all give the same message. Because the file
    // was opened with Truncate, it may be left empty or partly written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw ExportError(cannotWriteMessage(path));
}

} // namespace writers

} // namespace quendo::reports
