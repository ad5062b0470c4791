#pragma once

#include <QString>

namespace quendo::test {

// The demo installation (client 1000, fiscal year 2024, lines entered on
// 15.03.2024), built once per test process and only read by the tests.
struct AuditDemo
{
    QString programDir;
    QString clientDir;
};
const AuditDemo &auditDemo();

inline constexpr const char *kDemoYear = "2024";

} // namespace quendo::test
