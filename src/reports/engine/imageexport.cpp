#include "documentwriters.h"
#include "exportformats.h"
#include "pagerenderer.h"

#include <QImageWriter>

namespace quendo::reports::writers {

namespace {
// Enough for sharp text when the picture is printed at its size in mm.
constexpr double kImageResolution = 150.0;
} // namespace

QStringList writeImages(const DisplayList &list, const QString &path, const char *format)
{
    QStringList files;
    for (int p = 0; p < list.pageCount(); ++p) {
        const QString file = pageFileName(path, p);
        const QImage image = renderPageImage(list.pages.at(p), list.pageSetup, kImageResolution);
        QImageWriter writer(file, format);
        if (qstrcmp(format, "JPG") == 0)
            writer.setQuality(90);
        if (!writer.write(image))
            throw ExportError(cannotWriteMessage(file) + QLatin1Char(' ') + writer.errorString());
        files.append(file);
    }
    return files;
}

} // namespace quendo::reports::writers
