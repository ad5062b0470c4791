#include "usersearch.h"

#include "store/query.h"

namespace quendo::users {

QStringList userSearchSql()
{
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
        row.bis = query.fieldByName(QStringLiteral("BIS")).asString();
        for (int i = 1; i <= 5; ++i) {
            const QString enr = query.fieldByName(QStringLiteral("F%1").arg(i)).asString();
            if (!enr.isEmpty())
                row.clients.append(enr);
        }
        row.lastChange = query.fieldByName(QStringLiteral("LASTCHANGE")).asString();
        rows.append(row);
    }
    query.close();
    return rows;
}

} // namespace quendo::users
