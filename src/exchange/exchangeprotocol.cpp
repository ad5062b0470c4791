/*
 * Builds the title and settings lines that head the export and import protocols, and appends
 * collected protocol lines to a file in the event-log folder. The header builders only format the
 * values they are given, with fixed labels; flushProtocol writes the lines, then empties the
 * collection.
 */
#include "exchangeprotocol.h"

#include "common/dates.h"
#include "common/latin1file.h"

#include <QDir>

namespace quendo::exchange {

// The settings show the shipping way as mail or as a medium or folder, taken from byMail.
app::ProtocolHeader exportProtocolHeader(const ExportHeaderData &data)
{
    app::ProtocolHeader header;
    header.leadingEmptyLine = true;
    header.title = QStringLiteral("    DATENEXPORT Vornal Quendo' -> Vornal Quendo'  - Version 1.5");
    header.settings << QStringLiteral("Benutzer                         : ") + data.userKbz
                    << QStringLiteral("Startdatum/-zeit               : ") + common::formatDateTime(data.start)
                    << QStringLiteral("Kasse                             : ") + data.beschreibung
                    << QStringLiteral("Geschäftsjahr                  : ") + data.fiscalYear
                    << QStringLiteral("Periode                           : ") + data.periode
                    << QStringLiteral("Versandart                      : ") +
                           (data.byMail ? QStringLiteral("Versand per Email")
                                        : QStringLiteral("Datenträger/Verzeichnis"));
    return header;
}

// Unlike the export header, this one also lists the source file and the number of records.
app::ProtocolHeader importProtocolHeader(const ImportHeaderData &data)
{
    app::ProtocolHeader header;
    header.leadingEmptyLine = true;
    header.title = QStringLiteral("    DATENIMPORT Vornal Quendo' aus Vornal Quendo'  - Version 1.5");
    header.settings << QStringLiteral("Benutzer                          : ") + data.userKbz
                    << QStringLiteral("Startdatum/-zeit               : ") + common::formatDateTime(data.start)
                    << QStringLiteral("Import aus Datei              : ") + data.filePath
                    << QStringLiteral("Kasse                              : ") + data.beschreibung
                    << QStringLiteral("Geschäftsjahr                  : ") + data.fiscalYear
                    << QStringLiteral("Periode                            : ") + data.periode
                    << QStringLiteral("Anzahl der Zeilen            : ") + QString::number(data.records);
    return header;
}

bool flushProtocol(app::CollectedProtocol &protocol, const QString &eventLogDir, const QString &fileName)
{
    // An empty collection returns false without touching the file.
    if (protocol.isEmpty())
        return false;
    const bool ok = common::appendLatin1Lines(QDir(eventLogDir).filePath(fileName), protocol.lines()).ok;
    // The lines are cleared even when the append failed, so they are then lost; only the return
    // value reports it.
    protocol.clear();
    return ok;
}

} // namespace quendo::exchange
