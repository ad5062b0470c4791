#pragma once

#include <QString>

#include <sys/types.h>

namespace quendo::common {

// The program folder is shared by the workstation users of one group: its
// files are read and written by that group and by nobody else.
inline constexpr mode_t kSharedFileMode = 0660;
inline constexpr mode_t kSharedFolderMode = 0770;
// Archives and exports are read by the group but never changed in place.
inline constexpr mode_t kArchiveFileMode = 0640;

// Creates a new file (O_CREAT | O_EXCL, never through a symbolic link) with
// exactly mode, whatever the process umask, in the group of its folder
// where the user may give it that group. flags are added to O_CLOEXEC.
// Returns the descriptor, or -1 with errno set.
int createFile(const QString &path, int flags, mode_t mode);

// Opens a file that several processes share (lock files), creating it when
// missing; a file this user owns gets mode and the folder's group. Never
// follows a symbolic link. -1 with errno set on failure.
int openSharedFile(const QString &path, int flags, mode_t mode);

// Gives a file another library created (the database engine, a save file)
// mode and the group of its folder. Refuses a symbolic link.
bool applyFileMode(const QString &path, mode_t mode);

// Creates dir and its missing parents with mode; a parent's set-group-id bit
// is passed on, so every new file keeps the program folder's group. True
// when dir is a folder (not a link) afterwards.
bool makeFolders(const QString &dir, mode_t mode = kSharedFolderMode);

// Writes all size bytes to fd (short writes and interrupts continued).
bool writeFully(int fd, const char *data, qint64 size);

// Whether path itself is a symbolic link.
bool isSymbolicLink(const QString &path);

} // namespace quendo::common
