/*
 * Drives the practice answer window with synthetic mouse and key events, then checks what its text
 * pad and drawing pad hold. Events go straight to a widget through sendEvent, so each is handled
 * before the helper returns and the checks can follow at once. Every case gets a newly built
 * window under a shown parent. Cases that draw trigger the DRAW action first, because the strokes
 * depend on the freehand tool it sets.
 */
#include "editor/CanvasPadView.h"
#include "platform/canvas/CMetaDraw.h"
#include "tests/support/Screenshots.h"
#include "tools/DlgPracticeAnswer.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace platform::canvas;

namespace {

// `at` is in the widget's own coordinates. `buttons` is the state after the event: left held for a
// press or move, none for a release.
void mouse(QWidget &w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // Qt has a move name no button as its cause; a drag shows only in the held buttons.
    QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

// A pen stroke through the given points.
void stroke(QWidget &w, const QList<QPoint> &points)
{
    // Needs at least one point. The press delivers points[0], so the moves start at index 1.
    mouse(w, QEvent::MouseButtonPress, points.first(), Qt::LeftButton);
    for (qsizetype i = 1; i < points.size(); ++i)
        mouse(w, QEvent::MouseMove, points[i], Qt::LeftButton);
    // The release repeats the last point, and three given points are still expected to be stored
    // as three.
    mouse(w, QEvent::MouseButtonRelease, points.last(), Qt::NoButton);
}

// A text edit inserts `text`, not the key code, so printable keys must pass both.
void typeKey(QWidget &w, int key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&w, &release);
}

class PracticePad : public ::testing::Test
{
protected:
    // Declared before the pad, whose initialiser takes its address.
    QWidget revisionWindow;
    DlgPracticeAnswer *pad = new DlgPracticeAnswer(&revisionWindow);

    void SetUp() override
    {
        revisionWindow.show();
        pad->show();
    }
};

} // namespace

TEST_F(PracticePad, OpensOnTheTextPadWithItsMenu)
{
    EXPECT_EQ(pad->windowTitle(), QStringLiteral("Prac Answer..."));
    EXPECT_EQ(pad->textAction().text(), QStringLiteral("TEXT"));
    EXPECT_EQ(pad->drawAction().text(), QStringLiteral("DRAW"));
    EXPECT_TRUE(pad->IsShown());
    EXPECT_TRUE(pad->textPad().isVisible());
    EXPECT_FALSE(pad->drawingView().isVisible());

    platform::CMetaDraw &canvas = pad->drawingPad();
    EXPECT_EQ(canvas.drawing().count(), 0);
    EXPECT_FLOAT_EQ(canvas.GetZoom(), 1.0f);
    // Tests the polyline bit alone; other options may be set.
    EXPECT_EQ(canvas.GetDrawOptions() & kDrawOptionPolyline, 0);
    EXPECT_FLOAT_EQ(canvas.drawing().attributeSet().lineWidth, 3.0f);
}

TEST_F(PracticePad, EachPadKeepsItsWorkWhileTheOtherShows)
{
    pad->textPad().setPlainText(QStringLiteral("mitochondria"));
    pad->drawAction().trigger();
    EXPECT_EQ(pad->drawingPad().GetDrawTool(), kToolFreehand);
    EXPECT_TRUE(pad->drawingView().isVisible());
    EXPECT_FALSE(pad->textPad().isVisible());
    stroke(pad->drawingView(), {{10, 10}, {30, 20}, {50, 40}});

    pad->textAction().trigger();
    EXPECT_EQ(pad->textPad().toPlainText(), QStringLiteral("mitochondria"));
    pad->drawAction().trigger();
    const Drawing &d = pad->drawingPad().drawing();
    // Stops the case here on a wrong count, since at(0) below needs an object.
    ASSERT_EQ(d.count(), 1);
    EXPECT_EQ(d.at(0).type, kTypeFreehand);
    EXPECT_EQ(d.at(0).points, (QList<QPoint>{{10, 10}, {30, 20}, {50, 40}}));
    EXPECT_FLOAT_EQ(d.at(0).attr.lineWidth, 3.0f);
}

TEST_F(PracticePad, ClearWipesTheDrawingButOnlyTheSelectedText)
{
    pad->drawAction().trigger();
    stroke(pad->drawingView(), {{5, 5}, {60, 60}});
    stroke(pad->drawingView(), {{70, 5}, {5, 70}});
    pad->textPad().setPlainText(QStringLiteral("hello world"));
    QTextCursor cursor = pad->textPad().textCursor();
    // Positions lie between characters: the anchor stays at 6, after "hello ", and the cursor
    // moves to 11, selecting "world".
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the selection takes effect only once it is set back.
    pad->textPad().setTextCursor(cursor);

    // One call acts on both pads, although only the drawing pad is showing.
    pad->Clear();
    EXPECT_EQ(pad->drawingPad().drawing().count(), 0);
    EXPECT_EQ(pad->textPad().toPlainText(), QStringLiteral("hello "));

    pad->Clear();
    EXPECT_EQ(pad->textPad().toPlainText(), QStringLiteral("hello ")) << "nothing selected, nothing removed";
}

TEST_F(PracticePad, EnterKeepsThePadOpenAndClosingMarksItGone)
{
    typeKey(pad->textPad(), Qt::Key_A, QStringLiteral("a"));
    // The key carries "\r", but toPlainText() gives the line break back as "\n".
    typeKey(pad->textPad(), Qt::Key_Return, QStringLiteral("\r"));
    typeKey(pad->textPad(), Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(pad->textPad().toPlainText(), QStringLiteral("a\nb")) << "Enter breaks the line";
    pad->drawAction().trigger();
    // Sent to the window itself, because QDialog answers Return and Enter by clicking a default
    // button, which could close it.
    typeKey(*pad, Qt::Key_Return);
    typeKey(*pad, Qt::Key_Enter);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_TRUE(pad->IsShown());

    typeKey(*pad, Qt::Key_Escape);
    EXPECT_FALSE(pad->isVisible());
    EXPECT_FALSE(pad->IsShown());
}

TEST_F(PracticePad, ClosingTheWindowMarksItGone)
{
    EXPECT_TRUE(pad->close());
    EXPECT_FALSE(pad->isVisible());
    EXPECT_FALSE(pad->IsShown());
}

TEST_F(PracticePad, ClicksOnTheDrawingPadOutsideDrawModeDrawNothing)
{
    // The drawing tool is only set by DRAW; a click on a shown pad without
    // it must not leave marks or raise anything.
    pad->drawingView().show();
    mouse(pad->drawingView(), QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    mouse(pad->drawingView(), QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
    EXPECT_EQ(pad->drawingPad().drawing().count(), 0);
}

// The pictures are not compared with references; only a non-empty result from each save is
// checked.
TEST_F(PracticePad, Screenshots)
{
    pad->resize(320, 240);
    pad->textPad().setPlainText(QStringLiteral("The powerhouse of the cell:\nmitochondria"));
    EXPECT_FALSE(testenv::saveScreenshot(*pad, QStringLiteral("practice-pad-text")).isEmpty());
    pad->drawAction().trigger();
    stroke(pad->drawingView(), {{20, 40}, {60, 20}, {100, 60}, {140, 30}, {180, 80}});
    stroke(pad->drawingView(), {{30, 120}, {200, 120}});
    EXPECT_FALSE(testenv::saveScreenshot(*pad, QStringLiteral("practice-pad-draw")).isEmpty());
    EXPECT_FALSE(testenv::saveScreenshot(*pad, QStringLiteral("practice-pad-draw-ratio2"), 2.0).isEmpty());
}
