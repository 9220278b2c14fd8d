#include "capture/PickwellTree.h"

#include "platform/canvas/CMetaDraw.h"

#include <gtest/gtest.h>

namespace {

// Rich text as the editor writes it.
QString rtf(const QString &text)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\pard\\f0\\fs20 %1\\par\r\n}").arg(text);
}

struct PickwellTreeTest : ::testing::Test
{
    platform::CMetaDraw canvas;
    PickwellTree tree{canvas};
    int root = tree.ClearCard();
    int child = tree.Number(root, "Child");

    QPoint cell(int box) { return {tree.Number(box, "XPos"), tree.Number(box, "YPos")}; }
    QRect bounds(int box)
    {
        canvas.SetCurrentHandle(box);
        int l = 0, t = 0, r = 0, b = 0;
        canvas.GetObjectBounds(l, t, r, b);
        return QRect(QPoint(l, t), QPoint(r, b));
    }
    unsigned fill(int box)
    {
        canvas.SetCurrentHandle(box);
        return canvas.GetFillColor();
    }
    // Width one a character of the rich text, height 17.
    static void measure(const QString &text, int &width, int &height)
    {
        width = int(text.size());
        height = 17;
    }
};

} // namespace

TEST_F(PickwellTreeTest, ANewCardHasTheRootAndItsEmptyChild)
{
    EXPECT_EQ(cell(root), QPoint(1, 1));
    EXPECT_EQ(bounds(root), QRect(QPoint(30, 30), QPoint(60, 60)));
    ASSERT_TRUE(tree.Exists(child));
    EXPECT_EQ(cell(child), QPoint(1, 2));
    EXPECT_EQ(tree.Number(child, "Parent"), root);
    EXPECT_EQ(tree.Number(root, "Filled"), 0);
    EXPECT_EQ(fill(root), PickwellTree::kEmptyFill);
}

TEST_F(PickwellTreeTest, FillingBoxesGrowsTheTree)
{
    // The root turns green and, in row 1, gets no brother.
    tree.UpdateIdeaAndGrow(root, rtf("Question"));
    EXPECT_EQ(fill(root), PickwellTree::kFilledFill);
    EXPECT_EQ(tree.Number(root, "Brother"), 0);
    EXPECT_EQ(tree.Number(root, "Child"), child);

    // A row-2 child gets its own child and a brother to its right; what
    // stood at or right of the new column moved along first.
    const int aside = tree.AddIdeaBox(2, 2, root);
    tree.UpdateIdeaAndGrow(child, rtf("Answer"));
    const int grandchild = tree.Number(child, "Child");
    const int brother = tree.Number(child, "Brother");
    EXPECT_EQ(cell(grandchild), QPoint(1, 3));
    EXPECT_EQ(cell(brother), QPoint(2, 2));
    EXPECT_EQ(tree.Number(brother, "Parent"), root);
    EXPECT_EQ(cell(aside), QPoint(3, 2));
    EXPECT_EQ(bounds(aside).left(), 3 * 60 - 30);

    // Emptying a box greys it and keeps it.
    tree.UpdateIdeaAndGrow(child, rtf(""));
    EXPECT_EQ(fill(child), PickwellTree::kEmptyFill);
    EXPECT_EQ(tree.Number(child, "Filled"), 0);
    EXPECT_EQ(tree.FindEmptyChild(root), child);
}

TEST_F(PickwellTreeTest, SerialisingGivesTheRecordsDepthFirst)
{
    // An empty root writes nothing.
    EXPECT_TRUE(tree.serialise(root, measure).ideas.empty());

    // A root alone: one record whose ChildID names its empty child.
    tree.UpdateIdeaAndGrow(root, rtf("Q"));
    CapturedCardRecord one = tree.serialise(root, measure);
    one.chapterName = "/n/a.chp";
    one.time = 1700000000;
    EXPECT_EQ(one.toText(),
              QStringLiteral("<Card><ChapterName>/n/a.chp</ChapterName><Time>1700000000</Time><Count>1</Count>"
                             "<MaxCX>%3</MaxCX><MaxCY>17</MaxCY><Idea><IdeaID>%1</IdeaID><ChildID>%2</ChildID>"
                             "<BrotherID>0</BrotherID><ParentID>0</ParentID><XPos>1</XPos><YPos>1</YPos>"
                             "<RTF>%4</RTF><Width>%3</Width><Height>17</Height></Idea></Card>")
                  .arg(root)
                  .arg(child)
                  .arg(rtf("Q").size())
                  .arg(rtf("Q")));

    // Root, first child, brother: in that order, the brother's parent the root.
    tree.UpdateIdeaAndGrow(child, rtf("A"));
    const int brother = tree.Number(child, "Brother");
    tree.UpdateIdeaAndGrow(brother, rtf("B"));
    const CapturedCardRecord three = tree.serialise(root, measure);
    ASSERT_EQ(three.ideas.size(), 3u);
    EXPECT_EQ(three.ideas[0].ideaId, root);
    EXPECT_EQ(three.ideas[1].ideaId, child);
    EXPECT_EQ(three.ideas[2].ideaId, brother);
    EXPECT_EQ(three.ideas[2].parentId, root);
}

TEST_F(PickwellTreeTest, AnEmptiedBoxDoesNotHideTheFilledOnesAfterAndUnderIt)
{
    tree.UpdateIdeaAndGrow(root, rtf("Q"));
    tree.UpdateIdeaAndGrow(child, rtf("A"));
    const int brother = tree.Number(child, "Brother");
    const int grandchild = tree.Number(child, "Child");
    tree.UpdateIdeaAndGrow(brother, rtf("B"));
    tree.UpdateIdeaAndGrow(grandchild, rtf("C"));
    tree.UpdateIdeaAndGrow(child, rtf("")); // emptied afterwards
    const CapturedCardRecord record = tree.serialise(root, measure);
    ASSERT_EQ(record.ideas.size(), 3u);
    EXPECT_EQ(record.ideas[1].ideaId, grandchild);
    EXPECT_EQ(record.ideas[1].parentId, root); // its nearest filled ancestor
    EXPECT_EQ(record.ideas[2].ideaId, brother);
    EXPECT_EQ(record.ideas[2].parentId, root);
}
