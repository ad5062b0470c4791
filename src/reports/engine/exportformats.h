#pragma once

#include "displaylist.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <stdexcept>

namespace quendo::reports {

enum class ExportFormat { Pdf, Xlsx, Rtf, Dif, Html, Text, Tiff, Png, Jpg, Bmp, Wmf };

struct ExportFormatInfo
{
    ExportFormat format;
    QString name;   // as the preview's export menu shows it
    QString suffix; // without the dot
};

// The formats in the order the preview offers them.
const QVector<ExportFormatInfo> &exportFormats();
const ExportFormatInfo &exportFormatInfo(ExportFormat format);
// By the file's extension, letter case ignored ("tif" and "tiff", "jpg" and
// "jpeg", "htm" and "html" both count).
std::optional<ExportFormat> exportFormatForFile(const QString &path);

// A document could not be written; message() is the German text for the user.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Writes the display list in the format, without asking anything. Image
// formats and WMF hold one page per file: the first page goes to path, page n
// to "<name>_<n>.<suffix>" beside it. Returns every file written, the one to
// open first at the front. Throws ExportError.
QStringList exportDocument(const DisplayList &list, ExportFormat format, const QString &path);

class Report;

// Runs the report into the file: a PDF page by page as the pages are laid
// out, without holding the whole document; the other formats through the
// display list as exportDocument writes them. Throws ExportError.
QStringList exportReport(Report &report, ExportFormat format, const QString &path);

// The file of page index (0-based) for the one-page-per-file formats.
QString pageFileName(const QString &path, int pageIndex);

} // namespace quendo::reports
