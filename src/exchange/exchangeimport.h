#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quendo::app {
class CollectedProtocol;
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::exchange {

// An exchange file chosen for the import, with what the summary shows.
struct ImportFile
{
    QString path;
    QByteArray bytes;
    QString beschreibung; // characters 61-100 of the first line
    QString periode;      // month of the first line's voucher date
    QString jahr;         // its year
    int records = 0;      // lines of the file minus 1
};

// The check made when the file is chosen: it must exist and begin with an A
// and a Z record; otherwise the warning and nothing.
std::optional<ImportFile> chooseImportFile(const QString &path, app::Prompts &prompts);

struct ImportOutcome
{
    bool imported = false;
    QString nummer; // of the new register
    QString error;  // the German reason when refused
    int lines = 0;  // line and split records stored
    int accounts = 0;
    int costCentres = 0;
    int costUnits = 0;
};

// Reads a chosen exchange file into a new closed register of the session's
// fiscal year, with its lines and split lines, and inserts or updates the
// accounts, cost centres and cost units it carries. The whole file is
// checked before anything is written, and everything is written in one
// transaction: afterwards either all of it exists or nothing changed. The
// new line tables are made before that transaction; if the process dies
// before the commit, the next import of that number removes them.
class InternImport
{
public:
    InternImport(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                 app::CollectedProtocol &protocol);

    // askToDelete: ask whether the file is to be deleted afterwards.
    ImportOutcome run(const ImportFile &file, bool askToDelete = true,
                      const QDateTime &now = QDateTime::currentDateTime());

private:
    ImportOutcome refuse(const QString &text);
    // Removes the line tables of a register number that has no register row
    // (left by an import that was killed before its commit). Called while
    // the number's counter is held, so no running import owns them.
    void removeLeftovers(const QString &nummer);

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    app::CollectedProtocol &m_protocol;
};

} // namespace quendo::exchange
