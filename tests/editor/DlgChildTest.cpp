// The card window's core: opening a card from its bytes, the own queue and
// the tick, the local mode, scrolling and the glide, selection save and
// restore, and committing the drawing into the card.
#include "tests/support/CardWindowFixture.h"

#include "controller/CChildWnd.h"
#include "model/CardDrawingCache.h"
#include "platform/canvas/CMetaDraw.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace platform::canvas;
using cardwindowtest::CardWindowFixture;

namespace {

class DlgChildTest : public CardWindowFixture
{
protected:
    // A queued request that opens canvas object `handle`.
    static QString openObject(int handle)
    {
        return QStringLiteral("<RequestType>OpenObject</RequestType><ON>%1</ON>").arg(handle);
    }
    bool opened(int handle)
    {
        const CanvasObject *object = canvas().drawing().find(handle);
        return object && object->opened;
    }
};

TEST_F(DlgChildTest, CardOpensFromItsBytesWithEveryObjectBound)
{
    EXPECT_EQ(window().GetCard(), &card());
    for (const CardObject *object : card().Objects()) {
        EXPECT_FALSE(object->IsDeleted());
        EXPECT_NE(canvas().drawing().find(object->CanvasHandle(1)), nullptr);
    }
    EXPECT_EQ(canvas().GetEventMask(), kEventMaskAll);
    EXPECT_EQ(canvas().GetUndoLevels(), 30);
    EXPECT_EQ(canvas().Undo(0), 0); // a fresh history
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Navigation);
    EXPECT_TRUE(window().IsTimerArmed());
}

TEST_F(DlgChildTest, TheHostMakesACardWindow)
{
    CChildWnd host;
    ASSERT_NE(DlgChild::Of(&host), nullptr);
    EXPECT_EQ(DlgChild::Of(&host)->GetLocalMode(), DlgChild::Navigation);
    EXPECT_EQ(DlgChild::Of(nullptr), nullptr);
}

TEST_F(DlgChildTest, PoppingKeepsLeadingTextWithTheFirstRequest)
{
    const QString a = QStringLiteral("<RequestType>A</RequestType><X>1</X>");
    const QString b = QStringLiteral("<RequestType>B</RequestType>");
    window().QueueRequest(QStringLiteral("lead") + a + b);
    EXPECT_EQ(window().PopRequest(), QStringLiteral("lead") + a);
    EXPECT_EQ(window().PopRequest(), b);
    EXPECT_EQ(window().PopRequest(), QString());
    window().QueueRequest(QStringLiteral("no request at all"));
    EXPECT_EQ(window().PopRequest(), QStringLiteral("no request at all"));
    EXPECT_EQ(window().PopRequest(), QString());
}

TEST_F(DlgChildTest, TickOpensQueuedObjectsAHundredAtATime)
{
    const int arrow = handleOf(toAnswer, 2);
    const int gone = 999999;
    window().QueueRequest(QStringLiteral("<RequestType>Other</RequestType><ON>%1</ON>").arg(arrow));
    window().QueueRequest(openObject(gone)); // no such object: nothing else opens
    for (int i = 0; i < 150; ++i)
        window().QueueRequest(QStringLiteral("<RequestType>Filler</RequestType>"));
    window().QueueRequest(openObject(arrow));
    canvas().SetCurrentHandle(handleOf(prompt));
    window().OnTimer();
    EXPECT_FALSE(opened(arrow));
    EXPECT_FALSE(opened(handleOf(prompt)));
    window().OnTimer();
    EXPECT_TRUE(opened(arrow));
    EXPECT_TRUE(window().RequestQueue.isEmpty());
    EXPECT_EQ(canvas().GetEventMask(), kEventMaskAll);
    EXPECT_TRUE(window().IsTimerArmed());
}

} // namespace
