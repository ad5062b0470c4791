#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace quendo::common {

// A file that appears under its name only complete and on the disk: it is
// written under a temporary name in the target's folder, flushed, and then
// renamed into place; the folder entry is flushed too. Whatever fails on the
// way leaves the target as it was, and the temporary file goes with the
// object unless it was committed.
class AtomicFile
{
public:
    // Creates the temporary file with exactly mode (see createFile).
    AtomicFile(const QString &target, mode_t mode);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }
    // Flushes the file to the disk and closes it; the commits below do it
    // when it is not done yet.
    bool finish();
    // Renames the file over the target.
    bool commit();
    // Gives the file the name path only while no file has
    // that name (another workstation may take it meanwhile): error() is
    // EEXIST then, and the file stays for another name.
    bool commitAsNew(const QString &path);

    // errno of the first failure, 0 while none happened.
    int error() const { return m_error; }
    QString errorText() const;
    const QString &target() const { return m_target; }

private:
    bool fail(int error);

    QString m_target;
    QString m_temp;
    int m_fd = -1;
    int m_error = 0;
    bool m_flushed = false;
    bool m_done = false;
};

// Writes data to path as a whole through an AtomicFile.
bool writeFileAtomically(const QString &path, const QByteArray &data, mode_t mode);

// Writes data to a file path that must not exist yet (never replaced, never
// through a symbolic link); a failure leaves no file behind.
bool writeNewFile(const QString &path, const QByteArray &data, mode_t mode);

// Renames a finished file over to and flushes the folder entry, so the
// target is the old file or the new one, never none. errno on failure.
bool renameOver(const QString &from, const QString &to);

// Gives a finished file the name to only if no file has it (hard link, or
// on a file system without hard links a rename after checking the name is
// free). errno is EEXIST when the name is taken.
bool giveNewName(const QString &from, const QString &to);

// Flushes a folder's entries (after a rename into it) to the disk.
bool syncFolder(const QString &dir);

} // namespace quendo::common
