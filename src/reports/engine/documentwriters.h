#pragma once

// The writers behind exportDocument, one per format family.

#include "displaylist.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quendo::reports::writers {

void writePdf(const DisplayList &list, const QString &path);
void writeXlsx(const DisplayList &list, const QString &path);
void writeRtf(const DisplayList &list, const QString &path);
void writeDif(const DisplayList &list, const QString &path);
void writeHtml(const DisplayList &list, const QString &path);
void writeText(const DisplayList &list, const QString &path);
// format: "TIFF", "PNG", "JPG", "BMP"
QStringList writeImages(const DisplayList &list, const QString &path, const char *format);
QStringList writeWmf(const DisplayList &list, const QString &path);

// Writes bytes to a file in one go; ExportError when that fails.
void writeFile(const QString &path, const QByteArray &bytes);
QString cannotWriteMessage(const QString &path);

} // namespace quendo::reports::writers
