// Two copies of the built study program on one program folder, as real
// processes offscreen: the second, started on another spelling of the same
// folder with a chapter named, hands the chapter to the first and goes
// without writing anything there; the first opens it, and what it writes
// when it closes is all the program folder holds.
#include "controller/ProgramController.h"
#include "model/ChapterLock.h"
#include "platform/system/FileLock.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/RealProgram.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestModelServices.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <pwd.h>
#include <memory>
#include <signal.h>
#include <sys/stat.h>

namespace {

// Generous: the sanitised program starts slowly on a busy machine.
constexpr int kCapMs = 180000;
// The second copy only starts and waits a few seconds for an answer.
constexpr int kSecondCopyCapMs = 60000;

using realprogram::isLocked;
using Copy = realprogram::Run;

bool chapterOpen(const QString &chapter)
{
    return isLocked(platform::FileLock::lockFileFor(ChapterLock::canonicalOf(chapter)));
}

// Every file of the program folder with its bytes.
std::map<QString, QByteArray> contentsOf(const QString &folder)
{
    std::map<QString, QByteArray> out;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        QFile f(folder + name);
        out[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    return out;
}

struct SecondCopyTest : realprogram::RealProgramTest
{
    QString otherSpelling = folder + QStringLiteral("link/");
    QString first = folder + QStringLiteral("First.chp");
    QString handed = folder + QStringLiteral("Handed.chp");

    SecondCopyTest() : RealProgramTest(QStringLiteral("second-copy")) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RealProgramTest::SetUp());
        ASSERT_TRUE(QFile::link(home, folder + QStringLiteral("link")));
        for (const QString &path : {first, handed})
            ASSERT_TRUE(testchapters::make(path, {QStringLiteral("Start")})->ChooseNameAndCreate(true));
    }

    // The environment of a copy: its program folder and the runtime folder,
    // or what `adjust` makes of them.
    std::function<void(QProcessEnvironment &)> adjust;

    Copy start(const QString &programFolder, const QString &chapter)
    {
        QProcessEnvironment env = realprogram::environmentFor(programFolder, runtime);
        if (adjust)
            adjust(env);
        return startRun(QStringLiteral(QB_STUDY_PROGRAM), {chapter}, env, kCapMs);
    }

    // The first copy, with `first` open and its messages heard.
    Copy startFirst()
    {
        Copy one = start(home, first);
        const bool up = QTest::qWaitFor(
            [&] { return !one.running() || (one.output().contains(QStringLiteral("the main window is shown")) && chapterOpen(first)); },
            kCapMs);
        EXPECT_TRUE(up && one.running() && chapterOpen(first)) << one.output().toStdString();
        return one;
    }

    // Starts a second copy on `chapter` and waits for its end.
    Copy runSecond(const QString &chapter)
    {
        Copy two = start(otherSpelling, chapter);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !two.running(); }, kSecondCopyCapMs))
            << "the second copy kept running\n" << two.output().toStdString();
        return two;
    }

    void endCopy(Copy &copy)
    {
        ::kill(pid_t(copy.process->processId()), SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !copy.running(); }, kCapMs)) << copy.output().toStdString();
    }

    void handsItsChapterOverAndWritesNothing();
};

// A runtime folder whose path is 64 characters or more: the socket names of
// before no longer fit in a socket address there.
struct SecondCopyLongRuntimeTest : SecondCopyTest
{
    SecondCopyLongRuntimeTest()
    {
        runtime = folder + QStringLiteral("run-") + QString(std::max(4, 64 - int(folder.size())), u'r');
    }
};

} // namespace

void SecondCopyTest::handsItsChapterOverAndWritesNothing()
{
    Copy one = start(home, first);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !one.running() || (one.output().contains(QStringLiteral("the main window is shown")) && chapterOpen(first)); },
        kCapMs));
    ASSERT_TRUE(one.running() && chapterOpen(first)) << one.output().toStdString();
    const auto before = contentsOf(home);

    Copy two = start(otherSpelling, handed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !two.running(); }, kSecondCopyCapMs))
        << "the second copy kept running\n" << two.output().toStdString();
    EXPECT_EQ(two.process->exitCode(), 0) << two.output().toStdString();
    EXPECT_TRUE(two.output().contains(QStringLiteral("handed over"))) << two.output().toStdString();
    // The first took the chapter in; the second wrote nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chapterOpen(handed); }, kCapMs)) << one.output().toStdString();
    EXPECT_EQ(contentsOf(home), before);

    ::kill(pid_t(one.process->processId()), SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !one.running(); }, kCapMs)) << one.output().toStdString();
    EXPECT_EQ(one.process->exitCode(), 0) << one.output().toStdString();
    // What the first wrote last is its workspace, the handed chapter in it.
    QFile latest(home + QStringLiteral("latestlayout.qlx"));
    ASSERT_TRUE(latest.open(QIODevice::ReadOnly));
    const QByteArray bytes = latest.readAll();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("<chpt>") + first + QStringLiteral("</chpt>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<chpt>") + handed + QStringLiteral("</chpt>"))) << text.toStdString();
}

TEST_F(SecondCopyTest, TheSecondCopyHandsItsChapterToTheFirstAndWritesNothing) { handsItsChapterOverAndWritesNothing(); }

TEST_F(SecondCopyLongRuntimeTest, TheSecondCopyHandsOverWhateverTheRuntimeFolderIsCalled)
{
    ASSERT_GE(runtime.size(), 64);
    handsItsChapterOverAndWritesNothing();
}

// Without XDG_RUNTIME_DIR and with a shared temporary folder, another user
// has made "runtime-<name>" there first: the copies still find each other,
// in a private folder of their own.
TEST_F(SecondCopyTest, AnotherUsersRuntimeFolderKeepsNoCopyFromStarting)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder another user owns";
    const QString shared = folder + QStringLiteral("shared-tmp");
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    const QString taken = shared + QStringLiteral("/runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    ASSERT_TRUE(QDir().mkpath(taken));
    ::chmod(QFile::encodeName(taken).constData(), 0700);
    ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
    adjust = [shared](QProcessEnvironment &env) {
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), shared);
    };
    handsItsChapterOverAndWritesNothing();
}

// The first copy answers on receipt: a chapter that cannot be opened makes it
// show a box, and the second copy has its answer all the same and goes.
TEST_F(SecondCopyTest, TheSecondCopyHasItsAnswerWhileTheFirstShowsABox)
{
    Copy one = startFirst();
    ASSERT_TRUE(one.running());
    Copy two = runSecond(folder + QStringLiteral("Missing.chp"));
    EXPECT_EQ(two.process->exitCode(), 0) << two.output().toStdString();
    EXPECT_TRUE(two.output().contains(QStringLiteral("handed over"))) << two.output().toStdString();
    EXPECT_FALSE(two.output().contains(QStringLiteral("does not answer"))) << two.output().toStdString();
    endCopy(one);
}

// A first copy that was stopped while the second waited: the second says it
// closes without changing anything, and the first, resumed, never opens its
// chapter; what a later copy hands over is opened.
TEST_F(SecondCopyTest, AStoppedFirstCopyNeverActsOnARequestItDidNotAnswer)
{
    Copy one = startFirst();
    ASSERT_TRUE(one.running());
    const pid_t firstPid = pid_t(one.process->processId());
    ASSERT_EQ(::kill(firstPid, SIGSTOP), 0);
    // The second copy says so, and its box waits for the learner.
    Copy two = start(otherSpelling, handed);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !two.running() || two.output().contains(QStringLiteral("does not answer")); }, kSecondCopyCapMs))
        << two.output().toStdString();
    EXPECT_TRUE(two.running()) << two.output().toStdString();
    endCopy(two);
    ::kill(firstPid, SIGCONT);

    const QString later = folder + QStringLiteral("Later.chp");
    ASSERT_TRUE(testchapters::make(later, {QStringLiteral("Start")})->ChooseNameAndCreate(true));
    Copy three = runSecond(later);
    EXPECT_EQ(three.process->exitCode(), 0) << three.output().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chapterOpen(later); }, kCapMs)) << one.output().toStdString();
    EXPECT_FALSE(chapterOpen(handed));
    endCopy(one);
    EXPECT_FALSE(chapterOpen(handed));
}

// Without any private runtime folder the program still starts, and says that
// a second copy will not be detected and what misses its messages.
TEST_F(SecondCopyTest, WithoutARuntimeFolderTheProgramStartsAndSaysWhatThatCosts)
{
    const QString notAFolder = folder + QStringLiteral("cache-file");
    QFile plain(notAFolder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    adjust = [notAFolder](QProcessEnvironment &env) {
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), notAFolder);
    };
    Copy one = start(home, first);
    const QString said = QStringLiteral("a second copy started on this program folder will not be detected");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !one.running() || one.output().contains(said); }, kCapMs))
        << one.output().toStdString();
    EXPECT_TRUE(one.running()) << one.output().toStdString();
    EXPECT_TRUE(one.output().contains(QStringLiteral("cards added in Pickwell arrive only when Quillarbor starts again")))
        << one.output().toStdString();
    endCopy(one);
}
