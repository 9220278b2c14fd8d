// The file halves of the real-window card walk (scripts/smoke-card). Each
// runs only when the walk names its files:
//   QB_CARDWALK_PLANT     a copy of a chapter: its first card gets a planted
//                         fault, a drawn object tagged for no card object
//   QB_CARDWALK_CHAPTER   the chapter the walk saved after Repair Card, and
//   QB_CARDWALK_ORIGINAL  the chapter it was copied from: every idea of the
//                         first card is still in the saved one, and the
//                         planted object became an enhancer of the first idea
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/Drawing.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/TestModelServices.h"
#include "tests/support/WalkFiles.h"

#include <gtest/gtest.h>

using namespace platform::canvas;

namespace {

const QString kPlantedTag = QStringLiteral("17000000011001");

using testchapters::liveIdeaTexts;

} // namespace

TEST(CardWalk, PlantAFaultInTheFirstCard)
{
    const QString path = walkfiles::named("QB_CARDWALK_PLANT");
    if (path.isEmpty())
        GTEST_SKIP() << "run by scripts/smoke-card";
    ScopedModelServices services;
    std::unique_ptr<Chapter> chapter = walkfiles::loaded(path);
    ASSERT_TRUE(chapter);
    Card &card = *chapter->CardAt(0);
    platform::CMetaDraw canvas;
    ASSERT_TRUE(walkfiles::drawingOn(card, canvas));
    // Right of the first idea, in the room the card window shows there.
    ASSERT_NE(card.GetFirstObject(), nullptr);
    const QString first = card.GetFirstObject()->GetCompUID();
    const CanvasObject *shape = nullptr;
    for (const CanvasObject &o : canvas.drawing().objects())
        if (!shape && o.tagName == first)
            shape = &o;
    ASSERT_NE(shape, nullptr);
    const Bounds at = shape->bounds;
    ASSERT_NE(canvas.AddObject(kTypeEllipse, at.right + 150, at.top, at.right + 210, at.top + 60), 0);
    canvas.SetFillColor(0x3060E0);
    canvas.SetTagname(kPlantedTag);
    ASSERT_TRUE(testchapters::keepDrawing(card, canvas));
    ASSERT_TRUE(chapter->Save()) << chapter->LastError().toStdString();
}

TEST(CardWalk, TheRepairedChapterKeepsEveryIdea)
{
    const QString path = walkfiles::named("QB_CARDWALK_CHAPTER");
    if (path.isEmpty())
        GTEST_SKIP() << "run by scripts/smoke-card";
    ScopedModelServices services;
    std::unique_ptr<Chapter> original = walkfiles::loaded(walkfiles::named("QB_CARDWALK_ORIGINAL"));
    std::unique_ptr<Chapter> saved = walkfiles::loaded(path);
    ASSERT_TRUE(original && saved);
    Card &card = *saved->CardAt(0);
    const QStringList texts = liveIdeaTexts(card);
    EXPECT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts, liveIdeaTexts(*original->CardAt(0)));

    // The planted object is now an enhancer of the first idea, and every
    // live card object has its drawing.
    platform::CMetaDraw canvas;
    ASSERT_TRUE(walkfiles::drawingOn(card, canvas));
    ASSERT_NE(card.GetFirstObject(), nullptr);
    int enhancers = 0;
    for (const CardObject *o : card.Objects()) {
        if (o->IsDeleted())
            continue;
        bool drawn = false;
        for (const CanvasObject &c : canvas.drawing().objects())
            drawn = drawn || c.tagName == o->GetCompUID();
        EXPECT_TRUE(drawn) << o->GetCompUID().toStdString();
        if (o->Kind() == CardObject::KindEnhancer && o->GetParentUID() == card.GetFirstObject()->GetUID()) {
            for (const CanvasObject &c : canvas.drawing().objects())
                enhancers += c.tagName == o->GetCompUID() && c.type == kTypeEllipse
                    && c.attr.fillColor == 0x3060E0u;
        }
    }
    EXPECT_EQ(enhancers, 1) << "the planted ellipse, taken in as an enhancer of the first idea";
    for (const CanvasObject &c : canvas.drawing().objects())
        EXPECT_NE(c.tagName, kPlantedTag);
}
