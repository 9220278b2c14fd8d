#include "controller/CommandExecutor.h"
#include "controller/ProgramController.h"
#include "controller/RequestQueue.h"
#include "tests/controller/ModelFixture.h"
#include "tests/support/BuiltInLayout.h"
#include "tests/support/RecordingMainWindowTargets.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/TestCardServices.h"
#include "tests/support/TestEnv.h"

#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/Drawing.h"
#include "platform/docking/DockLayoutStream.h"
#include "platform/system/AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <set>

namespace {

using Route = CommandExecutor::Route;

// Members are built in declaration order, and commands is constructed from pc and windows, so it
// has to stay last. The recorder keeps its calls for the whole test, which is why tests running
// several commands clear windows.calls in between.
struct ExecutorFixture : ModelFixture
{
    ProgramController pc{testenv::freshFolder(QStringLiteral("commands"))};
    RecordingMainWindowTargets windows;
    CommandExecutor commands{pc, windows};
};

// Tools of the built-in layout that were never given an action.
const QStringList kToolsWithoutAction{"FileOpenAll", "FileSaveAll", "FileNewCardChild", "FileOther"};

// Runs the tools the built-in layout really lists rather than a copied list of names, so a tool
// added to the layout is covered without touching the test. Only the route counts here; the calls
// a command leads to are checked in the routing table further down.
TEST_F(ExecutorFixture, EveryToolOfTheCatalogueReachesAHandler)
{
    platform::DockLayoutReader reader;
    const auto layout = reader.read(testenv::builtInLayout());
    ASSERT_TRUE(layout) << reader.errorString().toStdString();
    // An empty catalogue would let the loop below pass without checking anything.
    ASSERT_FALSE(layout->tools.isEmpty());
    // Some commands need a card window to have a target: the routing table shows an unclaimed name
    // going to the card window when there is one and being Ignored when there is none.
    windows.currentCard = QStringLiteral("1-2");
    for (const platform::DockToolDef &tool : layout->tools) {
        if (tool.name == u"ToolUninstall" || tool.name == u"FileExit")
            continue; // they would close the window; their rows are checked below
        const Route route = commands.Execute(tool.name);
        if (kToolsWithoutAction.contains(tool.name))
            EXPECT_EQ(route, Route::Ignored) << tool.name.toStdString();
        else
            EXPECT_NE(route, Route::Ignored) << tool.name.toStdString();
    }
}

// One row of the routing table: the window state before the command, the route Execute must
// return, and the complete list of calls in order. An empty list beside a route other than Ignored
// means the command was claimed but had nothing to act on, as with ToolRepairCard when no card
// window is current.
struct RouteCase
{
    const char *command;
    bool editorOpen;
    bool cardWindow;
    Route route;
    QStringList calls;
};

// The same name can end at different handlers depending on state. EditZoom150 goes to the idea
// editor while one is open and to the card window otherwise, whereas EditUndo goes to the card
// window even with an editor open. SomethingUnknown reaches the card window if there is one and is
// Ignored if not. Changing the order in which handlers are tried shows up in these rows.
TEST_F(ExecutorFixture, CommandsAreRoutedInOrder)
{
    const RouteCase cases[] = {
        {"FileSave", false, false, Route::File, {"SaveAll"}},
        {"FileCloseAll", false, false, Route::File, {"CloseAll"}},
        {"ViewReloadDefault", false, false, Route::File, {"CloseAll"}},
        {"FileOpen", false, false, Route::File, {"OpenChapters"}},
        {"FileOpenAdditional", false, false, Route::File, {"OpenAdditionalChapters"}},
        {"FileExport", false, true, Route::File, {"SaveAll", "ShowExportCenter"}},
        // The Print Center starts at the current card window's card, or at no chapter.
        {"FilePrint", false, true, Route::File, {"SaveAll", "ShowPrintCenter 1-2"}},
        {"FilePrint", false, false, Route::File, {"SaveAll", "ShowPrintCenter "}},
        {"FileBack", false, false, Route::File, {"GoBack"}},
        {"FileForward", false, false, Route::File, {"GoForward"}},
        {"FileNewCardBefore", false, true, Route::File, {"AddCardBefore"}},
        {"FileNewCardAsChild", false, true, Route::File, {"AddCardAsChild"}},
        {"FileNewCardAfter", false, true, Route::File, {"AddCardAfter"}},
        {"FileSaveLayout", false, false, Route::File, {"SaveLayoutAs"}},
        {"FileOpenLibrary", false, false, Route::File, {"ShowLayoutLibrary"}},
        {"FileExit", false, false, Route::File, {"CloseMainWindow"}},
        {"FileMemoryToolbox", false, false, Route::MainWindow, {"ShowMemoryToolbox"}},
        {"FileMemoryTool", false, false, Route::File, {"ShowMemoryToolbox"}},
        {"FileOpenAll", false, true, Route::Ignored, {}},
        {"ViewTabbedMDI", false, false, Route::View, {"ToggleTabbed"}},
        {"ViewDeleteExcessiveOpenChildWindows", false, false, Route::View, {"TrimCardWindows"}},
        {"ViewSomethingElse", false, true, Route::Ignored, {}},
        {"HelpAbout", false, false, Route::Help, {"ShowAbout"}},
        {"HelpNoSuchPage", false, true, Route::Ignored, {}},
        {"ToolPickwell", false, false, Route::MainWindow, {"StartCaptureTool"}},
        {"Preferences", false, false, Route::MainWindow, {"ShowOptions General"}},
        {"EditUndo", true, true, Route::CardWindow, {"CardWindow EditUndo"}},
        {"EditRedo", true, true, Route::CardWindow, {"CardWindow EditRedo"}},
        {"EditZoom150", true, true, Route::IdeaEditor, {"IdeaEditor EditZoom150"}},
        {"EditZoom150", false, true, Route::CardWindow, {"CardWindow EditZoom150"}},
        {"TextBold", true, false, Route::IdeaEditor, {"IdeaEditor TextBold"}},
        {"fPickColor", true, true, Route::IdeaEditor, {"IdeaEditor fPickColor"}},
        {"IdeaNew", true, true, Route::CardWindow, {"CardWindow IdeaNew"}},
        {"SomethingUnknown", false, true, Route::CardWindow, {"CardWindow SomethingUnknown"}},
        {"SomethingUnknown", false, false, Route::Ignored, {}},
        {"TemplateCardDefineForNew", false, true, Route::Template, {"DefineTemplate Cards ForNew 1-2"}},
        {"TemplateCardDefineForList", false, true, Route::Template, {"DefineTemplate Cards ForList 1-2"}},
        {"TemplateIdeaDefineForList", false, true, Route::Template, {"DefineTemplate Ideas ForList 1-2"}},
        {"TemplateIdeaDefineForNew", false, true, Route::Template, {"DefineTemplate Ideas ForNew 1-2"}},
        {"TemplateCardSomethingElse", false, true, Route::Template, {}},
        {"ToolRepairCard", false, true, Route::MainWindow, {"RepairCard"}},
        {"ToolRepairCard", false, false, Route::MainWindow, {}},
    };
    // The rows share one executor and one recorder, so each row sets both state fields and empties
    // the calls; otherwise a row would depend on the one before it.
    for (const RouteCase &c : cases) {
        windows.calls.clear();
        windows.editorOpen = c.editorOpen;
        // An empty card name stands for having no card window. That is why the second FilePrint
        // row expects "ShowPrintCenter " with nothing after the space.
        windows.currentCard = c.cardWindow ? QStringLiteral("1-2") : QString();
        EXPECT_EQ(commands.Execute(QString::fromUtf8(c.command)), c.route) << c.command;
        // Comparing whole lists also catches an extra call or a wrong order, such as a centre
        // being shown before SaveAll.
        EXPECT_EQ(windows.calls, c.calls) << c.command;
    }
}

// The search box gets the text being edited, for highlighting, and only
// while an idea's text is edited.
TEST_F(ExecutorFixture, SearchTakesTheEditedTextWhileATextIsEdited)
{
    // The text stays set for all three rows, so a plain "ShowSearch" shows that it was held back,
    // not that there was none to pass.
    windows.editorText = QStringLiteral("a text being typed");
    const struct
    {
        int mode;
        bool editorOpen;
        const char *call;
    } cases[] = {
        {ProgramController::EditText, true, "ShowSearch a text being typed"},
        {ProgramController::EditText, false, "ShowSearch"},
        {ProgramController::Navigation, true, "ShowSearch"},
    };
    // Both conditions are needed: EditText mode with an open editor passes the text on, while
    // dropping either the editor (second row) or the mode (third row) leaves the search without
    // it.
    for (const auto &c : cases) {
        windows.calls.clear();
        pc.SetMode(c.mode, 0);
        windows.editorOpen = c.editorOpen;
        EXPECT_EQ(commands.Execute(QStringLiteral("FileSearch")), Route::File);
        EXPECT_EQ(windows.calls, QStringList{QString::fromLatin1(c.call)}) << c.mode << c.editorOpen;
    }
}

// An idea being edited takes its text back and is the one selected object
// before the idea template is made of it.
TEST_F(ExecutorFixture, AnIdeaTemplateFinishesTheTextEditFirst)
{
    windows.currentCard = QStringLiteral("1-2");
    // The mode is what calls for the extra step: the same command in the routing table, run
    // without setting EditText, records only the DefineTemplate call.
    pc.SetMode(ProgramController::EditText, 0);
    commands.Execute(QStringLiteral("TemplateIdeaDefineForNew"));
    EXPECT_EQ(windows.calls, (QStringList{"FinishEditTextAndSelect", "DefineTemplate Ideas ForNew 1-2"}));
    windows.calls.clear();
    // A card template leaves the text edit alone, so no FinishEditTextAndSelect is expected before
    // it.
    commands.Execute(QStringLiteral("TemplateCardDefineForNew"));
    EXPECT_EQ(windows.calls, QStringList{"DefineTemplate Cards ForNew 1-2"});
}

// A command that lacks its target answers either with a passing notice or with a message box. Each
// row states both lists, so it also checks that the other channel stayed silent.
struct NoticeCase
{
    const char *command;
    bool cardWindow;
    QStringList notices;
    QStringList boxes;
};

TEST_F(ExecutorFixture, CommandsWithoutTheirTargetSaySo)
{
    const NoticeCase cases[] = {
        {"ToolResetCardLearning", false, {"Need to have selected a card to reset"}, {}},
        {"ToolResetChapterLearningProgress", false, {"Need to have selected a card in the chapter to reset"}, {}},
        // A card window whose card is in no open chapter.
        {"ToolResetChapterLearningProgress", true, {"Need to have selected a card in the chapter to reset"}, {}},
        {"TemplateCardDefineForNew", false, {}, {"Need to have selected something to make into a template"}},
        {"HelpFile", false, {CommandExecutor::kHelpFileMissing}, {}},
    };
    for (const NoticeCase &c : cases) {
        // Notices and boxes pile up across commands, so they are emptied before each row.
        ui->clear();
        windows.currentCard = c.cardWindow ? QStringLiteral("7-7") : QString();
        commands.Execute(QString::fromUtf8(c.command));
        EXPECT_EQ(ui->noticeTexts(), c.notices) << c.command;
        EXPECT_EQ(ui->boxTexts(), c.boxes) << c.command;
    }
}

// The answer has to be queued before the command runs, because the question is asked inside
// Execute. After No the question is the only box. After Yes a further box reports completion, and
// that is the last one.
TEST_F(ExecutorFixture, ResettingTheChapterAsksFirst)
{
    Chapter *chapter = pc.chapters().AddChapter(std::make_unique<Chapter>());
    auto card = chapter->NewCard();
    chapter->InsertCard(card, nullptr, 2);
    // The name is read from a card that is in an open chapter. With a name found in no chapter the
    // command would stop at the notice tested above and ask nothing.
    windows.currentCard = chapter->CardAt(0)->GetCompUID();
    ui->pushAnswer(platform::MsgResult::No);
    commands.Execute(QStringLiteral("ToolResetChapterLearningProgress"));
    ASSERT_EQ(ui->boxCount(), 1);
    EXPECT_EQ(ui->lastBoxTitle(), QStringLiteral("Careful !!!"));
    ui->pushAnswer(platform::MsgResult::Yes);
    commands.Execute(QStringLiteral("ToolResetChapterLearningProgress"));
    EXPECT_EQ(ui->lastBoxText(), QStringLiteral("Operation Complete"));
}

TEST_F(ExecutorFixture, TheTutorialIsQueuedFromTheProgramFolder)
{
    ScopedCardServices cardProgram; // the copy's cards are drawn to schedule them
    commands.Execute(QStringLiteral("HelpTutorial"));
    // The command does not open the layout itself; it leaves a request in the controller's queue,
    // which is taken out here to look at its type and its file name.
    const QString request = pc.PopRequest();
    EXPECT_EQ(requestTypeOf(request), QStringLiteral("LoadAndActivateLayout"));
    EXPECT_EQ(requestField(request, QStringLiteral("FilenameOfLayout")),
              pc.folders().ProgramFolder() + QStringLiteral("Tutorial_Layout.qlx"));
    // The bundled tutorial was copied there for the learner to work on, its
    // associations scheduled from now as new ones are (the bundled file
    // keeps none), and a copy already there (with the learner's progress)
    // is kept.
    const auto schedules = [](const QString &path) {
        // A new Chapter is loaded from disk on each call, so the times come from the file as
        // written and not from anything kept in memory.
        Chapter chapter;
        chapter.SetPath(path);
        EXPECT_TRUE(chapter.Load()) << path.toStdString();
        // In the records, and on the drawings the card window reads.
        std::set<std::uint32_t> out;
        // The times from both places go into one set, so equal times collapse to a single member.
        // Comparing with a one-member set therefore demands that all of them agree: a drawing left
        // with another time than its record would add a second member and fail.
        for (const Card *card : chapter.Cards()) {
            for (const CardObject *object : card->Objects())
                if (object->Kind() == CardObject::KindAssoc)
                    out.insert(static_cast<const Assoc *>(object)->getNextTest());
            platform::CMetaDraw canvas;
            EXPECT_EQ(canvas.LoadObjects(card->PictureBytes().ToByteArray(), 0, platform::canvas::kFormatDrawing), 1);
            for (const platform::canvas::CanvasObject &o : canvas.drawing().objects())
                if (o.isConnector())
                    out.insert(std::uint32_t(o.value(QStringLiteral("tNextTest")).toInt()));
        }
        return out;
    };
    EXPECT_EQ(schedules(platform::AppPaths::resourceFolder() + QStringLiteral("Hands_On_Tutorial.chp")),
              std::set<std::uint32_t>{0});
    // The first interval is in minutes and the schedule in seconds, hence the factor 60. An
    // interval of 10 minutes, for example, would give kNow + 600.
    EXPECT_EQ(schedules(pc.folders().ProgramFolder() + QStringLiteral("Hands_On_Tutorial.chp")),
              std::set<std::uint32_t>{kNow + std::uint32_t(services->intervalMinutes(0)) * 60});
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->lastBoxText().toStdString();
    // Emptying the copies marks them: a second HelpTutorial that copied again would bring back a
    // size above zero.
    for (const char *name : {"Hands_On_Tutorial.chp", "Tutorial_Layout.qlx"}) {
        QFile copy(pc.folders().ProgramFolder() + QLatin1String(name));
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite)) << name;
        // Opening with ReadWrite creates a file that is not there, so the size, not the successful
        // open, shows that the command wrote it.
        EXPECT_GT(copy.size(), 0) << name;
        copy.resize(0);
    }
    commands.Execute(QStringLiteral("HelpTutorial"));
    EXPECT_EQ(QFileInfo(pc.folders().ProgramFolder() + QStringLiteral("Hands_On_Tutorial.chp")).size(), 0);
}

TEST_F(ExecutorFixture, FlashTutorialStartsThePlayerOnItsPage)
{
    // Takes the place of the real shell, so the program start is recorded with its arguments and
    // no player is launched.
    platform::ScopedRecordingShell shell;
    commands.Execute(QStringLiteral("HelpFlash"));
    // Has to stop the test on failure, since the lines below index the first entry.
    ASSERT_EQ(shell->started().size(), 1);
    const QString page = platform::AppPaths::resourceFolder() + CommandExecutor::kTutorialPage;
    EXPECT_EQ(shell->started()[0].program, platform::AppPaths::exe(QStringLiteral("Flickview.exe")));
    EXPECT_EQ(shell->started()[0].arguments,
              (QStringList{QStringLiteral("-URL:") + page, QStringLiteral("-Title:Quillarbor Tutorial Flash")}));
    EXPECT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
    EXPECT_TRUE(ui->noticeTexts().isEmpty());

    // Makes the next start fail. No notice had been shown up to here, so the one expected below
    // comes from this second attempt.
    shell->pushResult(false);
    commands.Execute(QStringLiteral("HelpFlash"));
    EXPECT_EQ(ui->noticeTexts(), QStringList{CommandExecutor::kPlayerMissing});
}

// A Save All the learner gave up (they were told why) opens neither centre.
TEST_F(ExecutorFixture, ExportAndPrintStopWhenSaveAllFails)
{
    // Makes SaveAll report failure. The route is still File, because the command was handled even
    // though it ended after its first step.
    windows.succeeds = false;
    windows.currentCard = QStringLiteral("1-2");
    for (const char *command : {"FileExport", "FilePrint"}) {
        windows.calls.clear();
        EXPECT_EQ(commands.Execute(QString::fromLatin1(command)), Route::File) << command;
        EXPECT_EQ(windows.calls, QStringList{"SaveAll"}) << command;
    }
}

// CloseMainWindow may follow only when StartUninstall reports success; otherwise the window would
// close although nothing had been started.
TEST_F(ExecutorFixture, UninstallClosesTheWindowOnlyOnSuccess)
{
    windows.succeeds = false;
    commands.Execute(QStringLiteral("ToolUninstall"));
    EXPECT_EQ(windows.calls, QStringList{"StartUninstall"});
    // Without this the first StartUninstall would still be in the list compared below.
    windows.calls.clear();
    windows.succeeds = true;
    commands.Execute(QStringLiteral("ToolUninstall"));
    EXPECT_EQ(windows.calls, (QStringList{"StartUninstall", "CloseMainWindow"}));
}

} // namespace
