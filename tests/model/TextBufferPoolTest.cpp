// The pool of large texts that chapter loads and saves reuse.
#include "model/TextBufferPool.h"

#include <gtest/gtest.h>

namespace {

class TextBufferPoolTest : public ::testing::Test
{
protected:
    void SetUp() override { TextBufferPool::Clear(); }
    void TearDown() override { TextBufferPool::Clear(); }
};

void fill(QString &text, char16_t unit)
{
    char16_t *p = reinterpret_cast<char16_t *>(text.data());
    std::fill(p, p + text.size(), unit);
}

// A text handed back while someone still holds it is never handed out, so
// what cards still read is never overwritten; once the pool holds it alone,
// the same memory comes back, and only for a request it has room for.
TEST_F(TextBufferPoolTest, SharedTextsStayUntouchedAndFreeOnesComeBack)
{
    QString text = TextBufferPool::Take(1000);
    ASSERT_EQ(text.size(), 1000);
    fill(text, u'a');
    const QChar *memory = text.constData();
    QString reader = text; // as a card keeps its chapter's text
    TextBufferPool::Give(std::move(text));
    EXPECT_EQ(TextBufferPool::spareUnits(), 0);

    QString other = TextBufferPool::Take(500);
    EXPECT_NE(other.constData(), memory);
    fill(other, u'b');
    EXPECT_EQ(reader, QString(1000, u'a'));

    reader = QString();
    EXPECT_GE(TextBufferPool::spareUnits(), 1000);
    QString larger = TextBufferPool::Take(2000);
    EXPECT_NE(larger.constData(), memory);
    QString again = TextBufferPool::Take(800);
    EXPECT_EQ(again.constData(), memory);
    EXPECT_EQ(again.size(), 800);
}

// A small chapter opened after a large one does not keep the large one's
// buffer for as long as it is open.
TEST_F(TextBufferPoolTest, AFarLargerTextIsNotHandedOutForASmallRequest)
{
    const qsizetype large = 4 * TextBufferPool::kSmallUnits;
    QString text = TextBufferPool::Take(large);
    const QChar *memory = text.constData();
    TextBufferPool::Give(std::move(text));
    EXPECT_NE(TextBufferPool::Take(1000).constData(), memory);
    EXPECT_EQ(TextBufferPool::Take(large / 2 + 1).constData(), memory);
}

TEST_F(TextBufferPoolTest, KeepsAtMostItsSlotsAndDropsTheOldest)
{
    // Each a little larger, so that none is the one given back before it.
    std::vector<const QChar *> given;
    for (int i = 0; i <= TextBufferPool::kSlots; ++i) {
        QString text = TextBufferPool::Take(100 + 100 * i);
        given.push_back(text.constData());
        TextBufferPool::Give(std::move(text));
    }
    std::vector<QString> back;
    for (int i = 0; i < TextBufferPool::kSlots; ++i)
        back.push_back(TextBufferPool::Take(100));
    for (int i = 0; i < TextBufferPool::kSlots; ++i)
        EXPECT_EQ(back[std::size_t(i)].constData(), given[std::size_t(i) + 1]) << i;
}

} // namespace
