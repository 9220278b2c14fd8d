// The card window's core: opening a card from its bytes, the own queue and
// the tick, the local mode, scrolling and the glide, selection save and
// restore, and committing the drawing into the card.
#include "tests/support/CardWindowFixture.h"
#include "controller/CanvasOperations.h"

#include "controller/CChildWnd.h"
#include "model/CardDrawingCache.h"
#include "platform/canvas/CMetaDraw.h"
#include "tests/support/Screenshots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace platform::canvas;
using cardwindowtest::CardWindowFixture;

namespace {

// The cases call OnTimer and move the fixture's clock by hand, so ticks and elapsed time are exact
// and no test has to wait. Canvas objects are named by handle here, and a card object's handles
// come from handleOf.
class DlgChildTest : public CardWindowFixture
{
protected:
    // A queued request that opens canvas object `handle`.
    static QString openObject(int handle)
    {
        return QStringLiteral("<RequestType>OpenObject</RequestType><ON>%1</ON>").arg(handle);
    }
    // Also false when the object does not exist, so a false answer alone does not show that the
    // object is still there.
    bool opened(int handle)
    {
        const CanvasObject *object = canvas().drawing().find(handle);
        return object && object->opened;
    }
    // The handle must exist, because the result of find is used unchecked.
    Bounds boundsOf(int handle) { return canvas().drawing().find(handle)->bounds; }
    // The name is joined straight onto the folder, which relies on Folder() ending in a separator.
    QString cacheFile(const QString &name) { return CardDrawingCache::Folder() + name + QStringLiteral(".qcd"); }
    static QByteArray bytesOf(const Card &c) { return c.PictureBytes().ToByteArray(); }
};

TEST_F(DlgChildTest, CardOpensFromItsBytesWithEveryObjectBound)
{
    // Compares addresses: the window works on the fixture's own card, not on a copy.
    EXPECT_EQ(window().GetCard(), &card());
    for (const CardObject *object : card().Objects()) {
        EXPECT_FALSE(object->IsDeleted());
        EXPECT_NE(canvas().drawing().find(object->canvasHandle(1)), nullptr);
    }
    EXPECT_EQ(canvas().GetEventMask(), kEventMaskAll);
    EXPECT_EQ(canvas().GetUndoLevels(), 30);
    // Loading the objects must not count as steps, or the first undo would take apart the card
    // that was just opened.
    EXPECT_EQ(canvas().Undo(0), 0); // a fresh history
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Navigation);
    EXPECT_TRUE(window().isTimerArmed());
}

TEST_F(DlgChildTest, TheHostMakesACardWindow)
{
    CChildWnd host;
    // Stops the test here if there is no card window, since the next line dereferences it.
    ASSERT_NE(DlgChild::Of(&host), nullptr);
    EXPECT_EQ(DlgChild::Of(&host)->GetLocalMode(), DlgChild::Navigation);
    EXPECT_EQ(DlgChild::Of(nullptr), nullptr);
}

// A request runs from its RequestType tag to the next such tag. With the text lead, A, B in the
// queue, the first pop gives lead and A together and the second gives B. Text without any tag
// comes out whole, and an empty string means that the queue is empty.
TEST_F(DlgChildTest, PoppingKeepsLeadingTextWithTheFirstRequest)
{
    const QString a = QStringLiteral("<RequestType>A</RequestType><X>1</X>");
    const QString b = QStringLiteral("<RequestType>B</RequestType>");
    window().QueueRequest(QStringLiteral("lead") + a + b);
    EXPECT_EQ(window().PopRequest(), QStringLiteral("lead") + a);
    EXPECT_EQ(window().PopRequest(), b);
    EXPECT_EQ(window().PopRequest(), QString());
    window().QueueRequest(QStringLiteral("no request at all"));
    EXPECT_EQ(window().PopRequest(), QStringLiteral("no request at all"));
    EXPECT_EQ(window().PopRequest(), QString());
}

// The queue holds 153 requests: one of another type, one for a missing object, 150 fillers and the
// one that opens the arrow. The first tick takes 100 of them, so the arrow stays closed; the
// second takes the other 53 and opens it.
TEST_F(DlgChildTest, TickOpensQueuedObjectsAHundredAtATime)
{
    const int arrow = handleOf(toAnswer, 2);
    const int gone = 999999;
    // Carries the arrow's handle under another type, to show that the type decides and not the
    // handle.
    window().QueueRequest(QStringLiteral("<RequestType>Other</RequestType><ON>%1</ON>").arg(arrow));
    window().QueueRequest(openObject(gone)); // no such object: nothing else opens
    for (int i = 0; i < 150; ++i)
        window().QueueRequest(QStringLiteral("<RequestType>Filler</RequestType>"));
    window().QueueRequest(openObject(arrow));
    // The prompt is made current so that a failed lookup which went on to open the current object
    // would be noticed.
    canvas().SetCurrentHandle(handleOf(prompt));
    window().OnTimer();
    EXPECT_FALSE(opened(arrow));
    EXPECT_FALSE(opened(handleOf(prompt)));
    window().OnTimer();
    EXPECT_TRUE(opened(arrow));
    EXPECT_TRUE(window().queueIsEmpty());
    EXPECT_EQ(canvas().GetEventMask(), kEventMaskAll);
    EXPECT_TRUE(window().isTimerArmed());
}

// The handle is read by its tag: a request that names it otherwise, or
// names no number, opens nothing, not even the object of the value found in
// the handle's place.
TEST_F(DlgChildTest, AnOpenObjectWithoutItsHandleOpensNothing)
{
    const int arrow = handleOf(toAnswer, 2);
    // The first request has the right number under the wrong tag. The second has the right tag but
    // text after the number: for handle 12, the value 12 or so must not be read as 12.
    for (const QString &request :
         {QStringLiteral("<RequestType>OpenObject</RequestType><Handle>%1</Handle>").arg(arrow),
          QStringLiteral("<RequestType>OpenObject</RequestType><ON>%1 or so</ON>").arg(arrow)}) {
        window().QueueRequest(request);
        window().OnTimer();
        EXPECT_FALSE(opened(arrow)) << request.toStdString();
    }
    // The same arrow opens when the request is well formed, so the refusals above come from the
    // requests and not from the arrow.
    window().QueueRequest(openObject(arrow));
    window().OnTimer();
    EXPECT_TRUE(opened(arrow));
}

TEST_F(DlgChildTest, TickFollowsTheProgramModeOnlyInTheCurrentWindow)
{
    struct Case
    {
        bool current;
        int localMode;
        int globalMode;
        int localAfter;
        int globalAfter;
    };
    // A background window leaves its own mode and never ends the current
    // window's mode; the current one follows a mode changed elsewhere.
    const Case cases[] = {
        {true, DlgChild::Navigation, ProgramController::EditText, DlgChild::Navigation, ProgramController::Navigation},
        {true, DlgChild::Enhancement, ProgramController::IdeaEnhancement, DlgChild::Enhancement,
         ProgramController::IdeaEnhancement},
        {true, DlgChild::Testing, ProgramController::Navigation, DlgChild::Navigation, ProgramController::Navigation},
        {false, DlgChild::EditText, ProgramController::Testing, DlgChild::Navigation, ProgramController::Testing},
        {false, DlgChild::WormholeView, ProgramController::EditText, DlgChild::Navigation, ProgramController::EditText},
    };
    for (const Case &c : cases) {
        // With no current card window at all, this window counts as a background one.
        setCurrentCardWindow(c.current ? &window() : nullptr);
        // The local mode is set before the program's mode, and nothing ticks in between, so each
        // row starts from exactly the pair it names.
        window().SetLocalMode(c.localMode);
        pc.SetMode(c.globalMode, 0);
        window().OnTimer();
        EXPECT_EQ(window().GetLocalMode(), c.localAfter) << c.current << c.localMode << c.globalMode;
        EXPECT_EQ(pc.GetMode(), c.globalAfter) << c.current << c.localMode << c.globalMode;
    }
}

// Enhancement starts with the pointer, just as navigation does, so code that wants a shape tool
// must choose it after setting the mode. Defining a link switches the tool off altogether.
TEST_F(DlgChildTest, LocalModeSetsToolAndPointerProperty)
{
    window().SetLocalMode(DlgChild::Enhancement);
    EXPECT_EQ(canvas().GetDrawTool(), kToolPointer);
    window().SetLocalMode(DlgChild::DefineLink);
    EXPECT_EQ(canvas().GetDrawTool(), kToolNone);
    window().SetLocalMode(DlgChild::Navigation);
    EXPECT_EQ(canvas().GetDrawTool(), kToolPointer);
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Navigation);
}

TEST_F(DlgChildTest, ArrowsAreRefitASecondAfterTheLastArrowKeyMove)
{
    const int arrow = handleOf(toAnswer, 2);
    const QList<QPoint> before = canvas().drawing().find(arrow)->points;
    // The move alone leaves the arrow stale; the stamp after it starts the wait for the refit.
    moveObject(answer, 0, 40);
    state().stampArrowKeyMove();
    clock.advanceMs(1000);
    window().OnTimer();
    EXPECT_EQ(canvas().drawing().find(arrow)->points, before); // not yet
    // The limit is exclusive: at exactly 1000 ms the arrow is untouched, and at 1001 ms it is
    // refitted.
    clock.advanceMs(1);
    window().OnTimer();
    const QList<QPoint> after = canvas().drawing().find(arrow)->points;
    const QList<QPoint> connector = canvas().drawing().find(handleOf(toAnswer, 1))->points;
    ASSERT_EQ(after.size(), 4);
    EXPECT_NE(after, before);
    EXPECT_EQ(after.front(), connector.front());
    EXPECT_LE((after.back() - connector.back()).manhattanLength(), 4); // stops at the target's edge
    // Cleared by the refit, so that later ticks do not repeat it until another arrow key move is
    // stamped.
    EXPECT_FALSE(state().arrowRefitPending());
}

TEST_F(DlgChildTest, ALongQueueIsTakenInOrder)
{
    // Large enough to expose slow popping: a queue that copied its remaining text at each pop
    // would need time that grows with the square of its length.
    constexpr int kCount = 200000;
    for (int i = 0; i < kCount; ++i)
        window().QueueRequest(QStringLiteral("<RequestType>R</RequestType><N>%1</N>").arg(i));
    int taken = 0;
    // An empty string ends the loop, as it is the sign for an empty queue. The running number
    // shows that no request was lost, merged or taken out of turn.
    for (QString request = window().PopRequest(); !request.isEmpty(); request = window().PopRequest()) {
        ASSERT_EQ(request, QStringLiteral("<RequestType>R</RequestType><N>%1</N>").arg(taken));
        ++taken;
    }
    EXPECT_EQ(taken, kCount);
    EXPECT_TRUE(window().queueIsEmpty());
}

TEST_F(DlgChildTest, ScrollToPointByHow)
{
    struct Case
    {
        QString how;
        float zoom;
        QPoint point;
        bool result;
        QPointF scroll;
    };
    // Scroll values are canvas positions times the zoom, so the point (100, 50) at zoom 2 gives
    // (200, 100). Centring then takes off half the view: (50, 30) at zoom 2 is (100, 60), which
    // goes below zero and is held at 0. An unknown word returns false and leaves the scroll alone.
    const Case cases[] = {
        {QStringLiteral("TopLeft"), 2.0f, {100, 50}, true, {200, 100}},
        {QStringLiteral("CenterOnThisPoint"), 1.0f, {1000, 700}, true,
         {1000 - canvas().GetViewWidth() / 2, 700 - canvas().GetViewHeight() / 2}},
        {QStringLiteral("CenterOnThisPoint"), 2.0f, {50, 30}, true, {0, 0}}, // clamped at the corner
        {QStringLiteral("Middle"), 1.0f, {500, 500}, false, {7, 9}},
    };
    for (const Case &c : cases) {
        canvas().SetZoom(c.zoom);
        // Neither 7 nor 9 is the result of a successful row, so finding them afterwards proves
        // that nothing scrolled.
        canvas().SetScrollX(7);
        canvas().SetScrollY(9);
        QPoint point = c.point;
        EXPECT_EQ(window().ScrollToPoint(&point, c.how), c.result) << c.how.toStdString();
        EXPECT_FLOAT_EQ(canvas().GetScrollX(), float(c.scroll.x())) << c.how.toStdString();
        EXPECT_FLOAT_EQ(canvas().GetScrollY(), float(c.scroll.y())) << c.how.toStdString();
    }
    EXPECT_FALSE(window().ScrollToPoint(nullptr, QStringLiteral("TopLeft")));
}

TEST_F(DlgChildTest, GlideReachesItsTargetOrEnds)
{
    canvas().SetZoom(1.0f);
    canvas().SetScrollX(0);
    canvas().SetScrollY(0);
    // A jump lands on the target's centre in one step.
    canvas().SetCurrentHandle(handleOf(detail));
    // Moves the idea far from the corner, with its centre at (3050, 2025), so that the view is
    // able to centre it.
    canvas().SetObjectBounds(3000, 2000, 3100, 2050);
    window().StartGlideToObject(detail);
    const QPoint target = window().glideState().target;
    // Set after the glide has started and before its first step, so that this single step covers
    // the whole distance.
    window().glideState().step = DlgChild::kGlideJump;
    window().GlideStep();
    EXPECT_FALSE(window().glideState().running);
    CanvasOperations::WorldRect view;
    QPoint centre;
    CanvasOperations::GetVisibleWorldRect(canvas(), QRect(0, 0, int(canvas().GetViewWidth()), int(canvas().GetViewHeight())), view,
                           &centre);
    // Allows for rounding between window and canvas units.
    EXPECT_LE((centre - target).manhattanLength(), 2);

    // The prompt lies within half a view of the drawing's top-left corner:
    // the view cannot centre it, and the glide must not run for ever.
    canvas().SetScrollX(300);
    canvas().SetScrollY(300);
    window().StartGlideToObject(prompt);
    // The limit of 50 ticks turns an endless glide into a failed check instead of a test that
    // hangs.
    for (int tick = 0; tick < 50 && window().glideState().running; ++tick)
        window().OnTimer();
    EXPECT_FALSE(window().glideState().running);
    // The scroll stops at the corner, short of the wanted centre, and the glide must accept that
    // as its end.
    EXPECT_FLOAT_EQ(canvas().GetScrollX(), 0.0f);
    EXPECT_FLOAT_EQ(canvas().GetScrollY(), 0.0f);
}

TEST_F(DlgChildTest, GlideIfOutsideViewBringsAnObjectJustInside)
{
    canvas().SetZoom(1.0f);
    canvas().SetScrollX(0);
    canvas().SetScrollY(0);
    window().GlideIfOutsideView(detail); // fully visible
    EXPECT_FALSE(window().glideState().running);

    // Hides the leftmost 20 units of the idea. If its left edge is at 400 the view starts at 420,
    // and the glide must go back to exactly 400, the shortest move that shows the whole idea.
    canvas().SetScrollX(float(boundsOf(handleOf(detail)).left + 20));
    window().GlideIfOutsideView(detail);
    ASSERT_TRUE(window().glideState().running);
    window().glideState().step = DlgChild::kGlideJump;
    window().GlideStep();
    EXPECT_FLOAT_EQ(canvas().GetScrollX(), float(boundsOf(handleOf(detail)).left));

    // Wider than the view: left alone.
    canvas().SetCurrentHandle(handleOf(detail));
    const Bounds b = boundsOf(handleOf(detail));
    // Only the left edge moves, by 2000 units, so the idea becomes too wide for any scroll
    // position to show it whole.
    canvas().SetObjectBounds(b.left - 2000, b.top, b.right, b.bottom);
    canvas().SetScrollX(5000);
    window().GlideIfOutsideView(detail);
    EXPECT_FALSE(window().glideState().running);
}

// A glide that could not reach its target (the first idea lies too near the
// drawing's corner to be centred) leaves its state behind: a later idea made
// beside a visible one must not jump the view back to that old target.
TEST_F(DlgChildTest, ANewIdeaBesideAVisibleOneKeepsTheViewAfterAnEndedGlide)
{
    canvas().SetZoom(1.0f);
    canvas().SetCurrentHandle(handleOf(detail));
    // Places the idea at 2000 to 2200 across and 1500 to 1550 down, so that it is in view from the
    // scroll position set next.
    canvas().SetObjectBounds(2000, 1500, 2200, 1550);
    canvas().SetScrollX(1600);
    canvas().SetScrollY(1200);
    window().OnFrameCommand(QStringLiteral("EditCentreViewOnFirst"));
    for (int tick = 0; tick < 200 && window().glideState().running; ++tick)
        window().OnTimer();
    ASSERT_FALSE(window().glideState().running);
    // Without this the later checks would prove little: the old target has to be somewhere other
    // than the view that is set up next.
    ASSERT_LT(canvas().GetScrollX(), 100.0f) << "the view went to the first idea";

    // Returns to the idea by setting the scroll directly, which starts no new glide and so leaves
    // the state of the ended one as it is.
    canvas().SetScrollX(1600);
    canvas().SetScrollY(1200);
    pc.SetMode(ProgramController::Navigation, 0);
    state().setCurrentIdea(detail);
    const int before = card().ObjectCount();
    window().OnFrameCommand(QStringLiteral("ChildNewIdeaDown"));
    // The command must really have made an idea, or an unmoved view would mean nothing.
    ASSERT_GT(card().ObjectCount(), before);
    EXPECT_FLOAT_EQ(canvas().GetScrollX(), 1600.0f);
    EXPECT_FLOAT_EQ(canvas().GetScrollY(), 1200.0f);
}

// "Generating Card From Data...." goes once the card shown from its bytes
// is drawn, not when its 9,999 ms run out.
TEST_F(DlgChildTest, TheGeneratingNoticeClosesOnceTheCardIsDrawn)
{
    const QString generating = QStringLiteral("Generating Card From Data....");
    // Drops what earlier openings recorded, so that the lists below hold only the notice of this
    // one.
    ui->clear();
    openWindow();
    EXPECT_EQ(ui->noticeTexts(), QStringList{generating});
    EXPECT_EQ(ui->closedNotices(), QStringList{generating});
}

TEST_F(DlgChildTest, SelectionRestoreSkipsVanishedObjects)
{
    window().UnselectAll();
    for (int h : {handleOf(answer), handleOf(detail), handleOf(enhancer)})
        canvas().drawing().setSelected(h, true);
    // Saved before the enhancer is deleted, so the saved selection names three objects of which
    // only two remain.
    window().SaveSelection();
    EXPECT_EQ(state().savedSelectionCount(), 3);
    canvas().SetCurrentHandle(handleOf(enhancer));
    canvas().DeleteObject(kNewObjectAttributes);
    window().UnselectAll();
    // Selects an object outside the saved set, to show that restoring replaces the present
    // selection and does not add to it.
    canvas().drawing().setSelected(handleOf(prompt), true);
    window().RestoreSelection();
    EXPECT_EQ(canvas().drawing().selection(), (QList<int>{handleOf(answer), handleOf(detail)}));
}

TEST_F(DlgChildTest, CurrentObjectFallsBackToTheFirstIdea)
{
    // No idea has been made current yet, so the first one stands in.
    EXPECT_EQ(window().CurrentObject(), prompt);
    state().setCurrentIdea(answer);
    EXPECT_EQ(window().CurrentObject(), answer);
    // A deleted idea must not be handed out as current. The first idea takes its place, and the
    // state no longer points to the deleted one.
    answer->SetDeleted(true);
    EXPECT_EQ(window().CurrentObject(), prompt);
    EXPECT_EQ(state().currentIdea(), nullptr);
}

TEST_F(DlgChildTest, CommitRoundTripsWithoutTouchingTheLiveCanvas)
{
    canvas().SetCurrentHandle(handleOf(detail));
    // The idea keeps its size and gets its top-left corner at (500, 300).
    const Bounds moved{500, 300, 500 + boundsOf(handleOf(detail)).width(), 300 + boundsOf(handleOf(detail)).height()};
    // moveObject takes distances, so the present position is subtracted: an idea at 420 is moved
    // by 80 to reach 500.
    moveObject(detail, moved.left - boundsOf(handleOf(detail)).left, moved.top - boundsOf(handleOf(detail)).top);
    canvas().SetScrollX(120);
    // The second part of this idea is a picture. Its type is noted because a commit must not leave
    // it converted on the live canvas.
    const int pictureType = canvas().drawing().find(handleOf(detail, 2))->type;
    const int objects = canvas().drawing().count();
    // The whole drawing as bytes, taken just before the commit. Comparing it with the bytes
    // afterwards catches a change to any saved property, not only to those checked by name.
    const QByteArray live = [&] {
        QByteArray b;
        canvas().SaveObjects(b, kSaveAll, kFormatDrawing);
        return b;
    }();

    ASSERT_TRUE(window().CommitDrawingToCard());
    const QString first = card().getLastSavedFullPictureFilename();
    // The name ends with the card's own UID, which ties the cache file to this card.
    EXPECT_TRUE(first.startsWith(QStringLiteral("mdf")) && first.endsWith(card().GetCompUID()));
    EXPECT_TRUE(QFile::exists(cacheFile(first)));
    EXPECT_EQ(canvas().drawing().find(handleOf(detail, 2))->type, pictureType); // still a picture
    QByteArray after;
    canvas().SaveObjects(after, kSaveAll, kFormatDrawing);
    EXPECT_EQ(after, live);
    // The horizontal scroll is stored with the card, which is how the reopened window below comes
    // back to 120.
    EXPECT_FLOAT_EQ(card().getPicXOffs(), 120.0f);

    // A second commit replaces the cache file; reopening shows the drawing.
    clock.advanceMs(1500);
    ASSERT_TRUE(window().CommitDrawingToCard());
    EXPECT_FALSE(QFile::exists(cacheFile(first)));
    const QString second = card().getLastSavedFullPictureFilename();
    EXPECT_TRUE(QFile::exists(cacheFile(second)));
    openWindow();
    EXPECT_EQ(boundsOf(handleOf(detail)), moved);
    EXPECT_EQ(canvas().drawing().count(), objects);
    EXPECT_FLOAT_EQ(canvas().GetScrollX(), 120.0f);
    // The card's own bytes (no cache) show the same objects in the same places.
    QFile::remove(cacheFile(second));
    openWindow();
    EXPECT_EQ(boundsOf(handleOf(detail)), moved);
    EXPECT_EQ(canvas().drawing().count(), objects);
    EXPECT_EQ(ui->boxCount(), 0);
}

// The cache is a shortcut only: a cache file that cannot be written is told
// once, and the card's bytes take the learner's edit all the same.
TEST_F(DlgChildTest, ACommitWhoseCacheCannotBeWrittenStillStoresTheCard)
{
    // A known earlier name, so that the check below can tell that a failed cache write did not
    // replace it.
    card().setLastSavedFullPictureFilename(card().GetCompUID());
    const Bounds before = boundsOf(handleOf(detail));
    const Bounds moved{before.left + 140, before.top + 60, before.right + 140, before.bottom + 60};
    moveObject(detail, 140, 60);
    const int objects = canvas().drawing().count();
    // Cleared so that the modified mark seen later comes from the commit and not from the move.
    card().SetModified(false);
    // A file where the cache folder belongs: the cache cannot be written.
    const QString folder = CardDrawingCache::Folder();
    ASSERT_FALSE(folder.isEmpty());
    QDir(folder).removeRecursively();
    // Dropping the trailing separator gives the folder's own path. A plain file there keeps the
    // folder from being created, so any write below it fails.
    QFile blocker(folder.chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The commit succeeds although the cache fails: the result tells whether the card took the
    // drawing.
    EXPECT_TRUE(window().CommitDrawingToCard());
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Problem 252")});
    EXPECT_TRUE(card().IsModified());
    // The name must not change to that of a file that was never written.
    EXPECT_EQ(card().getLastSavedFullPictureFilename(), card().GetCompUID());
    EXPECT_EQ(canvas().drawing().count(), objects);
    for (const CardObject *object : card().Objects())
        EXPECT_NE(canvas().drawing().find(object->canvasHandle(1)), nullptr);
    // The chapter as written holds the moved idea.
    Chapter back;
    // Writes the chapter out as text and reads it into a new one, which shows that the edit
    // reaches what is saved and not only the card in memory.
    back.ReadText(chapter().buildText().text);
    ASSERT_EQ(back.CardCount(), 1);
    EXPECT_EQ(bytesOf(*back.CardAt(0)), bytesOf(card()));
    openWindow(); // from the card's bytes: there is no cache to read
    ui->clear();
    EXPECT_EQ(boundsOf(handleOf(detail)), moved);
    EXPECT_EQ(canvas().drawing().count(), objects);
    // Removes the blocking file, so that later tests can create the cache folder again.
    QFile::remove(folder.chopped(1));
}

TEST_F(DlgChildTest, CommitDeletesOnlyItsOwnPreviousCacheFile)
{
    const QString folder = CardDrawingCache::Folder();
    const QString own = card().GetCompUID();
    struct Case
    {
        QString name;
        bool deleted;
    };
    // A name counts as the card's own if it is the bare UID, or the letters mdf and digits
    // followed by that UID. The last row fails because of the x among the digits, although it ends
    // with the right UID.
    const Case cases[] = {
        {QStringLiteral("mdf17000000001001") + own, true},
        {own, true},
        {QStringLiteral("../victim"), false},
        {QStringLiteral("mdf1700000000100217000000001003"), false}, // another card's
        {QStringLiteral("mdf12x") + own, false},
    };
    QDir().mkpath(folder + QStringLiteral("sub"));
    for (const Case &c : cases) {
        const QString path = folder + QStringLiteral("sub/") + c.name + QStringLiteral(".qcd");
        const QString file = QFileInfo(c.name).fileName() == c.name ? cacheFile(c.name) : QFileInfo(path).absoluteFilePath();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.close();
        // Planted as the card's last saved name, so the commit below takes it for the previous
        // cache file and has to decide whether to delete it.
        card().setLastSavedFullPictureFilename(c.name);
        clock.advanceMs(1000);
        ASSERT_TRUE(window().CommitDrawingToCard());
        EXPECT_EQ(!QFile::exists(file), c.deleted) << c.name.toStdString();
        // Clears away the file where the commit rightly kept it, so that nothing is left for the
        // next row.
        QFile::remove(file);
    }
}

TEST_F(DlgChildTest, ScreenshotsOfACardWindow)
{
    struct Shot
    {
        QString name;
        float zoom;
        qreal ratio;
    };
    const Shot shots[] = {
        {QStringLiteral("card_window"), 1.0f, 1.0},
        {QStringLiteral("card_window_ratio2"), 1.0f, 2.0},
        {QStringLiteral("card_window_zoom2"), 2.0f, 1.0},
    };
    for (const Shot &shot : shots) {
        // Zoom and scroll are set again for each picture, since the rows share one window.
        canvas().SetZoom(shot.zoom);
        canvas().SetScrollX(0);
        canvas().SetScrollY(0);
        const QString path = testenv::saveScreenshot(window(), shot.name, shot.ratio);
        ASSERT_FALSE(path.isEmpty());
        const QImage picture(path);
        // The ratio multiplies the pixels and not the window: a window of 800 by 600 gives a
        // picture of 1600 by 1200 at ratio 2.
        EXPECT_EQ(picture.size(), window().size() * shot.ratio);
        // The question idea is drawn where the canvas puts it.
        const Bounds b = boundsOf(handleOf(prompt));
        // Takes a point 4 canvas units in from the left edge, halfway down, converts it to window
        // units and then to picture pixels. A window position of 50 is pixel 100 at ratio 2.
        const QPoint inside(int(canvas().ToWindowX(b.left + 4) * shot.ratio), int(canvas().ToWindowY(b.top + b.height() / 2) * shot.ratio));
        // The corner pixel serves as the background, so the idea must be drawn in another colour
        // at this point.
        EXPECT_NE(picture.pixel(inside), picture.pixel(0, 0)) << shot.name.toStdString();
    }
}

} // namespace
