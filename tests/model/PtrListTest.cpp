/*
 * Pins down how PtrList stores plain pointers: room grows by a fixed step, positions close up
 * after a removal, and reads outside the count give null. The list leaves its items alone when
 * they are removed or when it is destroyed; freeing them takes an explicit DeleteAll. Sorting
 * reads the items as PtrRect records and orders them by top.
 */
#include "model/PtrList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(PtrList, GrowsByItsStep)
{
    int a = 1, b = 2, c = 3;
    PtrList list(2);
    EXPECT_EQ(list.capacityItems(), 2);
    ASSERT_TRUE(list.Add(&a));
    ASSERT_TRUE(list.Add(&b));
    // Growth comes as soon as the list is full, not at the next Add: the second item fills both
    // slots and capacity goes to 2 + 2 = 4.
    EXPECT_EQ(list.capacityItems(), 4);
    ASSERT_TRUE(list.Add(&c));
    EXPECT_EQ(list.GetAt(2), &c);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);

    PtrList fifty;
    std::vector<int> items(101);
    for (int i = 0; i < 49; ++i)
        fifty.Add(&items[i]);
    EXPECT_EQ(fifty.capacityItems(), 50);
    // The default step is 50, so the fiftieth item fills the list and makes room for 100.
    fifty.Add(&items[49]);
    EXPECT_EQ(fifty.capacityItems(), 100);
}

TEST(PtrList, InsertAndRemove)
{
    int a = 1, b = 2, c = 3;
    PtrList list(2);
    EXPECT_TRUE(list.InsertAt(0, &b));
    EXPECT_TRUE(list.InsertAt(0, &a));
    EXPECT_TRUE(list.InsertAt(2, &c)); // at count: appends
    // The count is 3 here; position 3 would append, but 4 would leave a gap.
    EXPECT_FALSE(list.InsertAt(4, &c));
    EXPECT_FALSE(list.InsertAt(-1, &c));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0), &a);
    EXPECT_EQ(list.GetAt(1), &b);
    EXPECT_EQ(list.GetAt(2), &c);

    EXPECT_TRUE(list.RemoveAt(1));
    EXPECT_EQ(list.GetAt(1), &c);
    // Removing b moved c down to position 1, so only positions 0 and 1 are left.
    EXPECT_FALSE(list.RemoveAt(2));
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_FALSE(list.RemoveAt(0));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.capacityItems(), 4); // never shrinks
}

TEST(PtrList, SetCountOnlyCuts)
{
    int a = 1, b = 2;
    PtrList list;
    list.Add(&a);
    list.Add(&b);
    // A count above the present one is ignored, since the added slots would hold no item.
    list.SetCount(5);
    EXPECT_EQ(list.GetCount(), 2);
    list.SetCount(1);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(1), nullptr);
    list.SetCount(2); // the cut slot is not exposed again
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(PtrList, SortsRecordsByTop)
{
    struct Case
    {
        std::vector<int> tops;
        std::vector<int> handlesAfter;
    };
    const std::vector<Case> cases = {
        {{3, 1, 2}, {1, 2, 0}},
        {{5, 5, 5}, {0, 1, 2}}, // equal keys keep their order
        {{2, -7, 9, 0}, {1, 3, 0, 2}},
    };
    for (const Case &c : cases) {
        // Sized up front, because the list keeps the addresses of these records and a reallocation
        // would leave them dangling.
        std::vector<PtrRect> records(c.tops.size());
        PtrList list(3);
        for (std::size_t i = 0; i < records.size(); ++i) {
            // The handle records the starting position: tops 3, 1, 2 sort to 1, 2, 3, which leaves
            // handles 1, 2, 0.
            records[i].handle = int(i);
            records[i].top = c.tops[i];
            list.Add(&records[i]);
        }
        list.Add(nullptr); // null items are never compared
        list.SortByKey();
        std::vector<int> handles;
        for (int i = 0; i < int(records.size()); ++i)
            handles.push_back(list.At<PtrRect>(i)->handle);
        EXPECT_EQ(handles, c.handlesAfter);
        EXPECT_EQ(list.GetAt(int(records.size())), nullptr);
    }
}

TEST(PtrList, DoesNotOwnItsItems)
{
    auto item = std::make_shared<int>(7);
    {
        PtrList list;
        list.Add(item.get());
        list.RemoveAt(0);
        // One item stays in the list, so its destructor is tested as well as RemoveAt.
        list.Add(item.get());
    }
    EXPECT_EQ(*item, 7);
    EXPECT_EQ(item.use_count(), 1);

    PtrList records;
    records.Add(new PtrRect{1, 2, 3, 4, 5});
    records.Add(new PtrRect{});
    records.DeleteAll(); // released once; ASan would catch a double or missing free
    EXPECT_EQ(records.GetCount(), 0);
}
