#pragma once

#include <QString>

namespace quendo::store {

// Where the tables of this process live. Empty: table files in the folders
// (the default). Otherwise a libpq connection string or "service=NAME": every
// table is kept on that PostgreSQL server, one schema per folder of the
// installation, and the rest of the program does not notice the difference.
// Set once per process, before the first table is touched (after
// setInstallationRoot, which decides the schema names).
void setDatabase(const QString &connection);
QString database();
bool onServer();

// The schema that holds the tables of dir on the server: "quendo" for the
// installation folder itself, otherwise the folder's path below it (or its
// absolute path outside it) made into a name, with a short hash that keeps
// different folders apart.
QString serverSchemaOf(const QString &dir);

} // namespace quendo::store
