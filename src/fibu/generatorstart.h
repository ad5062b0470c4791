#pragma once

#include "common/privatefolder.h"

#include <QString>
#include <QStringList>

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
    // Waiting starters only: the generator ran and failed, with its German
    // reason; output is what it printed (the path of its file).
    bool failed = false;
    QString message;
    QString output;
};

// Starts a generator: the program leaves it running, scripts wait for it.
class GeneratorStarter
{
public:
    virtual ~GeneratorStarter() = default;
    virtual GeneratorResult start(const GeneratorCall &call) = 0;
};

// As a separate process with an argument list, never through a shell.
class ProcessGeneratorStarter : public GeneratorStarter
{
public:
    explicit ProcessGeneratorStarter(bool wait) : m_wait(wait) {}
    GeneratorResult start(const GeneratorCall &call) override;

private:
    bool m_wait;
};

} // namespace quendo::fibu
