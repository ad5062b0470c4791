#pragma once

#include <QString>

#include <exception>

namespace quendo::app {

class Prompts;
class SysLog;

// Class name and text of an error, for the protocol and the error box.
struct ErrorDescription
{
    QString className;
    QString text;
    QString detail; // technical detail for the protocol only (a store error's engine text)
};

// Describes the exception in flight (a store error by its German text).
ErrorDescription describeError(std::exception_ptr error);

// An error nobody handled: the protocol line "SYSTEMFEHLER -> Modul (module)
// meldet <class> <text>" and an error box with the text. The program goes on.
void reportUnhandledError(SysLog &sysLog, Prompts &prompts, const QString &module, const ErrorDescription &error);

} // namespace quendo::app
