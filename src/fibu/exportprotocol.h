#pragma once

#include "app/collectedprotocol.h"

#include <QDateTime>
#include <QString>

namespace quendo::fibu {

// What the header block of the export protocol shows about a run.
struct ExportSettings
{
    QString userKbz;
    QDateTime start;
    QString nummer;
    QString beschreibung;
    QString fiscalYear;
    QString formatName;
};

// Header block of Kasse_FIBUExport.log. Its labels are not aligned like the
// other protocols' headers: readers of older logs compare them as they are.
app::ProtocolHeader exportProtocolHeader(const ExportSettings &settings);

// The two digits of the register number that hold the month.
QString periodDigits(const QString &nummer);

} // namespace quendo::fibu
