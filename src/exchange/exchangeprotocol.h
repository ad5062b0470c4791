#pragma once

#include "app/collectedprotocol.h"

#include <QDateTime>
#include <QString>

namespace quendo::exchange {

inline constexpr QLatin1String kExportProtocol{"Kasse_KasseExport.log"};
inline constexpr QLatin1String kImportProtocol{"Kasse_KasseImport.log"};

struct ExportHeaderData
{
    QString userKbz;
    QDateTime start;
    QString beschreibung;
    QString fiscalYear;
    QString periode;
    bool byMail = false;
};

struct ImportHeaderData
{
    QString userKbz;
    QDateTime start;
    QString filePath;
    QString beschreibung;
    QString fiscalYear;
    QString periode;
    int records = 0;
};

app::ProtocolHeader exportProtocolHeader(const ExportHeaderData &data);
app::ProtocolHeader importProtocolHeader(const ImportHeaderData &data);

// Appends the collected lines to the protocol file in the event-log folder
// and empties the list; false when there was nothing or it failed.
bool flushProtocol(app::CollectedProtocol &protocol, const QString &eventLogDir, const QString &fileName);

} // namespace quendo::exchange
