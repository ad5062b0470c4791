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
// While one lives, this thread works on the table files even with a server
// set (the server's connection and its transaction stay as they are): for
// copying an installation between the two.
class TableFilesOnly
{
public:
    TableFilesOnly();
    ~TableFilesOnly();
    TableFilesOnly(const TableFilesOnly &) = delete;
    TableFilesOnly &operator=(const TableFilesOnly &) = delete;

private:
    bool m_before;
};

// Connects to the server now, so a wrong setting shows at the start and not
// at the first table; StoreError (Io) when it cannot. Nothing without one.
void connectDatabase();

// The schema that holds the tables of dir on the server: "quendo" for the
// installation folder itself, otherwise the folder's path below it (or its
// absolute path outside it) made into a name, with a short hash that keeps
// different folders apart.
QString serverSchemaOf(const QString &dir);

} // namespace quendo::store
