/*
 * Takes and releases a named lock through several lock objects, a child process and a set of
 * unsuitable folders, and checks who gets it and where its folder lies. A lock first needs a
 * private folder, from the runtime folder or else the cache folder, and only then competes for the
 * name inside it. The later tests steer that choice through environment variables and put them
 * back at the end, since the whole process shares them.
 */
#include "platform/system/SingleInstanceLock.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::SingleInstanceLock;

namespace {

// Several tests use this one name, so each depends on the earlier lock objects having let go when
// they were destroyed.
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
    // Both objects live in one process, so the lock belongs to the object and not to the process.
    EXPECT_FALSE(second.acquire(kName));
    first.release();
    EXPECT_TRUE(second.acquire(kName));
}

TEST(SingleInstanceLock, AKilledHolderFreesTheLock)
{
    // The child reports one letter once its attempt is over and then sleeps for good, so its lock
    // object is never destroyed in the normal way and only the death of the process can free the
    // lock.
    testprocess::ChildProcess holder([](const testprocess::ChildProcess::Say &say) {
        SingleInstanceLock held;
        say(held.acquire(kName) ? 'y' : 'n');
        // pause returns after a handled signal, hence the loop.
        for (;;)
            ::pause();
        return 0;
    });
    ASSERT_TRUE(holder.piped());
    const pid_t child = holder.pid();
    ASSERT_GE(child, 0);
    char answer = 0;
    // Waiting for the letter keeps the parent from trying the lock before the child has it.
    ASSERT_EQ(holder.readWord(answer), 1);
    EXPECT_EQ(answer, 'y');
    SingleInstanceLock second;
    EXPECT_FALSE(second.acquire(kName));
    // The child must be reaped, not just signalled, or the next attempt could come while it still
    // holds the lock.
    ASSERT_EQ(holder.killAndReap().pid, child);
    EXPECT_TRUE(second.acquire(kName));
}

TEST(SingleInstanceLock, ALinkInPlaceOfTheFolderIsNotUsed)
{
    const QString folder = SingleInstanceLock::lockFolder();
    ASSERT_FALSE(folder.isEmpty());
    // Without a trailing slash the rename and the link act on the folder's own entry.
    const QString path = QDir::cleanPath(folder);
    const QString elsewhere = path + QStringLiteral("-elsewhere");
    ASSERT_TRUE(QDir().rename(path, elsewhere));
    // The target is still the private folder from before, so the link alone is the reason for the
    // refusal.
    ASSERT_TRUE(QFile::link(elsewhere, path));
    EXPECT_TRUE(SingleInstanceLock::lockFolder().isEmpty());
    SingleInstanceLock lock;
    EXPECT_FALSE(lock.acquire(kName));
    // This removes the link and leaves its target, which then gets its old name back for the tests
    // that follow.
    QFile::remove(path);
    ASSERT_TRUE(QDir().rename(elsewhere, path));
}

// A runtime folder that is missing or cannot be ours: the lock goes into a
// private folder of our own in the user's cache folder instead, never into
// a folder another user made first, owns or can enter, never through a
// link. Without XDG_RUNTIME_DIR, another user may have made
// "runtime-<name>" in a shared temporary folder before us.
TEST(SingleInstanceLock, ARuntimeFolderThatIsNotOursIsNeverUsed)
{
    const bool root = ::geteuid() == 0;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const QString base = testenv::freshFolder(QStringLiteral("runtime-not-ours"));
    const QString shared = base + QStringLiteral("shared-tmp");
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    // Qt falls back to this name in the temporary folder when XDG_RUNTIME_DIR is unset; TMPDIR
    // points there below.
    const QString qtName = QStringLiteral("%1/runtime-%2").arg(shared, QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
    const QString foreign = base + QStringLiteral("foreign");
    const QString open = base + QStringLiteral("open");
    const QString linked = base + QStringLiteral("linked");
    const QString target = base + QStringLiteral("target");
    for (const QString &f : {foreign, open, target, qtName})
        ASSERT_TRUE(QDir().mkpath(f));
    // The modes are set explicitly because the umask affects what mkpath makes. Each folder then
    // has a single flaw: foreign is private but has another owner, open has the right owner but
    // lets others in.
    for (const QString &f : {foreign, target, qtName})
        ::chmod(QFile::encodeName(f).constData(), 0700);
    ::chmod(QFile::encodeName(open).constData(), 0755);
    ASSERT_TRUE(QFile::link(target, linked));
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chown(QFile::encodeName(qtName).constData(), 65534, 65534), 0);
    }
    const struct
    {
        const char *what;
        QString runtime; // empty: unset
        bool needsRoot;
    } cases[] = {
        {"unset, another user's runtime-<name> in the shared temporary folder", QString(), true},
        {"another user's", foreign, true},
        {"open to others", open, false},
        {"a link to a private folder", linked, false},
        {"missing", base + QStringLiteral("missing"), false},
    };
    qputenv("TMPDIR", QFile::encodeName(shared));
    for (const auto &c : cases) {
        if (c.needsRoot && !root)
            continue; // only root can make a folder another user owns
        if (c.runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime));
        QString error;
        const QString folder = SingleInstanceLock::lockFolder(&error);
        ASSERT_FALSE(folder.isEmpty()) << c.what << ": " << error.toStdString();
        // The slash keeps a sibling whose name merely begins the same from matching.
        for (const QString &bad : {shared, foreign, open, linked, target})
            EXPECT_FALSE(folder.startsWith(bad + u'/')) << c.what << ": " << folder.toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(QDir::cleanPath(folder)).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
        EXPECT_EQ(st.st_uid, ::geteuid()) << c.what;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
        // Both locks end with each round, so the next case can take the name again even in the
        // same fallback folder.
        SingleInstanceLock lock, second;
        EXPECT_EQ(lock.tryAcquire(kName), SingleInstanceLock::Outcome::Taken) << c.what;
        EXPECT_EQ(second.tryAcquire(kName), SingleInstanceLock::Outcome::Busy) << c.what;
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    // A null array means the variable was unset, which differs from set but empty.
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);
    if (!root)
        GTEST_SKIP() << "the folders of another user need root to make; the other cases ran";
}

// When no private folder can be had at all, the lock says it is
// unavailable rather than taken by someone else: the program then starts
// without it.
TEST(SingleInstanceLock, NoFolderAtAllIsUnavailableNotBusy)
{
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const QString base = testenv::freshFolder(QStringLiteral("no-runtime"));
    QFile plain(base + QStringLiteral("file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    qunsetenv("XDG_RUNTIME_DIR");
    // A plain file stops even root from making a folder beneath it, which permission bits would
    // not.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(base + QStringLiteral("file"))); // not a folder
    QString error;
    SingleInstanceLock lock;
    EXPECT_EQ(lock.tryAcquire(kName, &error), SingleInstanceLock::Outcome::Unavailable);
    EXPECT_FALSE(error.isEmpty());
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("XDG_CACHE_HOME", savedCache);
}
