// Every key the card window and the idea editor answer, pressed as a real
// key event in the whole main window on a card of two joined ideas: what
// the learner then sees (ideas, their places and texts, the zoom and the
// view, the notices, the cards of the chapter) is what the key is for.
// Keys given no work (F2, Insert) are left to the widgets.
#include "editor/DlgIdeaEdit.h"
#include "controller/CanvasOperations.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "tests/tools/ProgramWindowFixture.h"
#include "tests/support/QueuedRequests.h"

#include <QTextCharFormat>
#include <QTextCursor>

#include <functional>

using namespace platform::canvas;

namespace {

using programwindowtest::ProgramWindowFixture;

// The widget the key is sent to: the card window's canvas, or the text field of the idea editor,
// which the case's prepare has to open first.
enum class Target { Canvas, Editor };

// Declared ahead because a row of the table takes the fixture in its functions, while the fixture
// takes the row as its parameter.
class MainWindowKeys;

// One key and what is expected of it. Prepare runs before the starting values are noted, so its
// changes belong to the start; check runs after the key's requests and five ticks.
struct KeyCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char *name;
    Target target;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    std::function<void(MainWindowKeys &)> prepare; // may be empty
    // Called without a look at whether it is set, so a row has to give one: an empty std::function
    // would throw.
    std::function<void(MainWindowKeys &)> check;
};

// The fixture for one row. The rows' functions are not members, so all they touch has to be
// public, and the using declarations lift the inherited names to that. The fields below are filled
// by the test body, not on construction.
class MainWindowKeys : public ProgramWindowFixture, public ::testing::WithParamInterface<KeyCase>
{
public:
    using ProgramWindowFixture::chapter;
    using ProgramWindowFixture::editing;
    using ProgramWindowFixture::pc;
    using ProgramWindowFixture::ticks;
    using ProgramWindowFixture::ui;
    using ProgramWindowFixture::window;
    // The window whose canvas gets the key. A prepare that brings another card to the front has to
    // point this at the new window.
    DlgChild *child = nullptr;
    // The idea whose text lacks "Paris"; one case swaps it with the answer to measure from the
    // other side.
    Idea *question = nullptr;
    Idea *answer = nullptr;
    int cardsBefore = 0;
    // A copy of the bounds taken after prepare, so moves are measured from where the key found the
    // idea.
    Bounds answerBefore{};
    float zoomBefore = 0, scrollXBefore = 0, scrollYBefore = 0;
    QStringList queued; // requests the key queued, before they ran

    int ideaCount() const { return int(testchapters::liveIdeas(*child->GetCard()).size()); }
    // Returns the bounds by value, so a result kept from before the key does not follow the shape.
    // An idea with no shape in the drawing gives default bounds.
    Bounds boundsOf(const CardObject &idea) const
    {
        const CanvasObject *o = child->GetCanvas().drawing().find(idea.canvasHandle(1));
        return o ? o->bounds : Bounds{};
    }
    // Counting goes through the canvas's current handle, which is left on the selection
    // afterwards; code that needs another handle has to set it again.
    int selectedCount() const
    {
        platform::CMetaDraw &c = child->GetCanvas();
        c.SetCurrentHandle(kSelection);
        return c.CountObjects(kCountSelected);
    }
    // The first live idea that is neither of the two known ones, or null. Both pointers have to be
    // set; swapping them changes nothing here.
    Idea *newIdea() const
    {
        for (CardObject *o : child->GetCard()->Objects())
            if (o->Kind() == CardObject::KindIdea && !o->IsDeleted() && o != question && o != answer)
                return static_cast<Idea *>(o);
        return nullptr;
    }
    DlgIdeaEdit &editor() { return editing->Editor(); }
    platform::CIdeaRichEdit &rich() { return editor().RichEdit(); }
    // A failed ASSERT leaves just this helper, not the test; the test body looks for it once
    // prepare has returned.
    void edit(Idea *idea)
    {
        ASSERT_TRUE(child->StartEditIdeaText(idea, nullptr, false));
        ticks();
    }
    int objectCount() const
    {
        platform::CMetaDraw &c = child->GetCanvas();
        c.SetCurrentHandle(kWholeDrawing);
        return c.CountObjects(kCountAll);
    }
    // Fails if nothing got selected, because an arrow key would then scroll the view instead of
    // moving the ideas.
    void selectAll()
    {
        CanvasOperations::SelectAllObjects(child->GetCanvas());
        ASSERT_GT(selectedCount(), 0);
    }
    // The answer alone, shape and text, as a drag around it selects it.
    void selectAnswer()
    {
        platform::CMetaDraw &c = child->GetCanvas();
        // Stays 0 if GetHandles fills in no picture, and the loop below skips a 0.
        int picture = 0;
        const int shape = answer->GetHandles(&picture);
        for (int handle : {shape, picture}) {
            c.SetCurrentHandle(handle);
            // Reading the handle back shows that the canvas accepted it; otherwise SetSelected
            // would act on whatever was current before.
            if (handle != 0 && c.GetCurrentHandle() == handle)
                c.SetSelected(true);
        }
        ASSERT_GT(selectedCount(), 0);
    }
    // The answer went, and the prompt stayed.
    void expectAnswerGone()
    {
        EXPECT_EQ(ideaCount(), 1);
        // Reads the idea after its deletion, so it relies on a deleted idea being marked and kept
        // in memory.
        EXPECT_TRUE(answer->IsDeleted());
    }
    // Right and down count as positive: Ctrl+Up, five units up, is (0, -5). The left and top edges
    // are compared, not the size.
    void expectAnswerMovedBy(int dx, int dy)
    {
        const Bounds now = boundsOf(*answer);
        EXPECT_EQ(now.left - answerBefore.left, dx);
        EXPECT_EQ(now.top - answerBefore.top, dy);
    }
    bool noticed(const QString &text) { return ui->noticeTexts().contains(text); }
    // Compares whole requests, not parts of them: "FileSave" matches just the entry ending in
    // <Cmd>FileSave</Cmd> with nothing added before or after.
    bool queuedCommand(const char *command) const
    {
        return queued.contains(QStringLiteral("<RequestType>DoCommand</RequestType><Cmd>%1</Cmd>")
                                   .arg(QLatin1String(command)));
    }
    void expectNoBox() { EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->lastBoxText().toStdString(); }
};

// The new idea lies on the given side of the answer it was made from, and
// is joined to it.
std::function<void(MainWindowKeys &)> newIdeaOnSide(char side)
{
    // The side is captured by value because the returned function is called long after this one
    // has ended.
    return [side](MainWindowKeys &f) {
        ASSERT_EQ(f.ideaCount(), 3);
        Idea *made = f.newIdea();
        ASSERT_TRUE(made);
        const Bounds a = f.boundsOf(*f.answer), n = f.boundsOf(*made);
        switch (side) {
        // Tops grow downwards: with an answer from 100 to 140, the new idea has to start at 140 or
        // lower down the card.
        case 'D': EXPECT_GE(n.top, a.bottom); break;
        // Placed by the idea it was made from, so a wider new idea may
        // reach over it a little.
        case 'T': EXPECT_LT(n.top, a.top); break;
        // More than half the answer's width to the left: with its left edge at 200 and a width of
        // 80, the new one has to start before 160.
        case 'L': EXPECT_LT(n.left, a.left - a.width() / 2); break;
        case 'R': EXPECT_GE(n.left, a.right); break;
        }
        int joins = 0;
        bool toMade = false;
        for (const CardObject *o : f.child->GetCard()->Objects())
            if (o->Kind() == CardObject::KindAssoc && !o->IsDeleted()) {
                ++joins;
                // An association names the idea it points to, so the new idea has to be that end;
                // |= keeps a match found earlier in the loop.
                toMade |= static_cast<const Assoc *>(o)->getUIDLinkedTo() == made->GetCompUID();
            }
        // The association the card began with, and the one made with the new idea.
        EXPECT_EQ(joins, 2);
        EXPECT_TRUE(toMade) << "joined to the idea it was made from";
        EXPECT_EQ(f.editor().editedIdea(), made) << "the new idea is being edited";
    };
}

// The whole text of the edited idea, selected, takes the key's character format.
std::function<void(MainWindowKeys &)> selectEditedText()
{
    // Builds the prepare step without touching a window: the table calls this function while it is
    // being set up, before a fixture exists.
    return [](MainWindowKeys &f) {
        f.edit(f.answer);
        QTextCursor c = f.rich().textCursor();
        c.select(QTextCursor::Document);
        // textCursor() hands out a copy, so the selection has no effect on the editor until the
        // cursor is set back.
        f.rich().setTextCursor(c);
    };
}
std::function<void(MainWindowKeys &)> textFormat(std::function<bool(const QTextCharFormat &)> has)
{
    return [has](MainWindowKeys &f) {
        QTextCursor c(f.rich().document());
        // charFormat() tells of the character before the cursor, so position 2 in "Paris" looks at
        // the "a", inside the formatted text.
        c.setPosition(2);
        EXPECT_TRUE(has(c.charFormat()));
        // The whole text was selected, so a key that typed a character would have replaced it.
        EXPECT_EQ(f.rich().toPlainText(), QStringLiteral("Paris"));
    };
}

const auto kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kNone = Qt::NoModifier;

// A new key needs just a new row here. Member functions without arguments can stand in for
// lambdas, since std::function calls them on the fixture it is given. Rows do not depend on their
// order, as each runs on a fixture of its own.
const KeyCase kCases[] = {
    // The card's canvas, nothing being edited: arrows move the selection,
    // or scroll; with Ctrl they move five times as far, or zoom.
    {"ArrowMovesTheSelection", Target::Canvas, Qt::Key_Right, kNone, &MainWindowKeys::selectAll,
     [](MainWindowKeys &f) { f.expectAnswerMovedBy(1, 0); }},
    {"CtrlArrowMovesTheSelectionFurther", Target::Canvas, Qt::Key_Up, kCtrl, &MainWindowKeys::selectAll,
     [](MainWindowKeys &f) { f.expectAnswerMovedBy(0, -5); }},
    {"ArrowScrollsWithNothingSelected", Target::Canvas, Qt::Key_Down, kNone, {},
     [](MainWindowKeys &f) {
         // A plain arrow scrolls by 100: Down adds it, and in the next case Left takes it off,
         // from 300 to 200.
         EXPECT_FLOAT_EQ(f.child->GetCanvas().GetScrollY(), f.scrollYBefore + 100);
         f.expectAnswerMovedBy(0, 0);
     }},
    {"LeftScrollsBack", Target::Canvas, Qt::Key_Left, kNone, [](MainWindowKeys &f) { f.child->GetCanvas().SetScrollX(300); },
     [](MainWindowKeys &f) { EXPECT_FLOAT_EQ(f.child->GetCanvas().GetScrollX(), 200); }},
    {"CtrlUpZoomsIn", Target::Canvas, Qt::Key_Up, kCtrl, {},
     [](MainWindowKeys &f) { EXPECT_NEAR(f.child->GetCanvas().GetZoom(), f.zoomBefore * 1.05f, 1e-4); }},
    {"CtrlDownZoomsOut", Target::Canvas, Qt::Key_Down, kCtrl, {},
     [](MainWindowKeys &f) { EXPECT_NEAR(f.child->GetCanvas().GetZoom(), f.zoomBefore * 0.95f, 1e-4); }},
    {"CtrlLeftZoomsBackToOne", Target::Canvas, Qt::Key_Left, kCtrl,
     [](MainWindowKeys &f) { f.child->GetCanvas().SetZoom(2.0f); },
     [](MainWindowKeys &f) { EXPECT_FLOAT_EQ(f.child->GetCanvas().GetZoom(), 1.0f); }},
    {"DeleteDeletesTheSelection", Target::Canvas, Qt::Key_Delete, kNone, &MainWindowKeys::selectAnswer,
     &MainWindowKeys::expectAnswerGone},
    {"DeleteIsRefusedInTestMode", Target::Canvas, Qt::Key_Delete, kNone,
     [](MainWindowKeys &f) {
         // Selected before the mode changes, so that the refusal comes from the mode and not from
         // an empty selection.
         f.selectAll();
         f.pc->SetMode(ProgramController::Testing, 0);
     },
     [](MainWindowKeys &f) {
         EXPECT_TRUE(f.noticed(QStringLiteral("\r\n\r\n    Cannot Delete Except in Nav Mode     \r\n\r\n")));
         EXPECT_EQ(f.ideaCount(), 2);
     }},
    {"CtrlASelectsEverything", Target::Canvas, Qt::Key_A, kCtrl, {},
     [](MainWindowKeys &f) { EXPECT_EQ(f.selectedCount(), f.objectCount()); }},
    {"CtrlCThenCtrlVPastesACopy", Target::Canvas, Qt::Key_V, kCtrl,
     [](MainWindowKeys &f) {
         // Both ideas are copied here and the tested key pastes them, so the card goes from two
         // ideas to four.
         f.selectAll();
         QTest::keyClick(&f.child->canvasWidget(), Qt::Key_C, kCtrl);
         f.ticks();
         EXPECT_EQ(f.ideaCount(), 2) << "a copy leaves the card as it is";
     },
     [](MainWindowKeys &f) { EXPECT_EQ(f.ideaCount(), 4); }},
    {"CtrlXCuts", Target::Canvas, Qt::Key_X, kCtrl, &MainWindowKeys::selectAnswer,
     &MainWindowKeys::expectAnswerGone},
    {"CtrlZUndoesTheLastStep", Target::Canvas, Qt::Key_Z, kCtrl,
     [](MainWindowKeys &f) {
         f.selectAll();
         QTest::keyClick(&f.child->canvasWidget(), Qt::Key_Right, kCtrl);
         f.ticks();
         // The baseline is the place after the move: an idea taken from 100 to 105 goes back to
         // 100, which check reads as -5.
         f.answerBefore = f.boundsOf(*f.answer);
     },
     [](MainWindowKeys &f) { f.expectAnswerMovedBy(-5, 0); }},
    {"CtrlOArrangesWithItsNotice", Target::Canvas, Qt::Key_O, kCtrl, {},
     [](MainWindowKeys &f) {
         EXPECT_TRUE(f.noticed(
             QStringLiteral("Arrange Complete... If you are not happy with the result you may click 'Undo'")));
     }},
    {"CtrlSSavesTheChapter", Target::Canvas, Qt::Key_S, kCtrl,
     [](MainWindowKeys &f) {
         f.selectAll();
         QTest::keyClick(&f.child->canvasWidget(), Qt::Key_Right);
         f.ticks();
         // Without a change to save, the unmodified chapter found afterwards would prove nothing.
         ASSERT_TRUE(f.chapter->IsModified());
     },
     [](MainWindowKeys &f) {
         // The key does not save by itself but queues a command; the test body has sent it on
         // before this check, so the result can be seen too.
         EXPECT_TRUE(f.queuedCommand("FileSave"));
         EXPECT_FALSE(f.chapter->IsModified());
     }},
    {"CtrlNAddsACardAfterThisOne", Target::Canvas, Qt::Key_N, kCtrl, {},
     [](MainWindowKeys &f) {
         EXPECT_TRUE(f.queuedCommand("FileNewCardAfter"));
         EXPECT_EQ(f.chapter->CardCount(), f.cardsBefore + 1);
     }},
    {"CtrlFAsksForSearch", Target::Canvas, Qt::Key_F, kCtrl, {},
     [](MainWindowKeys &f) { EXPECT_TRUE(f.queuedCommand("FileSearch")); }},

    // The idea editor, open on the answer.
    {"EditorCtrlBMakesBold", Target::Editor, Qt::Key_B, kCtrl, selectEditedText(),
     textFormat([](const QTextCharFormat &c) { return c.fontWeight() >= QFont::Bold; })},
    {"EditorCtrlIMakesItalic", Target::Editor, Qt::Key_I, kCtrl, selectEditedText(),
     textFormat([](const QTextCharFormat &c) { return c.fontItalic(); })},
    {"EditorCtrlUUnderlines", Target::Editor, Qt::Key_U, kCtrl, selectEditedText(),
     textFormat([](const QTextCharFormat &c) { return c.fontUnderline(); })},
    {"EditorCtrlDAddsAnIdeaBelow", Target::Editor, Qt::Key_D, kCtrl, [](MainWindowKeys &f) { f.edit(f.answer); },
     newIdeaOnSide('D')},
    {"EditorCtrlTAddsAnIdeaAbove", Target::Editor, Qt::Key_T, kCtrl, [](MainWindowKeys &f) { f.edit(f.answer); },
     newIdeaOnSide('T')},
    {"EditorCtrlLGoesToTheJoinedIdeaOnTheLeft", Target::Editor, Qt::Key_L, kCtrl,
     [](MainWindowKeys &f) { f.edit(f.answer); },
     [](MainWindowKeys &f) {
         // The question already lies joined on the left, so the key moves the editing there and
         // makes no idea.
         EXPECT_EQ(f.ideaCount(), 2);
         EXPECT_EQ(f.editor().editedIdea(), f.question);
     }},
    {"EditorCtrlLAddsAnIdeaLeftOfTheFirst", Target::Editor, Qt::Key_L, kCtrl,
     [](MainWindowKeys &f) {
         // Here the edited idea has no neighbour on its left to go to, so the same key makes one.
         f.edit(f.question);
         std::swap(f.question, f.answer); // the new idea is made from the question
     },
     newIdeaOnSide('L')},
    {"EditorCtrlRAddsAnIdeaRight", Target::Editor, Qt::Key_R, kCtrl, [](MainWindowKeys &f) { f.edit(f.answer); },
     newIdeaOnSide('R')},
    {"EditorCtrlMAddsOneMore", Target::Editor, Qt::Key_M, kCtrl, [](MainWindowKeys &f) { f.edit(f.answer); },
     [](MainWindowKeys &f) {
         EXPECT_TRUE(f.queuedCommand("ChildNewIdeaMore"));
         EXPECT_EQ(f.ideaCount(), 3);
     }},
    {"EditorCtrlPGoesToTheParentIdea", Target::Editor, Qt::Key_P, kCtrl, [](MainWindowKeys &f) { f.edit(f.answer); },
     [](MainWindowKeys &f) {
         EXPECT_TRUE(f.queuedCommand("ChildNewIdeaParent"));
         EXPECT_EQ(f.ideaCount(), 2);
         EXPECT_EQ(f.editor().editedIdea(), f.question);
     }},
    {"EditorEnterAddsOneMoreWhenSoSet", Target::Editor, Qt::Key_Return, kNone,
     [](MainWindowKeys &f) {
         // Set before the key is pressed. The next case leaves the setting alone and so relies on
         // the fixture starting with it off.
         f.pc->folders().Data().ReturnTriggersCtrlMTF = true;
         f.edit(f.answer);
     },
     [](MainWindowKeys &f) {
         EXPECT_EQ(f.ideaCount(), 3);
         EXPECT_EQ(f.editor().editedIdea(), f.newIdea()) << "the new idea is being edited";
     }},
    {"EditorEnterBreaksTheLineOtherwise", Target::Editor, Qt::Key_Return, kNone,
     [](MainWindowKeys &f) { f.edit(f.answer); },
     [](MainWindowKeys &f) {
         EXPECT_EQ(f.ideaCount(), 2);
         // "Paris" is one block of the text document, and the line break makes it two.
         EXPECT_EQ(f.rich().document()->blockCount(), 2);
     }},
    {"EditorTabTypesATab", Target::Editor, Qt::Key_Tab, kNone, [](MainWindowKeys &f) { f.edit(f.answer); },
     [](MainWindowKeys &f) {
         // Qt widgets commonly use Tab to pass the focus on, so both the typed character and the
         // open editor are looked at.
         EXPECT_TRUE(f.rich().toPlainText().contains(u'\t'));
         EXPECT_TRUE(f.editor().IsOpen()) << "the focus stays in the text";
     }},
    {"EditorCtrlZUndoesTheNewIdea", Target::Editor, Qt::Key_Z, kCtrl,
     [](MainWindowKeys &f) {
         f.edit(f.answer);
         QTest::keyClick(&f.rich(), Qt::Key_D, kCtrl);
         f.ticks();
         ASSERT_EQ(f.ideaCount(), 3);
     },
     [](MainWindowKeys &f) { EXPECT_EQ(f.ideaCount(), 2); }},
    // The main window's own keys, from its menus, with the card in front.
    {"CtrlYRedoes", Target::Canvas, Qt::Key_Y, kCtrl,
     [](MainWindowKeys &f) {
         // Makes an idea and undoes it through the editor, so that there is a step to redo; the
         // tested key then goes to the canvas.
         f.edit(f.answer);
         QTest::keyClick(&f.rich(), Qt::Key_D, kCtrl);
         f.ticks();
         QTest::keyClick(&f.rich(), Qt::Key_Z, kCtrl);
         f.ticks();
         ASSERT_EQ(f.ideaCount(), 2);
     },
     [](MainWindowKeys &f) { EXPECT_EQ(f.ideaCount(), 3); }},
    {"AltLeftGoesBackAndAltRightForward", Target::Canvas, Qt::Key_Left, Qt::AltModifier,
     [](MainWindowKeys &f) {
         QTest::keyClick(&f.child->canvasWidget(), Qt::Key_N, kCtrl);
         // The test body sends on the requests of the tested key alone; those of a key pressed in
         // prepare have to run in these ticks.
         f.ticks(5);
         ASSERT_EQ(f.chapter->CardCount(), 2);
         // The tested key is sent to this window's canvas, so it has to be the card now in front.
         f.child = DlgChild::Of(f.window->CurrentCardWindow());
         ASSERT_NE(f.child->GetCard(), f.chapter->CardAt(0)) << "the new card is in front";
     },
     [](MainWindowKeys &f) {
         // Asked for afresh, because going back changes the window in front and the fixture's
         // pointer still names the other one.
         DlgChild *front = DlgChild::Of(f.window->CurrentCardWindow());
         ASSERT_TRUE(front);
         EXPECT_EQ(front->GetCard()->Title(), QStringLiteral("France"));
         QTest::keyClick(&front->canvasWidget(), Qt::Key_Right, Qt::AltModifier);
         f.ticks(5);
         front = DlgChild::Of(f.window->CurrentCardWindow());
         ASSERT_TRUE(front);
         EXPECT_NE(front->GetCard()->Title(), QStringLiteral("France"));
     }},
    {"F1TellsOfTheHelpFile", Target::Canvas, Qt::Key_F1, kNone, {},
     [](MainWindowKeys &f) { EXPECT_TRUE(f.noticed(QStringLiteral("The Windows help file is not available on Linux."))); }},
    {"EditorCtrlOArranges", Target::Editor, Qt::Key_O, kCtrl, [](MainWindowKeys &f) { f.edit(f.answer); },
     [](MainWindowKeys &f) {
         EXPECT_TRUE(f.queuedCommand("EditAutoArrange"));
         EXPECT_TRUE(f.noticed(
             QStringLiteral("Arrange Complete... If you are not happy with the result you may click 'Undo'")));
     }},
    {"EditorCtrlJTogglesAutoJoin", Target::Editor, Qt::Key_J, kCtrl,
     [](MainWindowKeys &f) {
         // A toggle needs a known start: from on, the key has to give off, and the notice has to
         // say so.
         f.pc->folders().Data().AutoJoin = true;
         f.edit(f.answer);
     },
     [](MainWindowKeys &f) {
         EXPECT_FALSE(f.pc->folders().Data().AutoJoin);
         EXPECT_TRUE(f.noticed(QStringLiteral("Auto Join OFF")));
     }},
    {"EditorCtrlNAddsACard", Target::Editor, Qt::Key_N, kCtrl, [](MainWindowKeys &f) { f.edit(f.answer); },
     [](MainWindowKeys &f) { EXPECT_EQ(f.chapter->CardCount(), f.cardsBefore + 1); }},
    {"EditorCtrlFAsksForSearch", Target::Editor, Qt::Key_F, kCtrl, [](MainWindowKeys &f) { f.edit(f.answer); },
     [](MainWindowKeys &f) {
         EXPECT_TRUE(f.queuedCommand("FileSearch"));
         EXPECT_EQ(f.rich().toPlainText(), QStringLiteral("Paris")) << "the key types nothing";
     }},
};

// Opens the card, prepares it, notes the starting values, presses the key, runs what it queued and
// then checks. The order matters: values noted before prepare would count its changes as the
// key's.
TEST_P(MainWindowKeys, DoesWhatItIsFor)
{
    const KeyCase &c = GetParam();
    child = openCard();
    ASSERT_TRUE(child);
    // The conditional picks the pointer to assign to, so an idea without "Paris" becomes the
    // question. The assertion after the loop catches a card that lacks either.
    for (Idea *idea : testchapters::liveIdeas(*child->GetCard()))
        (idea->GetText().contains(QStringLiteral("Paris")) ? answer : question) = idea;
    ASSERT_TRUE(question && answer);
    if (c.prepare)
        c.prepare(*this);
    // An ASSERT inside prepare returns from that function alone, so the test has to stop here
    // itself.
    if (HasFatalFailure())
        return;
    cardsBefore = chapter->CardCount();
    answerBefore = boundsOf(*answer);
    zoomBefore = child->GetCanvas().GetZoom();
    scrollXBefore = child->GetCanvas().GetScrollX();
    scrollYBefore = child->GetCanvas().GetScrollY();
    // Notices that prepare brought up must not pass for the key's own.
    ui->clear();

    QWidget *target = c.target == Target::Canvas ? static_cast<QWidget *>(&child->canvasWidget()) : &rich();
    if (c.target == Target::Editor) {
        ASSERT_TRUE(editor().IsOpen());
    }
    QTest::keyClick(target, c.key, c.mods);
    // What the key queued, looked at and then run as the main timer would.
    queued << testenv::takeRequests(*pc);
    // The requests were taken off the queue to be looked at, so they have to be sent here or the
    // key would have no effect; the list keeps them for check.
    for (const QString &r : queued)
        pc->SendRequest(r);
    ticks(5);
    c.check(*this);
    // Reached even when an ASSERT in check fails, since that leaves just the check function.
    expectNoBox();
}

INSTANTIATE_TEST_SUITE_P(Keys, MainWindowKeys, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

} // namespace
