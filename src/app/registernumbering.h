#pragma once

#include <QDate>
#include <QString>

namespace quendo::store {
class Session;
class Table;
} // namespace quendo::store

namespace quendo::app {

// Outcome of drawing the next register counter of a fiscal year.
struct RegisterCounter
{
    enum class Status {
        Drawn,        // counter holds the new value, stored in Journalseite
        GeschMissing, // Kasse_Gesch.DB is not in the client directory
        YearMissing,  // the fiscal year has no row there
        Exhausted,    // the counter passed I2; Journalseite keeps the tried value
    };
    Status status = Status::Drawn;
    qint64 counter = 0;
};

// Reads and writes the counter of the fiscal year's row in one edit, so that
// the row lock serialises workstations drawing at the same moment. A row held
// by another workstation is waited for a few seconds before the lock error is
// passed on.
RegisterCounter drawRegisterCounter(const QString &clientDir, const QString &year,
                                    store::Session *storeSession = nullptr);
// The same through an open handle of Kasse_Gesch.DB, which it moves to the
// year's row.
RegisterCounter drawRegisterCounter(store::Table &gesch, const QString &year);

// Puts the table's current row in edit, waiting a few seconds for a row lock
// another workstation holds before its lock error is passed on.
void editWaitingForLock(store::Table &table);

// "2403150001": YYMMDD of the date followed by the counter, left-filled with
// zeros to at least four digits.
QString registerNummer(const QDate &date, qint64 counter);

} // namespace quendo::app
