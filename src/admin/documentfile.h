#pragma once

#include "reports/engine/displaylist.h"
#include "reports/engine/exportformats.h"
#include "reports/printercheck.h"

#include <QString>
#include <QStringList>

namespace quendo::admin {

// The file a headless command writes a document into, in the format of its
// extension: what a screen would show or print goes there instead.
class DocumentFile
{
public:
    DocumentFile(reports::ExportFormat format, QString path) : m_format(format), m_path(std::move(path)) {}

    // False (with error()) when the file could not be written.
    bool write(const reports::DisplayList &list)
    {
        return attempt([&] { return reports::exportDocument(list, m_format, m_path); });
    }
    // The report run straight into the file (a PDF page by page).
    bool write(reports::Report &report)
    {
        return attempt([&] { return reports::exportReport(report, m_format, m_path); });
    }
    const QStringList &files() const { return m_files; }
    const QString &error() const { return m_error; }

private:
    template <typename Export> bool attempt(const Export &run)
    {
        try {
            m_files = run();
            return true;
        } catch (const reports::ExportError &e) {
            m_error = e.message();
            return false;
        }
    }

    reports::ExportFormat m_format;
    QString m_path;
    QStringList m_files;
    QString m_error;
};

// Writing a file needs no printer.
class FilePrinter : public reports::PrinterQuery
{
public:
    reports::DefaultPrinter defaultPrinter() override { return {true, QStringLiteral("Datei")}; }
};

} // namespace quendo::admin
