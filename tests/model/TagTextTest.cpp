#include "model/TagText.h"

#include <gtest/gtest.h>

TEST(TagText, EmptyElementGivesNextSeven)
{
    QString tag, value;
    qsizetype next = -1;
    ASSERT_TRUE(XmlNextElement(u"<A></A>", 0, tag, value, next, false));
    EXPECT_EQ(tag, "A");
    EXPECT_EQ(value, "");
    EXPECT_EQ(next, 7);
}
