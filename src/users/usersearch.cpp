/*
 * Lists every user of a program directory without editing anything. A query over Kasse_USER.DB
 * ordered by short name yields the rows and their filled slots F1..F5. addFurtherSlots() then
 * reads Kasse_User2.DB and appends each user's filled slots F6..F25. Empty slots are skipped, so
 * the client list keeps the slot order but not the slot numbers.
 */
#include "usersearch.h"

#include "usermaster.h"

#include "store/query.h"
#include "store/store.h"
#include "store/tables.h"

#include <QHash>

namespace quendo::users {

QStringList userSearchSql()
{
    // The fragments carry their own separating commas and spaces, so joined they form one
    // statement. PASS is not selected.
    return {
        QStringLiteral("select INTNR,NAME,VORNAME,KBZ,BIS,"),
        QStringLiteral("AKTIV,LASTMAND,LASTSTAT,QUALIFIKATION,"),
        QStringLiteral("F1,F2,F3,F4,F5,LASTCHANGE from Kasse_USER.DB"),
        QStringLiteral(" order by KBZ"),
    };
}

void openUserSearch(store::Query &query, const QString &programDir)
{
    query.setDirectory(programDir);
    query.setSql(userSearchSql());
    query.open();
}

namespace {

// Slots 6 to 25 live in Kasse_User2.DB, one row per user (USERID = INTNR).
void addFurtherSlots(const QString &programDir, QVector<UserListRow> &rows)
{
    // Without the slot table, each user lists only F1..F5.
    if (!store::tableExists(programDir, store::tables::kUser2))
        return;
    store::Table slotRows;
    slotRows.setDirectory(programDir);
    slotRows.setTableName(store::tables::kUser2);
    slotRows.open();
    QHash<qint64, QStringList> further;
    for (slotRows.first(); !slotRows.eof(); slotRows.next()) {
        // Slots are grouped by USERID. If two rows share a user, the second row's slots follow the
        // first row's.
        QStringList &clients = further[slotRows.fieldByName(QStringLiteral("USERID")).asInteger()];
        for (int i = kSlotsInUserRow + 1; i <= kClientSlots; ++i) {
            const QString enr = slotRows.fieldByName(QStringLiteral("F%1").arg(i)).asString();
            // Empty slots are left out: a user with F6 and F9 filled gets two entries here.
            if (!enr.isEmpty())
                clients.append(enr);
        }
    }
    for (UserListRow &row : rows)
        row.clients += further.value(row.intNr);
}

} // namespace

QVector<UserListRow> searchUsers(const QString &programDir)
{
    store::Query query;
    openUserSearch(query, programDir);
    QVector<UserListRow> rows;
    for (query.first(); !query.eof(); query.next()) {
        UserListRow row;
        row.intNr = query.fieldByName(QStringLiteral("INTNR")).asInteger();
        row.name = query.fieldByName(QStringLiteral("NAME")).asString();
        row.vorname = query.fieldByName(QStringLiteral("VORNAME")).asString();
        row.kbz = query.fieldByName(QStringLiteral("KBZ")).asString();
        // BIS is taken as text as the query delivers it, without date parsing.
        row.bis = query.fieldByName(QStringLiteral("BIS")).asString();
        for (int i = 1; i <= kSlotsInUserRow; ++i) {
            const QString enr = query.fieldByName(QStringLiteral("F%1").arg(i)).asString();
            if (!enr.isEmpty())
                row.clients.append(enr);
        }
        row.lastChange = query.fieldByName(QStringLiteral("LASTCHANGE")).asString();
        rows.append(row);
    }
    // The query is closed before the slot table is read.
    query.close();
    addFurtherSlots(programDir, rows);
    return rows;
}

} // namespace quendo::users
