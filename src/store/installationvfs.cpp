/*
 * Registers, as SQLite's default VFS, a wrapper around the previous default that moves file names
 * below the installation root to and from a fixed virtual prefix. xFullPathname rewrites a real
 * full path inside the root into the prefixed form, so the names SQLite keeps and derives, such as
 * its journals, carry the prefix. xOpen, xDelete and xAccess turn the prefix back into this
 * process's root before handing on to the base. The remaining methods pass straight to the base.
 * The root is stored once under g_mutex, and the wrapper is registered once, when a usable root is
 * first set.
 */
#include "installationvfs.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quendo::store {

namespace {

// Never a real path: journals name files of the installation below it.
constexpr char kPrefix[] = "/:quendo-installation:";
// The length leaves out the array's terminating null, so strncmp compares only the visible prefix.
constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;

std::mutex g_mutex;
std::string g_root; // canonical, without trailing slash; set once
sqlite3_vfs *g_base = nullptr;
sqlite3_vfs g_vfs;

// Returns a copy taken under the lock, because setInstallationRoot may write g_root from another
// thread.
std::string root()
{
    std::lock_guard lock(g_mutex);
    return g_root;
}

// "/:quendo-installation:/1000/x.DB" -> "<root>/1000/x.DB"
std::string realName(const char *name)
{
    // Names without the prefix pass through unchanged. A null name becomes an empty string.
    if (!name || std::strncmp(name, kPrefix, kPrefixLength) != 0)
        return name ? std::string(name) : std::string();
    // The text after the prefix starts with the slash that xFullPathname left after the root, so
    // root plus rest is an absolute path again.
    return root() + (name + kPrefixLength);
}

// The base keeps the name it opened a file with for the file's life and may
// read URI parameters behind it, so the translated names are made in SQLite's
// own file-name layout and kept for the life of the process (one per file).
const char *keptName(const std::string &real)
{
    // Never destroyed: a connection may still close its file at exit.
    static auto *names = new std::unordered_map<std::string, const char *>;
    // The map is shared by every connection and thread, so lookup and insertion happen under
    // g_mutex.
    std::lock_guard lock(g_mutex);
    auto it = names->find(real);
    if (it == names->end()) {
        const std::string journal = real + "-journal";
        const std::string wal = real + "-wal";
        // Builds the database name followed by its journal and WAL names, with no URI parameters,
        // as SQLite's file-name functions expect. The result is never freed, so the base may keep
        // the pointer.
        it =
            names->emplace(real, sqlite3_create_filename(real.c_str(), journal.c_str(), wal.c_str(), 0, nullptr)).first;
    }
    return it->second;
}

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    // A name without the prefix, including a null name for a temporary file, goes to the base
    // unchanged.
    if (!name || std::strncmp(name, kPrefix, kPrefixLength) != 0)
        return g_base->xOpen(g_base, name, file, flags, outFlags);
    // A prefixed name opens under the real path, using the pointer that keptName holds for the
    // life of the process.
    return g_base->xOpen(g_base, keptName(realName(name)), file, flags, outFlags);
}

int xDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return g_base->xDelete(g_base, realName(name).c_str(), syncDir);
}

int xAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    return g_base->xAccess(g_base, realName(name).c_str(), flags, result);
}

int xFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    // Expands the name through the base first. Only a result strictly below the root then has the
    // root replaced by the prefix. With root /srv/app, /srv/app/1000/x.DB becomes the prefix
    // followed by /1000/x.DB.
    const int rc = g_base->xFullPathname(g_base, realName(name).c_str(), size, out);
    if (rc != SQLITE_OK && rc != SQLITE_OK_SYMLINK)
        return rc;
    const std::string r = root();
    const size_t n = std::strlen(out);
    // The root itself, and a path such as /srv/application that merely starts with the root's
    // characters, keep their real names.
    if (r.empty() || n <= r.size() || std::strncmp(out, r.c_str(), r.size()) != 0 || out[r.size()] != '/')
        return rc;
    const std::string virt = std::string(kPrefix) + (out + r.size());
    // If the virtual name with its terminator does not fit the size bytes of out, the call fails
    // with SQLITE_CANTOPEN rather than truncating.
    if (int(virt.size()) >= size)
        return SQLITE_CANTOPEN;
    std::memcpy(out, virt.c_str(), virt.size() + 1);
    // Returns the base's code, so a SQLITE_OK_SYMLINK result still reaches SQLite.
    return rc;
}

void *xDlOpen(sqlite3_vfs *, const char *name)
{
    return g_base->xDlOpen(g_base, name);
}
void xDlError(sqlite3_vfs *, int n, char *msg)
{
    g_base->xDlError(g_base, n, msg);
}
void (*xDlSym(sqlite3_vfs *, void *h, const char *sym))(void)
{
    return g_base->xDlSym(g_base, h, sym);
}
void xDlClose(sqlite3_vfs *, void *h)
{
    g_base->xDlClose(g_base, h);
}
int xRandomness(sqlite3_vfs *, int n, char *out)
{
    return g_base->xRandomness(g_base, n, out);
}
int xSleep(sqlite3_vfs *, int us)
{
    return g_base->xSleep(g_base, us);
}
int xCurrentTime(sqlite3_vfs *, double *t)
{
    return g_base->xCurrentTime(g_base, t);
}
int xGetLastError(sqlite3_vfs *, int n, char *msg)
{
    return g_base->xGetLastError(g_base, n, msg);
}
int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *t)
{
    return g_base->xCurrentTimeInt64(g_base, t);
}

void registerOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Copies the current default VFS, so fields not replaced below, such as szOsFile and
        // pAppData, stay valid for the file objects the base's xOpen fills.
        g_base = sqlite3_vfs_find(nullptr);
        g_vfs = *g_base;
        // Version 2 keeps SQLite from calling the base's system-call hooks through this wrapper.
        g_vfs.iVersion = 2; // no system-call overrides are passed on
        g_vfs.zName = "quendo";
        g_vfs.pNext = nullptr;
        g_vfs.xOpen = xOpen;
        g_vfs.xDelete = xDelete;
        g_vfs.xAccess = xAccess;
        g_vfs.xFullPathname = xFullPathname;
        g_vfs.xDlOpen = xDlOpen;
        g_vfs.xDlError = xDlError;
        g_vfs.xDlSym = xDlSym;
        g_vfs.xDlClose = xDlClose;
        g_vfs.xRandomness = xRandomness;
        g_vfs.xSleep = xSleep;
        g_vfs.xCurrentTime = xCurrentTime;
        g_vfs.xGetLastError = xGetLastError;
        g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        // The 1 makes this the default VFS, so later connections that name no VFS go through it.
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

} // namespace

void setInstallationRoot(const QString &dir)
{
    // An empty folder, one that canonicalFilePath cannot resolve because it does not exist, and
    // the file-system root are all ignored.
    if (dir.isEmpty())
        return;
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    if (canonical.isEmpty() || canonical == QLatin1String("/"))
        return;
    {
        std::lock_guard lock(g_mutex);
        // The first root wins, and any later call, whatever its folder, changes nothing.
        if (!g_root.empty())
            return;
        // Stored in the local 8-bit file-name encoding, the form that compares with the names
        // SQLite hands to the VFS.
        g_root = QFile::encodeName(canonical).toStdString();
    }
    // Called outside the lock, and call_once keeps registration to a single time even when threads
    // race here.
    registerOnce();
}

QString installationRoot()
{
    // Empty when no root has been set.
    return QFile::decodeName(QByteArray::fromStdString(root()));
}

} // namespace quendo::store
