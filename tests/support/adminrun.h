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

} // namespace quendo::test
