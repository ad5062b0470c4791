#pragma once

#include "fielddef.h"

#include <QString>
#include <QStringList>

namespace quendo::store {

// Operations on whole tables. A table "Name.DB" consists of every file in its
// directory whose name starts with "Name." (the database file, its journal and
// its row-lock file). Names are matched without regard to letter case.

// Actual path of an existing file in dir whose name equals name ignoring case;
// dir + "/" + name when there is none.
QString resolvePath(const QString &dir, const QString &name);
bool tableExists(const QString &dir, const QString &tableName);

// Creates the table file from field and index definitions. An existing table
// of this program is replaced; any other existing file is refused and kept.
void createTable(const QString &dir, const QString &tableName, const TableDef &def);
void deleteTable(const QString &dir, const QString &tableName);
void renameTable(const QString &dir, const QString &oldName, const QString &newName);
// Copies every file matching mask ("Kasse_KTR.*", "Kasse*.*", "*.*"; "*" and
// "?" wildcards, letter case ignored) from one folder to another, replacing
// files of the same name. Returns the names copied.
QStringList copyTables(const QString &fromDir, const QString &toDir, const QString &mask = QStringLiteral("*.*"));

// Structure of an existing table file.
TableDef readTableDef(const QString &dir, const QString &tableName);

} // namespace quendo::store
