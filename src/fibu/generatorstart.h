#pragma once

#include "common/privatefolder.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quendo::fibu {

// Environment variable through which a started generator learns the private
// directory holding TTMP<client>/FIBU_KASBu.DB (the argument line has no room
// for it).
inline constexpr QLatin1String kPrivateDirVariable = common::kPrivateDirVariable;
// The exported register's number and description (file name and label of
// the DATEV batch).
inline constexpr QLatin1String kRegisterVariable{"QUENDO_FIBU_KASSE"};
inline constexpr QLatin1String kRegisterTextVariable{"QUENDO_FIBU_KASSE_TEXT"};
inline constexpr QLatin1String kUserVariable{"QUENDO_FIBU_BENUTZER"};

struct GeneratorCall
{
    QString program;
    QStringList arguments;
    QString workingDirectory; // the program directory
    QString privateDir;
    QString nummer;
    QString beschreibung;
    QString user;
};

struct GeneratorResult
{
    bool started = false;
    // The generator ran and failed (exit status not 0), with its own German
    // reason; output is what it printed (the path of its file); notes what
    // it said on stderr although it succeeded.
    bool failed = false;
    QString message;
    QString output;
    QString notes;

    bool succeeded() const { return started && !failed; }
};

// Runs a generator to its end: the books are flagged only after it wrote its
// file.
class GeneratorStarter
{
public:
    virtual ~GeneratorStarter() = default;
    virtual GeneratorResult start(const GeneratorCall &call) = 0;
};

// As a separate process with an argument list, never through a shell. While
// it runs, idle is called now and then (the screen repaints its progress).
class ProcessGeneratorStarter : public GeneratorStarter
{
public:
    explicit ProcessGeneratorStarter(std::function<void()> idle = {}) : m_idle(std::move(idle)) {}
    GeneratorResult start(const GeneratorCall &call) override;

private:
    std::function<void()> m_idle;
};

} // namespace quendo::fibu
