/*
 * Exercises the messages other programs send to the main window over a local socket. The fixture
 * connects a listening ProgramMessages to a DlgMain whose surroundings are replaced by fakes,
 * counters and recorders, so each test sends names and then checks what was queued, imported,
 * shown or started. Delivery needs a running event loop, which is why results are awaited with
 * qWaitFor instead of being read straight after a broadcast. One helper sends from inside a modal
 * box opened by a request run, to show that queued work and imports wait until that box has
 * closed.
 */
#include "controller/DlgMain.h"
#include "controller/ProgramController.h"
#include "model/ExceptionLog.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramMessages.h"
#include "tests/support/FakeMainWindowServices.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ManualClock.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const std::uint32_t kMessagesNow = 1700000000;

struct DlgMainMessagesTest : ::testing::Test
{
    // The constant is in seconds and the clock takes milliseconds. Widening comes before the
    // multiplication because 1700000000 * 1000 does not fit in 32 bits.
    platform::ManualClock clock{std::int64_t(kMessagesNow) * 1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    platform::ScopedRecordingShell shell;
    QString folder = testenv::freshFolder(QStringLiteral("dlgmain-messages"));
    FakeMainWindowServices pc;
    platform::ProgramMessages messages;
    std::unique_ptr<DlgMain> window;
    int imports = 0;
    int testsStarted = 0;
    QString chapter;
    QStringList processed; // requests the request runs took, in order
    int deepest = 0;       // the most request runs open at once

    void SetUp() override
    {
        resetExceptionThrottle();
        pc.folder = folder;
        window = std::make_unique<DlgMain>(pc.Controller(), pc, startup::readCommandTail(QString(), folder));
        window->OnInitDialog();
        DlgMain::StartActions actions;
        actions.testNextDue = [this] { ++testsStarted; };
        window->setStartActions(std::move(actions));
        DlgMain::CaptureLink link;
        link.importCapturedCards = [this] { ++imports; };
        link.currentChapterPath = [this] { return chapter; };
        window->setCaptureLink(std::move(link));
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test waits
        // for messages that cannot arrive.
        ASSERT_TRUE(messages.listen(QStringLiteral("MainUnderTest")));
        window->listenForMessages(messages);
        recordRequestRuns();
    }
    // The processor captures this fixture, so it is dropped before the members it uses are
    // destroyed.
    void TearDown() override { pc.Controller().setRequestProcessor({}); }

    // Broadcasts `names` from inside a modal box that a request run opened,
    // and waits inside it until `done`.
    void sendInsideBoxOfARequestRun(const QStringList &names, const std::function<bool()> &done)
    {
        bool waited = false;
        // This processor refers to locals and parameters of this function, so it must be replaced
        // before the function returns; the last line does that.
        pc.Controller().setRequestProcessor([&] {
            QDialog box(window.get());
            // A zero timer fires only once an event loop runs, here the one in box.exec(), so the
            // names go out while the box is open and the request run is still on the stack.
            QTimer::singleShot(0, &box, [&] {
                for (const QString &name : names)
                    platform::ProgramMessages::broadcast(name);
                // Waiting spins the event loop, which lets the messages arrive. After 10 seconds
                // it gives up with false, and the box is accepted either way, so a failure cannot
                // hang the test.
                waited = QTest::qWaitFor(done, 10000);
                box.accept();
            });
            box.exec();
        });
        pc.Controller().ProcessRequestsNow();
        EXPECT_TRUE(waited);
        recordRequestRuns();
    }
    // Each request run takes the queued requests into `processed`.
    void recordRequestRuns()
    {
        int depth = 0;
        // The closure keeps its own copy of depth, and mutable lets it count up on entry and down
        // on exit. Runs that follow one another therefore each reach 1.
        pc.Controller().setRequestProcessor([this, depth]() mutable {
            deepest = std::max(deepest, ++depth);
            while (!pc.Controller().Requests().IsEmpty())
                processed << pc.Controller().PopRequest();
            --depth;
        });
    }
};

} // namespace

TEST_F(DlgMainMessagesTest, EachNameReachesItsHandlerAlsoInsideABoxWithoutNestingARequestRun)
{
    const QString newChapter = QStringLiteral("<RequestType>DoCommand</RequestType><Cmd>FileNewChapter</Cmd>");
    const QString options = QStringLiteral("<RequestType>DoCommand</RequestType><Cmd>Preferences</Cmd>");
    // No chapter is set yet, so OpenPickwellForQuillarbor must end in a notice. The wait is over
    // when that one notice and at least one queued request are there.
    sendInsideBoxOfARequestRun({"NewChapterQuillarbor", "OptionsQuillarbor", "OpenPickwellForQuillarbor",
                                "ActiveQuillarbor", "ReadXMLFromQuillarbor", "ADD_FLOAT_CARD_TO_CHAPTER_2"},
                               [&] { return ui->noticeTexts().size() == 1 && pc.HasRequests(); });
    // Inside the box nothing ran a request or imported: both wait for its end.
    EXPECT_TRUE(processed.isEmpty());
    EXPECT_EQ(imports, 0);
    EXPECT_EQ(ui->noticeTexts(), QStringList{DlgMain::kPleaseSelectChapter});
    EXPECT_TRUE(shell->started().isEmpty());
    // The next run takes both, in order; nothing else has run since the box.
    pc.Controller().ProcessRequestsNow();
    // Six names were sent but only two requests are expected: the other four must not leave one in
    // the queue.
    EXPECT_EQ(processed, QStringList({newChapter, options}));
    EXPECT_EQ(deepest, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return imports == 1; }, 10000));

    // With a chapter, the capture tool starts with its path as one argument.
    chapter = folder + "My Notes/a b.chp";
    platform::ProgramMessages::broadcast(QStringLiteral("OpenPickwellForQuillarbor"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->started().size() == 1; }, 10000));
    EXPECT_EQ(shell->started()[0].program, platform::AppPaths::exe(DlgMain::kCaptureToolProgram));
    // The path contains spaces, and comparing with a list of one shows that it was not split.
    EXPECT_EQ(shell->started()[0].arguments, QStringList{chapter});
    EXPECT_FALSE(window->IsClosed());
}

TEST_F(DlgMainMessagesTest, ActiveTestWithNothingDueDoesNothing)
{
    // One connection delivers in order: the import shows the first line was handled.
    // Through the library's connect: the runtime folder's path may be too
    // long for a socket address.
    QLocalSocket peer;
    const int fd = platform::ProgramMessages::connectTo(messages.socketPath());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(peer.setSocketDescriptor(fd));
    peer.write("ActiveTestQuillarbor\nADD_FLOAT_CARD_TO_CHAPTER_2\n");
    ASSERT_TRUE(peer.waitForBytesWritten(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return imports == 1; }, 10000));
    // One more pass of the event loop gives a test start that was merely posted the chance to show
    // up before the count is checked.
    QTest::qWait(0);
    EXPECT_EQ(testsStarted, 0);
    EXPECT_TRUE(ui->entries().isEmpty());
}

TEST_F(DlgMainMessagesTest, AnotherCopyWritesTheMarkerAndClosesThroughTheClosePath)
{
    platform::ProgramMessages::broadcast(QStringLiteral("ISANOTHERCOPYOFQUILLARBORRUNNING"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsClosed(); }, 10000));
    QFile marker(folder + DlgMain::kMarkerFile);
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    const QByteArray bytes = marker.readAll();
    // The 14 characters of "Copies running" take two bytes each in UTF-16, so 28 bytes leave no
    // room for a byte order mark or a terminator.
    EXPECT_EQ(bytes.size(), 28);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), 14), "Copies running");
}

TEST_F(DlgMainMessagesTest, AMarkerThatCannotBeWrittenKeepsTheProgramRunning)
{
    // A directory that bears the marker's name cannot be opened for writing as a file, whatever
    // the user's rights.
    ASSERT_TRUE(QDir().mkpath(folder + DlgMain::kMarkerFile)); // a folder in its place
    platform::ProgramMessages::broadcast(QStringLiteral("ISANOTHERCOPYOFQUILLARBORRUNNING"));
    // A window that stays open gives nothing to wait for, so the import serves as the event that
    // ends the wait.
    platform::ProgramMessages::broadcast(QStringLiteral("ADD_FLOAT_CARD_TO_CHAPTER_2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return imports == 1; }, 10000));
    EXPECT_FALSE(window->IsClosed());
}
