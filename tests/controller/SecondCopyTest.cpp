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

#include <map>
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

    Copy start(const QString &programFolder, const QString &chapter)
    {
        return startRun(QStringLiteral(QB_STUDY_PROGRAM), {chapter}, realprogram::environmentFor(programFolder, runtime),
                        kCapMs);
    }
};

} // namespace

TEST_F(SecondCopyTest, TheSecondCopyHandsItsChapterToTheFirstAndWritesNothing)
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
