#pragma once

#include <QStringList>

namespace quendo::admin {

// quendo-admin report LISTE --dir DIR --client NR [--year JJJJ] --out DATEI:
// a master-data list or a protocol file of a client written headless in the
// format of the file's extension.
int reportCommand(const QStringList &args);

inline constexpr const char *kReportUsage =
    "report LISTE --dir VERZEICHNIS --client NR [--year JJJJ] --out DATEI\n"
    "      schreibt eine Stammdatenliste (LISTE: kassen, konten, kst, ktr, steuer) oder mit\n"
    "      LISTE protokoll --file NAME --title TEXT eine Protokolldatei des Mandanten;\n"
    "      das Format folgt der Endung von DATEI: .pdf .xlsx .rtf .dif .html .txt .tif .png\n"
    "      .jpg .bmp .wmf";

} // namespace quendo::admin
