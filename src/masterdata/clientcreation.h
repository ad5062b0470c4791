#pragma once

#include <QString>

#include <functional>

namespace quendo::app {
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::masterdata {

// The rules of the new-client assistant without its pages: checking number and
// short name (CheckENR) and creating the client's row, folder and tables
// (CreateAllFiles).
class ClientCreation
{
public:
    enum class Focus { None, Number, ShortName };
    // Tables copied so far and in all, for the progress box.
    using Progress = std::function<void(int done, int total)>;

    ClientCreation(const app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog);

    // What the number field keeps of typed text: every character from U+0020
    // to U+00FF that is not a digit is dropped.
    static QString filterNumberInput(const QString &typed);
    // A client number names a folder of the program directory: digits only.
    static bool isValidNumber(const QString &enr);

    // Warnings in the order of the checks; both uniqueness warnings can come
    // one after the other. Returns the field that gets the focus (None = valid).
    Focus CheckENR(const QString &enr, const QString &kbz);

    // Appends the client row when it is missing, then CreateAllFiles.
    // Failures are reported to the user and the protocol; the client row stays.
    // Returns true when the client's tables are in place.
    bool createClient(const QString &enr, const QString &kbz, const Progress &progress = {});
    bool CreateAllFiles(const QString &enr, const QString &kbz, const Progress &progress = {});

private:
    bool copyTemplates(const QString &source, const QString &target, const Progress &progress);
    void appendOptionsRow(const QString &target, const QString &enr);
    bool finalCheck(const QString &target);
    bool templatesFailed(const QString &target);

    const app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
};

} // namespace quendo::masterdata
