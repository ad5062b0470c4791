#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace quendo::admin {

// One subcommand of quendo-admin. The table of these is the only place a
// command, its options and its description are written down: `help`, the
// dispatcher and the manual page all read it, so they cannot drift apart.
struct Command
{
    const char *name;
    // First line: the call with its options; further lines: what it does.
    const char *usage;
    std::function<int(const QStringList &)> run;
    // A complete call for the manual page; may be left out.
    const char *example = nullptr;
};

const QList<Command> &commandTable();

// Every entry of the help in its order: the commands, then `help` and
// `--version`.
struct HelpEntry
{
    QString name;
    QString usage;
    const char *example = nullptr;
};
QList<HelpEntry> helpEntries();

// The text of `quendo-admin help`.
void printUsage(QTextStream &stream);

// "quendo-admin 1.0.0 Build 1": the version the about box of quendo shows.
QString versionLine();

} // namespace quendo::admin
