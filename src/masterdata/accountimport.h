#pragma once

#include "app/bookinglock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace quendo::app {
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::masterdata {

// One line of the account import file. Columns are counted in characters:
// 1-2 kind, 3-12 number, 13-39 short name, 40-99 name, 100-119 second
// name, 120-124 the flags blocked, deleted, profit and loss, cost centre
// required, cost unit required. A flag is false only for "N"; a blank or a
// column the line does not reach means true.
struct ImportedAccount
{
    enum class Target { Konten, Kst, Ktr };

    int lineNumber = 0;
    QString kind;
    qint64 number = 0;
    QString kbz;
    QString lbz1;
    QString lbz2;
    bool gesperrt = true;
    bool geloescht = true;
    bool guv = true;
    bool kst = true;
    bool l1 = true;

    // "09" cost centres, "10" cost units, any other kind an account.
    Target target() const;
};

// The file's text: UTF-8 when the bytes are valid UTF-8, else Windows-1252,
// which accounting programs on other systems usually write.
QString decodeImportFile(const QByteArray &bytes);

// The lines of the text without their line ends; blank lines at the end
// (the file's last line end, an editor's trailing blanks) are no lines.
QStringList importLines(const QString &text);

// Whether the lines are an account file at all: at least two lines, and the
// twelfth character of the second is a digit.
bool looksLikeAccountFile(const QStringList &lines);

// The columns of one line; nothing when its number column is not a whole
// number. Padding blanks at the end of a text column are dropped.
std::optional<ImportedAccount> parseAccountLine(const QString &line, int lineNumber);

// Replaces the client's accounts, cost centres and cost units with the
// contents of an import file, holding the client's booking lock meanwhile.
// The whole file is read and checked before anything is changed (a file cut
// short in its last line is refused, and so is a file without a number that
// lines of the current fiscal year use and the lists hold); the three
// tables are then emptied and refilled in one transaction, so a failure or
// an interruption leaves them as they were.
class AccountImport
{
public:
    // The progress display: shown with a text and its number of steps,
    // advanced one step at a time, closed. Each part may be left empty.
    struct Progress
    {
        std::function<void(const QString &text, int steps)> show;
        std::function<void()> step;
        std::function<void()> close;
    };
    // The file the user chose; empty when none.
    using FileChoice = std::function<QString()>;

    AccountImport(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, FileChoice chooseFile,
                  Progress progress = {}, app::BookingLock::StationId stationId = {});

    // Runs the import from the fiscal-year check to the end line. True when
    // the tables were refilled. A store error is rethrown after the lock is
    // released; the tables are then unchanged.
    bool run();

    // Rows deleted per table and accounts present after a successful run.
    int deletedKonten() const { return m_deleted[0]; }
    int deletedKst() const { return m_deleted[1]; }
    int deletedKtr() const { return m_deleted[2]; }
    int importedKonten() const { return m_importedKonten; }

private:
    enum class Outcome { Imported, Stopped, StoppedWithoutEndLine };
    Outcome runLocked();
    bool tablesPresent();
    std::optional<QVector<ImportedAccount>> readFile(const QString &path);
    bool keepsBookedNumbers(const QVector<ImportedAccount> &accounts);
    void replaceTables(const QVector<ImportedAccount> &accounts);
    void refuseFile(const QString &protocolLine, const QString &warning);

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    FileChoice m_chooseFile;
    Progress m_progress;
    app::BookingLock::StationId m_stationId;
    int m_deleted[3] = {0, 0, 0};
    int m_importedKonten = 0;
};

} // namespace quendo::masterdata
