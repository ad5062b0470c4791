#pragma once

#include "description.h"

#include <QString>
#include <QVector>

#include <functional>

namespace quendo::audit {

struct AuditRequest
{
    QString clientDir;
    QString fiscalYear;   // "2024"
    QString targetFolder; // created when missing
    DataSupplier supplier;
};

struct ExportedFile
{
    QString fileName;
    QString name;
    qint64 rows = 0;
};

struct AuditOutcome
{
    bool written = false;
    QString refusal; // German reason when nothing was written
    QVector<ExportedFile> files;
};

// Names of the files an export writes; a folder that holds nothing else is
// taken as a previous export and written over.
QStringList exportFileNames();

// The German reason why folder cannot take an export (it holds files or
// folders of its own, or cannot be created); empty when it can. Creates the
// folder when missing.
QString prepareTargetFolder(const QString &folder);

// The data of one fiscal year of a client for a tax audit: the registers of
// the year, their cash lines (one file for all registers), the split lines
// of each line, accounts, cost centres, cost units, tax keys and the whole
// change journal (its chain can only be checked over every row), then the
// DTD and last index.xml, so that a folder with index.xml holds a complete
// export. Split lines that belong to no line of their register (left behind
// by a discarded entry run) are not part of the books and are left out.
// Each file replaces an older one of its name in one step. StoreError passes.
class AuditExport
{
public:
    using Progress = std::function<void(int done, int total)>;

    explicit AuditExport(AuditRequest request, Progress progress = {});

    AuditOutcome run();

private:
    bool yearPresent() const;
    bool write(const QString &fileName, const QByteArray &data, AuditOutcome &outcome) const;
    void step();

    AuditRequest m_request;
    Progress m_progress;
    int m_done = 0;
};

} // namespace quendo::audit
