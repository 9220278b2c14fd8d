#include "platform/system/AtomicFile.h"
#include "platform/system/FileLock.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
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

// A batch of files: nothing shows under a target's name before the commit,
// every file is whole after it, a file that cannot be written is refused
// alone, and a batch dropped uncommitted or a file whose commit fails
// leaves neither a new file nor a temporary.
TEST(AtomicFile, ABatchOfFilesIsCommittedTogether)
{
    const QString folder = testenv::freshFolder("atomic-batch");
    ASSERT_TRUE(saveAtomically(folder + "old.htm", QByteArray("old")));
    QDir().mkpath(folder + "a folder");
    const auto files = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    {
        AtomicBatch batch;
        ASSERT_TRUE(batch.add(folder + "old.htm", "new"));
        ASSERT_TRUE(batch.add(folder + "page.htm", "page"));
        EXPECT_EQ(readAll(folder + "old.htm"), "old");
        // Dropped: the old file stays, the new one never appears.
    }
    EXPECT_EQ(files(), QStringList({"old.htm"}));
    EXPECT_EQ(readAll(folder + "old.htm"), "old");

    AtomicBatch batch;
    QStringList names;
    // Past the descriptors one batch holds at a time.
    for (int i = 0; i < 300; ++i) {
        names << QStringLiteral("card_%1.htm").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(batch.add(folder + names.last(), QByteArray::number(i)));
    }
    ASSERT_TRUE(batch.add(folder + "old.htm", "new"));
    QString error;
    EXPECT_FALSE(batch.add(folder + "a folder", "x", &error));
    EXPECT_FALSE(error.isEmpty());
    std::vector<AtomicBatch::Failure> failed;
    ASSERT_TRUE(batch.commit(&failed));
    EXPECT_TRUE(failed.empty());
    names << "old.htm";
    names.sort();
    EXPECT_EQ(files(), names);
    EXPECT_EQ(readAll(folder + "card_299.htm"), "299");
    EXPECT_EQ(readAll(folder + "old.htm"), "new");

    // The folder went before the commit: that file fails, by name, and the
    // others are written.
    const QString gone = folder + "gone/";
    QDir().mkpath(gone);
    AtomicBatch late;
    ASSERT_TRUE(late.add(gone + "lost.htm", "lost"));
    ASSERT_TRUE(late.add(folder + "kept.htm", "kept"));
    ASSERT_TRUE(QDir(gone).removeRecursively());
    EXPECT_FALSE(late.commit(&failed));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].path, gone + "lost.htm");
    EXPECT_FALSE(failed[0].reason.isEmpty());
    EXPECT_EQ(readAll(folder + "kept.htm"), "kept");
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(files().filter(".saving-"), QStringList());
}

// What stands under the target's name decides, for a single save and for a
// file of a batch alike: a link is replaced by the new file and what it
// points at stays; anything that is not a regular file, or a link to one,
// is left as it is and the save fails with a reason.
TEST(AtomicFile, TheTargetIsResolvedOnceAndOnlyARegularFileIsWritten)
{
    using Save = std::function<bool(const QString &, const QByteArray &, QString *)>;
    const Save single = [](const QString &path, const QByteArray &bytes, QString *error) {
        return saveAtomically(path, bytes, error);
    };
    const Save batched = [](const QString &path, const QByteArray &bytes, QString *error) {
        AtomicBatch batch;
        return batch.add(path, bytes, error) && batch.commit();
    };
    for (const auto &[way, save] : {std::pair{"single", single}, std::pair{"batch", batched}}) {
        SCOPED_TRACE(way);
        const QString folder = testenv::freshFolder(QStringLiteral("atomic-kinds-%1").arg(way));
        const QString outside = testenv::freshFolder(QStringLiteral("atomic-outside-%1").arg(way)) + "theirs";
        {
            QFile f(outside);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("theirs");
        }
        const QByteArray fifo = QFile::encodeName(folder + "fifo");
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        QDir().mkpath(folder + "folder");
        const auto link = [&](const char *name, const QString &to) {
            return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(folder + name).constData()) == 0;
        };
        ASSERT_TRUE(link("to-outside", outside));
        ASSERT_TRUE(link("to-fifo", QFile::decodeName(fifo)));
        ASSERT_TRUE(link("to-folder", folder + "folder"));
        ASSERT_TRUE(link("dangling", folder + "nothing"));
        ASSERT_TRUE(link("to-null", "/dev/null"));

        struct Case
        {
            const char *name;
            bool written;
        };
        for (const Case c : {Case{"to-outside", true}, Case{"dangling", true}, Case{"fifo", false},
                             Case{"folder", false}, Case{"to-fifo", false}, Case{"to-folder", false},
                             Case{"to-null", false}}) {
            QString error;
            EXPECT_EQ(save(folder + c.name, QByteArray("ours"), &error), c.written) << c.name;
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(folder + c.name).constData(), &st), 0) << c.name;
            if (c.written) {
                EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
                EXPECT_EQ(readAll(folder + c.name), "ours") << c.name;
            } else {
                EXPECT_FALSE(S_ISREG(st.st_mode)) << c.name;
                EXPECT_TRUE(error.contains(folder + c.name) && error.contains("not")) << error.toStdString();
            }
        }
        EXPECT_EQ(readAll(outside), "theirs");
        struct stat null {};
        ASSERT_EQ(::stat("/dev/null", &null), 0);
        EXPECT_TRUE(S_ISCHR(null.st_mode));
        // Only the expected names: no temporary file stayed behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(), 7);

        // A regular file keeps its permissions across the replace.
        const QString own = folder + "own";
        ASSERT_TRUE(save(own, QByteArray("1"), nullptr));
        ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0640), 0);
        ASSERT_TRUE(save(own, QByteArray("2"), nullptr));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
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

TEST(FileLock, ALinkOrAFifoInTheLockFilesPlaceIsRefusedAtOnce)
{
    const QString folder = testenv::freshFolder("lockodd");
    const QString path = folder + "chapter.chp";
    ASSERT_TRUE(saveAtomically(path, QByteArray("x")));
    const QString lockFile = FileLock::lockFileFor(path);
    const QString outside = testenv::freshFolder("lockoutside") + "target";

    struct Case { const char *what; std::function<bool()> make; };
    const Case cases[] = {
        {"link to a missing file", [&] { return QFile::link(outside, lockFile); }},
        {"link to an existing file", [&] { return saveAtomically(outside, "keep") && QFile::link(outside, lockFile); }},
        {"fifo", [&] { return ::mkfifo(QFile::encodeName(lockFile).constData(), 0600) == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(lockFile);
        QFile::remove(outside);
        ASSERT_TRUE(c.make());
        const bool outsideBefore = QFile::exists(outside);
        FileLock lock;
        QString error;
        EXPECT_FALSE(lock.tryLock(path, &error)); // returns: a FIFO did not block the open
        EXPECT_EQ(error, "The lock file is not a regular file.");
        EXPECT_EQ(QFile::exists(outside), outsideBefore);
        if (outsideBefore)
            EXPECT_EQ(readAll(outside), "keep");
    }
    QFile::remove(lockFile);
}
