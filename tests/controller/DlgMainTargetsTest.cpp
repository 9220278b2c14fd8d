// The dispatcher's requests acting on a real card window of the main window:
// the canvas a request names is the current card window's.
#include "controller/ControllerServices.h"
#include "controller/CanvasOperations.h"
#include "controller/DlgMain.h"
#include "controller/RequestQueue.h"
#include "controller/WorkspaceWindows.h"
#include "model/CardDrawing.h"
#include "model/CardDrawingCache.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "platform/canvas/CanvasObject.h"
#include "platform/docking/DockDocument.h"
#include "platform/docking/DockFrame.h"
#include "tests/support/CardWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

using namespace platform::canvas;

// Runs requests against a card window that DlgMain itself opened on the base fixture's chapter and
// card. Tests queue a request through request() and then read the result from the canvas returned
// by shown().
class MainWindowCardTest : public cardwindowtest::CardWindowFixture
{
protected:
    void SetUp() override
    {
        // Switched off before the main window is built and initialised, so start-up does not
        // involve the splash screen.
        pc.folders().Data().SplashScreen = false;
        main = std::make_unique<DlgMain>(pc, services, startup::readCommandTail(QString(), pc.folders().ProgramFolder()));
        main->OnInitDialog();
        // The fixture's own window steps aside for the main window's.
        closeWindow();
        ASSERT_TRUE(main->OpenCardAt(&chapter(), &card(), nullptr, false, QStringLiteral("CenterOnThisPoint")));
        // Opening the card may leave requests and recorded boxes behind. Both are cleared because
        // the tests compare the recorded texts as complete lists.
        pc.Requests().Clear();
        ui->clear();
    }
    void TearDown() override { main.reset(); }

    // Looks the window up again at each call, so it follows whichever card window is current.
    // There must be one, since the result is dereferenced unchecked.
    platform::CMetaDraw &shown() { return DlgChild::Of(main->CurrentCardWindow())->GetCanvas(); }
    // The handle must belong to an object on the shown canvas; a failed lookup is not caught here.
    const CanvasObject &object(int handle) { return *shown().drawing().find(handle); }
    void request(const QString &text)
    {
        // Queuing and processing in one step means the effects can be checked on return, without
        // waiting for a timer tick.
        pc.SendRequest(text);
        main->ProcessRequests();
    }
    void selectOnly(const CardObject *selected)
    {
        platform::CMetaDraw &canvas = shown();
        CanvasOperations::UnselectAllObjects(canvas);
        // SetSelected takes no handle and works on the current object, so the handle has to be set
        // first.
        canvas.SetCurrentHandle(handleOf(selected));
        canvas.SetSelected(true);
    }

    // Declared before main, which is constructed with it, so it also outlives main when the
    // members are destroyed.
    ControllerServices services{pc};
    std::unique_ptr<DlgMain> main;
};

TEST_F(MainWindowCardTest, ChangeLineWidthWidensTheSelectedAssociationAndItsArrowHead)
{
    ASSERT_NE(main->CurrentCardWindow(), nullptr);
    const Assoc *assoc = nullptr;
    // The loop runs on to the end, but the test on assoc keeps the first association found.
    for (const CardObject *o : card().Objects())
        if (o->Kind() == CardObject::KindAssoc && !assoc)
            assoc = static_cast<const Assoc *>(o);
    ASSERT_TRUE(assoc);
    selectOnly(assoc);
    request(QStringLiteral("<RequestType>ChangeLineWidth</RequestType><W>3</W>"));
    const CanvasObject &arrow = object(handleOf(assoc));
    EXPECT_EQ(arrow.attr.lineWidth, 3.0f);
    // With a width of 3 the arrow head is expected to be 12 wide and 12 long, four times the line.
    EXPECT_EQ(arrow.attr.ends[kArrowEnd].width, 12.0f);
    EXPECT_EQ(arrow.attr.ends[kArrowEnd].length, 12.0f);
    EXPECT_EQ(pc.folders().Data().AssocWidth, 3.0f);
    EXPECT_EQ(ui->noticeTexts(), QStringList{"Changed Association Default Width"});
    // Events must be fully enabled again once the request is done, or the canvas would stay partly
    // deaf to later edits.
    EXPECT_EQ(shown().GetEventMask(), kEventMaskAll);
}

TEST_F(MainWindowCardTest, RadarAndTemplateRequestsReachTheCardWindowsCanvas)
{
    request(QStringLiteral("<RequestType>RadarClicked</RequestType><OperationType>Relocation</OperationType>"
                           "<Left>120</Left><Top>80</Top>"));
    EXPECT_EQ(shown().GetScrollX(), 120.0f);
    EXPECT_EQ(shown().GetScrollY(), 80.0f);

    request(QStringLiteral("<RequestType>DraggingFromTemplateDlgThereforeChangeModesAndProcessOnce</RequestType>"));
    EXPECT_EQ(shown().GetDragMode(), 1);
    EXPECT_EQ(shown().GetDropMode(), 2);
    request(QStringLiteral("<RequestType>DroppedFromTemplateDlgThereforeChangeModesAndProcessOnce</RequestType>"));
    EXPECT_EQ(shown().GetDragMode(), 0);
    EXPECT_EQ(shown().GetDropMode(), 0);
}

// Repair Card asks only about a card that has errors, and what it repairs
// keeps every idea through the next synchronisation and save.
TEST_F(MainWindowCardTest, RepairCardTellsASoundCardFromADamagedOneAndKeepsEveryIdea)
{
    const QString repair = QStringLiteral("<RequestType>DoCommand</RequestType><Cmd>ToolRepairCard</Cmd>");
    using testchapters::liveIdeaTexts;
    // Taken before any repair as the reference for the later comparisons, which are sensitive to
    // order as well as to content.
    const QStringList ideas = liveIdeaTexts(card());
    ASSERT_EQ(ideas.size(), 3);

    request(repair);
    EXPECT_EQ(ui->boxTexts(), QStringList{"No errors found in this card!"});

    // A stray drawn object, while the learner's last idea is current.
    ui->clear();
    platform::CMetaDraw &canvas = shown();
    // Drawn straight onto the canvas, so no object of the card stands behind it.
    canvas.AddObject(kTypeRectangle, 700, 400, 760, 440);
    // A repair that removed the current object in place of the stray one would then show up as a
    // missing idea.
    canvas.SetCurrentHandle(handleOf(detail));
    // The answer must be waiting before the request runs, because the question is asked during
    // that run.
    ui->pushAnswer(platform::MsgResult::Yes);
    request(repair);
    EXPECT_EQ(ui->boxTexts(), QStringList{"Found errors in this card. Do you want to repair?"});
    EXPECT_TRUE(card().CheckErrors(canvas, false));

    bool unbound = false;
    ASSERT_TRUE(card().SyncFromCanvas(canvas, unbound));
    EXPECT_EQ(liveIdeaTexts(card()), ideas);
    // The drawing has to be committed to the card before the chapter's text is built from it
    // below.
    ASSERT_TRUE(DlgChild::Of(main->CurrentCardWindow())->CommitDrawingToCard());
    Chapter back;
    back.ReadText(chapter().buildText().text);
    ASSERT_EQ(back.CardCount(), 1);
    EXPECT_EQ(liveIdeaTexts(*back.CardAt(0)), ideas);
}

// Save All writes what the card window shows even when the card drawings'
// folder cannot be written: the learner hears of the cache once, and the
// chapter file holds the moved idea.
TEST_F(MainWindowCardTest, SaveAllWritesAMovedIdeaWhenTheDrawingCacheCannotBeWritten)
{
    const QString cache = CardDrawingCache::Folder();
    // Guards the next step: QDir takes an empty path as the working directory, which would then be
    // deleted recursively.
    ASSERT_FALSE(cache.isEmpty());
    QDir(cache).removeRecursively();
    // Removes the blocking file on every way out, including a failed assertion. chopped(1) drops
    // the last character, the separator, to turn the folder's path into a file name.
    const auto unblock = qScopeGuard([&] { QFile::remove(cache.chopped(1)); });
    {
        // A plain file under the folder's name keeps the folder from being created again. The
        // inner scope closes it before the save starts.
        QFile blocker(cache.chopped(1));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    platform::CMetaDraw &canvas = shown();
    canvas.drawing().selectAll(false);
    canvas.drawing().setSelected(handleOf(detail, 1), true);
    canvas.drawing().setSelected(handleOf(detail, 2), true);
    canvas.SetCurrentHandle(kSelection);
    int dx = 160, dy = 90;
    canvas.MoveSelection(dx, dy, kMoveFlags);
    // Copied after the move, so it holds where the idea really ended up and does not depend on the
    // canvas afterwards.
    const Bounds moved = object(handleOf(detail)).bounds;

    const QString path = platform::AppPaths::programFolder() + QStringLiteral("Moved.chp");
    QFile::remove(path);
    // Queued in advance as the answer to the prompt for a file name.
    ui->pushText(path);
    WorkspaceWindows workspace(*main);
    EXPECT_TRUE(workspace.SaveAll());
    // Exactly one box: the cache failure is reported once, while SaveAll still returns true.
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Problem 252")});

    // The file as written, read past the open chapter's lock.
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    Chapter back;
    // The file holds two bytes per character, so the length in characters is half its size.
    back.ReadText(QStringView(reinterpret_cast<const char16_t *>(text.constData()), text.size() / 2));
    ASSERT_EQ(back.CardCount(), 1);
    CardDrawing reread(*back.CardAt(0));
    QList<Bounds> ideas;
    // The reread chapter has idea objects of its own, so the moved idea is found by its bounds and
    // not through detail.
    for (const Idea *idea : testchapters::liveIdeas(*back.CardAt(0)))
        ideas << reread.Canvas().drawing().find(idea->canvasHandle(1))->bounds;
    EXPECT_TRUE(ideas.contains(moved));
}

// The card window's close path runs on the card while it still exists.
TEST_F(MainWindowCardTest, ClosingTheMainWindowClosesItsCardWindows)
{
    main->close();
    EXPECT_TRUE(main->GetCardWindowList().isEmpty());
    // Both the window and the controller must forget the closed card window, or a later request
    // could reach a destroyed one.
    EXPECT_EQ(main->CurrentCardWindow(), nullptr);
    EXPECT_EQ(pc.Windows()->CurrentCardWindow(), nullptr);
}

} // namespace
