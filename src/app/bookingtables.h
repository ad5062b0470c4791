#pragma once

#include <QString>

namespace quendo::app {

// Makes table tableName in targetDir as a copy of the template table
// templateName of templateDir (all its files). The template is copied and
// renamed in a staging folder beside the target first, so that a table of the
// template's name in targetDir is never touched and two workstations creating
// tables from one template at once do not take each other's copy.
// Returns false, changing nothing, when tableName already exists there.
// A table of that name put aside by a register deletion that was cut short
// (see asideTableName) is put back instead of a new copy: its register row
// still asks for it, so its lines must not be replaced by an empty table.
// Store errors (template missing, no rights) are passed on.
bool copyTemplateTable(const QString &templateDir, const QString &templateName, const QString &targetDir,
                       const QString &tableName);

// A new line table (booking table, split table or saved split) from the
// booking template Kasse_Buchungen: copyTemplateTable with that template.
bool copyBookingTemplate(const QString &templateDir, const QString &targetDir, const QString &tableName);

// Hidden name in the same folder under which a register deletion keeps a line
// table until the register row is gone.
QString asideTableName(const QString &tableName);

} // namespace quendo::app
