#include "controller/ControllerServices.h"
#include "controller/DlgMain.h"
#include "controller/ProgramController.h"
#include "controller/RequestQueue.h"
#include "controller/SettingsFile.h"
#include "model/ExceptionLog.h"
#include "model/SBuffer.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockLayoutStream.h"
#include "platform/docking/DockTool.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Clock.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/RecordingWorkspace.h"
#include "tests/support/FakeMainWindowServices.h"
#include "tests/support/RecordingStartupGreeting.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ManualClock.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace startup;

namespace {

const std::uint32_t kNow = 1700000000;

void writeUtf16(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (QChar c : text) {
        const char bytes[2] = {char(c.unicode() & 0xff), char(c.unicode() >> 8)};
        f.write(bytes, 2);
    }
}

QStringList drain(FakeMainWindowServices &pc)
{
    QStringList out;
    while (pc.HasRequests())
        out << pc.PopRequest();
    return out;
}

// Services on a fresh program folder with the splash off (no waits), a fixed
// clock and recorded boxes; the main window is made by each test.
struct MainWindowTest : ::testing::Test
{
    platform::ManualClock clock{std::int64_t(kNow) * 1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    QString folder = testenv::freshFolder(QStringLiteral("dlgmain"));
    FakeMainWindowServices pc;

    void SetUp() override
    {
        resetExceptionThrottle();
        pc.folder = folder;
    }

    std::unique_ptr<DlgMain> start(const QString &tail)
    {
        auto window = std::make_unique<DlgMain>(pc.Controller(), pc, readCommandTail(tail, folder));
        window->OnInitDialog();
        return window;
    }
};

// A layout stream brings its own tools, with whatever items its combos had
// (none in a shipped layout): the font and size boxes are filled again from
// this desktop and show what new idea texts get.
TEST_F(MainWindowTest, FontAndSizeBoxesAreFilledAgainAfterALayoutLoads)
{
    auto window = start(QString());
    platform::DockFrame *dock = window->GetDockControl();
    platform::DockLayout layout = dock->captureLayout();
    for (platform::DockToolDef &tool : layout.tools)
        if (tool.name == u"TextEditFontCombo" || tool.name == u"TextEditSizeCombo") {
            tool.items.clear();
            tool.selected = 0;
        }
    dock->applyLayout(layout);
    const platform::DockTool *fonts = dock->tool("TextEditFontCombo");
    ASSERT_TRUE(fonts);
    EXPECT_GT(fonts->itemCount(), 0);
    EXPECT_GT(fonts->selectedIndex(), 0) << "a face is shown, never a blank box";
    EXPECT_FALSE(fonts->selectedKey().contains(u'[')) << fonts->selectedKey().toStdString();
    EXPECT_EQ(dock->tool("TextEditSizeCombo")->selectedKey(), "TextSize16");
}

TEST_F(MainWindowTest, StartsWithTheBuiltInLayoutAndArmsTheTimer)
{
    auto window = start(QString());
    EXPECT_TRUE(ui->entries().isEmpty()) << ui->lastBoxText().toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(pc.mainWindow, window.get());
    EXPECT_EQ(pc.breaksScheduled, 2);
    platform::DockFrame *dock = window->GetDockControl();
    ASSERT_TRUE(dock->tool("FileOpen"));
    EXPECT_TRUE(dock->toolWindow("KnowledgeTree"));
    EXPECT_GT(dock->tool("TextEditFontCombo")->itemCount(), 0);
    EXPECT_EQ(dock->tool("TextEditSizeCombo")->selectedKey(), "TextSize16");
    EXPECT_TRUE(window->isTimerArmed());
    EXPECT_EQ(window->timerInterval(), DlgMain::kFirstTickMs);
    EXPECT_TRUE(drain(pc).isEmpty());
    // All zeros saved: the window takes the desktop.
    EXPECT_GT(pc.rect.right, 0);

    // The screenshot of the main window after start-up, kept in the build folder.
    window->resize(1280, 800);
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1280, 800));
    EXPECT_TRUE(shot.save(QCoreApplication::applicationDirPath() + "/DlgMain-startup.png"));
}

TEST_F(MainWindowTest, FirstLayoutFollowsTheCommandTail)
{
    QFile(folder + "w.qlx").open(QIODevice::WriteOnly);
    const struct
    {
        QString tail;
        QStringList requests;
        QStringList boxes;
        QString tailAfter;
    } cases[] = {
        // A chapter: the built-in layout, then the chapter through FileOpen.
        {"/n/My Notes/a.chp", {"<RequestType>DoCommand</RequestType><Cmd>FileOpen</Cmd>"}, {}, "/n/My Notes/a.chp"},
        // A layout that is there: loaded instead of the latest, the tail cleared.
        {folder + "w.qlx", {}, {"Failed to Load Layout"}, ""},
        // -C:Test with no latest layout: the built-in layout, nothing to open.
        {"-C:Test", {}, {}, ""},
        {"-C:NewChapter", {}, {}, ""},
    };
    for (const auto &c : cases) {
        ui->clear();
        auto window = start(c.tail);
        EXPECT_EQ(drain(pc), c.requests) << c.tail.toStdString();
        EXPECT_EQ(ui->boxTexts(), c.boxes) << c.tail.toStdString();
        EXPECT_EQ(window->CommandTail(), c.tailAfter) << c.tail.toStdString();
        EXPECT_TRUE(window->GetDockControl()->tool("FileOpen")) << c.tail.toStdString();
    }
}

// A file named on the command line that is no chapter and no layout is
// handed to FileOpen at start-up (which reports it), also when the latest
// layout loads, not kept until the learner first opens a chapter.
TEST_F(MainWindowTest, AnyFileOnTheCommandLineIsOpenedAtStartup)
{
    QFile(folder + "latestlayout.qlx").open(QIODevice::WriteOnly);
    for (const int option : {kLayoutBlank, kLayoutLatest}) {
        ui->clear();
        pc.startupLoadOption = option;
        auto window = start("/n/My Notes/notes.txt");
        EXPECT_EQ(drain(pc), QStringList{"<RequestType>DoCommand</RequestType><Cmd>FileOpen</Cmd>"}) << option;
        EXPECT_EQ(window->CommandTail(), "/n/My Notes/notes.txt") << option;
    }
}

TEST_F(MainWindowTest, StartupLoadOptionChoosesTheFirstLayout)
{
    QFile(folder + "latestlayout.qlx").open(QIODevice::WriteOnly);
    for (const int option : {kLayoutBlank, kLayoutLatest, kLayoutLibrary}) {
        ui->clear();
        pc.startupLoadOption = option;
        auto window = start(QString());
        // Only the latest layout is tried (and is unreadable in this test).
        EXPECT_EQ(ui->boxTexts(), option == kLayoutLatest ? QStringList{"Failed to Load Layout"} : QStringList{})
            << option;
        EXPECT_TRUE(window->GetDockControl()->tool("FileOpen") || option == kLayoutLatest);
    }
}

TEST_F(MainWindowTest, RecentErrorOffersABlankStart)
{
    const QString question = QStringLiteral(
        "Error recently detected... would you like to start Quillarbor with a blank start page?\n\n"
        "(Safest option is to do this)");
    QFile(folder + "latestlayout.qlx").open(QIODevice::WriteOnly);
    const struct
    {
        std::uint32_t logged;
        bool asked;
    } cases[] = {{kNow - 299, true}, {kNow - 300, false}, {kNow + 60, false}};
    for (const auto &c : cases) {
        writeUtf16(folder + "ExceptionList.txt",
                   QStringLiteral("<time>u%1</time><Exception>39</Exception>\r\n").arg(c.logged));
        ui->clear();
        ui->pushAnswer(platform::MsgResult::Yes);
        auto window = start(QString());
        const QStringList boxes = ui->boxTexts();
        if (c.asked) {
            // Accepted: the blank start skips the latest layout.
            EXPECT_EQ(boxes, QStringList{question});
        } else {
            EXPECT_EQ(boxes, QStringList{"Failed to Load Layout"}) << c.logged;
        }
    }
}

TEST_F(MainWindowTest, TickSetsTheTitleOnlyWhenTheModeChanges)
{
    auto window = start(QString());
    EXPECT_EQ(window->windowTitle(), "Quillarbor");
    const struct
    {
        int mode;
        QString title;
    } cases[] = {
        {1, "Quillarbor - Navigation Mode"},
        {2, "Quillarbor - Testing Mode"},
        {3, "Quillarbor - Edit Text Mode"},
        {4, "Quillarbor - Idea Enhancement Mode"},
        {5, "Quillarbor - Wormhole View Mode"},
        {6, "Quillarbor - Define Hyperlink Wormhole Mode"},
        {7, "Quillarbor - Define Hyperlink Wormhole Mode"}, // no title of its own
    };
    for (const auto &c : cases) {
        pc.SetMode(c.mode);
        window->OnTimer();
        EXPECT_EQ(window->windowTitle(), c.title) << c.mode;
    }
    window->setWindowTitle("Quillarbor - Testing Mode");
    window->OnTimer(); // same mode: left alone
    EXPECT_EQ(window->windowTitle(), "Quillarbor - Testing Mode");
    EXPECT_TRUE(window->isTimerArmed());
    EXPECT_EQ(window->timerInterval(), DlgMain::kTickMs);
}

TEST_F(MainWindowTest, TickTakesAtMostAHundredRequestsAndDropsUnknownOnes)
{
    auto window = start(QString());
    drain(pc);
    for (int i = 0; i < 150; ++i)
        pc.SendRequest("<RequestType>DoIdleProcessing</RequestType>");
    window->OnTimer();
    // The first idle run trims the card windows, which queues a tree update.
    EXPECT_EQ(drain(pc).filter("DoIdleProcessing").size(), 50);

    ui->clear();
    pc.SendRequest("<RequestType>NoSuchRequest</RequestType>");
    pc.SendRequest("<RequestType>DoCommand</RequestType><Cmd>ViewTabbedMDI</Cmd>");
    const int mode = window->GetDockControl()->documentMode();
    window->OnTimer();
    EXPECT_TRUE(ui->entries().isEmpty());
    EXPECT_FALSE(pc.HasRequests());
    EXPECT_NE(window->GetDockControl()->documentMode(), mode);
}

// Commands reach the windows the program installs; a missing one says so,
// and taking one away makes its commands say so again.
TEST_F(MainWindowTest, CommandsReachInstalledWindowsAndMissingOnesSaySo)
{
    auto window = start(QString());
    drain(pc);
    ui->clear();
    window->ExecuteCommand("FileSave");
    window->ExecuteCommand("FileSave");
    EXPECT_EQ(ui->noticeTexts(), QStringList(2, QStringLiteral("Save All is not available in this version.")))
        << "by the command's caption, each time it is chosen";
    ui->clear();
    for (int i = 0; i < 2; ++i) {
        pc.SendRequest(Request(QStringLiteral("OpenEditorOptions")));
        window->ProcessRequests();
    }
    EXPECT_EQ(ui->noticeTexts(), QStringList{QStringLiteral("This is not available in this version.")})
        << "asked for by the program itself: once, and in general words";

    ui->clear();
    RecordingWorkspace workspace;
    window->setWorkspace(&workspace);
    window->ExecuteCommand("FileSave");
    window->ExecuteCommand("TemplateCardDefineForNew"); // no card window: the box, no command
    EXPECT_EQ(workspace.calls, QStringList{"SaveAll"});
    EXPECT_EQ(ui->boxTexts(), QStringList{"Need to have selected something to make into a template"});
    EXPECT_TRUE(ui->noticeTexts().isEmpty());

    window->setWorkspace(nullptr);
    window->ExecuteCommand("FileSave");
    EXPECT_EQ(workspace.calls.size(), 1);
    EXPECT_EQ(ui->noticeTexts(), QStringList{QStringLiteral("Save All is not available in this version.")});
}

TEST_F(MainWindowTest, StartActionRunsOnceAndTicksNeverNest)
{
    for (const QString &tail : {QString("-C:NewChapter"), QString("-C:UserPreferences")}) {
        auto window = start(tail);
        int newChapter = 0, options = 0;
        bool queueKeptDuringDialog = false;
        window->setStartActions({{},
                                 [&] {
                                     ++options;
                                     // A modal dialog: its own loop runs timers,
                                     // but the main timer is not armed.
                                     pc.SendRequest("<RequestType>DoIdleProcessing</RequestType>");
                                     EXPECT_FALSE(window->isTimerArmed());
                                     QEventLoop loop;
                                     QTimer::singleShot(350, &loop, &QEventLoop::quit);
                                     loop.exec();
                                     queueKeptDuringDialog = pc.HasRequests();
                                 },
                                 [&] { ++newChapter; }});
        window->OnTimer();
        window->OnTimer();
        if (tail.contains("NewChapter")) {
            EXPECT_EQ(newChapter, 1);
            EXPECT_EQ(options, 0);
        } else {
            EXPECT_EQ(options, 1);
            EXPECT_TRUE(queueKeptDuringDialog);
        }
        EXPECT_EQ(window->StartMode(), kStartNone);
    }
}

TEST_F(MainWindowTest, TestStartActionRunsOnlyForAnOverdueTestWithItsWindow)
{
    const struct
    {
        bool overdue;
        bool window;
        int runs;
    } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (const auto &c : cases) {
        pc.overdue = c.overdue;
        auto window = start("-C:Test");
        EXPECT_EQ(window->StartMode(), kStartTest);
        int runs = 0;
        DlgMain::StartActions actions;
        if (c.window)
            actions.testNextDue = [&] { ++runs; };
        window->setStartActions(actions);
        window->OnTimer();
        window->OnTimer();
        EXPECT_EQ(runs, c.runs) << c.overdue << c.window;
        EXPECT_EQ(window->StartMode(), kStartNone);
    }
    EXPECT_TRUE(ui->entries().isEmpty());
}

// The greeting comes once, after the window is registered and before the main
// timer runs: the tutorial question while ShowTutorialAtStartupTF is on
// (which it then turns off, so the next start shows the tips instead).
TEST_F(MainWindowTest, StartupGreetingAsksAboutTheTutorialOnceThenShowsTips)
{
    pc.showTutorial = true;
    for (const QString expected : {"askIfStartTutorial", "tipOfTheDay"}) {
        RecordingStartupGreeting greeting;
        auto window = std::make_unique<DlgMain>(pc.Controller(), pc, readCommandTail(QString(), folder));
        window->setStartupGreeting(greeting.Greeting());
        bool settingDuring = false;
        greeting.during = [&] {
            EXPECT_EQ(pc.mainWindow, window.get());
            EXPECT_TRUE(window->GetDockControl()->toolWindow("KnowledgeTree"));
            EXPECT_FALSE(window->isTimerArmed());
            settingDuring = pc.showTutorial;
        };
        window->OnInitDialog();
        EXPECT_EQ(greeting.calls, QStringList{expected});
        EXPECT_EQ(settingDuring, expected == "askIfStartTutorial");
        EXPECT_FALSE(pc.showTutorial);
        EXPECT_TRUE(window->isTimerArmed());
    }
}

// The session ending over the modal greeting closes it, so start-up ends
// (saved, no timer) instead of waiting on a window nobody answers.
TEST_F(MainWindowTest, EndOfSessionDuringTheGreetingClosesIt)
{
    pc.showTutorial = true;
    auto window = std::make_unique<DlgMain>(pc.Controller(), pc, readCommandTail(QString(), folder));
    int result = -1;
    window->setStartupGreeting({{}, [&] {
                                    QDialog ask(window.get());
                                    QTimer::singleShot(0, window.get(), [&] { window->OnQueryEndSession(); });
                                    QTimer::singleShot(5000, &ask, [&] { ask.accept(); }); // only when it hangs
                                    result = ask.exec();
                                }});
    window->OnInitDialog();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(window->IsClosed());
    EXPECT_FALSE(window->isTimerArmed());
    EXPECT_TRUE(QFile::exists(folder + "DSLLatest.dsl"));
    EXPECT_FALSE(pc.showTutorial);
}

TEST_F(MainWindowTest, ClosingSavesTheLatestDockingLayoutAndThePlace)
{
    auto window = start(QString());
    window->setGeometry(40, 50, 900, 600);
    window->GetDockControl()->setDocumentMode(platform::kDocumentsWindowed);
    window->close();
    EXPECT_TRUE(window->IsClosed());
    EXPECT_FALSE(window->isTimerArmed());
    EXPECT_EQ(pc.GetMode(), 1);
    platform::DockLayoutReader reader;
    const auto saved = reader.readFile(folder + "DSLLatest.dsl");
    ASSERT_TRUE(saved) << reader.errorString().toStdString();
    EXPECT_EQ(saved->documentMode, platform::kDocumentsWindowed);
    EXPECT_EQ(pc.rect, (WinRect{40, 50, 940, 650}));
    // Saved atomically: nothing but the finished files in the folder.
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        EXPECT_FALSE(name.contains(".tmp") || name.contains("~")) << name.toStdString();
}

TEST_F(MainWindowTest, EndOfSessionSaysSoAndTakesTheClosePath)
{
    auto window = start(QString());
    window->OnQueryEndSession();
    EXPECT_TRUE(window->IsClosed());
    EXPECT_EQ(ui->noticeTexts(), QStringList{"Saving by Default before Closing"});
    EXPECT_TRUE(QFile::exists(folder + "DSLLatest.dsl"));
}

} // namespace

namespace {

// The real controller behind the main window: the close path's window place
// reaches "mcf.ini" when the controller shuts down.
TEST(MainWindowWithController, CloseThenShutdownSavesLayoutAndSettings)
{
    platform::ScopedRecordingUi ui;
    const QString folder = testenv::freshFolder(QStringLiteral("dlgmain-controller"));
    {
        ProgramController controller(folder);
        ASSERT_TRUE(controller.folders().LoadInstanceData());
        controller.folders().Data().SplashScreen = false;
        ControllerServices services(controller);
        DlgMain window(controller, services, readCommandTail(QString(), folder));
        window.OnInitDialog();
        EXPECT_EQ(controller.getMainWindow(), &window);
        window.setGeometry(30, 40, 800, 500);
        window.close();
        controller.Shutdown();
    }
    EXPECT_TRUE(QFile::exists(folder + "DSLLatest.dsl"));
    ProgramSettings saved;
    ASSERT_EQ(SettingsFile::Load(folder + "mcf.ini", saved), SettingsFile::Status::Loaded);
    EXPECT_EQ(saved.qwrLeft, 30);
    EXPECT_EQ(saved.qwrTop, 40);
    EXPECT_EQ(saved.qwrRight, 830);
    EXPECT_EQ(saved.qwrBottom, 540);
    EXPECT_TRUE(ui->boxTexts().isEmpty());
}

} // namespace

// The clean-up of temp/ removes only the learner's own regular files that
// nobody read for more than 7 days: a link of any name stays (and what it
// leads to), and so does a file of another user (made only where the test
// runs as root).
TEST_F(MainWindowTest, TheTempCleanUpRemovesOnlyTheLearnersOwnRegularFiles)
{
    const QString temp = folder + QStringLiteral("temp/");
    const QString outside = testenv::freshFolder(QStringLiteral("dlgmain-temp-outside"));
    const std::int64_t old = std::int64_t(kNow) - 8 * 86400;
    const auto make = [old](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("temp");
        f.close();
        const struct timespec times[2] = {{time_t(old), 0}, {time_t(old), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    make(temp + "own.tmp");
    make(outside + "learners.txt");
    ASSERT_TRUE(QFile::link(outside + "learners.txt", temp + "link.tmp"));
    ASSERT_TRUE(QFile::link(outside + "gone.txt", temp + "dangling.tmp"));
    const bool root = ::geteuid() == 0;
    if (root) {
        make(temp + "foreign.tmp");
        ASSERT_EQ(::chown(QFile::encodeName(temp + "foreign.tmp").constData(), 65534, 65534), 0);
    }
    auto window = start(QString());
    window->CleanTempFolder();
    EXPECT_FALSE(QFileInfo::exists(temp + "own.tmp"));
    EXPECT_TRUE(QFileInfo(temp + "link.tmp").isSymLink());
    EXPECT_TRUE(QFileInfo(temp + "dangling.tmp").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "learners.txt"));
    if (root)
        EXPECT_TRUE(QFileInfo::exists(temp + "foreign.tmp"));
}

// The card drawing caches a folder down in temp/ are cleaned like the rest
// of it: what the program made there and nobody read for more than 7 days
// goes, a cache folder left empty goes, and nothing is reached through a
// link or touched that the program did not make.
TEST_F(MainWindowTest, StaleCardDrawingCachesAreRemovedAtStart)
{
    const QString temp = folder + QStringLiteral("temp/");
    const QString outside = testenv::freshFolder(QStringLiteral("dlgmain-outside"));
    const std::int64_t old = std::int64_t(kNow) - 8 * 86400;
    const std::int64_t recent = std::int64_t(kNow) - 6 * 86400;
    const auto make = [](const QString &path, std::int64_t readAt) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("cache");
        f.close();
        const struct timespec times[2] = {{time_t(readAt), 0}, {time_t(readAt), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    const struct
    {
        QString path;
        std::int64_t readAt;
        bool stays;
    } files[] = {
        {temp + "cards-1000/17000000001234.qcd", old, false},
        {temp + "cards-1000/.17000000001234.qcd.saving-aB3xYz", old, false},
        {temp + "cards-1000/mdf3517000000005678.qcd", recent, true},
        {temp + "cards-1000/notes.txt", old, true},               // not the program's
        {temp + "cards-1001/17000000009999.qcd", old, false},      // its folder goes with it
        {temp + "photos/17000000001234.qcd", old, true},           // no cache folder
        {outside + "17000000004321.qcd", old, true},               // reached only through links
    };
    for (const auto &f : files)
        make(f.path, f.readAt);
    ASSERT_TRUE(QFile::link(outside, temp + "cards-1002"));
    ASSERT_TRUE(QDir().mkpath(temp + "cards-1003"));
    ASSERT_TRUE(QFile::link(outside + "17000000004321.qcd", temp + "cards-1003/17000000004321.qcd"));
    auto window = start(QString());
    window->CleanTempFolder();
    for (const auto &f : files)
        EXPECT_EQ(QFileInfo::exists(f.path), f.stays) << f.path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(temp + "cards-1001"));
    EXPECT_TRUE(QFileInfo(temp + "cards-1000").isDir());
    EXPECT_TRUE(QFileInfo(temp + "cards-1002").isSymLink());
    EXPECT_TRUE(QFileInfo(temp + "cards-1003/17000000004321.qcd").isSymLink());
}
