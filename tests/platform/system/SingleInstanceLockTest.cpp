#include "platform/system/SingleInstanceLock.h"
#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::SingleInstanceLock;

namespace {

const QString kName = QStringLiteral("Test.instance");

} // namespace

TEST(SingleInstanceLock, OneHolderAtATimeInAPrivateFolder)
{
    const QString folder = SingleInstanceLock::lockFolder();
    ASSERT_FALSE(folder.isEmpty());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    SingleInstanceLock first, second;
    ASSERT_TRUE(first.acquire(kName));
    EXPECT_TRUE(first.acquire(kName)); // held already
    EXPECT_FALSE(second.acquire(kName));
    first.release();
    EXPECT_TRUE(second.acquire(kName));
}

TEST(SingleInstanceLock, AKilledHolderFreesTheLock)
{
    testprocess::ChildProcess holder([](const testprocess::ChildProcess::Say &say) {
        SingleInstanceLock held;
        say(held.acquire(kName) ? 'y' : 'n');
        for (;;)
            ::pause();
        return 0;
    });
    ASSERT_TRUE(holder.piped());
    const pid_t child = holder.pid();
    ASSERT_GE(child, 0);
    char answer = 0;
    ASSERT_EQ(holder.readWord(answer), 1);
    EXPECT_EQ(answer, 'y');
    SingleInstanceLock second;
    EXPECT_FALSE(second.acquire(kName));
    ASSERT_EQ(holder.killAndReap().pid, child);
    EXPECT_TRUE(second.acquire(kName));
}

TEST(SingleInstanceLock, ALinkInPlaceOfTheFolderIsNotUsed)
{
    const QString folder = SingleInstanceLock::lockFolder();
    ASSERT_FALSE(folder.isEmpty());
    const QString path = QDir::cleanPath(folder);
    const QString elsewhere = path + QStringLiteral("-elsewhere");
    ASSERT_TRUE(QDir().rename(path, elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, path));
    EXPECT_TRUE(SingleInstanceLock::lockFolder().isEmpty());
    SingleInstanceLock lock;
    EXPECT_FALSE(lock.acquire(kName));
    QFile::remove(path);
    ASSERT_TRUE(QDir().rename(elsewhere, path));
}
