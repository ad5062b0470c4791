#pragma once

#include <QStringList>

namespace quendo::admin {

// quendo-admin report LISTE --dir DIR --client NR [--year JJJJ] --out DATEI:
// a master-data list, a protocol file or a report of one register of a
// client written headless in the format of the file's extension.
int reportCommand(const QStringList &args);

inline constexpr const char *kReportUsage =
    "report LISTE --dir VERZEICHNIS --client NR [--year JJJJ] [--register KASSE [--sort A|B]] --out DATEI\n"
    "      schreibt eine Stammdatenliste (LISTE: kassen, konten, kst, ktr, steuer), mit\n"
    "      LISTE protokoll --file NAME --title TEXT eine Protokolldatei des Mandanten oder\n"
    "      mit --register eine Auswertung der Kasse (LISTE: kassenprotokoll, kassenbericht1,\n"
    "      kassenbericht2, kassenbericht3, steuerauswertung; --sort A nach Belegnummer,\n"
    "      B nach Zeilennummer, Vorgabe B);\n"
    "      LISTE aenderungsprotokoll [--from TT.MM.JJJJ] [--to TT.MM.JJJJ] [--register KASSE] das\n"
    "      Änderungsprotokoll des Mandanten;\n"
    "      das Format folgt der Endung von DATEI: .pdf .xlsx .rtf .dif .html .txt .tif .png\n"
    "      .jpg .bmp .wmf";

} // namespace quendo::admin
