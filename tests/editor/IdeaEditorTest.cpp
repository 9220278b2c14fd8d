// The in-place idea text editor over a card's canvas.
#include "editor/DlgIdeaEdit.h"
#include "editor/IdeaTextCapture.h"
#include "editor/ProgramIdeaEditServices.h"
#include "controller/ProgramController.h"
#include "platform/system/AppPaths.h"
#include "model/Card.h"
#include "model/Idea.h"
#include "model/TagText.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/CanvasView.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/richedit/RenderRichTextToBitmap.h"
#include "platform/richedit/CRichOleCallback.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/RecordingIdeaEditServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestCardServices.h"
#include "tests/support/TestModelServices.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <limits>

using namespace platform::canvas;

namespace {

// Runs the editor over a real canvas and card, with services and a host that record what they are
// asked to do. Time is the counter services.ms and ticks are called by hand, so the tests on
// delays never wait.
class IdeaEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The model and the editor each have settings of their own. Both get the same font and
        // size, so a text measures alike when it is drawn and when it is edited.
        for (auto *s : {&model->settings.TextNewIdeaTextFontFace, &services.settings.TextNewIdeaTextFontFace})
            *s = QStringLiteral("Liberation Sans");
        model->settings.TextNewIdeaTextSize = 12;
        services.settings.TextNewIdeaTextSize = 12;
        // Off unless a test turns it on, which it must do before the edit starts: the edge changes
        // the editor's offset from the shape and adds to its height.
        services.settings.ResizableEdgeToEditTextTF = false;
        view.resize(640, 360);
        view.show();
        QApplication::processEvents();
    }

    // Uses EXPECT because ASSERT returns without a value and cannot stand in a function that
    // returns a pointer.
    Idea *addIdea(const QString &text, int x = 40, int y = 30)
    {
        Idea *idea = card.AddIdea(canvas, QPoint(x, y), &text, false);
        EXPECT_NE(idea, nullptr);
        return idea;
    }
    // Places the focus and caret just after a successful start. Without a click point the caret
    // stands at the start of an ordinary text, so tests that want to append move it to the end
    // themselves.
    bool start(Idea &idea, std::optional<QPoint> click = std::nullopt)
    {
        const bool opened = editor.StartEdit(idea, canvas, card, host, click);
        if (opened)
            editor.FocusAndPlaceCaret();
        return opened;
    }
    void type(const QString &text)
    {
        QTest::keyClicks(&editor.RichEdit(), text);
        // Lets work that the keystrokes posted to the event loop finish before the caller looks at
        // the result.
        QApplication::processEvents();
    }
    // Sends the press alone, without a release. With autoRepeat set it looks like a key that is
    // being held down.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier, bool autoRepeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, QString(), autoRepeat);
        QApplication::sendEvent(&editor.RichEdit(), &press);
    }
    // Moves the editor's clock on and runs one tick of its timer.
    void tickAfter(int ms)
    {
        services.ms += ms;
        editor.onTimerTick();
    }
    // Leaves `handle` as the canvas's current object. Calls such as GetObjectText or
    // GetObjectVisible read the current object, so what they answer depends on the last bounds()
    // call.
    QRect bounds(int handle)
    {
        canvas.SetCurrentHandle(handle);
        int l = 0, t = 0, r = 0, b = 0;
        canvas.GetObjectBounds(l, t, r, b);
        return QRect(l, t, r - l, b - t);
    }
    // Reads the RTF back through a second rich edit, so tests compare the words and not the exact
    // markup.
    QString plainOf(const QString &rtf)
    {
        platform::CIdeaRichEdit probe;
        probe.SetRtf(rtf);
        return probe.toPlainText();
    }

    // The scoped services stand first, so they are in place before the canvas, card and editor are
    // built and stay until those are gone.
    platform::ScopedRecordingUi ui;
    ScopedModelServices model;
    ScopedCardServices program;
    ScopedIdeaTextCapture capture;
    platform::CMetaDraw canvas;
    CanvasView view{&canvas};
    Card card;
    RecordingIdeaEditServices services;
    QWidget mainWindow;
    // Declared after the main window it is parked in, so the editor is destroyed first and the
    // window never deletes it as a child.
    DlgIdeaEdit editor{services, &mainWindow};
    RecordingIdeaEditHost host{view.viewport()};
};

TEST_F(IdeaEditor, OpensOverTheShapeAndParksOffScreenAfterTheEdit)
{
    Idea *idea = addIdea(QStringLiteral("Mitochondria"));
    EXPECT_FALSE(editor.IsOpen());
    ASSERT_TRUE(start(*idea));
    EXPECT_TRUE(editor.IsOpen());
    EXPECT_EQ(editor.parentWidget(), view.viewport());
    const QRect shape = bounds(idea->GetHandles());
    // Without the resizable edge the editor sits one pixel to the left of the shape and level with
    // its top.
    EXPECT_EQ(editor.pos(), QPoint(canvas.ToWindowX(shape.left()) - 1, canvas.ToWindowY(shape.top())));
    EXPECT_EQ(editor.RichEdit().toPlainText(), QStringLiteral("Mitochondria"));
    EXPECT_EQ(services.requestsOf(QStringLiteral("UpdateIdeaData")).size(), 1);

    // The undo point is a hidden text object holding the edit state.
    const int undoPoint = editor.UndoPointHandle();
    // Zero would mean that no undo point was made, and the lookups below would read some other
    // object.
    ASSERT_NE(undoPoint, 0);
    canvas.SetCurrentHandle(undoPoint);
    // The undo point is marked with a data name and value, so it can be found again when an undo
    // has replaced the canvas's objects.
    EXPECT_EQ(canvas.GetObjectData(DlgIdeaEdit::undoPointDataName()).toString(), DlgIdeaEdit::undoPointDataValue());
    EXPECT_EQ(XmlGetElement(canvas.GetObjectText(), QStringLiteral("UID"), 0, true), idea->GetCompUID());

    EXPECT_EQ(services.mathSymbolsHidden, 0);
    EXPECT_TRUE(editor.FinishEdit());
    EXPECT_EQ(services.mathSymbolsHidden, 1) << "the symbol tool bar goes with the edit";
    // Finishing stores and draws the text; parking is a separate step, and the checks on parent
    // and position hold after it.
    editor.ParkOffscreen();
    EXPECT_FALSE(editor.IsOpen());
    EXPECT_EQ(editor.editedIdea(), nullptr);
    // Back under the main window, the editor no longer depends on the card's viewport staying
    // alive.
    EXPECT_EQ(editor.parentWidget(), &mainWindow);
    EXPECT_EQ(editor.x(), DlgIdeaEdit::kParkedX);
    EXPECT_FALSE(editor.isVisible());
    // Making a deleted object current fails and leaves another handle, or none, in place; this is
    // how the test sees that the object is gone.
    canvas.SetCurrentHandle(undoPoint);
    EXPECT_NE(canvas.GetCurrentHandle(), undoPoint) << "the undo point goes with the edit";
}

TEST_F(IdeaEditor, ACardWindowThatGoesWithoutEndingTheEditLeavesTheEditorParked)
{
    Idea *idea = addIdea(QStringLiteral("Orphan"));
    // On the heap because the test deletes it in the middle of the edit, while the editor is its
    // child.
    auto *surface = new QWidget;
    surface->resize(300, 200);
    surface->show();
    RecordingIdeaEditHost otherHost(surface);
    ASSERT_TRUE(editor.StartEdit(*idea, canvas, card, otherHost));
    ASSERT_EQ(editor.parentWidget(), surface);
    // Qt deletes a widget's children along with it, so the editor has to move back to the main
    // window before that happens. Here it is also a member of the fixture and would otherwise be
    // destroyed twice.
    delete surface;
    EXPECT_FALSE(editor.IsOpen());
    EXPECT_EQ(editor.parentWidget(), &mainWindow);
    EXPECT_EQ(editor.editedIdea(), nullptr);
    // and it still edits.
    ASSERT_TRUE(start(*idea));
    EXPECT_TRUE(editor.FinishEdit());
}

TEST_F(IdeaEditor, FinishingStoresTheTextThenRendersAndRefitsTheShape)
{
    Idea *idea = addIdea(QStringLiteral("Short"));
    int pictureBefore = 0;
    // GetHandles returns the shape's handle and writes the picture's through the pointer.
    idea->GetHandles(&pictureBefore);
    const QRect shapeBefore = bounds(idea->GetHandles());
    const QPoint pictureAt = bounds(pictureBefore).topLeft();
    ASSERT_TRUE(start(*idea));
    // Typing goes in at the caret, so it is moved to the end to make the text grow there.
    QTextCursor end = editor.RichEdit().textCursor();
    end.movePosition(QTextCursor::End);
    editor.RichEdit().setTextCursor(end);
    type(QStringLiteral(" and a much longer tail"));
    ASSERT_TRUE(editor.FinishEdit());

    EXPECT_TRUE(idea->GetText().startsWith(QStringLiteral("{\\rtf")));
    EXPECT_EQ(plainOf(idea->GetText()), QStringLiteral("Short and a much longer tail"));
    EXPECT_GT(idea->Right(), 0) << "Auto Resize keeps Right positive";
    int picture = 0;
    // The handles are read again because the finish draws the text anew and may have given the
    // picture another handle.
    const int shape = idea->GetHandles(&picture);
    ASSERT_NE(picture, 0);
    const QRect placed = bounds(picture);
    // The text stays where it showed, and the shape keeps its corner.
    EXPECT_EQ(placed.topLeft(), pictureAt);
    EXPECT_EQ(bounds(shape).topLeft(), shapeBefore.topLeft());
    EXPECT_EQ(placed.width(), idea->Right());
    // Reads the object made current by the last bounds() call, which is the shape.
    EXPECT_TRUE(canvas.GetObjectVisible());
    // The shape grew around the longer text.
    EXPECT_GT(bounds(shape).width(), shapeBefore.width());
    EXPECT_GE(bounds(shape).right(), placed.right());
}

// Edits that end without a change, one after another, while the shape
// follows the editor in between: the idea stays exactly where it was, its
// fill around its text.
TEST_F(IdeaEditor, EditsThatChangeNothingLeaveTheIdeaWhereItWas)
{
    services.settings.ResizableEdgeToEditTextTF = true;
    Idea *idea = addIdea(QStringLiteral("Stays put"));
    int picture = 0;
    const int shape = idea->GetHandles(&picture);
    const QRect shapeBefore = bounds(shape);
    const QRect pictureBefore = bounds(picture);
    // Three rounds, so a shift of a single pixel per edit would add up and be caught in the round
    // where it starts.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(start(*idea));
        // One pixel out and back gives two real resize events with no change in the end, which
        // sets off the fit of the shape without altering the size.
        editor.resize(editor.width() + 1, editor.height());
        editor.resize(editor.width() - 1, editor.height());
        tickAfter(300); // the shape follows the editor
        ASSERT_TRUE(editor.FinishEdit());
        editor.ParkOffscreen();
        idea->GetHandles(&picture);
        EXPECT_EQ(bounds(picture), pictureBefore) << round;
        EXPECT_EQ(bounds(shape), shapeBefore) << round;
    }
}

TEST_F(IdeaEditor, AFailedRenderingKeepsTheLearnersText)
{
    Idea *idea = addIdea(QStringLiteral("Keep me"));
    // An idea whose text picture is gone must be drawn afresh by the text
    // renderer; without one the picture fails, but the words are stored.
    int picture = 0;
    const int shape = idea->GetHandles(&picture);
    // bounds() is not used here, so the picture has to be made current by hand before DeleteObject
    // removes it.
    canvas.SetCurrentHandle(picture);
    canvas.DeleteObject(kNewObjectAttributes);
    // Zero tells the idea that it has no picture; the handle of the deleted one would otherwise
    // stay behind.
    idea->SetHandles(shape, 0);
    ASSERT_TRUE(start(*idea));
    editor.RichEdit().selectAll();
    type(QStringLiteral("New words"));
    // The renderer is shared by the program, so it is kept and put back right after the one call
    // that must do without it.
    IdeaTextRenderer *renderer = IdeaTextRenderer::instance();
    IdeaTextRenderer::setInstance(nullptr);
    // False speaks of the picture alone: the words are stored and the edit is over, as the two
    // checks below show.
    EXPECT_FALSE(editor.FinishEdit());
    IdeaTextRenderer::setInstance(renderer);
    EXPECT_EQ(plainOf(idea->GetText()), QStringLiteral("New words"));
    EXPECT_EQ(editor.editedIdea(), nullptr);
}

TEST_F(IdeaEditor, AnUnchangedTextIsStoredBackByteForByte)
{
    // Written by another program: a destination the reader skips, a colour
    // table and a spacing the writer would not produce.
    const QString stored = QStringLiteral(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red200\\green0\\blue0;}"
        "{\\*\\generator Other 1.0;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs24 Old  text\\par\r\n}");
    Idea *idea = addIdea(QStringLiteral("placeholder"));
    idea->SetText(stored);
    // A width that rendering this text would hardly give, so the check on Right below reveals an
    // unwanted redraw.
    idea->setTextArea(150, 30);
    // Setting the text marked the idea as modified; the flag is cleared so that it can show
    // whether the edit sets it.
    idea->SetModified(false);
    int picture = 0;
    idea->GetHandles(&picture);
    ASSERT_TRUE(start(*idea, QPoint(60, 40)));
    ASSERT_TRUE(editor.FinishEdit());
    EXPECT_EQ(idea->GetText(), stored);
    EXPECT_FALSE(idea->IsModified());
    EXPECT_EQ(idea->Right(), 150) << "nothing changed, nothing rendered";
    int after = 0;
    idea->GetHandles(&after);
    // The same handle as before, so the picture was not replaced either.
    EXPECT_EQ(after, picture);
}

TEST_F(IdeaEditor, ThePlaceholderIsSelectedReplacedByTypingAndAlwaysRendered)
{
    const struct
    {
        const char *name;
        QString typed;
        QString expected;
    } cases[] = {
        {"typing replaces it", QStringLiteral("X"), QStringLiteral("X")},
        {"nothing typed", QString(), Idea::promptDataText()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Idea *idea = addIdea(QStringLiteral("new"), 300, 200);
        idea->SetText(Idea::promptDataText());
        idea->setTextArea(1, 0); // not measured yet
        ASSERT_TRUE(start(*idea, QPoint(310, 205)));
        const QTextCursor sel = editor.RichEdit().textCursor();
        // The whole placeholder is selected although a click point was given, so the first key
        // typed replaces it.
        EXPECT_EQ(sel.selectionStart(), 0);
        EXPECT_EQ(sel.selectionEnd(), editor.RichEdit().TextLength());
        type(c.typed);
        ASSERT_TRUE(editor.FinishEdit());
        EXPECT_EQ(plainOf(idea->GetText()), c.expected);
        EXPECT_GT(idea->Right(), 1) << "rendered at the end";
        editor.ParkOffscreen();
    }
}

// The sign of Right carries the mode. A negative value is a width set by hand, so -120 opens 120
// wide in manual mode; a positive one is an automatic width. At 0, or with a Bottom as low as 8,
// the stored size is not used and the shape's width takes its place.
TEST_F(IdeaEditor, SizeAndModeComeFromTheIdea)
{
    const struct
    {
        const char *name;
        int right, bottom;
        bool autoResize;
        int expectedWidth; // 0: the shape's width
    } cases[] = {
        {"manual width", -120, 40, false, 120},
        {"auto width", 90, 40, true, 90},
        {"unmeasured", 0, 40, true, 0},
        {"too low", 90, 8, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Idea *idea = addIdea(QStringLiteral("Sized"));
        idea->setTextArea(c.right, c.bottom);
        const QRect shape = bounds(idea->GetHandles());
        ASSERT_TRUE(start(*idea));
        EXPECT_EQ(editor.AutoResize(), c.autoResize);
        EXPECT_EQ(editor.width(), c.expectedWidth ? c.expectedWidth : shape.width());
        if (!c.autoResize) {
            // A change is needed, because an unchanged text would be left as it is and -120 would
            // stay without any rendering.
            type(QStringLiteral("!"));
            ASSERT_TRUE(editor.FinishEdit());
            EXPECT_EQ(idea->Right(), -120) << "Manual stays negative";
            editor.ParkOffscreen();
        } else {
            // Closes the editor without finishing, so the next case starts from a parked editor.
            editor.HideEditor();
        }
        EXPECT_FALSE(editor.IsOpen());
    }
}

TEST_F(IdeaEditor, StoredSizesOutOfAnyReasonStayWithinThePictureLimit)
{
    Idea *idea = addIdea(QStringLiteral("Huge"));
    // The lowest 32 bit number has no positive counterpart in 32 bits, so taking its width by a
    // plain change of sign would overflow. Being negative, it still means manual mode.
    idea->setTextArea(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    ASSERT_TRUE(start(*idea));
    EXPECT_FALSE(editor.AutoResize());
    EXPECT_LE(editor.width(), platform::kMaxTextPictureSide);
    EXPECT_LE(editor.height(), platform::kMaxTextPictureSide);

    // An undo point from a damaged card file.
    editor.LoadEditState(QStringLiteral("<Rt>99999999999</Rt><Bo>-7</Bo><SM>0</SM><SS>-3</SS><Text>{\\rtf1 x}</Text>"));
    // The Rt value does not fit in 32 bits and ends at the limit. The height of -7 becomes at
    // least 1 and the selection start of -3 becomes 0.
    EXPECT_EQ(editor.width(), platform::kMaxTextPictureSide);
    EXPECT_GE(editor.height(), 1);
    EXPECT_EQ(editor.RichEdit().textCursor().position(), 0);
    editor.HideEditor();
}

TEST_F(IdeaEditor, APlainTextComesUpInTheNewIdeaFontAndIsSavedAsRtf)
{
    services.settings.TextNewIdeaTextFontFace = QStringLiteral("Liberation Serif");
    services.settings.TextNewIdeaTextSize = 20;
    // Colours are stored with red in the lowest byte, so 0x0000FF is red and not blue.
    services.settings.TextNewIdeaTextFontColor = 0x0000FF; // red
    Idea *idea = addIdea(QStringLiteral("x"));
    // A text with no RTF header is taken letter for letter; the & and the < are there to show that
    // nothing reads them as markup.
    idea->SetText(QStringLiteral("Plain & <simple>"));
    ASSERT_TRUE(start(*idea));
    EXPECT_EQ(editor.RichEdit().toPlainText(), QStringLiteral("Plain & <simple>"));
    // The font queries answer for the selection, so the whole text is selected to check all of it.
    editor.RichEdit().selectAll();
    EXPECT_EQ(editor.RichEdit().GetFontFace(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(editor.RichEdit().GetFontSize(), 20);
    EXPECT_EQ(editor.RichEdit().GetCharFormat().crTextColor, 0x0000FFu);
    ASSERT_TRUE(editor.FinishEdit());
    // Nothing was typed, yet the plain text is written back as RTF, unlike a stored RTF text,
    // which stays byte for byte.
    EXPECT_TRUE(idea->GetText().startsWith(QStringLiteral("{\\rtf")));
    EXPECT_EQ(plainOf(idea->GetText()), QStringLiteral("Plain & <simple>"));
}

TEST_F(IdeaEditor, ShortcutKeysQueueOneCommandPerKeystroke)
{
    Idea *idea = addIdea(QStringLiteral("Keys"));
    ASSERT_TRUE(start(*idea));
    const struct
    {
        Qt::Key key;
        const char *command;
    } cases[] = {
        {Qt::Key_Z, "EditUndo"},          {Qt::Key_Y, "EditRedo"},          {Qt::Key_B, "TextEditBold"},
        {Qt::Key_I, "TextEditItalic"},    {Qt::Key_U, "TextEditUnderline"}, {Qt::Key_D, "ChildNewIdeaDown"},
        {Qt::Key_T, "ChildNewIdeaTop"},   {Qt::Key_L, "ChildNewIdeaLeft"},  {Qt::Key_R, "ChildNewIdeaRight"},
        {Qt::Key_M, "ChildNewIdeaMore"},  {Qt::Key_O, "EditAutoArrange"},   {Qt::Key_P, "ChildNewIdeaParent"},
        {Qt::Key_N, "FileNewCardAfter"},  {Qt::Key_F, "FileSearch"},
    };
    // Kept to show at the end that none of the shortcuts changed the text, for instance by the
    // rich edit's own undo or bold.
    const QString textBefore = editor.RichEdit().toPlainText();
    for (const auto &c : cases) {
        services.requests.clear();
        services.commandsNow = 0;
        key(c.key);
        key(c.key, Qt::ControlModifier, true); // held down: repeats do nothing
        // The whole list is compared, so a second command from the repeated key would fail here.
        EXPECT_EQ(services.requests,
                  QStringList{QStringLiteral("<RequestType>DoCommand</RequestType><Cmd>%1</Cmd>").arg(QLatin1String(c.command))})
            << c.command;
        // The key's command runs at once, not on the main window's next tick.
        EXPECT_EQ(services.commandsNow, 1) << c.command;
    }
    EXPECT_EQ(editor.RichEdit().toPlainText(), textBefore) << "the rich edit never sees the keys";

    // Ctrl+J toggles AutoJoin and says so.
    services.requests.clear();
    // Starts from a known state: the first press turns it off and the second on again.
    services.settings.AutoJoin = true;
    key(Qt::Key_J);
    EXPECT_FALSE(services.settings.AutoJoin);
    key(Qt::Key_J);
    EXPECT_TRUE(services.settings.AutoJoin);
    // The recorder joins each notice with its time in milliseconds, so "|500" is half a second.
    EXPECT_EQ(services.notices, (QStringList{QStringLiteral("Auto Join OFF|500"), QStringLiteral("Auto Join On|500")}));
    EXPECT_TRUE(services.requests.isEmpty());

    // Tab types a tab instead of moving the focus; Enter makes a new idea
    // only when the option says so.
    QTest::keyClick(&editor.RichEdit(), Qt::Key_Tab);
    EXPECT_TRUE(editor.RichEdit().toPlainText().contains(u'\t'));
    key(Qt::Key_Return, Qt::NoModifier);
    // With the option off, Enter stays with the text and asks the program for nothing.
    EXPECT_TRUE(services.requests.isEmpty());
    services.settings.ReturnTriggersCtrlMTF = true;
    key(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(services.requests, QStringList{QStringLiteral("<RequestType>DoCommand</RequestType><Cmd>ChildNewIdeaMore</Cmd>")});
}

// The rich edit's own menu hands undo, redo and the options back to the
// program, which queues them in the texts the dispatcher reads.
TEST_F(IdeaEditor, TheTextMenusUndoRedoAndOptionsQueueTheirRequests)
{
    Idea *idea = addIdea(QStringLiteral("Menu"));
    ASSERT_TRUE(start(*idea));
    services.requests.clear();
    services.commandsNow = 0;
    for (int id : {platform::CRichOleCallback::ID_EDIT_UNDO, platform::CRichOleCallback::ID_EDIT_REDO,
                   platform::CRichOleCallback::ID_EDITOR_OPTIONS})
        EXPECT_TRUE(editor.OleCallback().OnCommand(id));
    // Three requests but two commands: opening the options is queued as a request of its own kind
    // and waits its turn.
    EXPECT_EQ(services.commandsNow, 2) << "undo and redo run at once";
    EXPECT_EQ(services.requests, (QStringList{QStringLiteral("<RequestType>DoCommand</RequestType><Cmd>EditUndo</Cmd>"),
                                              QStringLiteral("<RequestType>DoCommand</RequestType><Cmd>EditRedo</Cmd>"),
                                              QStringLiteral("<RequestType>OpenEditorOptions</RequestType>")}));
}

TEST_F(IdeaEditor, JustifyingNeedsManualModeAndAWidthOfZeroGoesBackToAuto)
{
    Idea *idea = addIdea(QStringLiteral("Align me"));
    ASSERT_TRUE(start(*idea));
    // Reads the block afresh on each call, as a command may change the format in between.
    const auto alignment = [&] { return editor.RichEdit().document()->firstBlock().blockFormat().alignment(); };
    editor.RichEdit().selectAll();
    editor.OnEditorCommand(QStringLiteral("TextEditCenter"));
    // While the width follows the text there is no room to centre in, so the command leaves the
    // alignment and shows a notice for five seconds.
    EXPECT_FALSE(alignment() & Qt::AlignHCenter);
    EXPECT_EQ(services.notices, QStringList{DlgIdeaEdit::justifyCenterNotice() + QStringLiteral("|5000")});

    services.notices.clear();
    // The number at the end of the command is the width; any width but zero switches to manual
    // mode.
    editor.OnEditorCommand(QStringLiteral("IdeaEditSetIdeaWidth150"));
    EXPECT_FALSE(editor.AutoResize());
    EXPECT_EQ(editor.width(), 150);
    EXPECT_EQ(services.notices, QStringList{DlgIdeaEdit::manualModeNotice() + QStringLiteral("|5000")});
    editor.RichEdit().selectAll();
    editor.OnEditorCommand(QStringLiteral("TextEditCenter"));
    EXPECT_TRUE(alignment() & Qt::AlignHCenter);

    editor.OnEditorCommand(QStringLiteral("IdeaEditSetIdeaWidth0"));
    // Going back to automatic width also returns the text to the left, since centring needs manual
    // mode, and leaves all of it selected.
    EXPECT_TRUE(editor.AutoResize());
    EXPECT_TRUE(alignment() & Qt::AlignLeft);
    const QTextCursor sel = editor.RichEdit().textCursor();
    EXPECT_EQ(sel.selectionEnd() - sel.selectionStart(), editor.RichEdit().TextLength());
    EXPECT_EQ(canvas.GetEventMask(), kEventMaskAll) << "every command leaves the canvas raising events";
}

TEST_F(IdeaEditor, FormatAndFillCommandsActOnTheTextAndTheShape)
{
    services.settings.TextFontColor = 0x00FF00;
    services.settings.IdeaBGFillColor = 0x123456;
    Idea *idea = addIdea(QStringLiteral("Format"));
    ASSERT_TRUE(start(*idea));
    // The rich edit belongs to the editor and stays the same object through the edit, so the
    // reference holds for all the cases.
    platform::CIdeaRichEdit &edit = editor.RichEdit();
    edit.selectAll();
    const struct
    {
        const char *command;
        std::function<bool()> holds;
    } cases[] = {
        {"TextEditBold", [&] { return edit.GetCharFormat().dwEffects & platform::CFE_BOLD; }},
        {"TextEditItalic", [&] { return edit.GetCharFormat().dwEffects & platform::CFE_ITALIC; }},
        {"TextSize30", [&] { return edit.GetFontSize() == 30; }},
        {"TextFontFaceLiberation_Mono", [&] { return edit.GetFontFace() == u"Liberation Mono"; }},
        {"fPickerTextColor", [&] { return edit.GetCharFormat().crTextColor == 0x00FF00u; }},
        {"IdeaFillStyleGradient", [&] { canvas.SetCurrentHandle(idea->GetHandles()); return canvas.GetFillStyle() == kFillGradient; }},
        {"IdeaFillStyleSolid", [&] {
             canvas.SetCurrentHandle(idea->GetHandles());
             // The fill colour goes to the rich edit's background as well, so the text is edited
             // on the colour it will stand on.
             return canvas.GetFillStyle() == kFillSolid && canvas.GetFillColor() == 0x123456u
                 && edit.BackgroundColor() == 0x123456u;
         }},
        {"EditZoom50", [&] { return true; }}, // reaches the editor and does nothing
    };
    // The cases share one edit and one selection, so each command acts on what the ones before it
    // left.
    for (const auto &c : cases) {
        editor.OnEditorCommand(QString::fromLatin1(c.command));
        EXPECT_TRUE(c.holds()) << c.command;
    }
    EXPECT_TRUE(editor.IsOpen());
    editor.OnEditorCommand(QStringLiteral("TextEditSymbols"));
    EXPECT_EQ(services.mathSymbols, 1);
}

TEST_F(IdeaEditor, TheFirstIdeaNamesTheCardByItsUidNeverSplittingACharacter)
{
    Idea *first = addIdea(QStringLiteral("first"));
    Idea *second = addIdea(QStringLiteral("second"), 40, 150);
    ASSERT_EQ(card.GetFirstObject(), first);
    // 79 letters and then a character outside the basic plane: 80 would cut
    // it in half.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    // The clef takes two UTF-16 units, at 79 and 80. A cut at 80 units would keep the first half
    // alone, so the title stops at the 79 letters.
    const QString text = QString(79, u'a') + clef + QStringLiteral("tail");
    ASSERT_TRUE(start(*first));
    editor.RichEdit().selectAll();
    editor.RichEdit().textCursor().insertText(text);
    ASSERT_TRUE(editor.FinishEdit());
    EXPECT_EQ(card.getPlainTextFirstIdea(), QString(79, u'a'));
    EXPECT_EQ(services.requestsOf(QStringLiteral("UpdateCardTitleFromFirstText")),
              QStringList{QStringLiteral("<RequestType>UpdateCardTitleFromFirstText</RequestType><CompUIDOfCard>%1</CompUIDOfCard>")
                              .arg(card.GetCompUID())});

    services.requests.clear();
    editor.ParkOffscreen();
    // The second idea does not name the card, so changing it must not send a title.
    ASSERT_TRUE(start(*second));
    type(QStringLiteral("z"));
    ASSERT_TRUE(editor.FinishEdit());
    EXPECT_TRUE(services.requestsOf(QStringLiteral("UpdateCardTitleFromFirstText")).isEmpty());
}

TEST_F(IdeaEditor, TheTimerWritesTheUndoPointFitsTheShapeAndReportsTheFont)
{
    Idea *idea = addIdea(QStringLiteral("Tick"));
    ASSERT_TRUE(start(*idea));
    const int undoPoint = editor.UndoPointHandle();
    const QRect shapeBefore = bounds(idea->GetHandles());
    services.requests.clear();
    // The first tick has nothing to compare with, so it reports both the size and the font face.
    editor.onTimerTick();
    EXPECT_EQ(services.requestsOf(QStringLiteral("UpdateTextSize")).size(), 1);
    EXPECT_EQ(services.requestsOf(QStringLiteral("UpdateTextFontFace")).size(), 1);

    QTextCursor end = editor.RichEdit().textCursor();
    end.movePosition(QTextCursor::End);
    editor.RichEdit().setTextCursor(end);
    type(QStringLiteral(" & <more> text here"));
    tickAfter(500); // too soon for the undo point
    canvas.SetCurrentHandle(undoPoint);
    EXPECT_FALSE(XmlGetElement(canvas.GetObjectText(), QStringLiteral("Text"), 0, true).contains(u"more"));
    // The ticks add up to 1100 ms since the typing; the undo point is still the old one at 500 and
    // has been rewritten by now.
    tickAfter(600);
    canvas.SetCurrentHandle(undoPoint);
    const QString state = canvas.GetObjectText();
    // The text holds & and <, which have to come back whole after being stored between tags.
    EXPECT_EQ(plainOf(XmlGetElement(state, QStringLiteral("Text"), 0, true)), QStringLiteral("Tick & <more> text here"));
    EXPECT_GT(bounds(idea->GetHandles()).width(), shapeBefore.width()) << "the shape follows the editor";
    // The font report goes out only when it changed.
    services.requests.clear();
    tickAfter(3100);
    EXPECT_TRUE(services.requestsOf(QStringLiteral("UpdateTextSize")).isEmpty());
}

TEST_F(IdeaEditor, AStateLoadedFromAnUndoPointRestoresTheEditAndQuietsTypingForThreeSeconds)
{
    Idea *idea = addIdea(QStringLiteral("Before"));
    ASSERT_TRUE(start(*idea));
    // Manual mode and a width of 140 are part of the edit state, so the restore below has
    // something other than the defaults to bring back.
    editor.OnEditorCommand(QStringLiteral("IdeaEditSetIdeaWidth140"));
    editor.RichEdit().selectAll();
    editor.RichEdit().textCursor().insertText(QStringLiteral("A & B < C"));
    QTextCursor caret = editor.RichEdit().textCursor();
    caret.setPosition(3);
    editor.RichEdit().setTextCursor(caret);
    // Taken before the editor is hidden, while the text, width and caret are still those of the
    // edit.
    const QString state = editor.SaveEditState();
    const int undoPoint = editor.UndoPointHandle();
    canvas.SetCurrentHandle(undoPoint);
    // Writes the state into the undo point by hand, in place of the tick that would do it after a
    // delay.
    canvas.SetObjectText(state);
    editor.HideEditor();
    EXPECT_FALSE(editor.IsOpen());

    // The undo step put the canvas back with the undo point in it.
    ASSERT_TRUE(editor.Reattach(*idea, canvas, card, host, undoPoint));
    EXPECT_EQ(editor.RichEdit().toPlainText(), QStringLiteral("A & B < C"));
    EXPECT_FALSE(editor.AutoResize());
    EXPECT_EQ(editor.width(), 140);
    EXPECT_EQ(editor.RichEdit().textCursor().position(), 3);
    // The existing undo point is taken over; no second one is made.
    EXPECT_EQ(editor.UndoPointHandle(), undoPoint);
    EXPECT_TRUE(editor.Restoring());

    // What the undo point holds after `typed` and `ms` of ticks.
    const auto undoPointAfter = [&](const QString &typed, int ms) {
        type(typed);
        tickAfter(ms);
        canvas.SetCurrentHandle(undoPoint);
        return canvas.GetObjectText();
    };
    editor.onTimerTick();
    EXPECT_TRUE(services.titleShowsUndo);
    // The tick comes 1500 ms after the typing, long enough for a normal update, yet the stored
    // state is untouched.
    EXPECT_EQ(undoPointAfter(QStringLiteral("x"), 1500), state) << "typing while restoring marks nothing";
    // 1500 + 1600 makes 3100 ms since the restore, just past the three seconds. The clock moves
    // without a tick, so IsReady is seen to depend on the time alone.
    services.ms += 1600;
    EXPECT_TRUE(editor.IsReady());
    editor.onTimerTick();
    // The title mark goes away on the first tick after the quiet time, not when the time runs out.
    EXPECT_FALSE(services.titleShowsUndo);
    EXPECT_NE(undoPointAfter(QStringLiteral("y"), 1100), state);
}

TEST_F(IdeaEditor, EachUndoPointUpdateIsOneCanvasUndoStep)
{
    canvas.SetUndoLevels(30);
    Idea *idea = addIdea(QStringLiteral("One"));
    canvas.SetUndoRecording(false);
    canvas.SetUndoRecording(true);
    ASSERT_TRUE(start(*idea));
    QTextCursor end = editor.RichEdit().textCursor();
    end.movePosition(QTextCursor::End);
    editor.RichEdit().setTextCursor(end);
    type(QStringLiteral(" two"));
    // Long enough for a tick to write the undo point, so " two" and " three" end up in separate
    // steps.
    tickAfter(1100);
    type(QStringLiteral(" three"));
    tickAfter(1100);
    const auto undoPointText = [&] {
        // FindObjectByData returns 0 when there is no such object. When it finds one it also makes
        // it current, which is what GetObjectText then reads.
        const int handle = canvas.FindObjectByData(DlgIdeaEdit::undoPointDataName(), DlgIdeaEdit::undoPointDataValue(), 0);
        return handle ? plainOf(XmlGetElement(canvas.GetObjectText(), QStringLiteral("Text"), 0, true)) : QString();
    };
    EXPECT_EQ(undoPointText(), QStringLiteral("One two three"));
    // Undo goes back one edit state at a time (a shape fit may be a step of
    // its own), down to the card as it was before the edit.
    const auto undoToNextState = [&] {
        const QString before = undoPointText();
        // Steps back until the text differs, and at most three times, so an undo that does nothing
        // fails the test instead of looping for ever.
        for (int i = 0; i < 3 && undoPointText() == before; ++i)
            canvas.Undo(1);
        return undoPointText();
    };
    EXPECT_EQ(undoToNextState(), QStringLiteral("One two"));
    // What the card window does for an undo inside an edit.
    canvas.FindObjectByData(DlgIdeaEdit::undoPointDataName(), DlgIdeaEdit::undoPointDataValue(), 0);
    editor.LoadEditState(canvas.GetObjectText());
    EXPECT_EQ(editor.RichEdit().toPlainText(), QStringLiteral("One two"));
    EXPECT_EQ(undoToNextState(), QStringLiteral("One"));
    // One step further the canvas is from before the edit, with no undo point in it, and the
    // lambda gives an empty text.
    EXPECT_TRUE(undoToNextState().isEmpty());
    editor.HideEditor();
}

TEST_F(IdeaEditor, DefiningATemplateFinishesTheEditAndHandsTheCommandBack)
{
    Idea *idea = addIdea(QStringLiteral("Template"));
    ASSERT_TRUE(start(*idea));
    type(QStringLiteral("!"));
    editor.OnEditorCommand(QStringLiteral("IdeaEditDefineThisAsTemplate"));
    // The command closes the editor by itself: there is no call to FinishEdit or ParkOffscreen
    // here.
    EXPECT_FALSE(editor.IsOpen());
    EXPECT_EQ(services.mode, 1);
    EXPECT_EQ(host.localMode, 1);
    EXPECT_TRUE(plainOf(idea->GetText()).contains(u'!'));
    int picture = 0;
    // The same call hands back the shape and fills in the picture's handle for the second check.
    canvas.SetCurrentHandle(idea->GetHandles(&picture));
    // Shape and picture are both left selected, so the command that was handed back finds the idea
    // as the selection.
    EXPECT_TRUE(canvas.GetSelected());
    canvas.SetCurrentHandle(picture);
    EXPECT_TRUE(canvas.GetSelected());
    // The command is the last request in the queue, after those of the finish, so the idea's text
    // is already stored when it runs.
    EXPECT_EQ(services.requests.last(), QStringLiteral("<RequestType>DoCommand</RequestType><Cmd>IdeaEditDefineThisAsTemplate</Cmd>"));
}

TEST_F(IdeaEditor, DraggingTheResizableEdgeSizesTheEditorByHand)
{
    services.settings.ResizableEdgeToEditTextTF = true;
    Idea *idea = addIdea(QStringLiteral("Edge"));
    idea->setTextArea(100, 30);
    const QRect shape = bounds(idea->GetHandles());
    ASSERT_TRUE(start(*idea));
    // With the edge the editor stands 3 pixels left and 2 above the shape, where without it the
    // offsets are 1 and 0.
    EXPECT_EQ(editor.pos(), QPoint(canvas.ToWindowX(shape.left()) - 3, canvas.ToWindowY(shape.top()) - 2));
    EXPECT_EQ(editor.size(), QSize(100, 30 + DlgIdeaEdit::kEdgeHeight));
    // The grip is found by its object name, so renaming it in the editor breaks this test.
    auto *grip = editor.findChild<QWidget *>(QStringLiteral("IdeaEditGrip"));
    ASSERT_NE(grip, nullptr);
    ASSERT_TRUE(grip->isVisible());
    const QPoint at = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, {}, at);
    // Built by hand so that it carries the held left button, which makes it a drag. It moves 60 to
    // the right, so a width of 100 becomes 160.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(60, 20)), grip->mapToGlobal(QPointF(at + QPoint(60, 20))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, at + QPoint(60, 20));
    // The width is the learner's from now on; the height follows the text.
    EXPECT_EQ(editor.width(), 160);
    EXPECT_FALSE(editor.AutoResize());
    EXPECT_EQ(services.notices, QStringList{DlgIdeaEdit::manualModeNotice() + QStringLiteral("|5000")});
    // Read before the finish, while the editor still has the height that the stored Bottom is
    // compared with.
    const int height = editor.height();
    ASSERT_TRUE(editor.FinishEdit());
    // Stored as a negative number, so the next edit of this idea opens in manual mode.
    EXPECT_EQ(idea->Right(), -160);
    EXPECT_EQ(idea->Bottom(), height - DlgIdeaEdit::kEdgeHeight) << "the edge is not part of the text";
}

TEST_F(IdeaEditor, AutoResizeFollowsTheLongestLineOfALongText)
{
    const QString longLine = QStringLiteral("the one line that is much longer than all the others");
    // Opens a fresh idea with the text and types one letter to make the editor fit its width, then
    // closes without storing.
    const auto widthFor = [&](const QString &text) {
        Idea *idea = addIdea(QStringLiteral("x"));
        idea->SetText(text);
        EXPECT_TRUE(start(*idea));
        type(QStringLiteral("!")); // at the start: every line keeps its length
        const int width = editor.width();
        editor.HideEditor();
        return width;
    };
    QStringList lines(2000, QStringLiteral("short"));
    // The long line sits in the middle, far from the caret and both ends, so measuring just the
    // first, last or visible lines would miss it.
    lines[1000] = longLine;
    const int alone = widthFor(QStringLiteral("short\n") + longLine);
    // Both texts have the same longest line, so the 1998 or so short lines around it must not
    // change the width.
    EXPECT_EQ(widthFor(lines.join(u'\n')), alone);
    EXPECT_GT(alone, widthFor(QStringLiteral("short")));
}

TEST_F(IdeaEditor, TheContextMenuOffersSpellingAndTheWidthMode)
{
    Idea *idea = addIdea(QStringLiteral("Menu"));
    ASSERT_TRUE(start(*idea));
    // The menu is handed over to the caller, so it and its actions live until the end of the test.
    std::unique_ptr<QMenu> menu = editor.OleCallback().GetContextMenu(0, false, editor.RichEdit().textCursor());
    ASSERT_TRUE(menu);
    const QList<QAction *> actions = menu->actions();
    // Guards the fixed positions used below; at() stops the program when an index is out of range.
    ASSERT_GT(actions.size(), 14);
    EXPECT_TRUE(actions.at(11)->isSeparator());
    EXPECT_EQ(actions.at(12)->text(), QStringLiteral("&Spelling"));
    EXPECT_TRUE(actions.at(13)->isSeparator());
    ASSERT_EQ(actions.at(14)->text(), QStringLiteral("&Width Mode"));
    const QList<QAction *> modes = actions.at(14)->menu()->actions();
    ASSERT_EQ(modes.size(), 2);
    EXPECT_TRUE(modes.at(0)->isChecked()) << "Auto Resize";
    EXPECT_FALSE(modes.at(1)->isChecked());
    // Triggering the second mode stands for the learner's click and takes effect at once.
    modes.at(1)->trigger();
    EXPECT_FALSE(editor.AutoResize());
    actions.at(12)->menu()->actions().at(0)->trigger();
    // The list holds the spelling notice alone, so changing the mode from the menu shows no
    // notice, unlike the width command.
    EXPECT_EQ(services.notices, QStringList{DlgIdeaEdit::spellingNotice() + QStringLiteral("|2000")});
}

TEST_F(IdeaEditor, Screenshots)
{
    services.settings.ResizableEdgeToEditTextTF = true; // the default: the grip shows
    Idea *question = addIdea(QStringLiteral("What powers the cell?"), 40, 30);
    addIdea(QStringLiteral("Mitochondria"), 60, 140);
    for (const auto &[zoom, ratio, name] :
         {std::tuple{1.0f, 1.0, "idea-editor-over-card"}, std::tuple{2.0f, 2.0, "idea-editor-over-card-zoom2-ratio2"}}) {
        // The zoom is changed while the editor is parked, so each edit opens at a settled scale.
        canvas.SetZoom(zoom);
        QApplication::processEvents();
        ASSERT_TRUE(start(*question, QPoint(80, 45)));
        type(QStringLiteral("(ATP) "));
        QTextCursor word = editor.RichEdit().textCursor();
        // "(ATP) " is six characters, so six steps to the left select exactly what was typed and
        // just that turns bold.
        word.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 6);
        editor.RichEdit().setTextCursor(word);
        editor.OnEditorCommand(QStringLiteral("TextEditBold"));
        tickAfter(300); // the shape follows the editor
        EXPECT_FALSE(testenv::saveScreenshot(view, QString::fromLatin1(name), ratio).isEmpty());
        // The text is stored, so the second picture starts from the first one's result and shows
        // the typed word twice.
        editor.FinishEdit();
        editor.ParkOffscreen();
    }
}

TEST(ProgramIdeaEditServices, ReachTheControllerAndMarkTheTitleOnce)
{
    platform::ScopedRecordingUi ui;
    ProgramController pc{platform::AppPaths::programFolder()};
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Quillarbor - Edit Text Mode"));
    ProgramIdeaEditServices services(pc, &mainWindow);
    services.setUndoRedoTitle(true);
    // A second call in a row must not add the suffix again, as ticks may ask for it more than
    // once.
    services.setUndoRedoTitle(true);
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Quillarbor - Edit Text Mode - Undo/Redo Mode"));
    services.setUndoRedoTitle(false);
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Quillarbor - Edit Text Mode"));

    services.SendRequest(QStringLiteral("<RequestType>UpdateTextSize</RequestType><S>12</S>"));
    EXPECT_EQ(pc.PopRequest(), QStringLiteral("<RequestType>UpdateTextSize</RequestType><S>12</S>"));
    // Flips whatever value is set, so the check does not depend on the stored settings.
    services.setAutoJoin(!pc.folders().Data().AutoJoin);
    EXPECT_EQ(services.Settings().AutoJoin, pc.folders().Data().AutoJoin);
    // Sets the controller's own flag to show that the service reads it through and keeps no copy.
    pc.flags().setUndoRunning(true);
    EXPECT_TRUE(services.UndoRunning());
}

// A command given in the editor (Ctrl+Z) runs on the next turn of the event
// loop, as the main window's menu runs its own, not on the main window's next
// tick: that tick came up to a tick's length after the key.
TEST(ProgramIdeaEditServices, ACommandRunsOnTheNextTurnOfTheEventLoop)
{
    platform::ScopedRecordingUi ui;
    ProgramController pc{platform::AppPaths::programFolder()};
    QStringList ran;
    pc.setRequestProcessor([&] {
        // An empty string marks the end of the queue, so one run of the processor takes all the
        // waiting requests in order.
        for (QString r = pc.PopRequest(); !r.isEmpty(); r = pc.PopRequest())
            ran << r;
    });
    QWidget mainWindow;
    ProgramIdeaEditServices services(pc, &mainWindow);
    // Both commands are given before the event loop turns, so they must be kept in order and
    // neither may replace the other.
    services.sendCommandNow(QStringLiteral("EditUndo"));
    services.sendCommandNow(QStringLiteral("EditRedo"));
    EXPECT_TRUE(ran.isEmpty()) << "not inside the key's own handler";
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("<RequestType>DoCommand</RequestType><Cmd>EditUndo</Cmd>"),
                                QStringLiteral("<RequestType>DoCommand</RequestType><Cmd>EditRedo</Cmd>")}));
}

} // namespace
