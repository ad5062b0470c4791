/*
 * Declares the entry point of every quendo-admin command together with the shared exit codes and
 * the usage texts used in more than one place. Each command function takes the arguments after its
 * name and returns one of the three exit codes; the usage constants here feed the help table in
 * commandtable.cpp, and kAuditExportUsage is also printed by auditExportCommand on a wrong call.
 */
#pragma once

#include <QStringList>

namespace quendo::admin {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // refused or failed; the message says why
inline constexpr int kExitUsage = 2;  // wrong arguments

// One function per command, each in its own file; args are the arguments
// after the command name.
int initCommand(const QStringList &args);
// Each of these appears in commandTable next to its name and help text.
int demoCommand(const QStringList &args);
int clientCommand(const QStringList &args);
int yearCommand(const QStringList &args);
int registerCommand(const QStringList &args);
int backupCommand(const QStringList &args);
int restoreCommand(const QStringList &args);
int userCommand(const QStringList &args);
int importAccountsCommand(const QStringList &args);
int linesCommand(const QStringList &args);
int receiptCommand(const QStringList &args);

// Kept here rather than inline in the table so the receipt command can share the text with its
// help entry; like every usage text, its first line is the call and the following lines are
// indented by six spaces.
inline constexpr const char *kReceiptUsage =
    "receipt --dir VERZEICHNIS --client NUMMER --register KASSE --zeile Z [--split K] --out DATEI\n"
    "      schreibt die Quittung der gespeicherten Kassenzeile Z (mit --split ihrer K-ten\n"
    "      Aufteilungszeile) in DATEI, im Format der Endung wie bei report, und zählt die\n"
    "      Quittungsnummer des Mandanten wie beim Drucken weiter";

int stueckelungCommand(const QStringList &args);

// Amounts are positional values with a decimal comma, so "187,43" is one amount, as in the help
// table's example.
inline constexpr const char *kStueckelungUsage =
    "stueckelung BETRAG... [--out DATEI]\n"
    "      teilt bis zu 999 Beträge (mit Dezimalkomma) in Euro-Scheine und -Münzen auf:\n"
    "      eine Kopfzeile mit den Beträgen, dann je Schein und Münze eine Zeile mit den\n"
    "      Stückzahlen je Betrag und gesamt, durch \";\" getrennt; --out schreibt die\n"
    "      Druckliste (Format nach der Endung, wie bei report)";

// update sign and keygen work on key files rather than an installation, so only check takes --dir.
int updateCommand(const QStringList &args);

int fibuCommand(const QStringList &args);

inline constexpr const char *kFibuUsage =
    "fibu export|beleg --dir VERZEICHNIS --client NUMMER [--register KASSE] [--format NAME]\n"
    "      [--wiederholen] [--ja] [--out DATEI]\n"
    "      export: übergibt die abgeschlossene Kasse an die Finanzbuchhaltung: prüft\n"
    "      Formatdatei NAME.FBX (Vorgabe Vornal_Finanzbuchhaltung), Generator und\n"
    "      Ausgabeverzeichnis, schreibt die Buchungen in FIBU_KASBu.DB, lässt den\n"
    "      Generator bis zu seinem Ende laufen und setzt erst danach die Kennzeichen;\n"
    "      gibt den Pfad der erzeugten Datei aus (Protokoll Kasse_FIBUExport.log).\n"
    "      --wiederholen: schreibt die Datei einer schon exportierten Kasse noch\n"
    "      einmal, ohne Kennzeichen zu ändern. --ja: ersetzt eine noch vorhandene\n"
    "      Datei extb<FFFF> (sonst Abbruch). beleg: schreibt den Buchungsbeleg des\n"
    "      letzten Exports in DATEI (Format nach der Endung, wie bei report)";

int exchangeCommand(const QStringList &args);

// export and import differ in their options, --register and --to against --file; only --year is
// shared.
inline constexpr const char *kExchangeUsage =
    "exchange export|import --dir VERZEICHNIS --client NUMMER [...]\n"
    "      export --register KASSE --to ORDNER [--year JJJJ]: schreibt die Übergabedatei der\n"
    "      abgeschlossenen Kasse (Sicherungskopie im Sicherungsverzeichnis), markiert die Kasse\n"
    "      als übergeben und gibt den Pfad der Datei im ORDNER aus\n"
    "      import --file DATEI [--year JJJJ]: liest die Übergabedatei in eine neue Kasse ein und\n"
    "      gibt deren Nummer aus; eine fehlerhafte Datei wird abgewiesen, ohne etwas zu ändern";

// journal's help text is kJournalUsage, while migrate's is written inline in commandTable.
int journalCommand(const QStringList &args);
int migrateCommand(const QStringList &args);

// verify ends with exit 1 (kExitFailed) when the chain breaks, so a nightly check can rely on the
// exit code alone.
inline constexpr const char *kJournalUsage =
    "journal verify|list|neu --dir VERZEICHNIS [--client NUMMER] [...]\n"
    "      mit --client das Änderungsprotokoll des Mandanten, ohne --client das des\n"
    "      Programmverzeichnisses (Benutzer und Rechte)\n"
    "      verify [--anker DATEI]: prüft die Kette der Einträge und vergleicht sie mit jedem\n"
    "      außerhalb festgehaltenen Stand (\"Journal: Nr. N, Prüfwert ...\" der Kassenabschlüsse im\n"
    "      Journal des Programmverzeichnisses, der Protokolle des Mandanten, der Sicherungen in\n"
    "      seinem Sicherungsordner und der DATEI, z. B. index.xml einer Betriebsprüfung oder\n"
    "      eine Sicherung an anderem Ort); gibt \"Journal in Ordnung: n Einträge\" aus oder\n"
    "      nennt den ersten veränderten, fehlenden oder abgeschnittenen Eintrag (Exit 1)\n"
    "      neu --ja: beginnt ein neues Journal, wenn es fehlt oder leer ist, mit einem ersten\n"
    "      Eintrag \"Neubeginn\"; solange ein Mandant mit gebuchten Kassenzeilen kein Journal\n"
    "      hat, wird er weder im Programm noch von quendo-admin geöffnet\n"
    "      list [--from TT.MM.JJJJ] [--to TT.MM.JJJJ] [--register KASSE]: je Eintrag eine Zeile\n"
    "      (Nr., Zeit, Benutzer, Terminal, Aktion, Tabelle, Schlüssel, alte -> neue Werte,\n"
    "      durch Tabulatoren getrennt)";

} // namespace quendo::admin

namespace quendo::admin {

// Declared in a second block of this namespace; auditExportCommand checks its own arguments and
// prints kAuditExportUsage on a wrong call.
int auditExportCommand(const QStringList &args);

// The same text is shown as help and, with exit 2, for a wrong audit-export call, so it lists all
// four options as required.
inline constexpr const char *kAuditExportUsage =
    "audit-export --dir VERZEICHNIS --client NUMMER --year JJJJ --to ORDNER\n"
    "      schreibt die Daten des Geschäftsjahres für die Betriebsprüfung (Kassen, Kassenzeilen,\n"
    "      Aufteilungszeilen, Konten, Kostenstellen, Kostenträger, Steuerschlüssel,\n"
    "      Änderungsprotokoll) als CSV-Dateien mit Beschreibung index.xml in den ORDNER;\n"
    "      ein Ordner mit anderen Dateien als einer früheren Datenüberlassung wird abgewiesen";

} // namespace quendo::admin
