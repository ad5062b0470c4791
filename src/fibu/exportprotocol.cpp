/*
 * Builds the header lines of the export protocol and derives the month digits of a register
 * number.
 */
#include "exportprotocol.h"

#include "common/dates.h"

namespace quendo::fibu {

app::ProtocolHeader exportProtocolHeader(const ExportSettings &settings)
{
    app::ProtocolHeader header;
    header.leadingEmptyLine = true;
    header.title = QStringLiteral("              DATENEXPORT Quendo -> FIBU  - Version 1.1");
    // Each entry is a fixed label followed by its value. The period line reuses periodDigits on
    // the register number.
    header.settings << QStringLiteral("Benutzer                         : ") + settings.userKbz
                    << QStringLiteral("Startdatum/-zeit              : ") + common::formatDateTime(settings.start)
                    << QStringLiteral("Kasse                             : ") + settings.nummer + QLatin1Char(' ') +
                           settings.beschreibung
                    << QStringLiteral("Geschäftsjahr                 : ") + settings.fiscalYear
                    << QStringLiteral("Periode                           : ") + periodDigits(settings.nummer)
                    << QStringLiteral("Ausgabeformat               : ") + settings.formatName;
    return header;
}

// 2403150001 has ten characters and gives "03" from positions 2 and 3; 403150001 has nine and
// gives "03" from positions 1 and 2.
QString periodDigits(const QString &nummer)
{
    // A number whose leading zero of the year got lost has 9 characters.
    return nummer.size() == 9 ? nummer.mid(1, 2) : nummer.mid(2, 2);
}

} // namespace quendo::fibu
