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
int demoCommand(const QStringList &args);
int clientCommand(const QStringList &args);
int yearCommand(const QStringList &args);
int registerCommand(const QStringList &args);
int backupCommand(const QStringList &args);
int restoreCommand(const QStringList &args);
int userCommand(const QStringList &args);
int importAccountsCommand(const QStringList &args);
int linesCommand(const QStringList &args);
int updateCommand(const QStringList &args);

} // namespace quendo::admin
