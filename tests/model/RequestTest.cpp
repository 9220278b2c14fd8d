/*
 * Fixes the text form of a request from both sides. Request appends one element per field after
 * the type, and RequestReader takes that text apart again into a type and an ordered list of
 * fields. In values, < is written as &l and & as &a, so that a value cannot close its own element
 * or start another.
 */
#include "model/Request.h"

#include <gtest/gtest.h>

// The texts on the queue are what the dispatcher and the other programs
// read: the builder writes each form to the letter.
TEST(Request, BuildsEachFormToTheLetter)
{
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int
    // literal. Reals carry six decimals.
    const struct
    {
        QString built;
        const char *expected;
    } cases[] = {
        {Request(u"DoIdleProcessing"), "<RequestType>DoIdleProcessing</RequestType>"},
        {Request(u"DoCommand").Text(QStringLiteral("Cmd"), u"FileSave"),
         "<RequestType>DoCommand</RequestType><Cmd>FileSave</Cmd>"},
        {Request(u"OpenObject").Int(QStringLiteral("ON"), -2147483647 - 1),
         "<RequestType>OpenObject</RequestType><ON>-2147483648</ON>"},
        {Request(u"ChangeLineWidth").Real(QStringLiteral("W"), 2.25),
         "<RequestType>ChangeLineWidth</RequestType><W>2.250000</W>"},
        {Request(u"Colour").UInt(QStringLiteral("C"), 4294967295u), "<RequestType>Colour</RequestType><C>4294967295</C>"},
        {Request(u"ChangeTitle").Text(QStringLiteral("NewName"), u"a<b&c"),
         "<RequestType>ChangeTitle</RequestType><NewName>a&lb&ac</NewName>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.built, QString::fromUtf8(c.expected)) << c.expected;
    EXPECT_EQ(Request::kOpening, Request(u"X").ToString().left(Request::kOpening.size()));
}

TEST(Request, TheReaderGivesTheTypeAndTheFieldsInOrderUnescaped)
{
    // Its closing &l&a is sent as &al&aa. Undoing &a before &l would turn the first part into <,
    // so the order of unescaping matters.
    const QString hostile = QStringLiteral("a<b & c</Title><RequestType>DoCommand</RequestType>&l&a");
    const RequestReader r(Request(u"ActivateCard")
                              .Text(QStringLiteral("CompUIDOfCard"), u"17-2")
                              .Text(QStringLiteral("Title"), hostile)
                              .Int(QStringLiteral("X"), -40)
                              .Real(QStringLiteral("Y"), 1.5)
                              .Int(QStringLiteral("X"), 7));
    EXPECT_EQ(r.Type(), QStringLiteral("ActivateCard"));
    // The type is not counted; the fields are numbered from 0, with X at both 2 and 4.
    ASSERT_EQ(r.Count(), 5);
    EXPECT_EQ(r.tagAt(1), QStringLiteral("Title"));
    EXPECT_EQ(r.Text(u"Title"), hostile);
    // The plain lookup takes the first X, -40, not the later 7.
    EXPECT_EQ(r.Int(u"X"), -40);
    EXPECT_DOUBLE_EQ(r.Real(u"Y"), 1.5);
    EXPECT_EQ(r.IndexOf(u"X"), 2);
    EXPECT_EQ(r.IndexOf(u"X", 3), 4);
    EXPECT_EQ(r.LastIndexOf(u"X"), 4);
    // The second argument is the lowest index searched; the card field sits at 0, below 1.
    EXPECT_EQ(r.LastIndexOf(u"CompUIDOfCard", 1), -1);
    EXPECT_EQ(r.Text(u"Missing"), QString());
    // A missing number reads like a real 0; IndexOf can tell the two apart.
    EXPECT_EQ(r.Int(u"Missing"), 0);
    EXPECT_EQ(r.ValueAt(9), QString());

    for (const char *text : {"", "no request at all", "<RequestType>Cut short"}) {
        const RequestReader none{QString::fromUtf8(text)};
        EXPECT_TRUE(none.Type().isEmpty()) << text;
        EXPECT_EQ(none.Count(), 0) << text;
    }
}
