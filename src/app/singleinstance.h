#pragma once

#include <QString>

namespace quendo::app {

// Keeps a second copy of the program from starting for the same user on this
// computer: an exclusive flock on a lock file, held for the life of the
// process. The kernel drops the lock when the process ends in any way, so a
// crashed copy never blocks the next start.
class SingleInstanceGuard
{
public:
    virtual ~SingleInstanceGuard() = default;
    // True when this process is the only one (and now holds the lock).
    virtual bool acquire() = 0;
};

class FlockInstanceGuard : public SingleInstanceGuard
{
public:
    // The lock file; by default "Pallaro.lock" in the user's runtime folder.
    explicit FlockInstanceGuard(QString lockFilePath = defaultLockFilePath());
    ~FlockInstanceGuard() override;
    FlockInstanceGuard(const FlockInstanceGuard &) = delete;
    FlockInstanceGuard &operator=(const FlockInstanceGuard &) = delete;

    bool acquire() override;
    const QString &lockFilePath() const { return m_path; }

    static QString defaultLockFilePath();

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace quendo::app
