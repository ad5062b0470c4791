// quendo-admin: the headless companion of quendo for administrators and
// scripts. Every command is one function in its own file (commands.h).

#include "commands.h"
#include "console.h"

#include <QCoreApplication>
#include <QString>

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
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
