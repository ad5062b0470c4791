#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quendo::app {
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::masterdata {

// Creates the register an import from another installation fills: a row in
// the current fiscal year's register table, opened on anfang (dd.mm.yyyy),
// with its booking table. The register defaults of a new register do not
// apply; its counter is drawn without a range check. The new number becomes
// the session's current register and is returned; empty when the fiscal-year
// or client table is missing (after the warning and protocol line).
QString KasseAnlegen(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, const QString &anfang,
                     const QDateTime &now = QDateTime::currentDateTime());

} // namespace quendo::masterdata
