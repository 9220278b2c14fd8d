// The card window's editing: mouse, clicks and keys by mode, the popup menus
// and their object commands, the frame commands and new ideas.
#include "tests/support/CardWindowFixture.h"
#include "tests/support/MemoryClipboard.h"
#include "tests/support/RecordingStudyResults.h"
#include "tests/support/TestEnv.h"

#include "controller/StudyTimer.h"
#include "editor/DlgIdeaEdit.h"
#include "editor/DlgDetailsHyperlink.h"
#include "editor/ProgramIdeaEditServices.h"
#include "model/ComplexEnhancer.h"
#include "model/Enhancer.h"
#include "model/Hyperlink.h"
#include "platform/canvas/CanvasView.h"
#include "platform/canvas/PictureFormat.h"
#include "tests/support/QueuedRequests.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform::canvas;
using cardwindowtest::CardWindowFixture;

namespace {

// Drives the card window in two ways: by Qt mouse and key events sent to its canvas, and by
// calling its handlers directly after setting the pointer by hand. The direct way skips the
// canvas's own event handling, so a test using it must also set up the selection the handler
// expects.
class CardEditing : public CardWindowFixture
{
protected:
    // Runs after the base fixture's constructor, so notices recorded up to then do not disturb
    // tests that compare the complete list.
    CardEditing() { ui->clear(); }

    // Mouse events go to the viewport, while the key presses in these tests go to the canvas
    // widget itself.
    QWidget *surface() { return window().canvasWidget().viewport(); }
    // Moves the mouse to `at`; from one point beside it, since a move to where
    // the pointer already is (an earlier test left it there) raises nothing.
    void hover(QPoint at)
    {
        QTest::mouseMove(surface(), at + QPoint(1, 1));
        QTest::mouseMove(surface(), at);
    }
    // Changes the canvas's current handle as a side effect. A caller that needs another handle
    // current, such as kSelection before a move, must set it after this call.
    Bounds boundsOf(int handle)
    {
        Bounds b;
        canvas().SetCurrentHandle(handle);
        canvas().GetObjectBounds(b.left, b.top, b.right, b.bottom);
        return b;
    }
    // The centre in drawing units, rounded by integer division; pass it through onScreen() before
    // using it as a mouse position.
    QPoint centreOf(int handle)
    {
        const Bounds b = boundsOf(handle);
        return QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }
    // Window coordinates of a drawing point (the view starts unscrolled at zoom 1).
    QPoint onScreen(QPoint drawing)
    {
        return QPoint(canvas().ToWindowX(drawing.x()), canvas().ToWindowY(drawing.y()));
    }
    // Deleted objects stay in the card's list with a flag, which is what lets undo revive them, so
    // the size of the list would count too many.
    int liveCount(int kind)
    {
        int n = 0;
        for (const CardObject *o : card().Objects())
            n += !o->IsDeleted() && o->Kind() == kind;
        return n;
    }
    // Keeps the last match instead of stopping at the first, relying on new objects standing after
    // older ones in the card's list. Returns null when no live object of the kind exists.
    CardObject *newest(int kind)
    {
        CardObject *found = nullptr;
        for (CardObject *o : card().Objects())
            if (!o->IsDeleted() && o->Kind() == kind)
                found = o;
        return found;
    }
    // Replaces the selection. SetSelected works on the current handle, so each handle is made
    // current first, and the last one stays current afterwards.
    void select(std::initializer_list<int> handles)
    {
        window().UnselectAll();
        for (int h : handles) {
            canvas().SetCurrentHandle(h);
            canvas().SetSelected(true);
        }
    }
    // Takes a drawing point. The pointer is set before the handler is called because no mouse move
    // comes before it to record the position.
    void rightClickAt(QPoint drawing)
    {
        const QPoint at = onScreen(drawing);
        state().setPointer(at);
        window().OnCanvasMouseUp(2, 0, at.x(), at.y());
    }
    // The visible texts of the open popup in menu order, without separators; empty when no popup
    // is open.
    QStringList menuItems()
    {
        QStringList items;
        if (QMenu *menu = window().PopupMenu())
            for (QAction *a : menu->actions())
                if (!a->isSeparator())
                    items << a->text();
        return items;
    }
    // One "EditUndo", in navigation mode.
    void undo()
    {
        // The command under test may have left the program in another mode, such as text editing
        // after a new idea, so the mode is put back first.
        pc.SetMode(ProgramController::Navigation, 0);
        window().OnFrameCommand(QStringLiteral("EditUndo"));
    }
    // Empties the queue and gives back its last request, or an empty string. Some tests call it
    // just to drop older requests before the action they examine.
    QString lastRequest()
    {
        const QStringList queued = testenv::takeRequests(pc);
        return queued.isEmpty() ? QString() : queued.last();
    }

    // Tests put content here for the window to paste, and read back from it what the window
    // exports.
    testenv::MemoryClipboard clipboard;
};

// With the program's idea text editor over the card window.
class CardEditingWithEditor : public CardEditing
{
protected:
    // The window class holds the editor in a static pointer, so registering it affects card
    // windows beyond this fixture's own until it is withdrawn.
    CardEditingWithEditor() { DlgChild::setIdeaEditor(&editor); }
    ~CardEditingWithEditor() override
    {
        // The editor is closed and then withdrawn before the members are destroyed; otherwise the
        // static pointer would outlive the editor and reach into the next test.
        editor.HideEditor();
        DlgChild::setIdeaEditor(nullptr);
    }
    void clickAt(QPoint at)
    {
        hover(at);
        QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // The order of these three members matters: the services take the main window and the editor
    // takes both, and destruction in reverse order removes the editor first.
    QWidget mainWindow;
    ProgramIdeaEditServices services{pc, &mainWindow};
    DlgIdeaEdit editor{services, &mainWindow};
};

} // namespace

TEST_F(CardEditingWithEditor, ADoubleClickOnTheBackgroundAddsAnIdeaAndOpensTheEditor)
{
    const QPoint spot(300, 450);
    hover(spot);
    QTest::mouseDClick(surface(), Qt::LeftButton, Qt::NoModifier, spot);

    // The fixture's card starts with three ideas: prompt, answer and detail.
    ASSERT_EQ(liveCount(CardObject::KindIdea), 4);
    CardObject *added = newest(CardObject::KindIdea);
    const Bounds shape = boundsOf(added->canvasHandle(1));
    // The new idea's top left corner, not its centre, lies where the double click fell.
    EXPECT_EQ(QPoint(shape.left, shape.top), QPoint(canvas().ToDrawingX(300), canvas().ToDrawingY(450)));
    EXPECT_TRUE(editor.IsOpen());
    EXPECT_EQ(editor.editedIdea(), added);
    EXPECT_EQ(state().currentIdea(), added);
    // The program's mode and the window's local mode are separate values and have to change
    // together, both here and when the edit ends.
    EXPECT_EQ(pc.GetMode(), ProgramController::EditText);
    EXPECT_EQ(window().GetLocalMode(), DlgChild::EditText);

    // A press on the background ends the edit and goes back to navigation.
    clickAt(QPoint(700, 560));
    EXPECT_FALSE(editor.IsOpen());
    EXPECT_EQ(pc.GetMode(), ProgramController::Navigation);
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Navigation);
}

TEST_F(CardEditingWithEditor, AClickOnAnIdeaEditsItAndASecondQuickOneJoinsAndEditsTheNext)
{
    clickAt(onScreen(centreOf(handleOf(answer))));
    EXPECT_TRUE(editor.IsOpen());
    EXPECT_EQ(editor.editedIdea(), answer);
    const int before = liveCount(CardObject::KindAssoc);
    // The test clock has not moved since the first click, so this one falls within the
    // fast-association time. It joins the two ideas and also moves the editor to the second.
    clickAt(onScreen(centreOf(handleOf(detail))));
    EXPECT_EQ(liveCount(CardObject::KindAssoc), before + 1);
    EXPECT_EQ(editor.editedIdea(), detail);
}

TEST_F(CardEditing, TwoQuickClicksOnTwoIdeasJoinThem)
{
    const int before = liveCount(CardObject::KindAssoc);
    // No clock advance between the two clicks: they count as simultaneous and therefore as quick.
    for (Idea *idea : {answer, detail}) {
        const QPoint at = onScreen(centreOf(handleOf(idea)));
        hover(at);
        QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, at);
    }
    ASSERT_EQ(liveCount(CardObject::KindAssoc), before + 1);
    auto *made = static_cast<Assoc *>(newest(CardObject::KindAssoc));
    // The association leads from the idea clicked first to the one clicked second, and the second
    // becomes the current idea.
    EXPECT_EQ(made->getUIDLinkedTo(), detail->GetCompUID());
    EXPECT_EQ(state().currentIdea(), detail);

    // The same two clicks once the fast-association time has passed join nothing.
    clock.advanceMs(pc.folders().Data().FastAssociation + 1);
    // The advance before the loop keeps the click on the prompt from pairing with the earlier
    // click on the detail; the advance inside it separates the prompt from the answer.
    for (Idea *idea : {prompt, answer}) {
        const QPoint at = onScreen(centreOf(handleOf(idea)));
        hover(at);
        QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, at);
        clock.advanceMs(pc.folders().Data().FastAssociation + 1);
    }
    EXPECT_EQ(liveCount(CardObject::KindAssoc), before + 1);
}

TEST_F(CardEditing, ArrowKeysWithCtrlZoomWhenNothingIsSelected)
{
    window().UnselectAll();
    // Up and Down change a zoom of 1.0 by 0.05. Left brings 2.0 to 1.0, and Right brings 0.5 to
    // 1.0.
    const struct
    {
        Qt::Key key;
        float from, to;
    } cases[] = {
        {Qt::Key_Up, 1.0f, 1.05f}, {Qt::Key_Down, 1.0f, 0.95f}, {Qt::Key_Left, 2.0f, 1.0f}, {Qt::Key_Right, 0.5f, 1.0f},
    };
    for (const auto &c : cases) {
        // The starting zoom is set anew for each key, so no case depends on the one before it.
        canvas().SetZoom(c.from);
        // Drops what is already queued, so that the request read after the key press must come
        // from that key press.
        lastRequest();
        QTest::keyClick(&window().canvasWidget(), c.key, Qt::ControlModifier);
        EXPECT_FLOAT_EQ(canvas().GetZoom(), c.to) << c.key;
        EXPECT_EQ(lastRequest(), QStringLiteral("<RequestType>UpdateZoomFactor</RequestType>"));
    }
    // The canvas keeps the zoom in its range however often the key repeats.
    canvas().SetZoom(0.05f);
    // From 0.05, another fall of 0.05 as seen from 1.0 would land on zero, and a zoom of zero
    // would leave nothing to draw or convert coordinates with.
    QTest::keyClick(&window().canvasWidget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_GT(canvas().GetZoom(), 0.0f);

    // With a selection the arrows move it instead: 1 unit, 5 with a modifier.
    select({handleOf(enhancer)});
    // Taken before the key presses; reading the bounds changes the current handle but not the
    // selection the arrows act on.
    const Bounds b = boundsOf(handleOf(enhancer));
    QTest::keyClick(&window().canvasWidget(), Qt::Key_Right);
    QTest::keyClick(&window().canvasWidget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(boundsOf(handleOf(enhancer)).left, b.left + 1);
    // Ctrl with an arrow, which zoomed while nothing was selected, now moves the selection by 5
    // units and no longer zooms.
    EXPECT_EQ(boundsOf(handleOf(enhancer)).top, b.top + 5);
}

TEST_F(CardEditing, DeleteIsRefusedOutsideNavigationMode)
{
    select({handleOf(enhancer)});
    // Any mode other than navigation would do for the refusal; here the object is selected and
    // could otherwise be deleted.
    pc.SetMode(ProgramController::IdeaEnhancement, 0);
    QTest::keyClick(&window().canvasWidget(), Qt::Key_Delete);
    EXPECT_FALSE(enhancer->IsDeleted());
    EXPECT_EQ(ui->noticeTexts(),
              QStringList{QStringLiteral("\r\n\r\n    Cannot Delete Except in Nav Mode     \r\n\r\n")});

    pc.SetMode(ProgramController::Navigation, 0);
    // Selected again so that the second key press does not depend on what the refusal left
    // selected.
    select({handleOf(enhancer)});
    QTest::keyClick(&window().canvasWidget(), Qt::Key_Delete);
    EXPECT_TRUE(enhancer->IsDeleted());
}

TEST_F(CardEditing, ARightClickShowsTheMenuOfWhatLiesUnderTheMouse)
{
    // The hyperlink hangs on the detail idea and gives the test a target for the hyperlink menu.
    card().AddHyperlink(canvas(), *detail);
    auto *link = static_cast<Hyperlink *>(newest(CardObject::KindHyperlink));
    ASSERT_NE(link, nullptr);
    // A sound: its file and its icon picture in the program folder.
    const QString folder = platform::AppPaths::programFolder();
    QFile wave(folder + QStringLiteral("note.wav"));
    ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    // The bytes are no real sound; the test needs the file to exist but never plays it.
    wave.write(QByteArray(2000, 'w'));
    wave.close();
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(Qt::gray);
    ASSERT_TRUE(icon.save(folder + QStringLiteral("cewav.bmp"), "BMP"));
    auto sound = std::make_unique<ComplexEnhancer>();
    ASSERT_TRUE(sound->CreateFromFile(canvas(), *prompt, ComplexEnhancer::kMajorTypeSound, wave.fileName()));
    // The handle is read before the move below, which leaves the sound pointer empty.
    const int soundIcon = sound->canvasHandle(1);
    card().AddObject(std::move(sound));

    QList<QPoint> line;
    canvas().SetCurrentHandle(handleOf(toAnswer));
    canvas().GetObjectPoints(0, 2, line);
    ASSERT_EQ(line.size(), 2);
    // The middle of the line, away from its ends at the two ideas, so that the association is what
    // lies under the mouse.
    const QPoint onLine = (line[0] + line[1]) / 2;
    // Shared by two cases: the sound menu shows Play and Edit and then these same items.
    const QStringList enhancerItems{QStringLiteral("Cut Enhancer"),     QStringLiteral("Copy Enhancer"),
                                    QStringLiteral("Paste Enhancer"),   QStringLiteral("Delete Enhancert"),
                                    QStringLiteral("Show Parent Idea"), QStringLiteral("Change Parent of Selected Enhancer")};
    const struct
    {
        const char *name;
        QPoint at;
        QString menu;
        QStringList items;
    } cases[] = {
        {"background", QPoint(700, 500), QStringLiteral("menu151"),
         {QStringLiteral("Paste"), QStringLiteral("Center On First Idea"), QStringLiteral("Operate on Card Data"),
          QStringLiteral("Change Background"), QStringLiteral("Toggle Assoc's Visibility"), QStringLiteral("Print"),
          QStringLiteral("Analyze Card")}},
        {"idea", centreOf(handleOf(answer)), QStringLiteral("menu153"),
         {QStringLiteral("Cut Idea"), QStringLiteral("Copy Idea"), QStringLiteral("Delete Idea"),
          QStringLiteral("Select Enhancers"), QStringLiteral("Make this idea the First Idea on Card"),
          QStringLiteral("Add Association FROM this idea")}},
        {"enhancer", centreOf(handleOf(enhancer)), QStringLiteral("menu154"), enhancerItems},
        {"sound", centreOf(soundIcon), QStringLiteral("menu156"),
         QStringList{QStringLiteral("Play"), QStringLiteral("Edit")} + enhancerItems},
        {"association", onLine, QStringLiteral("menu155"),
         {QStringLiteral("Delete"), QStringLiteral("View/Edit Details")}},
        {"hyperlink", centreOf(handleOf(link)), QStringLiteral("menu161"),
         {QStringLiteral("Delete"), QStringLiteral("View/Edit Details")}},
    };
    for (const auto &c : cases) {
        // A selection of several objects would bring up the multiple menu instead, so each case
        // starts with nothing selected.
        window().UnselectAll();
        rightClickAt(c.at);
        ASSERT_NE(window().PopupMenu(), nullptr) << c.name;
        // The menus carry their number as object name, which tells two menus apart even where
        // their items overlap.
        EXPECT_EQ(window().PopupMenu()->objectName(), c.menu) << c.name;
        EXPECT_EQ(menuItems(), c.items) << c.name;
    }

    // Several objects selected: the multiple menu on an object, the background's beside them.
    select({handleOf(enhancer), handleOf(detail)});
    rightClickAt(centreOf(handleOf(answer)));
    EXPECT_EQ(window().PopupMenu()->objectName(), QStringLiteral("menu163"));
    // Selected once more, because the previous right click may have changed the selection.
    select({handleOf(enhancer), handleOf(detail)});
    rightClickAt(QPoint(700, 500));
    EXPECT_EQ(window().PopupMenu()->objectName(), QStringLiteral("menu151"));

    // Within 500 ms of Event1 a right click does nothing.
    window().PopupMenu()->close();
    // The closed popup has to be gone before the last check, or a menu left from the previous case
    // would be mistaken for a new one.
    QApplication::processEvents();
    // Stamps the time of the event. The clock stays still afterwards, so the right click comes 0
    // ms later, well within the 500.
    window().OnCanvasEvent1();
    rightClickAt(centreOf(handleOf(answer)));
    EXPECT_EQ(window().PopupMenu(), nullptr);
}

TEST_F(CardEditing, CutPasteAndDeleteOfAnIdeaWithItsEnhancerEachUndoInOneStep)
{
    const int ideas = liveCount(CardObject::KindIdea);
    const int enhancers = liveCount(CardObject::KindEnhancer);

    // The idea and its enhancer selected, then Cut Multiple.
    select({handleOf(answer, 1), handleOf(answer, 2), handleOf(enhancer)});
    // The multiple commands work on the selection saved here, as happens when a menu opens, and
    // not on the live one.
    state().saveMenuSelection();
    ASSERT_TRUE(window().onMenuCommand(238));
    EXPECT_TRUE(answer->IsDeleted());
    EXPECT_TRUE(enhancer->IsDeleted());
    // One undo has to bring back both objects; a cut recorded as two steps would leave one of them
    // deleted.
    undo();
    EXPECT_FALSE(answer->IsDeleted());
    EXPECT_FALSE(enhancer->IsDeleted());
    EXPECT_EQ(liveCount(CardObject::KindIdea), ideas);

    // Paste brings the cut idea back as new objects of their own kinds.
    state().setPointer(QPoint(500, 400));
    ASSERT_TRUE(window().onMenuCommand(231));
    EXPECT_EQ(ui->noticeTexts().last(), QStringLiteral("Data from Quillarbor Clipboard"));
    EXPECT_EQ(liveCount(CardObject::KindIdea), ideas + 1);
    // The enhancer travels with its idea, so one paste raises both counts by one, and one undo
    // lowers both again.
    EXPECT_EQ(liveCount(CardObject::KindEnhancer), enhancers + 1);
    undo();
    EXPECT_EQ(liveCount(CardObject::KindIdea), ideas);
    EXPECT_EQ(liveCount(CardObject::KindEnhancer), enhancers);

    // Commands for a single object take it from the menu object rather than from a selection.
    state().setMenuObject(answer);
    ASSERT_TRUE(window().onMenuCommand(222)); // Delete Idea
    EXPECT_TRUE(answer->IsDeleted());
    // Only the idea was named, yet its enhancer goes with it: an enhancer does not stay behind
    // without its parent.
    EXPECT_TRUE(enhancer->IsDeleted());
    undo();
    EXPECT_FALSE(answer->IsDeleted());
    EXPECT_FALSE(enhancer->IsDeleted());
}

TEST_F(CardEditing, ACutWhoseCopyFailsDeletesNothing)
{
    // The clipboard file cannot be written: a folder stands in its place.
    QFile::remove(pc.clipboard().clipboardFile());
    ASSERT_TRUE(QDir().mkpath(pc.clipboard().clipboardFile()));
    state().setMenuObject(answer);
    window().onMenuCommand(219);
    // The copy has to succeed before anything is deleted, since a cut that lost the copy would
    // lose the idea.
    EXPECT_FALSE(answer->IsDeleted());
    EXPECT_FALSE(enhancer->IsDeleted());
    EXPECT_TRUE(ui->boxTexts().contains(QStringLiteral("Clipboard write error")));
    // Clears the folder away so that the clipboard file can be written again by whatever runs
    // next.
    QDir(pc.clipboard().clipboardFile()).removeRecursively();

    // A selection holding a canvas object that is no card object is neither
    // cut nor deleted.
    const int stray = canvas().AddObject(kTypeRectangle, 700, 500, 720, 520);
    select({handleOf(detail), stray});
    state().saveMenuSelection();
    // Cut first and then delete, both on the same saved selection. The detail is a proper card
    // object and still survives: the mixed selection is turned down as a whole, not in part.
    window().onMenuCommand(238);
    window().onMenuCommand(241);
    EXPECT_FALSE(detail->IsDeleted());
}

TEST_F(CardEditing, AnImageOnTheSystemClipboardPastesAsAnEnhancerOfTheCurrentIdea)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::green);
    auto content = std::make_unique<QMimeData>();
    content->setData(QStringLiteral("image/png"), pictureformat::encodePng(image));
    clipboard.setContent(std::move(content));
    // A pasted picture needs a parent, and the current idea supplies it.
    state().setCurrentIdea(detail);
    const int enhancers = liveCount(CardObject::KindEnhancer);

    state().setPointer(QPoint(600, 420));
    window().onMenuCommand(231);

    ASSERT_EQ(liveCount(CardObject::KindEnhancer), enhancers + 1);
    CardObject *pasted = newest(CardObject::KindEnhancer);
    EXPECT_EQ(pasted->GetParentUID(), detail->GetUID());
    const Bounds at = boundsOf(pasted->canvasHandle(1));
    // The pointer is in window coordinates and the picture's bounds are in drawing units, hence
    // the conversion before comparing.
    EXPECT_EQ(QPoint(at.left, at.top), QPoint(canvas().ToDrawingX(600), canvas().ToDrawingY(420)));
    // The notice tells which source was used; a paste of card objects names the program's own
    // clipboard instead.
    EXPECT_EQ(ui->noticeTexts().last(), QStringLiteral("Data from System Clipboard"));
}

TEST_F(CardEditing, ANewIdeaToTheLeftIsPlacedBesideTheCurrentOneAndJoined)
{
    state().setCurrentIdea(detail);
    const Bounds from = boundsOf(handleOf(detail));
    // Without this setting the test could not count on an association being made with the new
    // idea.
    pc.folders().Data().AutoJoin = true;
    window().OnFrameCommand(QStringLiteral("ChildNewIdeaLeft"));

    CardObject *added = newest(CardObject::KindIdea);
    ASSERT_NE(added, detail);
    const Bounds at = boundsOf(added->canvasHandle(1));
    // The new idea stands one width of the current idea plus a gap of 30 to its left, with the
    // tops level. A current idea 100 wide with its left edge at 400 would put the new left edge at
    // 270.
    EXPECT_EQ(QPoint(at.left, at.top), QPoint(from.left - from.width() - 30, from.top));
    auto *join = static_cast<Assoc *>(newest(CardObject::KindAssoc));
    // The association leads to the new idea, which then becomes the current one.
    EXPECT_EQ(join->getUIDLinkedTo(), added->GetCompUID());
    EXPECT_EQ(state().currentIdea(), added);

    // Only in navigation mode: in edit text mode nothing is added.
    const int ideas = liveCount(CardObject::KindIdea);
    // The command above has left the program in text editing, so this second command meets the
    // wrong mode even though a current idea is set.
    state().setCurrentIdea(prompt);
    window().OnFrameCommand(QStringLiteral("ChildNewIdeaTop"));
    EXPECT_EQ(liveCount(CardObject::KindIdea), ideas);
}

// "Ideas Created" counts what the learner kept: an idea taken back by undo
// is no longer counted, and a redo that brings it back counts it again.
TEST_F(CardEditing, AnUndoneNewIdeaIsNoLongerCountedAsCreated)
{
    // Reads two counters as one pair, since undo and redo have to move both by the same amount.
    const auto counts = [&] {
        return std::pair{pc.schedule().Timer().Stats().ideasToday, pc.schedule().Timer().Stats().ideasReset};
    };
    const auto before = counts();
    state().setCurrentIdea(detail);
    // Adding an idea is refused outside navigation mode, so the mode is set explicitly.
    pc.SetMode(ProgramController::Navigation, 0);
    window().OnFrameCommand(QStringLiteral("ChildNewIdeaLeft"));
    CardObject *added = newest(CardObject::KindIdea);
    ASSERT_NE(added, detail);
    EXPECT_EQ(counts(), std::pair(before.first + 1, before.second + 1));

    // Adding an idea may take up more than one undo step, for instance for its association. The
    // loop stops as soon as the idea is gone, and its limit keeps a failure from running on.
    for (int step = 0; step < 4 && !added->IsDeleted(); ++step)
        undo();
    ASSERT_TRUE(added->IsDeleted());
    EXPECT_EQ(counts(), before);
    undo(); // a further step, with the idea still gone, counts nothing
    EXPECT_EQ(counts(), before);

    // Allows more steps than the undo loop did, because the further undo above may have to be
    // redone as well.
    for (int step = 0; step < 6 && added->IsDeleted(); ++step) {
        // A redo may change the mode just as an undo may, so navigation is restored before every
        // step.
        pc.SetMode(ProgramController::Navigation, 0);
        window().OnFrameCommand(QStringLiteral("EditRedo"));
    }
    ASSERT_FALSE(added->IsDeleted());
    // Back to exactly one more than at the start: the undo and redo together neither lose a count
    // nor add a second one.
    EXPECT_EQ(counts(), std::pair(before.first + 1, before.second + 1));
}

TEST_F(CardEditing, EachEnhancementToolSetsItsToolAndTheAttributesOfNewObjects)
{
    InstanceData &data = pc.folders().Data();
    // Distinctive settings, so that the canvas's own defaults could not satisfy the checks on new
    // objects.
    data.EnhancementLineWidth = 3.0f;
    data.EnhancementFillStyle = 9;
    data.EnhancementLineColor = 0x0000FF;
    data.EnhancementFillColor = 0x00FF00;
    const struct
    {
        const char *command;
        int tool;
        // The hollow tools expect kFillHollow whatever the fill setting says; the filled rectangle
        // and oval take the configured style.
        int fill;
        // A polyline is the freehand tool with a drawing option added, and an arrow is a line or
        // polyline with an end style added, so neither has a tool of its own.
        bool polyline, arrow;
    } cases[] = {
        {"IdeaEnhancersPen", kToolFreehand, kFillHollow, false, false},
        {"IdeaEnhancersLine", kToolLine, kFillHollow, false, false},
        {"IdeaEnhancerLineArrow", kToolLine, kFillHollow, false, true},
        {"IdeaEnhancersPolyline", kToolFreehand, kFillHollow, true, false},
        {"IdeaEnhancerPolylineArrow", kToolFreehand, kFillHollow, true, true},
        {"IdeaEnhancersCurve", kToolCurve, kFillHollow, false, false},
        {"IdeaEnhancersRectangleHollow", kToolRectangle, kFillHollow, false, false},
        {"IdeaEnhancersRectangleFilled", kToolRectangle, 9, false, false},
        {"IdeaEnhancersOvalHollow", kToolOval, kFillHollow, false, false},
        {"IdeaEnhancersOvalFilled", kToolOval, 9, false, false},
        {"IdeaEnhancersText", kToolText, kFillHollow, false, false},
    };
    // Enhancements belong to an idea, so a current one is chosen before entering the mode.
    state().setCurrentIdea(answer);
    // The commands run one after another on the same canvas. The curve after the polyline arrow
    // thus also proves that the polyline option and the arrow end are switched off again.
    for (const auto &c : cases) {
        window().OnFrameCommand(QString::fromLatin1(c.command));
        EXPECT_EQ(window().GetLocalMode(), DlgChild::Enhancement) << c.command;
        EXPECT_EQ(pc.GetMode(), ProgramController::IdeaEnhancement) << c.command;
        EXPECT_EQ(canvas().GetDrawTool(), c.tool) << c.command;
        EXPECT_EQ(bool(canvas().GetDrawOptions() & kDrawOptionPolyline), c.polyline) << c.command;
        // The arrow flag is static in the window class, so it would carry over into the next tool
        // if a command left it untouched.
        EXPECT_EQ(DlgChild::NewLineArrow, c.arrow) << c.command;
        const Attributes &next = canvas().drawing().attributeSet();
        EXPECT_EQ(next.fillStyle, c.fill) << c.command;
        EXPECT_EQ(next.lineColor, 0x0000FFu) << c.command;
        EXPECT_EQ(next.fillColor, 0x00FF00u) << c.command;
        EXPECT_FLOAT_EQ(next.lineWidth, 3.0f) << c.command;
        EXPECT_EQ(next.ends[kArrowEnd].style, c.arrow ? kLineEndArrow : kLineEndNone) << c.command;
        if (c.arrow)
            EXPECT_FLOAT_EQ(next.ends[kArrowEnd].width, 12.0f) << c.command;
    }
    // "Fill" enters the mode without a tool.
    canvas().SetDrawTool(kToolPointer);
    window().OnFrameCommand(QStringLiteral("IdeaEnhancersFill"));
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Enhancement);
    EXPECT_EQ(canvas().GetDrawTool(), kToolPointer);
}

TEST_F(CardEditing, AWormholeExitIsStoredWithItsExitTypeAndFollowingItQueuesActivateCard)
{
    state().setCurrentIdea(answer);
    window().OnFrameCommand(QStringLiteral("IdeaEnhancersHyperlink"));
    auto *link = static_cast<Hyperlink *>(newest(CardObject::KindHyperlink));
    ASSERT_NE(link, nullptr);
    // The command both creates the link and registers it as the one waiting for its exit.
    EXPECT_EQ(DlgChild::findDefiningHyperlink(), link);
    EXPECT_EQ(pc.GetMode(), ProgramController::DefineHyperlink);
    // The same spot would give the background menu in navigation mode; while a link is being
    // defined the exit menu takes its place.
    rightClickAt(QPoint(700, 500));
    ASSERT_NE(window().PopupMenu(), nullptr);
    EXPECT_EQ(window().PopupMenu()->objectName(), QStringLiteral("menu387"));
    EXPECT_EQ(menuItems(), (QStringList{QStringLiteral("Exit Here - Center on this point"),
                                        QStringLiteral("Exit Here - This point to Top Left")}));
    // The popup is closed and its events are handled before the exit is chosen by a direct
    // command.
    window().PopupMenu()->close();
    QApplication::processEvents();

    // The top-left command stores exit type 2.
    state().setPointer(QPoint(650, 480));
    window().onMenuCommand(32777);
    EXPECT_EQ(link->getWormHoleExitType(), 2);
    // The exit here lies on the same card as the link, so the stored card and chapter are the
    // fixture's own.
    EXPECT_EQ(link->getCardUID(), card().GetUID());
    EXPECT_EQ(link->getChapterUID(), chapter().GetUID());
    // The exit is kept in drawing units, so later scrolling or zooming does not shift it.
    const QPoint exit(canvas().ToDrawingX(650), canvas().ToDrawingY(480));
    EXPECT_EQ(QPoint(link->getPtX(), link->getPtY()), exit);
    EXPECT_EQ(pc.GetMode(), ProgramController::Navigation);
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Navigation);

    // The request expected for either exit type; the top-left exit adds a RefersTo part, while the
    // centred one sends exactly this text.
    const QString follow = QStringLiteral("<RequestType>ActivateCard</RequestType><CompUIDOfCard>%1</CompUIDOfCard>"
                                          "<X>%2</X><Y>%3</Y>")
                               .arg(card().GetCompUID())
                               .arg(exit.x())
                               .arg(exit.y());
    // A click on the wormhole's picture follows it.
    const auto followLink = [&] {
        lastRequest();
        window().UnselectAll();
        clock.advanceMs(5000);
        const QPoint at = onScreen(centreOf(handleOf(link)));
        hover(at);
        QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, at);
        return lastRequest();
    };
    EXPECT_EQ(followLink(), follow + QStringLiteral("<RefersTo>TopLeft</RefersTo>"));

    // A left click in define-link mode stores exit type 0 (centred).
    DlgChild::setDefiningHyperlink(link);
    pc.SetMode(ProgramController::DefineHyperlink, 0);
    state().setPointer(QPoint(650, 480), 1);
    window().OnCanvasClick();
    // The second choice overwrites the first: type 2 becomes 0, and the request loses its TopLeft
    // part.
    EXPECT_EQ(link->getWormHoleExitType(), 0);
    EXPECT_EQ(followLink(), follow);
}

TEST_F(CardEditing, ZoomCommandsTakeOnlyAPositiveNumber)
{
    // The cases build on each other. After 150 and 50 have set 1.5 and 0.5, the remaining commands
    // carry zero, a negative number, letters or nothing, and the zoom has to stay at 0.5.
    const struct
    {
        const char *command;
        float zoom;
    } cases[] = {
        {"EditZoom150", 1.5f}, {"EditZoom50", 0.5f}, {"EditZoom0", 0.5f}, {"EditZoom-20", 0.5f},
        {"EditZoomabc", 0.5f}, {"EditZoom", 0.5f},
    };
    for (const auto &c : cases) {
        // Cleared for each command, so the check below cannot pass on a mark left by the previous
        // one.
        card().SetModified(false);
        window().OnFrameCommand(QString::fromLatin1(c.command));
        EXPECT_FLOAT_EQ(canvas().GetZoom(), c.zoom) << c.command;
        EXPECT_TRUE(card().IsModified()) << c.command; // every frame command marks the card
    }
}

TEST_F(CardEditing, CtrlOArrangesEveryIdeaIntoTheViewAsOneUndoStep)
{
    // Ideas far outside the 800 x 600 view.
    QList<Bounds> before;
    QList<Idea *> ideas{prompt, answer, detail};
    canvas().SetCurrentHandle(handleOf(answer));
    canvas().SetCurrentHandle(kSelection);
    // Both canvas objects of the idea have to be selected, or the move would tear them apart.
    select({handleOf(answer, 1), handleOf(answer, 2)});
    int dx = 5000, dy = 3000;
    // select() leaves the last handle current, while the move has to act on the whole selection.
    canvas().SetCurrentHandle(kSelection);
    canvas().MoveSelection(dx, dy, kMoveFlags);
    window().UnselectAll();
    // Recorded after the move, so the single undo must restore the scattered layout and not the
    // one the fixture began with.
    for (Idea *i : ideas)
        before << boundsOf(handleOf(i));

    QTest::keyClick(&window().canvasWidget(), Qt::Key_O, Qt::ControlModifier);

    // The widget's size in pixels serves as a size in drawing units, which holds at zoom 1.
    const QRect view(canvas().ToDrawingX(0), canvas().ToDrawingY(0), window().canvasWidget().width(),
                     window().canvasWidget().height());
    for (Idea *i : ideas) {
        const Bounds b = boundsOf(handleOf(i));
        EXPECT_TRUE(view.contains(QRect(b.left, b.top, b.width(), b.height()))) << b.left << ',' << b.top;
    }
    EXPECT_EQ(ui->noticeTexts().last(),
              QStringLiteral("Arrange Complete... If you are not happy with the result you may click 'Undo'"));
    undo();
    // Every idea is back after a single undo, so the arrangement was recorded as one step and not
    // one per idea.
    for (int k = 0; k < ideas.size(); ++k)
        EXPECT_EQ(boundsOf(handleOf(ideas[k])), before[k]) << k;
}

TEST_F(CardEditing, ChangeBackgroundTakesTheChosenColourAndItsShade)
{
    card().SetModified(false);
    // No colour is waiting in the test's dialog queue, which counts as the user cancelling.
    window().onMenuCommand(233); // cancelled: nothing changes, the canvas stays live
    EXPECT_EQ(card().getBGColor(), Card::kDefaultBGColor);
    EXPECT_FALSE(card().IsModified());
    // An event mask left off would make the canvas deaf to the mouse, so it is checked after a
    // cancelled choice as well as after a completed one.
    EXPECT_EQ(canvas().GetEventMask(), kEventMaskAll);

    ui->pushColour(QColor(0x20, 0x40, 0xF0));
    window().onMenuCommand(233);
    const platform::COLORREF chosen = platform::rgb(0x20, 0x40, 0xF0);
    EXPECT_EQ(card().getBGColor(), chosen);
    EXPECT_EQ(canvas().drawing().view().backColor, chosen);
    // The shade adds 0x28 to each channel and stops at 0xFF: 0x20 gives 0x48, 0x40 gives 0x68, and
    // 0xF0 would give 0x118 and is held at 0xFF.
    EXPECT_EQ(canvas().drawing().view().backShadeColor, platform::rgb(0x48, 0x68, 0xFF));
    EXPECT_TRUE(card().IsModified());
    EXPECT_EQ(canvas().GetEventMask(), kEventMaskAll);
}

TEST_F(CardEditing, ADroppedPictureBecomesAnEnhancerAndAnythingElseIsRefused)
{
    const QString folder = testenv::freshFolder(QStringLiteral("drops"));
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(folder + QStringLiteral("photo.png")));
    QFile text(folder + QStringLiteral("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain words");
    text.close();
    state().setCurrentIdea(detail);
    state().setPointer(QPoint(620, 300));
    const int enhancers = liveCount(CardObject::KindEnhancer);
    // Counts canvas objects as well as enhancers, since a refused file could leave a drawing
    // object behind that no card object owns.
    const int objects = int(canvas().drawing().allHandles().size());

    window().OnCanvasFileDrop(0, 0, folder + QStringLiteral("notes.txt"));
    EXPECT_EQ(int(canvas().drawing().allHandles().size()), objects);
    // The whole list is compared: one message box naming the full path, and no second one.
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("'%1' is neither a picture nor a drawing of this program, "
                                                         "so it cannot be added to the card.")
                                              .arg(folder + QStringLiteral("notes.txt"))});

    window().OnCanvasFileDrop(0, 0, folder + QStringLiteral("photo.png"));
    ASSERT_EQ(liveCount(CardObject::KindEnhancer), enhancers + 1);
    CardObject *dropped = newest(CardObject::KindEnhancer);
    // As with a pasted picture, the current idea becomes the parent.
    EXPECT_EQ(dropped->GetParentUID(), detail->GetUID());
    canvas().SetCurrentHandle(dropped->canvasHandle(1));
    EXPECT_EQ(canvas().GetObjectType(), kTypePicture);
}

TEST_F(CardEditing, AddAssociationFromAnIdeaWaitsTenSecondsForTheNextIdeaClick)
{
    state().setMenuObject(answer);
    window().onMenuCommand(32780);
    EXPECT_EQ(ui->noticeTexts().last(), QStringLiteral("You have 10 seconds to click on the idea to connect to"));
    // Nine seconds is still inside the ten that the notice promises.
    clock.advanceMs(9000);
    const int before = liveCount(CardObject::KindAssoc);
    const QPoint at = onScreen(centreOf(handleOf(detail)));
    hover(at);
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(liveCount(CardObject::KindAssoc), before + 1);
    EXPECT_EQ(static_cast<Assoc *>(newest(CardObject::KindAssoc))->getUIDLinkedTo(), detail->GetCompUID());

    // Changing the parent with no enhancer selected leaves nothing pending.
    select({handleOf(detail)});
    state().saveMenuSelection();
    window().onMenuCommand(278);
    EXPECT_EQ(ui->noticeTexts().last(), QStringLiteral("\r\n\r\n\r\n       No Enhancers selected          \r\n\r\n\r\n"));
    EXPECT_EQ(state().pendingEnhancerCount(), 0);
}

TEST_F(CardEditing, ColourAndStyleCommandsChangeTheSelectionAndSingleObjectDefaults)
{
    InstanceData &data = pc.folders().Data();
    // The colour command takes its colour from this setting and applies it to the selection.
    data.EnhancementLineColor = 0x123456;
    const std::int32_t assocColour = data.AssocColor;
    select({handleOf(toAnswer), handleOf(enhancer)});
    window().OnFrameCommand(QStringLiteral("fPickerLineColor"));
    EXPECT_EQ(data.AssocColor, assocColour); // two objects: no default changes
    canvas().SetCurrentHandle(handleOf(enhancer));
    // The selected objects change colour even where the default stays as it was.
    EXPECT_EQ(canvas().GetLineColor(), 0x123456u);

    // With the association alone selected, the command changes that object and also the default
    // for later associations.
    select({handleOf(toAnswer)});
    window().OnFrameCommand(QStringLiteral("fPickerLineColor"));
    EXPECT_EQ(data.AssocColor, 0x123456);
    EXPECT_EQ(ui->noticeTexts().last(), QStringLiteral("Changed Association Default Color"));

    select({handleOf(answer), handleOf(detail)});
    window().OnFrameCommand(QStringLiteral("IdeaFillStyleGradient"));
    // The idea default reads gradient although two ideas are selected, whereas the line colour
    // left its default alone with two objects.
    EXPECT_EQ(data.IdeaFillStyle, kFillGradient);
    for (Idea *idea : {answer, detail}) {
        canvas().SetCurrentHandle(handleOf(idea));
        EXPECT_EQ(canvas().GetFillStyle(), kFillGradient);
    }
    // The prompt was not selected, so it must keep its fill; a changed default applies to later
    // ideas and not to existing ones.
    canvas().SetCurrentHandle(handleOf(prompt));
    EXPECT_NE(canvas().GetFillStyle(), kFillGradient);
}

TEST_F(CardEditing, NewIdeaCommandsGoToAJoinedNeighbourOrTreatMoreAsDown)
{
    // Bring the answer level with the prompt, to its right.
    select({handleOf(answer, 1), handleOf(answer, 2)});
    const Bounds p = boundsOf(handleOf(prompt));
    // The vertical distance from the answer to the prompt. With the prompt's top at 100 and the
    // answer's at 250 it would be -150, an upward move.
    int dx = 0, dy = p.top - boundsOf(handleOf(answer)).top;
    // Needed after boundsOf(), which made a single object current.
    canvas().SetCurrentHandle(kSelection);
    canvas().MoveSelection(dx, dy, kMoveFlags);
    window().UnselectAll();
    const int ideas = liveCount(CardObject::KindIdea);

    state().setCurrentIdea(prompt);
    window().OnFrameCommand(QStringLiteral("ChildNewIdeaRight"));
    // A joined idea already lies to the right, so the command goes there instead of adding one.
    EXPECT_EQ(liveCount(CardObject::KindIdea), ideas);
    EXPECT_EQ(state().currentIdea(), answer);

    // The prompt has no association leading to it: More places below it.
    pc.SetMode(ProgramController::Navigation, 0);
    state().setCurrentIdea(prompt);
    window().OnFrameCommand(QStringLiteral("ChildNewIdeaMore"));
    ASSERT_EQ(liveCount(CardObject::KindIdea), ideas + 1);
    const Bounds added = boundsOf(handleOf(newest(CardObject::KindIdea)));
    // Below means the same left edge and a gap of 30 under the prompt's bottom edge.
    EXPECT_EQ(QPoint(added.left, added.top), QPoint(p.left, p.bottom + 30));
}

TEST_F(CardEditing, ATemplateDropNotTakenWithinASecondExpires)
{
    // Notes the time of the drop, from which the second is counted; the next line ends the drag
    // itself.
    pc.flags().noteTemplateDrop();
    pc.flags().setTemplateDragActive(false);
    // No time has passed yet, so this first move must leave the drop pending.
    window().OnCanvasMouseMove(0, 0, 10, 10);
    EXPECT_TRUE(pc.flags().TemplateDropPending());
    // Exactly 1000 ms is already too late: the limit itself counts as expired.
    clock.advanceMs(1000);
    window().OnCanvasMouseMove(0, 0, 12, 14);
    EXPECT_FALSE(pc.flags().TemplateDropPending());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Drop Expired"));
    // The move that expires the drop is still handled as a move and updates the pointer.
    EXPECT_EQ(state().pointer(), QPoint(12, 14));
    EXPECT_EQ(canvas().GetUndoLevels(), 30);
}

TEST_F(CardEditing, AMenuCommandActsOnTheObjectUnderTheRightClick)
{
    const QPoint at = onScreen(centreOf(handleOf(detail)));
    hover(at);
    // A real Qt click, so that the menu opens from inside the canvas's event handling, which the
    // direct calls elsewhere bypass.
    QTest::mouseClick(surface(), Qt::RightButton, Qt::NoModifier, at);
    QMenu *menu = window().PopupMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->objectName(), QStringLiteral("menu153"));
    QAction *remove = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("Delete Idea"))
            remove = a;
    ASSERT_NE(remove, nullptr);
    // Triggering the action merely queues the command, so the idea is still there until the event
    // loop runs.
    remove->trigger();
    EXPECT_FALSE(detail->IsDeleted()); // queued behind the canvas's Click
    QApplication::processEvents();
    EXPECT_TRUE(detail->IsDeleted());
    EXPECT_FALSE(answer->IsDeleted());
}

TEST_F(CardEditing, ClicksTooSoonAfterAMoveAnActivationOrAnIdeaClickDoLittle)
{
    // Within 500 ms of moving objects a click on an idea only unselects.
    select({handleOf(answer)});
    // Stamps the move without advancing the clock, so the click below comes 0 ms later.
    state().stampLastMove();
    state().setPointer(onScreen(centreOf(handleOf(answer))), 1);
    window().OnCanvasClick();
    EXPECT_TRUE(canvas().drawing().selection().isEmpty());
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Navigation);

    // In define-link mode, within 500 ms of the window becoming current.
    state().setCurrentIdea(answer);
    window().OnFrameCommand(QStringLiteral("IdeaEnhancersHyperlink"));
    Hyperlink *link = DlgChild::findDefiningHyperlink();
    ASSERT_NE(link, nullptr);
    // Stands for the window having just become current; a click that merely brings it to the front
    // must not choose an exit.
    window().stampActivatedTime();
    state().setPointer(QPoint(650, 480));
    window().OnCanvasClick();
    // A zero first part of the card's identifier shows that no exit has been stored.
    EXPECT_EQ(link->getCardUID().uid1, 0u);
    EXPECT_EQ(pc.GetMode(), ProgramController::DefineHyperlink);
    // The clock has not moved, yet the menu command goes through: the 500 ms limit holds back the
    // canvas click and not a deliberate menu choice.
    window().onMenuCommand(32778); // the exit menu ends it
    EXPECT_EQ(link->getCardUID(), card().GetUID());
    EXPECT_EQ(pc.GetMode(), ProgramController::Navigation);

    // In edit text mode a double click 300 ms after an idea click is that click's.
    const int ideas = liveCount(CardObject::KindIdea);
    pc.SetMode(ProgramController::EditText, 0);
    state().stampLastIdeaClick();
    // Tests the limit from both sides: at exactly 300 ms the double click still belongs to the
    // idea click, and at 301 ms it adds an idea.
    clock.advanceMs(300);
    window().UnselectAll();
    window().OnCanvasDblClick();
    EXPECT_EQ(liveCount(CardObject::KindIdea), ideas);
    clock.advanceMs(1);
    window().OnCanvasDblClick();
    EXPECT_EQ(liveCount(CardObject::KindIdea), ideas + 1);
}

TEST_F(CardEditing, ARightClickFirstCancelsEnhancersWaitingForANewParent)
{
    select({handleOf(enhancer)});
    // The parent command reads the saved selection and keeps its enhancers waiting for the next
    // idea clicked.
    state().saveMenuSelection();
    window().onMenuCommand(278);
    ASSERT_EQ(state().pendingEnhancerCount(), 1);
    rightClickAt(QPoint(700, 500));
    // The right click gives up the waiting enhancers, so a later click on an idea cannot move them
    // by surprise.
    EXPECT_EQ(state().pendingEnhancerCount(), 0);
    EXPECT_TRUE(ui->noticeTexts().contains(QStringLiteral("Cancelled parent change of Enhancers")));

    // Waiting enhancers take the next idea clicked as their parent.
    window().onMenuCommand(278);
    state().setPointer(onScreen(centreOf(handleOf(detail))), 1);
    // OnCanvasClick is called directly, so the selection a real click would have made is set by
    // hand along with the pointer.
    select({handleOf(detail)});
    window().OnCanvasClick();
    EXPECT_EQ(enhancer->GetParentUID(), detail->GetUID());
    EXPECT_EQ(ui->noticeTexts().last(), QStringLiteral("Changed Parent of Enhancers previously selected"));
}

TEST_F(CardEditing, CopyForExportAndSendToBackActOnTheMenuSelection)
{
    select({handleOf(enhancer)});
    state().saveMenuSelection();
    window().UnselectAll(); // the commands use the selection saved when the menu opened

    window().onMenuCommand(339);
    ASSERT_NE(clipboard.content(), nullptr);
    // The export offers two forms at once, the program's own drawing format and a PNG picture for
    // other programs.
    EXPECT_TRUE(clipboard.content()->hasFormat(QLatin1String(kDrawingMimeType)));
    EXPECT_TRUE(clipboard.content()->hasFormat(QStringLiteral("image/png")));

    card().SetModified(false);
    window().onMenuCommand(32782);
    // The handles are listed from back to front, so the object sent to the back comes first.
    EXPECT_EQ(canvas().drawing().allHandles().first(), handleOf(enhancer));
    EXPECT_TRUE(card().IsModified());
    EXPECT_EQ(canvas().GetEventMask(), kEventMaskAll);
}

TEST_F(CardEditing, ClickingTheLinkBeingDefinedOpensItsDetailsAndOkDefinesIt)
{
    state().setCurrentIdea(answer);
    window().OnFrameCommand(QStringLiteral("IdeaEnhancersHyperlink"));
    Hyperlink *link = DlgChild::findDefiningHyperlink();
    ASSERT_NE(link, nullptr);
    auto content = std::make_unique<QMimeData>();
    // The details dialog finds this address on the clipboard; the test types nothing into it.
    content->setText(QStringLiteral("https://example.org/lesson"));
    clipboard.setContent(std::move(content));

    QString shownTitle;
    // Has to be queued before the click: the dialog is modal and the click does not return until
    // it closes, so the timer fires inside the dialog's own event loop and accepts it there.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<DlgDetailsHyperlink *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shownTitle = dialog->windowTitle();
        dialog->OnOK();
    });
    state().setPointer(onScreen(centreOf(handleOf(link))), 1);
    window().OnCanvasClick();

    EXPECT_EQ(shownTitle, QStringLiteral("Details of Hyperlink Wormhole"));
    EXPECT_EQ(link->getChapterFileORWebpageName(), QStringLiteral("https://example.org/lesson"));
    // A web address turns the link from a wormhole into an ordinary hyperlink, and accepting the
    // dialog also ends the definition mode.
    EXPECT_FALSE(link->isWormhole());
    EXPECT_EQ(ui->noticeTexts().last(), QStringLiteral("\r\n\t\tHyperlink defined...\t\t\t\r\n"));
    EXPECT_EQ(pc.GetMode(), ProgramController::Navigation);
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Navigation);
}

// The card window's three listing commands hand their objects, each told
// its card and chapter, to Results and Operations.
TEST_F(CardEditing, TheListingCommandsFillResults)
{
    RecordingStudyResults results;
    pc.setStudyResults(&results);
    // The association leading to the detail is not deleted with it by this flag, so command 262
    // still lists it.
    detail->SetDeleted(true); // a deleted idea is not listed
    // Command 230 lists the association under the pointer, 232 the card's ideas and 262 its
    // associations; the last two need no menu object.
    const struct
    {
        int command;
        CardObject *menuObject;
        QList<CardObject *> listed;
    } cases[] = {
        {230, toAnswer, {toAnswer}},
        {230, answer, {}}, // no association under the pointer: nothing to list
        {232, nullptr, {prompt, answer}},
        {262, nullptr, {toAnswer, toDetail}},
    };
    for (const auto &c : cases) {
        // Both records are reset for each command, so nothing listed by an earlier one is counted
        // again.
        results.listed.clear();
        results.shown = 0;
        state().setMenuObject(c.menuObject);
        ASSERT_TRUE(window().onMenuCommand(c.command));
        // As vectors: Qt compares two empty lists through a null pointer.
        EXPECT_EQ(std::vector<CardObject *>(results.listed.begin(), results.listed.end()),
                  std::vector<CardObject *>(c.listed.begin(), c.listed.end()))
            << c.command;
        // Results is shown once per listing. The exception is 230 without an association under the
        // pointer, which has nothing to list and leaves it closed.
        EXPECT_EQ(results.shown, c.listed.isEmpty() && c.command == 230 ? 0 : 1) << c.command;
        for (CardObject *object : results.listed) {
            // The listed objects carry their card and chapter with them, because Results receives
            // bare object pointers.
            EXPECT_EQ(object->scratch().owningCard, &card());
            EXPECT_EQ(object->scratch().owningChapter, &chapter());
        }
    }
    // The recorder is a local of this test, so the controller must let go of it before it is
    // destroyed.
    pc.setStudyResults(nullptr);
}
