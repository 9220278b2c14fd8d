// The file half of the real-window template walk (scripts/smoke-template).
// It runs only when the walk names its files:
//   QB_TEMPLATEWALK_CHAPTER   the chapter the walk saved after it kept the
//                             card QB_TEMPLATEWALK_TITLE as the template for
//                             new cards and made a new card with Ctrl+N, and
//   QB_TEMPLATEWALK_ORIGINAL  the chapter it was copied from.
// The one card the saved chapter has more is a copy of the template's
// layout: the same objects at the same places within the same extent, each
// association's connector joining two of the new card's own ideas.
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/Drawing.h"
#include "tests/support/CardLayout.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/TestModelServices.h"
#include "tests/support/WalkFiles.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace platform::canvas;

using cardlayout::layoutOf;

TEST(TemplateWalk, TheNewCardIsACopyOfTheTemplatesLayout)
{
    const QString path = walkfiles::named("QB_TEMPLATEWALK_CHAPTER");
    if (path.isEmpty())
        GTEST_SKIP() << "run by scripts/smoke-template";
    ScopedModelServices services;
    std::unique_ptr<Chapter> original = walkfiles::loaded(walkfiles::named("QB_TEMPLATEWALK_ORIGINAL"));
    std::unique_ptr<Chapter> saved = walkfiles::loaded(path);
    ASSERT_TRUE(original && saved);
    ASSERT_EQ(saved->CardCount(), original->CardCount() + 1);
    const Card *model = testchapters::findCard(*saved, walkfiles::named("QB_TEMPLATEWALK_TITLE"));
    ASSERT_TRUE(model);
    QSet<QString> before;
    for (const Card *card : original->Cards())
        before.insert(card->GetCompUID());
    const Card *made = nullptr;
    for (const Card *card : saved->Cards())
        if (!before.contains(card->GetCompUID()))
            made = card;
    ASSERT_TRUE(made);

    platform::CMetaDraw templateCanvas, madeCanvas;
    ASSERT_TRUE(walkfiles::drawingOn(*model, templateCanvas));
    ASSERT_TRUE(walkfiles::drawingOn(*made, madeCanvas));
    Bounds templateExtent, madeExtent;
    const QStringList layout = layoutOf(templateCanvas, templateExtent);
    ASSERT_GT(layout.size(), 4);
    EXPECT_EQ(layoutOf(madeCanvas, madeExtent).join(u'\n').toStdString(), layout.join(u'\n').toStdString());
    EXPECT_EQ(madeExtent.width(), templateExtent.width());
    EXPECT_EQ(madeExtent.height(), templateExtent.height());

    // Every connector joins two of the new card's own ideas.
    QSet<QString> ideas;
    for (const Idea *idea : testchapters::liveIdeas(*made))
        ideas.insert(idea->GetCompUID());
    EXPECT_EQ(ideas.size(), testchapters::liveIdeas(*model).size());
    int connectors = 0;
    for (const CanvasObject &o : madeCanvas.drawing().objects()) {
        if (!o.isConnector())
            continue;
        ++connectors;
        for (int end : o.connectorEnds) {
            const CanvasObject *joined = madeCanvas.drawing().find(end);
            ASSERT_TRUE(joined) << "a connector end joins nothing";
            EXPECT_TRUE(ideas.contains(joined->tagName)) << joined->tagName.toStdString();
        }
    }
    EXPECT_GT(connectors, 0);
}
