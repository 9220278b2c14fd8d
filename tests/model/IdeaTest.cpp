// Ideas on the canvas: creation, the text picture, fitting, hit test, shape
// changes and the testing mark.
#include "model/Idea.h"
#include "model/UnboundCanvasEntry.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/system/AppPaths.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/model/CardObjectTestSupport.h"
#include "tests/support/TestIdeaTextRenderer.h"
#include "tests/support/TestModelServices.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include "tests/support/QStringPrinter.h"

namespace {

using namespace platform::canvas;

using cardtest::Edges;
using cardtest::bounds;

// These tests drive an idea's two canvas objects, a shape (first handle) and a text picture
// (second handle), both tagged with the idea's UID. The fixture writes a small prompt picture to
// the program folder, which an idea created without text depends on, while tests that draw real
// text install a test renderer for their own scope. User messages go to a recorder, so a failure
// is checked by its message as well as by the objects left on the canvas. The later tests start
// from a created idea and change, hit or mark its shape.
class IdeaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cardtest::writePicture(promptPath, 40, 10);
    }
    // Some tests delete the picture themselves; removing a file that is already gone just returns
    // false.
    void TearDown() override { QFile::remove(promptPath); }
    const QString promptPath = platform::AppPaths::programFolder() + QStringLiteral("DefaultNewDataPrompt.bmp");
    platform::ScopedRecordingUi ui;
    ScopedModelServices host;
    platform::CMetaDraw canvas;
};

TEST_F(IdeaTest, NewIdeaWithoutTextShowsThePromptPicture)
{
    Idea idea;
    ASSERT_TRUE(idea.CreateOnCanvas(canvas, 100, 50, nullptr, false));
    EXPECT_EQ(idea.GetText(), QStringLiteral("*Click Here* add Data"));
    // The shape below is as wide as this value, 100 + 220 = 320, but its height is 35, from 50 to
    // 85, and not the 20 given by Bottom.
    EXPECT_EQ(idea.Right(), 220);
    EXPECT_EQ(idea.Bottom(), 20);
    int handle2 = 0;
    const int handle1 = idea.GetHandles(&handle2);
    EXPECT_EQ(bounds(canvas, handle1), (Edges{100, 50, 320, 85}));
    canvas.SetCurrentHandle(handle2);
    EXPECT_EQ(canvas.GetObjectType(), kTypePicture);
    // The second object exists and is tagged but stays hidden here; with rendered text it is
    // expected to be visible.
    EXPECT_FALSE(canvas.GetObjectVisible());
    EXPECT_EQ(canvas.GetTagname(), idea.GetCompUID());
    canvas.SetCurrentHandle(handle1);
    EXPECT_EQ(canvas.GetTagname(), idea.GetCompUID());
    EXPECT_EQ(canvas.GetEventMask(), kEventMaskAll) << "the batch must restore the events";

    // With the prompt picture gone, creation must fail, say why, and undo what it had already
    // added to the canvas.
    QFile::remove(promptPath);
    Idea missing;
    const int before = canvas.drawing().count();
    EXPECT_FALSE(missing.CreateOnCanvas(canvas, 0, 0, nullptr, false));
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Need default new data prompt.bmp in directory")});
    // Before, the shape stayed behind, tagged with a UID no object had.
    EXPECT_EQ(canvas.drawing().count(), before);
    EXPECT_EQ(missing.GetHandles(), 0);
}

// A text is shown only as its rendered picture. Before, a new idea whose
// text could not be rendered got the "*Click Here* add Data" prompt picture
// and counted as measured (Right 220), so it was never rendered again; a
// missing renderer went unsaid.
TEST_F(IdeaTest, TextWithoutARenderedPictureFailsAndSaysWhy)
{
    const QString text = QStringLiteral("{\\rtf1 Paris}");
    const struct Case
    {
        // False runs the case with no renderer installed; true installs one that is told to fail.
        // The two causes must give different messages.
        bool installed;
        QString box;
    } cases[] = {
        {false, "No idea text renderer is installed, so the idea's text cannot be drawn."},
        {true, "Fail to load object from bitmap."},
    };
    for (const Case &c : cases) {
        // The recorder is shared by both cases, so without this the second would still see the
        // first one's message.
        ui->clear();
        // The renderer lives for one pass of the loop, so the case without one cannot be served by
        // a leftover.
        std::optional<ScopedTestRenderer> renderer;
        if (c.installed) {
            renderer.emplace();
            (*renderer)->fail = true;
        }
        Idea idea;
        const int before = canvas.drawing().count();
        EXPECT_FALSE(idea.CreateOnCanvas(canvas, 10, 20, &text, false));
        EXPECT_EQ(ui->boxTexts(), QStringList{c.box});
        EXPECT_FALSE(idea.isMeasured());
        EXPECT_EQ(canvas.drawing().count(), before);
    }
}

// Drawing an idea's objects again replaces them, keeping the UID.
TEST_F(IdeaTest, RecreatingReplacesTheShapeAndThePicture)
{
    ScopedTestRenderer renderer;
    Idea idea;
    const QString text = QStringLiteral("{\\rtf1 Paris}");
    ASSERT_TRUE(idea.CreateOnCanvas(canvas, 10, 20, &text, false));
    const QString uid = idea.GetCompUID();
    const int objects = canvas.drawing().count();
    // The sequence repeats the picture, switches to the shape and goes back, so a leftover from
    // either kind of redraw would raise the count. The two tagged objects are the shape and the
    // picture.
    for (int which : {2, 2, 1, 2}) {
        EXPECT_NE(idea.recreateOnCanvas(which, nullptr, canvas), 0) << which;
        EXPECT_EQ(canvas.drawing().count(), objects) << which;
        EXPECT_EQ(cardtest::taggedCount(canvas, uid), 2) << which;
    }
    EXPECT_EQ(idea.GetCompUID(), uid);
}

TEST_F(IdeaTest, RenderedTextIsFittedInsideTheShape)
{
    ScopedTestRenderer renderer;
    Idea idea;
    const QString text = QStringLiteral("{\\rtf1 Paris}");
    canvas.SetCurrentHandle(kNewObjectAttributes);
    ASSERT_TRUE(idea.CreateOnCanvas(canvas, 10, 20, &text, false));
    EXPECT_EQ(idea.GetText(), text);
    int handle2 = 0;
    const int handle1 = idea.GetHandles(&handle2);
    const Edges picture = bounds(canvas, handle2);
    // The rendered picture is 60 by 30 and keeps its top left corner at the creation point, 10,
    // 20. The shape is then grown around it, so the shape, not the picture, moves off that point.
    EXPECT_EQ(picture, (Edges{10, 20, 70, 50}));
    canvas.SetCurrentHandle(handle2);
    EXPECT_TRUE(canvas.GetObjectVisible());
    EXPECT_EQ(canvas.GetSecondFillColor(), 0x00FFFFu);
    EXPECT_EQ(canvas.GetTagname(), idea.GetCompUID());
    canvas.SetCurrentHandle(handle1);
    // The cast drops the fraction, as the fitting does, so the rectangle reaches beyond the
    // picture by the whole units of its line width on each side.
    const int w = int(canvas.GetLineWidth());
    EXPECT_EQ(bounds(canvas, handle1), (Edges{10 - w, 20 - w, 70 + w, 50 + w}));
}

TEST_F(IdeaTest, FittingByShapeKind)
{
    struct Case
    {
        // The margin depends on the kind of shape. The ellipse's fits a sixth of the area plus the
        // line width, 60 / 6 + 1 = 11 and 30 / 6 + 1 = 6. The rectangle's is the line width alone,
        // and the outline ellipse's fits a third, 20 and 10. A picture is left as it is, even with
        // width 3.
        int type, width;
        Edges area, fitted;
    } const cases[] = {
        {kTypeEllipse, 1, {0, 0, 60, 30}, {-11, -6, 71, 36}}, // line width 1.5 truncates to 1
        {kTypeRectangle, 2, {0, 0, 60, 30}, {-2, -2, 62, 32}},
        {kTypeOutlineEllipse30, 0, {0, 0, 60, 30}, {-20, -10, 80, 40}},
        {kTypePicture, 3, {0, 0, 60, 30}, {0, 0, 60, 30}},
    };
    for (const Case &c : cases) {
        // A QRect made from two corners returns the second one unchanged from right() and
        // bottom(), but its width() here is 61, not 60. The comparison therefore uses edges, not
        // sizes.
        const QRect r = Idea::fittedBounds(c.type, c.width, QRect(QPoint(c.area.l, c.area.t), QPoint(c.area.r, c.area.b)));
        EXPECT_EQ((Edges{r.left(), r.top(), r.right(), r.bottom()}), c.fitted) << c.type;
    }
    Idea idea;
    ASSERT_TRUE(idea.CreateOnCanvas(canvas, 0, 0, nullptr, false));
    canvas.SetCurrentHandle(idea.GetHandles());
    // Turning the drawn shape into an ellipse with width 1.5 repeats the first row of the table on
    // a real canvas object, so both paths must give the same edges.
    canvas.SetObjectType(kTypeEllipse);
    canvas.SetLineWidth(1.5f);
    idea.FitShapeToText(canvas, QRect(QPoint(0, 0), QPoint(60, 30)), true, true);
    EXPECT_EQ(bounds(canvas, idea.GetHandles()), (Edges{-11, -6, 71, 36}));
}

TEST_F(IdeaTest, HitTestIncludesTheMargin)
{
    Idea idea;
    ASSERT_TRUE(idea.CreateOnCanvas(canvas, 100, 50, nullptr, false));
    // The idea is already drawn when this width is set, so the margin follows the attributes for
    // new objects and not the shape's own line. It is rounded, 2.7 to 3, where the fitting
    // truncates.
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.SetLineWidth(2.7f); // m = 3
    QPoint offset;
    // The shape spans 100 to 320 and 50 to 85. With a margin of 3 the last hit on the right is 323
    // and the first on the left is 97; one unit further misses. The offset is taken from the
    // shape's corner without the margin: 323 - 100 = 223 and 60 - 50 = 10.
    EXPECT_TRUE(idea.HitTest(canvas, QPoint(323, 60), offset));
    EXPECT_EQ(offset, QPoint(223, 10));
    EXPECT_FALSE(idea.HitTest(canvas, QPoint(324, 60), offset));
    EXPECT_TRUE(idea.HitTest(canvas, QPoint(97, 47), offset));
    EXPECT_FALSE(idea.HitTest(canvas, QPoint(96, 47), offset));

    // Without its shape on the canvas there is no hit and no centre. Before,
    // the failed bounds read left a box at the origin that took the hit.
    ASSERT_TRUE(canvas.DeleteObject(idea.GetHandles()));
    EXPECT_FALSE(idea.HitTest(canvas, QPoint(0, 0), offset));
    EXPECT_FALSE(idea.HitTest(canvas, QPoint(200, 60), offset));
    EXPECT_EQ(idea.GetCentre(canvas), std::nullopt);
    // An idea that was never drawn has no shape either, so it must not take a hit at the origin.
    Idea never;
    EXPECT_FALSE(never.HitTest(canvas, QPoint(0, 0), offset));
}

TEST_F(IdeaTest, TestingMarkIsOneObjectRecoloured)
{
    Idea idea;
    ASSERT_TRUE(idea.CreateOnCanvas(canvas, 0, 0, nullptr, false));
    const int objects = canvas.CountObjects(kCountAll);
    // The loop below sets marks 0, 1, 2 and 0 again, so the fourth colour equals the first and
    // shows that a mark can be taken back.
    const platform::COLORREF colours[] = {platform::rgb(64, 255, 64), platform::rgb(255, 178, 43),
                                          platform::rgb(255, 64, 64), platform::rgb(64, 255, 64)};
    for (int i = 0; i < 4; ++i) {
        idea.test().recollectionMark = i % 3;
        idea.ShowTestingMark(canvas);
        canvas.SetCurrentHandle(idea.test().markerHandle);
        EXPECT_EQ(canvas.GetLineColor(), colours[i]);
        EXPECT_EQ(canvas.GetObjectData(QStringLiteral("TempType")).toString(), QStringLiteral("Testing_Mark_Marker"));
        // The mark carries no tag, so it does not count among the idea's own tagged objects; it is
        // reached through markerHandle.
        EXPECT_EQ(canvas.GetTagname(), QString());
    }
    // Four calls add one object in total, because later calls recolour the mark made by the first.
    EXPECT_EQ(canvas.CountObjects(kCountAll), objects + 1);
    EXPECT_EQ(ui->noticeTexts(), (QStringList{"Marked information REMEMBERED = same as no mark", "Marked PARTIALLY forgotten",
                                              "Marked COMPLETELY forgotten", "Marked information REMEMBERED = same as no mark"}));
}

TEST_F(IdeaTest, ShapeNames)
{
    Idea idea;
    ASSERT_TRUE(idea.CreateOnCanvas(canvas, 0, 0, nullptr, false));
    idea.SetShape(canvas, QStringLiteral("Ellipse"));
    canvas.SetCurrentHandle(idea.GetHandles());
    EXPECT_EQ(canvas.GetObjectType(), kTypeEllipse);
    EXPECT_EQ(host->settings.IdeaShape, kTypeEllipse);
    // An unknown name leaves the drawn shape an ellipse, yet the shape kept in the settings
    // becomes 0.
    idea.SetShape(canvas, QStringLiteral("Star"));
    canvas.SetCurrentHandle(idea.GetHandles());
    EXPECT_EQ(canvas.GetObjectType(), kTypeEllipse);
    EXPECT_EQ(host->settings.IdeaShape, 0);
}

} // namespace

namespace {

// The last argument of CreateOnCanvas asks for the template. The services are given only the
// template canvas, not the pattern idea, so the new idea can learn of the pattern just through
// what is stored there. That is why StoreInCanvas must come after SetText and before the creation.
TEST_F(IdeaTest, TemplateIdeaIsCopiedToThePointAndItsTextReplaced)
{
    platform::CMetaDraw templateCanvas;
    Idea pattern;
    ASSERT_TRUE(pattern.CreateOnCanvas(templateCanvas, 5, 5, nullptr, false));
    pattern.SetText(QStringLiteral("{\\rtf1\\ansi\r\n\\pard Capital\\par\r\n}"));
    ASSERT_TRUE(pattern.StoreInCanvas(templateCanvas));
    host->templateCanvas = &templateCanvas;

    const QString given = QStringLiteral("Paris");
    Idea idea;
    ASSERT_TRUE(idea.CreateOnCanvas(canvas, 200, 100, &given, true));
    // The given word takes the place of the pattern's word inside the RTF, and the prompt text is
    // put at the end, so the text is checked by its parts and not as a whole.
    EXPECT_TRUE(idea.GetText().contains(u"Paris")) << idea.GetText().toStdString();
    EXPECT_FALSE(idea.GetText().contains(u"Capital"));
    EXPECT_TRUE(idea.GetText().endsWith(u"*Click Here* add Data"));
    EXPECT_EQ(idea.Right(), 1);
    int handle2 = 0;
    const int handle1 = idea.GetHandles(&handle2);
    // The pattern was drawn at 5, 5; the copy must land at the point asked for.
    EXPECT_EQ(bounds(canvas, handle1).l, 200);
    EXPECT_EQ(bounds(canvas, handle1).t, 100);
    canvas.SetCurrentHandle(handle1);
    EXPECT_EQ(canvas.GetTagname(), idea.GetCompUID());
    // The copy must answer to the new idea's UID alone, with no further tags on its shape.
    EXPECT_EQ(canvas.GetAdditionalTagCount(), 0);
    canvas.SetCurrentHandle(handle2);
    EXPECT_EQ(canvas.GetTagname(), idea.GetCompUID());
    // Neither canvas may be left with selected objects once the template has been copied.
    EXPECT_EQ(canvas.CountObjects(kCountSelected), 0);
    EXPECT_EQ(templateCanvas.CountObjects(kCountSelected), 0);

    Idea plain; // the template is not asked for
    ASSERT_TRUE(plain.CreateOnCanvas(canvas, 0, 0, nullptr, false));
    EXPECT_EQ(plain.GetText(), QStringLiteral("*Click Here* add Data"));
}

} // namespace
