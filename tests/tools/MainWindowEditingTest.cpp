// Editing a card through the whole main window: the colour palette in its
// popup, the colour it gives an idea and the undo of that change, and
// new ideas that one undo takes away again.
#include "editor/CanvasPadView.h"
#include "editor/DlgIdeaEdit.h"
#include "editor/DlgPickColor.h"
#include "editor/PickerPopups.h"
#include "platform/docking/DockFrame.h"
#include "tests/tools/ProgramWindowFixture.h"

using namespace platform::canvas;
using platform::COLORREF;

namespace {

using programwindowtest::ProgramWindowFixture;

class MainWindowEditing : public ProgramWindowFixture
{
protected:
    void colourIsOneUndoStep(bool editing);
    void newIdeaGoesWithOneUndo(bool byKey);
    static int ideaCount(const Card &card) { return int(testchapters::liveIdeas(card).size()); }
    // The point of the window's canvas view over an idea's shape.
    static QPoint pointOver(DlgChild &child, const CardObject &idea)
    {
        platform::CMetaDraw &c = child.GetCanvas();
        const CanvasObject *o = c.drawing().find(idea.canvasHandle(1));
        if (!o)
            return {-1, -1};
        const Bounds b = o->bounds;
        return QPoint(c.ToWindowX((b.left + b.right) / 2), c.ToWindowY(b.top + 4));
    }
    static COLORREF fillOf(DlgChild &child, const CardObject &idea)
    {
        const CanvasObject *o = child.GetCanvas().drawing().find(idea.canvasHandle(1));
        return o ? o->attr.fillColor : 0xDEADBEEF;
    }
    Idea *ideaWithText(Card &card, const QString &text)
    {
        for (CardObject *o : card.Objects())
            if (o->Kind() == CardObject::KindIdea && !o->IsDeleted() &&
                static_cast<Idea *>(o)->GetText().contains(text))
                return static_cast<Idea *>(o);
        return nullptr;
    }
    // The fixture's card in its window, with its answer, the idea "Paris".
    struct OpenedCard
    {
        DlgChild *child = nullptr;
        Card *card = nullptr;
        Idea *answer = nullptr;
        QWidget *viewport = nullptr;
    };
    void openAnswer(OpenedCard &opened)
    {
        opened.child = openCard();
        ASSERT_TRUE(opened.child);
        opened.card = opened.child->GetCard();
        opened.answer = ideaWithText(*opened.card, QStringLiteral("Paris"));
        ASSERT_TRUE(opened.answer);
        opened.viewport = opened.child->canvasWidget().viewport();
    }
    void openTool(const QString &tool)
    {
        platform::DockFrame &frame = *window->GetDockControl();
        frame.clickTool(frame.tool(tool), frame.mapToGlobal(QPoint(200, 40)));
        QApplication::processEvents();
    }
    // A click on the swatch of `colour` in the palette's own view.
    bool clickSwatch(DlgPickColor &palette, COLORREF colour)
    {
        platform::CMetaDraw &c = palette.canvas();
        for (const CanvasObject &o : c.drawing().objects())
            if (o.attr.fillColor == colour && o.tagName.isEmpty()) {
                const QPoint at = palette.view().toView(
                    QPointF((o.bounds.left + o.bounds.right) / 2.0, (o.bounds.top + o.bounds.bottom) / 2.0));
                QWidget *viewport = &palette.view();
                if (!viewport->rect().contains(at))
                    return false;
                QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
                QApplication::processEvents();
                return true;
            }
        return false;
    }
};

// The palette as a learner finds it on a fresh program folder, in the
// Idea Colour popup: a swatch recolours the idea in front, and one undo gives
// the old fill back, whether the idea was selected or being edited.
void MainWindowEditing::colourIsOneUndoStep(bool editing)
{
    {
        OpenedCard opened;
        ASSERT_NO_FATAL_FAILURE(openAnswer(opened));
        auto &[child, cardOf, answer, viewport] = opened;
        Card &card = *cardOf;
        const COLORREF before = fillOf(*child, *answer);
        if (editing)
            ASSERT_TRUE(child->StartEditIdeaText(answer, nullptr, false));
        else
            QTest::mouseClick(viewport, Qt::LeftButton, {}, pointOver(*child, *answer));
        ticks();
        QWidget *keys = editing ? static_cast<QWidget *>(&this->editing->Editor().RichEdit()) : viewport;

        openTool(QStringLiteral("IdeaEditColorPopup"));
        DlgPickColor *palette = this->editing->Pickers().ColorPicker();
        ASSERT_TRUE(palette);
        ASSERT_GE(palette->swatchColors().size(), 12) << "swatches to choose from";
        const COLORREF picked = palette->swatchColors().at(9);
        ASSERT_NE(picked, before);
        ASSERT_TRUE(clickSwatch(*palette, picked)) << "the swatch is in sight";
        ticks();
        EXPECT_EQ(fillOf(*child, *answer), picked);

        QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
        ticks();
        EXPECT_EQ(fillOf(*child, *answer), before);
        EXPECT_EQ(ideaCount(card), 2);
        EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->lastBoxText().toStdString();
    }
}

TEST_F(MainWindowEditing, AColourForASelectedIdeaIsOneUndoStep) { colourIsOneUndoStep(false); }
TEST_F(MainWindowEditing, AColourForTheEditedIdeaIsOneUndoStep) { colourIsOneUndoStep(true); }

// A swatch's colour reaches the selected idea on the next turn of the event
// loop after the click, without waiting for the main window's next tick.
TEST_F(MainWindowEditing, ASwatchColoursTheIdeaWithoutWaitingForATick)
{
    OpenedCard opened;
    ASSERT_NO_FATAL_FAILURE(openAnswer(opened));
    auto &[child, cardOf, answer, viewport] = opened;
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointOver(*child, *answer));
    ticks();
    openTool(QStringLiteral("IdeaEditColorPopup"));
    DlgPickColor *palette = editing->Pickers().ColorPicker();
    ASSERT_TRUE(palette);
    ASSERT_GE(palette->swatchColors().size(), 12);
    const COLORREF picked = palette->swatchColors().at(9);
    ASSERT_NE(fillOf(*child, *answer), picked);
    ASSERT_TRUE(clickSwatch(*palette, picked)) << "the swatch is in sight"; // its events are processed once
    EXPECT_EQ(fillOf(*child, *answer), picked) << "no tick of the main window was needed";
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->lastBoxText().toStdString();
}

// A new idea, made by Ctrl+D from the idea being edited or by a double click
// on the background, goes again with one Ctrl+Z and comes back with Ctrl+Y.
void MainWindowEditing::newIdeaGoesWithOneUndo(bool byKey)
{
    {
        OpenedCard opened;
        ASSERT_NO_FATAL_FAILURE(openAnswer(opened));
        auto &[child, cardOf, answer, viewport] = opened;
        Card &card = *cardOf;
        QWidget *rich = &editing->Editor().RichEdit();
        if (byKey) {
            ASSERT_TRUE(child->StartEditIdeaText(answer, nullptr, false));
            ticks();
            QTest::keyClick(rich, Qt::Key_D, Qt::ControlModifier);
        } else {
            const QPoint empty(child->GetCanvas().ToWindowX(300), child->GetCanvas().ToWindowY(400));
            QTest::mouseMove(viewport, empty);
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, empty);
        }
        ticks();
        ASSERT_EQ(ideaCount(card), 3);
        ASSERT_TRUE(editing->Editor().IsOpen()) << "the new idea is being edited";

        QTest::keyClick(rich, Qt::Key_Z, Qt::ControlModifier);
        ticks();
        EXPECT_EQ(ideaCount(card), 2);
        EXPECT_FALSE(editing->Editor().IsOpen());
        window->ExecuteCommand(QStringLiteral("EditRedo"));
        ticks();
        EXPECT_EQ(ideaCount(card), 3);
        EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->lastBoxText().toStdString();
    }
}

// A new idea's shape fits its editor as the editor opens, in the step that
// made the idea: the editor's later ticks refit nothing, so however long the
// learner waits, one Ctrl+Z takes the idea away.
TEST_F(MainWindowEditing, ANewIdeaIsFittedToItsEditorInTheStepThatMadeIt)
{
    OpenedCard opened;
    ASSERT_NO_FATAL_FAILURE(openAnswer(opened));
    auto &[child, cardOf, answer, viewport] = opened;
    platform::CMetaDraw &canvas = child->GetCanvas();
    const QPoint empty(canvas.ToWindowX(300), canvas.ToWindowY(400));
    const int stepsBefore = canvas.Undo(0);
    QTest::mouseMove(viewport, empty);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, empty);
    ticks();
    ASSERT_EQ(ideaCount(*cardOf), 3);
    ASSERT_TRUE(editing->Editor().IsOpen());
    EXPECT_EQ(canvas.Undo(0), stepsBefore + 1) << "the new idea is one step";
    editing->Editor().onTimerTick();
    editing->Editor().onTimerTick();
    EXPECT_EQ(canvas.Undo(0), stepsBefore + 1) << "the editor's ticks made no step of their own";

    QTest::keyClick(&editing->Editor().RichEdit(), Qt::Key_Z, Qt::ControlModifier);
    ticks();
    EXPECT_EQ(ideaCount(*cardOf), 2);
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->lastBoxText().toStdString();
}

TEST_F(MainWindowEditing, ANewIdeaByCtrlDGoesWithOneUndo) { newIdeaGoesWithOneUndo(true); }
TEST_F(MainWindowEditing, ANewIdeaByADoubleClickGoesWithOneUndo) { newIdeaGoesWithOneUndo(false); }


} // namespace
