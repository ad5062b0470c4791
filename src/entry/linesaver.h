#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>

namespace quendo::app {
class SysLog;
}

namespace quendo::store {
class MemTable;
class Session;
}

namespace quendo::entry {

class LineTable;
class PendingSplits;

// What one save writes.
struct SaveRequest
{
    QString clientDir;
    QString registerTable; // Kasse_Kassen<Jahr>.DB
    QString nummer;
    QString templateDir;                   // where missing line tables are copied from
    QString userKbz;                       // named in the protocol when a table is created
    store::Session *session = nullptr;     // whose changes the journal records
    LineTable *lines = nullptr;            // null: only the templates
    const PendingSplits *splits = nullptr; // split lines confirmed since the last save
    store::MemTable *templates = nullptr;  // null: no templates
    qint64 voucherCounter = 0;             // updated with each line's number
    double saldo = 0.0;
    qint64 fiscalYear = 0;
    QDateTime now;
    // Filled by the save: the INTNR each new line got, by the line's row id
    // in the line table.
    QHash<qint64, qint64> savedKeys;
};

// Writes the lines of an entry run back: deleted lines (with their split
// lines) removed, the others updated or appended, the pending split lines
// stored, the register row's counter, balance and stamp set, new templates
// appended, all in one transaction. A booking or split table that does not
// exist yet is made just before the transaction and removed again when the
// transaction does not commit. A failure throws the store's error and leaves
// every file as it was; stage() then says where it stopped.
class LineSaver
{
public:
    using Progress = std::function<void(int done, int total)>;

    LineSaver(app::SysLog &sysLog, Progress progress);

    void run(SaveRequest &request);
    const QString &stage() const { return m_stage; }

private:
    void write(SaveRequest &request);

    app::SysLog &m_sysLog;
    Progress m_progress;
    QString m_stage;
};

} // namespace quendo::entry
