#pragma once

#include "fielddef.h"

#include <QRegularExpression>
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
// of this program is replaced in one step (built aside, then renamed over
// it), so a failure leaves it as it was; the replacement is refused with
// RecordLocked while a row of it is in edit. Any other existing file is
// refused and kept.
void createTable(const QString &dir, const QString &tableName, const TableDef &def);
void deleteTable(const QString &dir, const QString &tableName);
void renameTable(const QString &dir, const QString &oldName, const QString &newName);
// Copies every file matching mask ("Kasse_KTR.*", "Kasse*.*", "*.*"; "*" and
// "?" wildcards, letter case ignored) from one folder to another, replacing
// files of the same name each in one step, as createTable does. Lock files
// and journals are not copied. Returns the names copied.
QStringList copyTables(const QString &fromDir, const QString &toDir, const QString &mask = QStringLiteral("*.*"));

// The names a mask such as "Kasse*.*" stands for ("*" and "?", letter case ignored).
QRegularExpression tableMask(const QString &mask);

// Structure of an existing table file.
TableDef readTableDef(const QString &dir, const QString &tableName);

} // namespace quendo::store
