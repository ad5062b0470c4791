/*
 * Checks the file-lock single-instance guard with two holders of one lock file. Within one
 * process, a second guard is refused until the first guard is destroyed. Across processes, a
 * holder killed with SIGKILL does not leave the lock held for the next start.
 */
#include "app/singleinstance.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace quendo::test {
namespace {

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Pallaro.lock";
    auto first = std::make_unique<app::FlockInstanceGuard>(path);
    EXPECT_TRUE(first->acquire());
    app::FlockInstanceGuard second(path);
    EXPECT_FALSE(second.acquire());
    first.reset();
    EXPECT_TRUE(second.acquire());
}

TEST(SingleInstance, KilledHolderDoesNotBlockTheNextStart)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Pallaro.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child takes the lock, reports the result through the pipe and then waits in pause()
    // until it is killed. The lock is therefore held by a live process while the parent checks.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        app::FlockInstanceGuard guard(path);
        const char ok = guard.acquire() ? '1' : '0';
        (void)::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    {
        app::FlockInstanceGuard whileRunning(path);
        EXPECT_FALSE(whileRunning.acquire());
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // After waitpid the child is gone and the system has dropped its flock, so a fresh guard
    // succeeds without any cleanup of the lock file.
    app::FlockInstanceGuard next(path);
    EXPECT_TRUE(next.acquire());
    ::close(ready[0]);
    ::close(ready[1]);
}

} // namespace
} // namespace quendo::test
