// The idea editor over a real card window, with the program's services.
#include "editor/DlgIdeaEdit.h"
#include "editor/ProgramIdeaEditServices.h"
#include "controller/RequestQueue.h"
#include "platform/canvas/CanvasView.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "tests/support/CardWindowFixture.h"
#include "tests/support/RecordingIdeaEditServices.h"
#include "tests/support/Screenshots.h"
#include "tests/support/QueuedRequests.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Members are built in the order they are declared: the main window comes before the services and
// the editor that take its address, and is destroyed after them.
class IdeaEditorInCardWindow : public cardwindowtest::CardWindowFixture
{
protected:
    IdeaEditorInCardWindow() { DlgChild::setIdeaEditor(&editor); }
    ~IdeaEditorInCardWindow() override
    {
        // The edit is closed while the canvas and card still exist, and the shared pointer is
        // cleared before the editor it points to is destroyed.
        editor.HideEditor();
        DlgChild::setIdeaEditor(nullptr);
    }

    QWidget mainWindow;
    ProgramIdeaEditServices services{pc, &mainWindow};
    DlgIdeaEdit editor{services, &mainWindow};
    RecordingIdeaEditHost host{window().canvasWidget().viewport()};
};

TEST_F(IdeaEditorInCardWindow, EditingTheQuestionRetitlesTheCardByItsUid)
{
    // Empties the queue of what the fixture's set-up left there, so the titles collected below
    // come from this edit.
    while (!pc.PopRequest().isEmpty()) {
    }
    ASSERT_TRUE(editor.StartEdit(*prompt, canvas(), card(), host, QPoint(110, 110)));
    editor.FocusAndPlaceCaret();
    editor.RichEdit().selectAll();
    QTest::keyClicks(&editor.RichEdit(), QStringLiteral("What is a concept map?"));
    ASSERT_TRUE(editor.FinishEdit());
    editor.ParkOffscreen();
    EXPECT_EQ(card().getPlainTextFirstIdea(), QStringLiteral("What is a concept map?"));
    QStringList titles;
    // Other requests are queued during an edit too, so just the title updates are picked out.
    for (const QString &r : testenv::takeRequests(pc))
        if (requestTypeOf(r) == u"UpdateCardTitleFromFirstText")
            titles << requestField(r, QStringLiteral("CompUIDOfCard"));
    // Compares the whole list: one request, carrying this card's UID.
    EXPECT_EQ(titles, QStringList{card().GetCompUID()});
}

TEST_F(IdeaEditorInCardWindow, Screenshots)
{
    ASSERT_TRUE(editor.StartEdit(*answer, canvas(), card(), host, QPoint(430, 70)));
    editor.FocusAndPlaceCaret();
    QTest::keyClicks(&editor.RichEdit(), QStringLiteral("very "));
    // The same open edit is drawn at both ratios, so the two pictures show the same text.
    for (qreal ratio : {1.0, 2.0})
        EXPECT_FALSE(testenv::saveScreenshot(window(), ratio > 1 ? QStringLiteral("idea-editor-in-card-window-ratio2")
                                                                 : QStringLiteral("idea-editor-in-card-window"),
                                             ratio)
                         .isEmpty());
}

} // namespace
