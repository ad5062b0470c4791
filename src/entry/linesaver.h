#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace quendo::app {
class SysLog;
}

namespace quendo::store {
class MemTable;
}

namespace quendo::entry {

class LineTable;

// What one save writes.
struct SaveRequest
{
    QString clientDir;
    QString registerTable; // Kasse_Kassen<Jahr>.DB
    QString nummer;
    LineTable *lines = nullptr;           // null: only the templates
    store::MemTable *templates = nullptr; // null: no templates
    qint64 voucherCounter = 0;            // updated with each line's number
    double saldo = 0.0;
    qint64 fiscalYear = 0;
    QDateTime now;
};

// Writes the lines of an entry run back: deleted lines (with their split
// lines) removed, the others updated or appended, the register row's
// counter, balance and stamp set, new templates appended, all in one
// transaction. A failure throws the store's error and leaves every file as
// it was; stage() then says where it stopped.
class LineSaver
{
public:
    using Progress = std::function<void(int done, int total)>;

    LineSaver(app::SysLog &sysLog, Progress progress);

    void run(SaveRequest &request);
    const QString &stage() const { return m_stage; }

private:
    app::SysLog &m_sysLog;
    Progress m_progress;
    QString m_stage;
};

} // namespace quendo::entry
