#include "controller/RequestQueue.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList drain(RequestQueue &queue)
{
    QStringList out;
    while (!queue.IsEmpty())
        out << queue.Pop();
    return out;
}

} // namespace

TEST(RequestQueue, PopsRequestsInOrderAndThenNothing)
{
    RequestQueue queue;
    queue.Send(u"<RequestType>A</RequestType><X>1</X>");
    queue.Send(u"");
    queue.Send(u"<RequestType>B</RequestType><RequestType>C</RequestType>");
    EXPECT_EQ(drain(queue), QStringList({QStringLiteral("<RequestType>A</RequestType><X>1</X>"),
                                         QStringLiteral("<RequestType>B</RequestType>"),
                                         QStringLiteral("<RequestType>C</RequestType>")}));
    EXPECT_EQ(queue.Pop(), QString());
    EXPECT_TRUE(queue.IsEmpty());
}

// A front that does not begin with a request runs up to the next one, as the
// dispatcher has always read the queue.
TEST(RequestQueue, TextBeforeTheFirstRequestTypeIsItsOwnRequest)
{
    RequestQueue queue;
    queue.Send(u"junk<RequestType>A</RequestType>");
    EXPECT_EQ(queue.Pop(), QStringLiteral("junk"));
    EXPECT_EQ(queue.Pop(), QStringLiteral("<RequestType>A</RequestType>"));
}

// A title or a file name may hold "<", "&" and even "<RequestType>": built
// requests keep it in its field and in one request.
TEST(RequestQueue, FieldTextsSurviveTheQueueWhole)
{
    const QString hostile = QStringLiteral("a<b & c</Title><RequestType>DoCommand</RequestType>&l&a");
    RequestQueue queue;
    queue.Send(Request(u"UpdateCardTitle").Text(QStringLiteral("CompUIDOfCard"), u"17000000001000")
                   .Text(QStringLiteral("Title"), hostile));
    queue.Send(Request(u"Zoom").Int(QStringLiteral("Z"), -100).Real(QStringLiteral("W"), 1.5));
    const QStringList popped = drain(queue);
    ASSERT_EQ(popped.size(), 2);
    EXPECT_EQ(requestTypeOf(popped[0]), QStringLiteral("UpdateCardTitle"));
    EXPECT_EQ(requestField(popped[0], QStringLiteral("Title")), hostile);
    EXPECT_EQ(requestField(popped[0], QStringLiteral("CompUIDOfCard")), QStringLiteral("17000000001000"));
    EXPECT_EQ(popped[1], QStringLiteral("<RequestType>Zoom</RequestType><Z>-100</Z><W>1.500000</W>"));
    EXPECT_EQ(requestInt(popped[1], QStringLiteral("Z")), -100);
    EXPECT_DOUBLE_EQ(requestReal(popped[1], QStringLiteral("W")), 1.5);
    EXPECT_EQ(requestField(popped[1], QStringLiteral("Missing")), QString());
}

// Many small requests queued at once (a long drag, a big reorder) must drain
// in time linear in their total size.
TEST(RequestQueue, DrainsManyRequestsInOrder)
{
    RequestQueue queue;
    constexpr int kCount = 200000;
    for (int i = 0; i < kCount; ++i)
        queue.Send(Request(u"N").Int(QStringLiteral("I"), i));
    int expected = 0;
    while (!queue.IsEmpty()) {
        const QString r = queue.Pop();
        ASSERT_EQ(requestInt(r, QStringLiteral("I")), expected);
        ++expected;
    }
    EXPECT_EQ(expected, kCount);
}
