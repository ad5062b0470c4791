// quendo-admin: the headless companion of quendo for administrators and
// scripts. Every command is one function in its own file (commands.h).

#include "commands.h"
#include "console.h"
#include "reportcommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <functional>

namespace {

struct Command
{
    const char *name;
    const char *usage;
    std::function<int(const QStringList &)> run;
};

QList<Command> commands()
{
    return {
        {"init",
         "init VERZEICHNIS [--admin KÜRZEL] [--password-file DATEI]\n"
         "      legt eine neue Installation an: Vorlagen, Vorlagemandant 9996 und den\n"
         "      ersten Administrator (Kennwort aus der Datei oder per Eingabe)",
         quendo::admin::initCommand},
        {"demo",
         "demo VERZEICHNIS\n"
         "      legt eine Demo-Installation mit dem Mandanten 1000 an (Anmeldung ADMIN/demo);\n"
         "      besteht sie schon, werden nur die Anmeldedaten ausgegeben",
         quendo::admin::demoCommand},
        {"report", quendo::admin::kReportUsage, quendo::admin::reportCommand},
        {"client",
         "client add --dir VERZEICHNIS --enr NUMMER --kbz KURZBEZEICHNUNG [--ja]\n"
         "      legt einen Mandanten mit Verzeichnis und Tabellen an (--ja: in ein\n"
         "      bestehendes Verzeichnis installieren)",
         quendo::admin::clientCommand},
        {"year",
         "year add|switch --dir VERZEICHNIS --client NUMMER --year JJJJ [--ja]\n"
         "      legt ein Geschäftsjahr an oder macht es zum aktuellen Jahr\n"
         "      (--ja beantwortet die Rückfrage beim Wechsel mit Ja)",
         quendo::admin::yearCommand},
        {"register",
         "register add|close|list --dir VERZEICHNIS --client NUMMER [...]\n"
         "      add [--date TT.MM.JJJJ]: legt eine Kasse an (mit --date eröffnet am Datum)\n"
         "      close --number KASSE --date TT.MM.JJJJ [--successor]: schließt die Kasse ab,\n"
         "      mit --successor samt Folgekasse (am 31.12. im nächsten Geschäftsjahr)\n"
         "      list [--year JJJJ] [--mode MODUS]: die Kassen, die die Kassenauswahl anbietet",
         quendo::admin::registerCommand},
        {"backup",
         "backup --dir VERZEICHNIS (--client NUMMER [--to ORDNER] | --all) | --list ARCHIV\n"
         "      sichert die Daten eines Mandanten (oder aller) und gibt den Pfad der\n"
         "      Sicherungsdatei aus; --list zeigt Name, Größe und Datum jeder Datei",
         quendo::admin::backupCommand},
        {"restore",
         "restore --dir VERZEICHNIS --client NUMMER --file ARCHIV --ja\n"
         "      ersetzt die Daten des Mandanten durch die der Sicherungsdatei",
         quendo::admin::restoreCommand},
        {"user",
         "user add|passwd|list|grant --dir VERZEICHNIS [...]\n"
         "      add --kbz KÜRZEL --name NAME [--vorname V] [--bis TT.MM.JJJJ] [--password-file DATEI]\n"
         "      passwd --kbz KÜRZEL [--password-file DATEI]: ohne Datei wird das Kennwort\n"
         "      zweimal ohne Anzeige abgefragt\n"
         "      list: Kürzel, Name, Vorname, gültig bis, Mandanten (nie ein Kennwort)\n"
         "      grant --kbz KÜRZEL --client NUMMER (--profile NAME | --all 1|2): Mandant in\n"
         "      einen freien Platz, Rechte aus dem Profil oder alle auf 1/2",
         quendo::admin::userCommand},
        {"import-accounts",
         "import-accounts --dir VERZEICHNIS --client NUMMER --file DATEI [--ja]\n"
         "      ersetzt Konten, Kostenstellen und Kostenträger des Mandanten durch die der\n"
         "      Importdatei (--ja beantwortet die Rückfrage bei vorhandenen Daten mit Ja)",
         quendo::admin::importAccountsCommand},
        {"lines",
         "lines import|list --dir VERZEICHNIS --client NUMMER --register KASSE [--file DATEI.csv]\n"
         "      import: erfasst die Zeilen der Datei (Kopfzeile Belegdatum;Belegnummer;EA;Brutto;\n"
         "      MWSTSCHL;KTONR;KSTNR;KTR;Buchungstext) mit allen Prüfungen und speichert sie;\n"
         "      list: die Kassenzeilen der Kasse und zuletzt der Saldo",
         quendo::admin::linesCommand},
    };
}

void printUsage(QTextStream &stream)
{
    stream << QStringLiteral("Aufruf: quendo-admin BEFEHL [ARGUMENTE]") << Qt::endl
           << Qt::endl
           << QStringLiteral("Befehle:") << Qt::endl;
    for (const Command &c : commands())
        stream << QStringLiteral("  ") << QString::fromUtf8(c.usage) << Qt::endl;
    stream << QStringLiteral("  help") << Qt::endl << QStringLiteral("      zeigt diese Hilfe") << Qt::endl;
}

// Run from cron, ssh or as root, Qt remarks on the environment (a missing
// runtime folder, fonts): a command-line tool prints only its own messages,
// which go through out() and err(). Only a fatal message is still shown.
void keepQtQuiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(&keepQtQuiet);
    // Reports draw text, which needs the GUI library but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quendo-admin"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    if (args.isEmpty()) {
        printUsage(quendo::admin::err());
        return quendo::admin::kExitUsage;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printUsage(quendo::admin::out());
        return quendo::admin::kExitOk;
    }
    for (const Command &c : commands()) {
        if (name == QLatin1String(c.name))
            return c.run(args);
    }
    quendo::admin::err() << QStringLiteral("Unbekannter Befehl: ") << name << Qt::endl << Qt::endl;
    printUsage(quendo::admin::err());
    return quendo::admin::kExitUsage;
}
