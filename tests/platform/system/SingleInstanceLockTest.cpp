#include "platform/system/SingleInstanceLock.h"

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
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstanceLock held;
        const char answer = held.acquire(kName) ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        for (;;)
            ::pause();
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(answer, 'y');
    SingleInstanceLock second;
    EXPECT_FALSE(second.acquire(kName));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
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
