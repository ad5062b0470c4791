#pragma once

#include "displaylist.h"

#include <QString>

namespace quendo::reports {

class Report;

// Where a paginated report goes: the preview window in the program, a file in
// quendo-admin, a recording double in tests.
class ReportViewer
{
public:
    virtual ~ReportViewer() = default;
    virtual void showReport(const DisplayList &list) = 0;
    // Paginates the report for the viewer. A viewer that can take the pages
    // one at a time as they are laid out overrides this; the others get the
    // whole display list.
    virtual void runReport(Report &report);
};

// Opens a written document with the desktop's default program.
class DocumentOpener
{
public:
    virtual ~DocumentOpener() = default;
    virtual bool openDocument(const QString &path) = 0;
};

class DesktopDocumentOpener : public DocumentOpener
{
public:
    bool openDocument(const QString &path) override;
};

} // namespace quendo::reports
