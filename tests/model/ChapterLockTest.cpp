#include "model/ChapterLock.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// The inode lock of an open chapter lives in the user's runtime folder. A
// session runtime folder that is open to others, reached through a link or
// another user's is never used for it (others could take or remove the
// lock, or plant one first): the lock goes to the program's own private
// folder and still catches a hard link to the open chapter.
TEST(ChapterLock, ARuntimeFolderThatIsNotOursIsNeverUsed)
{
    const bool root = ::geteuid() == 0;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QString base = testenv::freshFolder(QStringLiteral("chapterlock-runtime"));
    const QString open = base + QStringLiteral("open");
    const QString target = base + QStringLiteral("target");
    const QString linked = base + QStringLiteral("linked");
    const QString foreign = base + QStringLiteral("foreign");
    for (const QString &f : {open, target, foreign})
        ASSERT_TRUE(QDir().mkpath(f));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    ::chmod(QFile::encodeName(target).constData(), 0700);
    ::chmod(QFile::encodeName(foreign).constData(), 0700);
    ASSERT_TRUE(QFile::link(target, linked));
    if (root)
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);

    const QString chapters = base + QStringLiteral("chapters/");
    ASSERT_TRUE(QDir().mkpath(chapters));
    const QString chapter = chapters + QStringLiteral("Locked.chp");
    QFile file(chapter);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<UID1>");
    file.close();
    const QString hardLink = chapters + QStringLiteral("Other name.chp");
    ASSERT_EQ(::link(QFile::encodeName(chapter).constData(), QFile::encodeName(hardLink).constData()), 0);

    const struct
    {
        const char *what;
        QString runtime;
        bool needsRoot;
    } cases[] = {
        {"open to others", open, false},
        {"a link to a private folder", linked, false},
        {"another user's", foreign, true},
    };
    for (const auto &c : cases) {
        if (c.needsRoot && !root)
            continue; // only root can make a folder another user owns
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime));
        ChapterLock lock;
        QString error;
        ASSERT_TRUE(lock.Lock(chapter, &error)) << c.what << ": " << error.toStdString();
        ChapterLock second;
        EXPECT_FALSE(second.Lock(hardLink)) << c.what << ": a hard link opened the chapter a second time";
        for (const QString &bad : {open, target, foreign})
            EXPECT_TRUE(entriesOf(bad).isEmpty())
                << c.what << ": " << bad.toStdString() << " holds " << entriesOf(bad).join(u' ').toStdString();
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (!root)
        GTEST_SKIP() << "a folder of another user needs root to make; the other cases ran";
}
