#include "platform/system/AtomicFile.h"
#include "platform/system/FileLock.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs tryLock in a child process and gives its answer.
bool lockInOtherProcess(const QString &path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        FileLock lock;
        _exit(lock.tryLock(path) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(AtomicFile, ReplacesWholeOrNotAtAll)
{
    const QString folder = testenv::freshFolder("atomic");
    const QString path = folder + "chapter.chp";
    ASSERT_TRUE(saveAtomically(path, QByteArray("first version")));
    EXPECT_EQ(readAll(path), "first version");
    ASSERT_TRUE(saveAtomically(path, QByteArray("second")));
    EXPECT_EQ(readAll(path), "second");

    // A writer that fails half way leaves the old file and no temporary behind.
    QString error;
    EXPECT_FALSE(saveAtomically(
        path,
        [](const std::function<bool(const char *, qint64)> &write) {
            write("partial", 7);
            return false;
        },
        &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path), "second");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"chapter.chp"}));

    EXPECT_FALSE(saveAtomically(folder + "missing/x.chp", QByteArray("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(FileLock, SecondLockFailsInThisAndAnotherProcess)
{
    const QString path = testenv::freshFolder("lock") + "chapter.chp";
    ASSERT_TRUE(saveAtomically(path, QByteArray("x")));

    EXPECT_TRUE(lockInOtherProcess(path)); // free before anyone holds it

    FileLock first;
    ASSERT_TRUE(first.tryLock(path));
    FileLock second;
    QString error;
    EXPECT_FALSE(second.tryLock(path, &error));
    EXPECT_EQ(error, "The file is in use.");
    EXPECT_FALSE(lockInOtherProcess(path));

    // The atomic save replaces the file itself; the lock holds on.
    ASSERT_TRUE(saveAtomically(path, QByteArray("y")));
    EXPECT_FALSE(second.tryLock(path));
    EXPECT_FALSE(lockInOtherProcess(path));

    FileLock moved(std::move(first));
    EXPECT_FALSE(second.tryLock(path));
    moved.unlock();
    EXPECT_TRUE(lockInOtherProcess(path));
    EXPECT_TRUE(second.tryLock(path));
    second.unlock();
    EXPECT_FALSE(QFile::exists(FileLock::lockFileFor(path)));
}
