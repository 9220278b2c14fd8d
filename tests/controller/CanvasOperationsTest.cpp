/*
 * Tests the canvas helpers and the clipboard of ProgramController against a real CMetaDraw. The
 * helpers walk or delete objects and must put back the current handle and event mask they found. A
 * copy writes the card data onto the selected objects, saves them and takes the data off again; a
 * paste reads them into another canvas. The clipboard lives in memory or in a file, as the toFile
 * flag says, and the file cases use the fixture's fresh folder.
 */
#include "controller/ProgramController.h"
#include "controller/CanvasOperations.h"
#include "tests/controller/ModelFixture.h"

#include "model/Assoc.h"
#include "model/Card.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/Clock.h"
#include "platform/system/WorkCount.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using platform::CMetaDraw;

namespace {

struct CanvasFixture : ModelFixture
{
    // Must stay declared before pc, which is built from it; members are initialised in order of
    // declaration.
    QString folder = testenv::freshFolder(QStringLiteral("canvas"));
    ProgramController pc{folder};
    CMetaDraw canvas;

    // AddObject makes the new object current, so SetSelected here, and a SetObjectData right after
    // the call, act on this box.
    int addBox(int left, int top, bool selected)
    {
        const int h = canvas.AddObject(platform::canvas::kTypeRectangle, left, top, left + 50, top + 30);
        canvas.SetSelected(selected);
        return h;
    }
    // An association of `card` drawn as the box `handle`.
    Assoc *bind(Card &card, int handle)
    {
        // The card takes ownership, so the returned pointer is good only as long as the card keeps
        // the association. The weight of 77 is a marker that the copy test looks for after the
        // paste.
        auto assoc = std::make_unique<Assoc>();
        assoc->SetHandles(handle, 0);
        assoc->SetWeight(77);
        Assoc *raw = assoc.get();
        card.AddObject(std::move(assoc));
        return raw;
    }
    // The handle must exist, since the result of find is used without a null check.
    QList<platform::canvas::NamedValue> dataOf(int handle) { return canvas.drawing().find(handle)->data; }
};

} // namespace

TEST_F(CanvasFixture, SelectionWalksKeepTheCurrentHandle)
{
    const int a = addBox(0, 0, true);
    const int b = addBox(100, 0, false);
    addBox(200, 0, true);
    // The middle box is made current, so a walk that stopped on its first or last object would
    // show up in the handle check.
    canvas.SetCurrentHandle(b);
    EXPECT_TRUE(CanvasOperations::UnselectAllObjects(canvas));
    EXPECT_EQ(canvas.drawing().selectedCount(), 0);
    EXPECT_EQ(canvas.GetCurrentHandle(), b);
    canvas.SetCurrentHandle(a);
    EXPECT_TRUE(CanvasOperations::SelectAllObjects(canvas));
    EXPECT_EQ(canvas.drawing().selectedCount(), 3);
    EXPECT_EQ(canvas.GetCurrentHandle(), a);
}

TEST_F(CanvasFixture, TempTypeObjectsAreDeletedWithEventsOff)
{
    const int keep = addBox(0, 0, false);
    for (int i = 0; i < 3; ++i) {
        addBox(10 * i, 50, false);
        // The values are 0, 1 and 2, and all three boxes must go: having the TempType entry
        // counts, not its value, so 0 is no exception.
        canvas.SetObjectData(QStringLiteral("TempType"), i); // test marks
    }
    canvas.SetEventMask(-1);
    CanvasOperations::DeleteTempTypeObjects(canvas);
    EXPECT_EQ(canvas.drawing().allHandles(), QList<int>{keep});
    EXPECT_EQ(canvas.GetEventMask(), -1);
    EXPECT_TRUE(CanvasOperations::ActOnTypeZeroObjects(canvas));
}

// The end of a test drops a mark per idea: the work per object stays the same
// whether the card holds a few hundred objects or four times as many.
TEST_F(CanvasFixture, TempTypeObjectsGoInWorkLinearInTheCard)
{
    double perObject[2] = {};
    // Comparing the cost per object at two sizes shows the growth without a fixed limit on steps.
    const int sizes[] = {300, 1200};
    for (int k = 0; k < 2; ++k) {
        CMetaDraw marked;
        marked.SetUndoLevels(30);
        for (int i = 0; i < sizes[k]; ++i) {
            marked.AddObject(platform::canvas::kTypeRectangle, 10 * i, 0, 10 * i + 8, 8);
            // Every second box is marked, so exactly half of them, 150 or 600, must remain.
            if (i % 2 == 1)
                marked.SetObjectData(QStringLiteral("TempType"), QStringLiteral("Testing_Mark_Marker"));
        }
        // Closes the undo step of the setup, so that the deletion cannot join it and has to add
        // one of its own.
        marked.drawing().closeStep();
        const int steps = marked.drawing().undoCount();
        const platform::WorkCountScope work;
        CanvasOperations::DeleteTempTypeObjects(marked);
        ASSERT_EQ(marked.CountObjects(platform::canvas::kCountAll), sizes[k] / 2);
        EXPECT_EQ(marked.drawing().undoCount(), steps + 1) << "one undo step for all the marks";
        perObject[k] = double(work.steps()) / sizes[k];
    }
    // Linear work gives a ratio near 1, while work growing with the square of the size would give
    // about 4; 1.5 lies between with room for small variations.
    EXPECT_LT(perObject[1], 1.5 * perObject[0]) << perObject[0] << " then " << perObject[1] << " steps per object";
}

TEST_F(CanvasFixture, TheVisibleWorldFollowsScrollAndZoom)
{
    canvas.SetZoom(2.0f);
    canvas.SetScrollX(100.0f);
    canvas.SetScrollY(50.0f);
    CanvasOperations::WorldRect r;
    QPoint centre;
    // World = (scroll + view) / zoom: left is 100 / 2 = 50, right (100 + 800) / 2 = 450, top 50 /
    // 2 = 25 and bottom (50 + 600) / 2 = 325. The centre is the middle of these edges.
    EXPECT_TRUE(CanvasOperations::GetVisibleWorldRect(canvas, QRect(0, 0, 800, 600), r, &centre));
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 25);
    EXPECT_EQ(r.right, 450);
    EXPECT_EQ(r.bottom, 325);
    EXPECT_EQ(centre, QPoint(250, 175));
}

// The copy carries the card data to the other card; the canvas it came from
// keeps its events and no copy data, so the card window still hears edits.
TEST_F(CanvasFixture, ACopyCarriesCardDataAndLeavesTheCanvasAsItWas)
{
    Card card;
    const int known = addBox(40, 60, true);
    bind(card, known);
    // Selected like the other box but bound to no association of the card, so the copy deletes it
    // from the source and only one object reaches the paste.
    const int stray = addBox(300, 300, true);
    canvas.SetEventMask(-1);
    // Memory goes first: the file must not exist after that round, and only the second round may
    // create it.
    for (bool toFile : {false, true}) {
        ui->clear();
        ASSERT_TRUE(pc.clipboard().CopyObjectsToClipboard(canvas, &card, toFile));
        EXPECT_EQ(canvas.GetEventMask(), -1);
        EXPECT_TRUE(dataOf(known).isEmpty());
        EXPECT_EQ(QFile::exists(pc.clipboard().clipboardFile()), toFile);

        CMetaDraw other;
        ASSERT_TRUE(pc.clipboard().PasteObjectsFromClipboard(other, QPoint(500, 400), toFile));
        ASSERT_EQ(other.drawing().selectedCount(), 1);
        other.SetCurrentHandle(2);
        int l = 0, t = 0, r = 0, b = 0;
        other.GetObjectBounds(l, t, r, b);
        // The paste moves the copied box from its old corner at (40, 60) so that its top left lies
        // on the given point.
        EXPECT_EQ(QPoint(l, t), QPoint(500, 400));
        // The source box holds no data of its own, so Type and Weight can only come from the
        // association, written on during the copy.
        EXPECT_EQ(other.GetObjectData(QStringLiteral("Type")).toString(), QStringLiteral("Assoc"));
        EXPECT_EQ(other.GetObjectData(QStringLiteral("Weight")).toInt(), 77);
    }
    // The stray canvas object was deleted, once, on the first copy.
    EXPECT_EQ(canvas.drawing().find(stray), nullptr);
}

TEST_F(CanvasFixture, EveryWayOutOfACopyRestoresEventsAndData)
{
    Card card;
    const int known = addBox(0, 0, false);
    bind(card, known);
    // Data that was on the box before the copy; it must survive when the copy's own entries are
    // taken off.
    canvas.SetObjectData(QStringLiteral("Keep"), 5);
    canvas.SetEventMask(-1);

    // Nothing selected: nothing to save, and the canvas is as it was.
    EXPECT_TRUE(pc.clipboard().CopyObjectsToClipboard(canvas, &card, true));
    EXPECT_FALSE(QFile::exists(pc.clipboard().clipboardFile()));
    EXPECT_EQ(canvas.GetEventMask(), -1);

    // The save fails: the box says so, and the canvas is as it was.
    canvas.SetCurrentHandle(known);
    canvas.SetSelected(true);
    // A directory in the place of the clipboard file makes the save fail, which takes the copy
    // through its error path.
    QDir().mkpath(pc.clipboard().clipboardFile());
    EXPECT_FALSE(pc.clipboard().CopyObjectsToClipboard(canvas, &card, true));
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Clipboard write error")});
    EXPECT_EQ(canvas.GetEventMask(), -1);
    // Exactly one entry means that the card data was removed after the failed save too, and that
    // Keep was not removed with it.
    ASSERT_EQ(dataOf(known).size(), 1);
    EXPECT_EQ(dataOf(known).first().name, QStringLiteral("Keep"));
    QDir(pc.clipboard().clipboardFile()).removeRecursively();
}

TEST_F(CanvasFixture, PastingNothingChangesNothingAndDamageIsReported)
{
    // A missing file and an empty memory clipboard both count as success with nothing to paste, so
    // neither shows a box.
    EXPECT_TRUE(pc.clipboard().PasteObjectsFromClipboard(canvas, QPoint(0, 0), true));
    EXPECT_TRUE(pc.clipboard().PasteObjectsFromClipboard(canvas, QPoint(0, 0), false));
    EXPECT_EQ(canvas.drawing().count(), 0);
    QFile damaged(pc.clipboard().clipboardFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a drawing");
    damaged.close();
    // Unreadable content, unlike a missing file, returns false and shows a box, and the canvas
    // must not be left with part of a paste.
    EXPECT_FALSE(pc.clipboard().PasteObjectsFromClipboard(canvas, QPoint(0, 0), true));
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Failed Paste of Clipboard")});
    EXPECT_EQ(canvas.drawing().count(), 0);
}
