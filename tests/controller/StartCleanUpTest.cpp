// The real study program's clean-up at start: what temp/ holds of earlier
// runs and nobody read for more than 7 days (its temporary files and the card
// drawing caches a folder down) goes once the main window is shown, not only
// at the first idle break.
#include "tests/support/RealProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCleanUpCapMs = 180000;

struct StartCleanUpTest : realprogram::RealProgramTest
{
    StartCleanUpTest() : RealProgramTest(QStringLiteral("start-clean-up")) {}
};

void makeOldFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("old");
    f.close();
    const time_t old = ::time(nullptr) - 8 * 86400;
    const struct timespec times[2] = {{old, 0}, {old, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

TEST_F(StartCleanUpTest, OldTemporaryFilesAndCardCachesGoAtStart)
{
    const QString temp = home + QStringLiteral("temp/");
    const QString file = temp + QStringLiteral("left.tmp");
    const QString cache = temp + QStringLiteral("cards-%1/17000000001234.qcd").arg(::getuid());
    ASSERT_NO_FATAL_FAILURE(makeOldFile(file));
    ASSERT_NO_FATAL_FAILURE(makeOldFile(cache));
    realprogram::Run run = startRun(QStringLiteral(QB_STUDY_PROGRAM), {}, realprogram::environmentFor(home, runtime), kCleanUpCapMs);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !run.running() || (!QFileInfo::exists(file) && !QFileInfo::exists(cache)); }, kCleanUpCapMs))
        << run.output().toStdString();
    EXPECT_TRUE(run.running()) << run.output().toStdString();
    ::kill(pid_t(run.pid()), SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !run.running(); }, kCleanUpCapMs)) << run.output().toStdString();
    EXPECT_TRUE(run.finishedCleanly()) << run.output().toStdString();
}
