// Loads that must stay bounded and edits that must stay linear, each with one
// large case, and the small rules that kept objects from being corrupted.
#include "CanvasFixture.h"

#include "platform/canvas/DrawingFormat.h"
#include "platform/canvas/LayeredLayout.h"
#include "platform/canvas/PictureFormat.h"
#include "platform/canvas/Renderer.h"
#include "platform/system/WorkCount.h"

#include "../../support/TestEnv.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;
using namespace platform::canvas;
using namespace canvastest;

namespace {

// A drawing of `count` pictures, each the same PNG of `side` x `side`.
QByteArray pictureDrawing(int count, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QByteArray png = pictureformat::encodePng(image);
    std::vector<CanvasObject> objects;
    objects.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        CanvasObject &o = objects[size_t(i)];
        o.handle = kFirstObjectHandle + i;
        o.type = kTypePicture;
        o.bounds = {i * 10, 0, i * 10 + 8, 8};
        o.picture = Picture::deferred(png, image.size(), 1);
    }
    CMetaDraw canvas;
    canvas.drawing().insert(std::move(objects), true);
    QByteArray bytes;
    canvas.SaveObjects(bytes, kSaveAll, kFormatDrawing);
    return bytes;
}

int shownPictures(const std::vector<CanvasObject> &objects)
{
    return int(std::count_if(objects.begin(), objects.end(), [](const CanvasObject &o) { return !o.picture.image().isNull(); }));
}

} // namespace

TEST(CanvasLimits, PicturesPastTheReadBudgetStayBytesAndDrawAsPlaceholders)
{
    // 40 pictures of 3500 x 3500 once took 2 GB; the budget decodes what fits.
    const QByteArray bytes = pictureDrawing(6, 4000); // 16 MP each, 96 MP in all
    QString error;
    auto objects = drawingformat::read(bytes, &error);
    ASSERT_TRUE(objects) << error.toStdString();
    EXPECT_EQ(shownPictures(*objects), 4) << "64 MP of 16 MP pictures";

    CMetaDraw canvas;
    ASSERT_EQ(canvas.LoadObjects(bytes, kLoadReplace, kFormatDrawing), 1);
    const CanvasObject &last = canvas.drawing().at(5);
    EXPECT_EQ(last.type, kTypePicture);
    EXPECT_TRUE(last.picture.image().isNull());
    EXPECT_FALSE(last.picture.bytes().isEmpty());
    QByteArray again;
    ASSERT_TRUE(canvas.SaveObjects(again, kSaveAll, kFormatDrawing));
    EXPECT_EQ(again, bytes) << "what was not decoded is written back as it came";

    // The placeholder is drawn, so the learner sees that something is there.
    QImage image(80, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        RenderOptions options;
        options.source = {0, 0, 80, 20};
        Renderer::render(canvas.drawing(), painter, options);
    }
    EXPECT_GT(qAlpha(image.pixel(54, 4)), 200);
}

// The drawing holds no more objects than its reader reads: one made to the
// cap saves and comes back whole, and the next object, added or inserted,
// is refused with the drawing unchanged.
TEST(CanvasLimits, ADrawingHoldsWhatItsReaderReadsBackAndNoMore)
{
    CMetaDraw canvas;
    std::vector<CanvasObject> objects(size_t(kMaxDrawingObjects) - 1);
    for (size_t i = 0; i < objects.size(); ++i) {
        objects[i].type = kTypeRectangle;
        objects[i].bounds = {int(i % 1000), int(i / 1000), int(i % 1000) + 2, int(i / 1000) + 2};
    }
    ASSERT_TRUE(canvas.drawing().insert(std::move(objects), true));
    EXPECT_NE(canvas.drawing().add(CanvasObject{}), 0);
    EXPECT_EQ(canvas.drawing().count(), kMaxDrawingObjects);
    EXPECT_EQ(canvas.drawing().add(CanvasObject{}), 0);
    EXPECT_FALSE(canvas.drawing().insert(std::vector<CanvasObject>(1), false));
    EXPECT_EQ(canvas.drawing().count(), kMaxDrawingObjects);
    QByteArray bytes;
    canvas.SetCurrentHandle(kWholeDrawing);
    ASSERT_TRUE(canvas.SaveObjects(bytes, kSaveAll, kFormatDrawing));
    CMetaDraw again;
    ASSERT_EQ(again.LoadObjects(bytes, 0, kFormatDrawing), 1);
    EXPECT_EQ(again.drawing().count(), kMaxDrawingObjects);
}

TEST(CanvasLimits, LoadingANonFileFailsAtOnce)
{
    const QString fifo = testenv::freshFolder("fifo") + "drawing.qcd";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    CMetaDraw canvas;
    EXPECT_EQ(canvas.LoadObjects(fifo, kLoadReplace, kFormatDrawing), 0);
    EXPECT_EQ(canvas.LastError(), "\"" + fifo + "\" is not a file.");
}

TEST(CanvasLimits, DeletingALargeSelectionIsOnePass)
{
    CMetaDraw canvas;
    Drawing &d = canvas.drawing();
    for (int i = 0; i < 40000; ++i)
        canvas.AddObject(kTypeRectangle, i, 0, i + 5, 5);
    for (int i = 0; i < 40000; i += 2)
        d.setSelected(d.at(i).handle, true);
    const int keep = d.at(1).handle;
    const platform::WorkCountScope work;
    ASSERT_TRUE(canvas.DeleteObject(kSelection));
    // A walk of the drawing for each object deleted is some 3 billion steps.
    EXPECT_LE(work.steps(), 16u * 40000u) << "the delete is not one pass";
    EXPECT_EQ(canvas.CountObjects(kCountAll), 20000);
    EXPECT_EQ(d.at(0).handle, keep);
    canvas.SetCurrentHandle(d.at(19999).handle);
    EXPECT_EQ(canvas.GetCurrentNo(), 20000) << "the index follows";
}

TEST(CanvasLimits, TenObjectsWithNinetyNineThousandConnectorsLoadLinearly)
{
    CMetaDraw source;
    const QList<int> hubs = addBoxes(source, "ABCDEFGHIJ");
    CMetaDraw built;
    // Built directly: Connect would be as slow as the load once was.
    std::vector<CanvasObject> objects;
    for (int i = 0; i < 10; ++i)
        objects.push_back(*source.drawing().find(hubs[i]));
    for (int i = 0; i < 99990; ++i) {
        CanvasObject c;
        c.type = kTypeConnector;
        c.handle = 1000 + i;
        c.connectorEnds[0] = hubs[i % 10];
        c.connectorEnds[1] = hubs[(i + 1) % 10];
        c.points = {{0, 0}, {10, 10}};
        objects[size_t(i % 10)].connectors.append(c.handle);
        objects[size_t((i + 1) % 10)].connectors.append(c.handle);
        objects.push_back(c);
    }
    const platform::WorkCountScope work;
    ASSERT_TRUE(built.drawing().insert(std::move(objects), true));
    QByteArray bytes;
    ASSERT_TRUE(built.SaveObjects(bytes, kSaveAll, kFormatDrawing));
    CMetaDraw target;
    ASSERT_EQ(target.LoadObjects(bytes, kLoadInsertSelected, kFormatDrawing), 1) << target.LastError().toStdString();
    // Objects and connector ends, each looked at a few times by the insert,
    // the save and the load; a search of a hub's list per connector is 2
    // billion steps.
    EXPECT_LE(work.steps(), 16u * (10u + 3u * 99990u)) << "the load is not linear in the connectors";
    target.FindObjectByData("*", "A", 0);
    EXPECT_EQ(target.GetConnectorCount(), 2 * 99990 / 10);
    target.SetCurrentHandle(target.GetConnector(0));
    EXPECT_EQ(target.GetConnectorEnd(0), target.drawing().at(0).handle);
}

TEST(CanvasRules, PropertyEightySixIsKeptOnEveryObject)
{
    // The card window releases an opened enhancer (a rectangle, an ellipse,
    // a picture) by reading this back.
    CMetaDraw canvas;
    for (int type : {kTypeRectangle, kTypeEllipse, kTypeText, kTypeLine, kTypeCurve}) {
        canvas.AddObject(type, 0, 0, 10, 10);
        canvas.PutProperty86(true);
        EXPECT_TRUE(canvas.GetProperty86()) << type;
        canvas.PutProperty86(false);
        EXPECT_FALSE(canvas.GetProperty86()) << type;
    }
    canvas.SetCurrentHandle(kResetHandle);
    canvas.PutProperty86(true); // written before walks: nothing opens
    canvas.SetCurrentHandle(kWholeDrawing);
    EXPECT_FALSE(canvas.GetProperty86());
}

TEST(CanvasRules, AConnectorTurnedIntoAShapeLeavesItsEnds)
{
    CMetaDraw canvas;
    const QList<int> h = addBoxes(canvas, "AB");
    const int c = canvas.Connect(h[0], h[1], 0);
    canvas.SetObjectType(kTypeRectangle); // the repair's "any wrong type becomes 2"
    EXPECT_EQ(canvas.GetConnectorEnd(0), 0);
    for (int end : h) {
        canvas.SetCurrentHandle(end);
        EXPECT_EQ(canvas.GetConnectorCount(), 0);
    }
    canvas.SetCurrentHandle(h[0]);
    canvas.SetObjectBounds(300, 300, 320, 320);
    canvas.SetCurrentHandle(c);
    int l, t, r, b;
    canvas.GetObjectBounds(l, t, r, b);
    EXPECT_LT(r, 300) << "no longer dragged along";
}

TEST(CanvasRules, APictureGoesToOneObjectOnly)
{
    QImage picture(12, 6, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    for (int reserved : {kWholeDrawing, kSelection}) {
        CMetaDraw canvas;
        addBoxes(canvas, "ABC");
        select(canvas, "ABC");
        canvas.SetCurrentHandle(reserved);
        canvas.SetObjectPicture(picture);
        for (const CanvasObject &o : canvas.drawing().objects())
            EXPECT_EQ(o.type, kTypeRectangle) << reserved;
    }
    // A picture rendered at twice the scale covers its logical size.
    CMetaDraw canvas;
    canvas.AddObject(kTypeRectangle, 5, 5, 6, 6);
    QImage fine(40, 20, QImage::Format_ARGB32);
    fine.fill(Qt::blue);
    fine.setDevicePixelRatio(2);
    canvas.SetObjectPicture(fine);
    canvas.PutProperty77(kOpRealise);
    int l, t, r, b;
    canvas.GetObjectBounds(l, t, r, b);
    EXPECT_EQ(Bounds({l, t, r, b}), Bounds({5, 5, 25, 15}));
    QByteArray bytes;
    canvas.SaveObjects(bytes, kSaveAll, kFormatDrawing);
    CMetaDraw copy;
    copy.LoadObjects(bytes, kLoadReplace, kFormatDrawing);
    EXPECT_EQ(copy.drawing().at(0).picture.image().devicePixelRatio(), 2.0) << "the scale travels with the bytes";
}

TEST(CanvasRules, ArrangingHugeObjectsKeepsThemInside)
{
    // Widths summed in int once wrapped negative and let a row "fit".
    CMetaDraw canvas;
    const int huge = 1 << 28;
    for (int i = 0; i < 12; ++i)
        canvas.AddObject(kTypeRectangle, 0, 0, huge, 10);
    canvas.ArrangeObjects(5, 0, 0, 1000, 1000, 100, 100, 0);
    for (const CanvasObject &o : canvas.drawing().objects()) {
        EXPECT_GE(o.bounds.left, 0);
        EXPECT_GE(o.bounds.top, 0);
        EXPECT_LE(o.bounds.top, 1000);
    }
}

TEST(CanvasRules, PicturesAreEncodedWhenFirstSavedNotWhenGiven)
{
    // Idea text pictures are given on every open and never saved: encoding
    // each one then was wasted work.
    CMetaDraw canvas;
    const int h = canvas.AddObject(kTypeRectangle, 0, 0, 1, 1);
    QImage picture(30, 10, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    canvas.SetObjectPicture(picture);
    EXPECT_TRUE(canvas.drawing().find(h)->picture.bytes().isEmpty());
    QByteArray first, second;
    ASSERT_TRUE(canvas.SaveObjects(first, kSaveAll, kFormatDrawing));
    const QByteArray kept = canvas.drawing().find(h)->picture.bytes();
    EXPECT_FALSE(kept.isEmpty()) << "kept for the next save";
    ASSERT_TRUE(canvas.SaveObjects(second, kSaveAll, kFormatDrawing));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(canvas.drawing().find(h)->picture.bytes().isSharedWith(kept)) << "not encoded again";
}
