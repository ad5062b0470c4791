#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quendo::test {

// One run of the real quendo-admin binary built beside the tests.
struct AdminRun
{
    int exitCode = -1; // -1 when it crashed or did not finish
    QString out;
    QString err;
};

struct AdminRunOptions
{
    QString home;         // HOME and XDG_CONFIG_HOME below it, when set
    QByteArray input;     // written to its standard input
    bool likeCron = false; // no runtime folder, no display, no platform plugin chosen
};

QString adminExecutable();
AdminRun runAdmin(const QStringList &arguments, const AdminRunOptions &options = {});

// The demo installation quendo-admin makes in HOME/quendo: the program
// folder, client 1000's folder and the number of its one register; error
// says what went wrong, empty when it worked.
struct DemoInstallation
{
    QString dir;
    QString clientDir;
    QString nummer;
    QString error;
};

DemoInstallation makeDemoInstallation(const QString &home);

} // namespace quendo::test
