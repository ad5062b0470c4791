#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace quendo::store {
class Query;
}

namespace quendo::users {

// One user as the user search lists it. Deliberately without the password
// field: the search never reads it.
struct UserListRow
{
    qint64 intNr = 0;
    QString name;
    QString vorname;
    QString kbz;
    QString bis; // dd.mm.yyyy
    QStringList clients; // every granted slot: F1..F5, then F6..F25 of Kasse_User2.DB
    QString lastChange;
};

// The query of the user search, four lines over Kasse_USER.DB ordered by the
// short name.
QStringList userSearchSql();

// Opens the user search over the program directory (read-only).
void openUserSearch(store::Query &query, const QString &programDir);

// Every user of the program directory, read-only. StoreError when the table
// is missing or unreadable.
QVector<UserListRow> searchUsers(const QString &programDir);

} // namespace quendo::users
