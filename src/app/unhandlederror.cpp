/*
 * Turns an exception into a class name, text and detail, then reports it as a system error in the
 * protocol and in an error box. describeError has to be called with the exception in flight, and
 * its result goes to reportUnhandledError.
 */
#include "unhandlederror.h"

#include "prompts.h"
#include "syslog.h"

#include "store/storeerror.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace quendo::app {

namespace {

QString demangled(const std::type_info &type)
{
    int status = 0;
    // The buffer that __cxa_demangle allocates is released with std::free when the unique_ptr goes
    // out of scope.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    // If demangling fails, the raw name from type_info is used instead.
    return QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

} // namespace

ErrorDescription describeError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const store::StoreError &e) {
        return {QStringLiteral("StoreError"), e.text(), e.detail()};
    } catch (const std::exception &e) {
        return {demangled(typeid(e)), QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {QStringLiteral("Exception"), QStringLiteral("Unbekannter Fehler")};
    }
}

void reportUnhandledError(SysLog &sysLog, Prompts &prompts, const QString &module, const ErrorDescription &error)
{
    // Example: "SYSTEMFEHLER -> Modul (Kasse) meldet StoreError <text> [<detail>]", where the
    // bracket part is left off when the detail is empty.
    sysLog.WriteSysLogFile(QStringLiteral("SYSTEMFEHLER -> Modul (") + module + QStringLiteral(") meldet ") +
                           error.className + QLatin1Char(' ') + error.text +
                           (error.detail.isEmpty() ? QString() : QStringLiteral(" [") + error.detail + QLatin1Char(']')));
    // The box shows only the text, and it is shown whether or not the protocol line was written.
    prompts.error(error.text);
}

} // namespace quendo::app
