/*
 * Holds the command table of quendo-admin and turns it into help: commandTable builds the list of
 * name, usage text, entry function and example once, on first call, and hands out the same list
 * afterwards. helpEntries converts each entry to QString and adds the two built-in entries help
 * and --version, and printUsage writes the usage of each help entry in table order. versionLine
 * gives the tool's version text.
 */
#include "commandtable.h"

#include "commands.h"
#include "reportcommand.h"

#include "app/version.h"

namespace quendo::admin {

const QList<Command> &commandTable()
{
    // A function-local static is built on the first call, thread-safely by the language rules, and
    // lives until exit; the order of entries here is the order of the help output. Each usage text
    // keeps one layout: the call on the first line, explanation lines indented by six spaces. The
    // update example pipes sign's output into kasseupdate.ini, since sign prints the [Data]
    // section.
    static const QList<Command> table{
        {"init",
         "init VERZEICHNIS [--admin KÜRZEL] [--password-file DATEI]\n"
         "      legt eine neue Installation an: Vorlagen, Vorlagemandant 9996 und den\n"
         "      ersten Administrator (Kennwort aus der Datei oder per Eingabe)",
         initCommand, "quendo-admin init /srv/quendo --admin ADMIN --password-file /root/kennwort.txt"},
        {"demo",
         "demo VERZEICHNIS\n"
         "      legt eine Demo-Installation mit dem Mandanten 1000 an (Anmeldung ADMIN/demo);\n"
         "      besteht sie schon, werden nur die Anmeldedaten ausgegeben",
         demoCommand, "quendo-admin demo ~/quendo-demo"},
        {"report", kReportUsage, reportCommand,
         "quendo-admin report kassen --dir /srv/quendo --client 1000 --year 2026 --out kassen.pdf"},
        {"client",
         "client add --dir VERZEICHNIS --enr NUMMER --kbz KURZBEZEICHNUNG [--ja]\n"
         "      legt einen Mandanten mit Verzeichnis und Tabellen an (--ja: in ein\n"
         "      bestehendes Verzeichnis installieren)",
         clientCommand, "quendo-admin client add --dir /srv/quendo --enr 1001 --kbz Verein"},
        {"year",
         "year add|switch --dir VERZEICHNIS --client NUMMER --year JJJJ [--ja]\n"
         "      legt ein Geschäftsjahr an oder macht es zum aktuellen Jahr\n"
         "      (--ja beantwortet die Rückfrage beim Wechsel mit Ja)",
         yearCommand, "quendo-admin year add --dir /srv/quendo --client 1000 --year 2027"},
        {"register",
         "register add|close|list --dir VERZEICHNIS --client NUMMER [...]\n"
         "      add [--date TT.MM.JJJJ]: legt eine Kasse an (mit --date eröffnet am Datum)\n"
         "      close --number KASSE --date TT.MM.JJJJ [--successor]: schließt die Kasse ab,\n"
         "      mit --successor samt Folgekasse (am 31.12. im nächsten Geschäftsjahr)\n"
         "      list [--year JJJJ] [--mode MODUS]: die Kassen, die die Kassenauswahl anbietet",
         registerCommand,
         "quendo-admin register close --dir /srv/quendo --client 1000 --number 1 --date 31.12.2026 --successor"},
        {"backup",
         "backup --dir VERZEICHNIS (--client NUMMER [--to ORDNER] | --all) | --list ARCHIV\n"
         "      sichert die Daten eines Mandanten und gibt den Pfad der Sicherungsdatei aus;\n"
         "      --all sichert alle Mandanten und die Daten der Installation (Benutzer, Profile,\n"
         "      Rechte, Mandantentabelle, Programm-Journal, INI-Dateien) nach Kasse_Backup;\n"
         "      --list zeigt Name, Größe und Datum jeder Datei",
         backupCommand, "quendo-admin backup --dir /srv/quendo --all"},
        {"restore",
         "restore --dir VERZEICHNIS (--client NUMMER | --installation) --file ARCHIV --ja\n"
         "      ersetzt die Daten des Mandanten durch die der Sicherungsdatei (nicht, solange dort\n"
         "      jemand bucht oder angemeldet ist); die Sicherung eines anderen Mandanten nur mit\n"
         "      --anderer-mandant; --installation liest eine Sicherung der Installation zurück\n"
         "      (nicht, solange ein Benutzer angemeldet ist)",
         restoreCommand, "quendo-admin restore --dir /srv/quendo --client 1000 --file /srv/sicherung/1000.FZH --ja"},
        {"user",
         "user add|passwd|list|grant --dir VERZEICHNIS [...]\n"
         "      add --kbz KÜRZEL --name NAME [--vorname V] [--bis TT.MM.JJJJ] [--password-file DATEI]\n"
         "      passwd --kbz KÜRZEL [--password-file DATEI]: ohne Datei wird das Kennwort\n"
         "      zweimal ohne Anzeige abgefragt\n"
         "      list: Kürzel, Name, Vorname, gültig bis, Mandanten (nie ein Kennwort)\n"
         "      grant --kbz KÜRZEL --client NUMMER (--profile NAME | --all 1|2): Mandant in\n"
         "      einen freien Platz, Rechte aus dem Profil oder alle auf 1/2",
         userCommand, "quendo-admin user grant --dir /srv/quendo --kbz MUELLER --client 1000 --profile Kasse"},
        {"import-accounts",
         "import-accounts --dir VERZEICHNIS --client NUMMER --file DATEI [--ja]\n"
         "      ersetzt Konten, Kostenstellen und Kostenträger des Mandanten durch die der\n"
         "      Importdatei (--ja beantwortet die Rückfrage bei vorhandenen Daten mit Ja)",
         importAccountsCommand, "quendo-admin import-accounts --dir /srv/quendo --client 1000 --file konten.txt --ja"},
        {"lines",
         "lines import|list --dir VERZEICHNIS --client NUMMER --register KASSE [--file DATEI.csv]\n"
         "      import: erfasst die Zeilen der Datei (Kopfzeile Belegdatum;Belegnummer;EA;Brutto;\n"
         "      MWSTSCHL;KTONR;KSTNR;KTR;Buchungstext) mit allen Prüfungen und speichert sie;\n"
         "      list: die Kassenzeilen der Kasse und zuletzt der Saldo",
         linesCommand,
         "quendo-admin lines import --dir /srv/quendo --client 1000 --register 2403150001 --file zeilen.csv"},
        {"receipt", kReceiptUsage, receiptCommand,
         "quendo-admin receipt --dir /srv/quendo --client 1000 --register 2403150001 --zeile 3 --out quittung.pdf"},
        {"fibu", kFibuUsage, fibuCommand,
         "quendo-admin fibu export --dir /srv/quendo --client 1000 --register 2403150001 --format "
         "DATEV_Buchungsstapel"},
        {"exchange", kExchangeUsage, exchangeCommand,
         "quendo-admin exchange export --dir /srv/quendo --client 1000 --register 2403150001 --to /media/stick"},
        {"stueckelung", kStueckelungUsage, stueckelungCommand,
         "quendo-admin stueckelung 187,43 0,03 --out auszahlung.pdf"},
        {"journal", kJournalUsage, journalCommand,
         "quendo-admin journal verify --dir /srv/quendo --client 1000"},
        {"migrate",
         "migrate --from VERZEICHNIS --to VERBINDUNG [--reverse]\n"
         "      kopiert alle Tabellen der Installation (mit Änderungsjournalen und Vorlagen) in die\n"
         "      PostgreSQL-Datenbank VERBINDUNG (libpq-Verbindung oder service=NAME) und prüft danach\n"
         "      Zeilenzahlen und Journalketten; --reverse kopiert zurück in Tabellendateien",
         migrateCommand, "quendo-admin migrate --from /srv/quendo --to service=kasse"},
        {"audit-export", kAuditExportUsage, auditExportCommand,
         "quendo-admin audit-export --dir /srv/quendo --client 1000 --year 2026 --to /media/stick/pruefung2026"},
        {"update",
         "update check|sign|keygen [...]\n"
         "      check --dir VERZEICHNIS: lädt die Updateinformation (Current_URL) und zeigt\n"
         "      installierte und angebotene Version mit dem Ergebnis des Vergleichs\n"
         "      sign --key GEHEIMSCHLÜSSEL --file INSTALLATIONSPROGRAMM --version V --url ADRESSE:\n"
         "      gibt den Abschnitt [Data] für kasseupdate.ini mit Größe, SHA-256 und Signatur aus\n"
         "      keygen --out PRÄFIX: schreibt PRÄFIX.key (geheim, nur für den Besitzer lesbar)\n"
         "      und PRÄFIX.pub (Zeile UpdatePublicKey= für Vornal_Quendo.INI)",
         updateCommand,
         "quendo-admin update sign --key release.key --file quendo-setup-1.0.2.0 --version 1.0.2.0 "
         "--url https://update.example/quendo-setup-1.0.2.0 > kasseupdate.ini"},
    };
    // Returns a reference, so callers share the one list without copying.
    return table;
}

// The help list is rebuilt as a new list on each call; the table itself stays read-only.
QList<HelpEntry> helpEntries()
{
    // Starts empty and gets one entry per table command, then the two built-in ones, so it holds
    // the table size plus two.
    QList<HelpEntry> entries;
    // fromUtf8 decodes the UTF-8 source text, so umlauts such as in "KÜRZEL" or "Beträge" come out
    // right; the example is passed on as it is.
    for (const Command &c : commandTable())
        entries.append({QString::fromUtf8(c.name), QString::fromUtf8(c.usage), c.example});
    // help has no function in the table, so it is added here, with no example.
    entries.append({QStringLiteral("help"), QStringLiteral("help\n      zeigt diese Hilfe")});
    // --version is listed under its option form, with an example, after every table command and
    // after help.
    entries.append({QStringLiteral("--version"),
                    QStringLiteral("--version\n      zeigt die Version (wie im Fenster \"Über\" von quendo)"),
                    "quendo-admin --version"});
    return entries;
}

// Writes the heading, a blank line, "Befehle:", then one block per help entry; examples are not
// printed.
void printUsage(QTextStream &stream)
{
    // Qt::endl flushes as well as ending the line, so the heading appears at once.
    stream << QStringLiteral("Aufruf: quendo-admin BEFEHL [ARGUMENTE]") << Qt::endl
           << Qt::endl
           << QStringLiteral("Befehle:") << Qt::endl;
    // Only the first line of each usage gets the two-space indent, because the rest follows the
    // embedded newlines: "init VERZEICHNIS ..." appears as "  init VERZEICHNIS ..." while its next
    // line keeps its six spaces, so explanations sit four columns deeper than the call.
    for (const HelpEntry &entry : helpEntries())
        stream << QStringLiteral("  ") << entry.usage << Qt::endl;
}

// The tool's name followed by app::versionText(), the same version text the help entry ties to the
// program's About window.
QString versionLine()
{
    return QStringLiteral("quendo-admin ") + app::versionText();
}

} // namespace quendo::admin
