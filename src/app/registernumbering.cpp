#include "registernumbering.h"

#include "store/storeerror.h"
#include "store/table.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QThread>

namespace quendo::app {

namespace {

namespace tables = store::tables;

// A register is created in well under a second; a row held longer than this
// belongs to a workstation that is stuck in an edit and the user should hear of it.
constexpr int kLockAttempts = 60;
constexpr int kLockWaitMs = 50;

} // namespace

void editWaitingForLock(store::Table &table)
{
    for (int attempt = 1;; ++attempt) {
        try {
            table.edit();
            return;
        } catch (const store::StoreError &e) {
            if (e.kind() != store::StoreError::Kind::RecordLocked || attempt >= kLockAttempts)
                throw;
        }
        QThread::msleep(kLockWaitMs);
    }
}

RegisterCounter drawRegisterCounter(const QString &clientDir, const QString &year, store::Session *storeSession)
{
    RegisterCounter result;
    if (!store::tableExists(clientDir, tables::kGesch)) {
        result.status = RegisterCounter::Status::GeschMissing;
        return result;
    }
    store::Table gesch(storeSession);
    gesch.setDirectory(clientDir);
    gesch.setTableName(tables::kGesch);
    gesch.open();
    return drawRegisterCounter(gesch, year);
}

RegisterCounter drawRegisterCounter(store::Table &gesch, const QString &year)
{
    RegisterCounter result;
    if (year.isEmpty() || !gesch.locate(QStringLiteral("Jahr"), {year})) {
        result.status = RegisterCounter::Status::YearMissing;
        return result;
    }

    editWaitingForLock(gesch);
    try {
        // Read inside the edit: the row was re-read under its lock.
        const store::Field journalseite = gesch.fieldByName(QStringLiteral("Journalseite"));
        qint64 counter = journalseite.isNull() ? 1 : journalseite.asInteger() + 1;
        const qint64 i1 = gesch.fieldByName(QStringLiteral("I1")).asInteger();
        if (i1 > counter)
            counter = i1;
        gesch.fieldByName(QStringLiteral("Journalseite")).setInteger(counter);
        gesch.post();
        result.counter = counter;
    } catch (...) {
        gesch.cancel();
        throw;
    }
    if (gesch.fieldByName(QStringLiteral("I2")).asInteger() < result.counter)
        result.status = RegisterCounter::Status::Exhausted;
    return result;
}

QString registerNummer(const QDate &date, qint64 counter)
{
    return date.toString(QStringLiteral("yyMMdd")) + QString::number(counter).rightJustified(4, QLatin1Char('0'));
}

} // namespace quendo::app
