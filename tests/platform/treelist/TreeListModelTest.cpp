/*
 * Drives TreeListModel through adding, removing, selecting, sorting, moving and importing rows,
 * and checks the flat pre-order it keeps. Most cases start from the six-row standard tree and
 * compare the one-line picture from describe, so a wrong position, parent or text shows up in one
 * comparison. Placements and moves are tables of parameters run by one test body each. Row numbers
 * shift with each insertion, removal or move above them, so later steps in a test use the numbers
 * left by the earlier ones.
 */
#include "TreeListFixture.h"

#include "platform/system/WorkCount.h"

#include <gtest/gtest.h>


#include <functional>

using platform::DropMark;
using platform::TreeListModel;
using platform::TreeListRow;
using platform::TreeListRows;
using namespace treelisttest;

namespace {

// Must match fillStandardTree. The rows are Ch0 = 0, A = 1, A1 = 2, B = 3, Ch1 = 4 and C = 5, and
// the literal row numbers in the tests below rely on this; empty brackets mark a top-level row.
const QString kStandard = QStringLiteral("Ch0() A(Ch0) A1(A) B(Ch0) Ch1() C(Ch1)");

// One edit of the standard tree with the row number it must return and the picture it must leave.
// An act that goes wrong without a row number to give returns -2, which no case expects.
struct Placement
{
    const char *name;
    std::function<int(TreeListModel &)> act; // gives the added row, or -1 for none
    int index;
    const char *after;
};

class PlacementTest : public ::testing::TestWithParam<Placement>
{};

TEST_P(PlacementTest, RowsLandWhereTheCallersExpect)
{
    TreeListModel m;
    fillStandardTree(m);
    ASSERT_EQ(describe(m), kStandard);
    const Placement &p = GetParam();
    const int index = p.act(m);
    EXPECT_EQ(index, p.index);
    EXPECT_EQ(describe(m), QString::fromUtf8(p.after));
    // Only a case that adds a row has something to look up; with index -1 there is no new row to
    // ask about.
    if (p.index >= 0) {
        EXPECT_EQ(m.lastAdded(), p.index);
        EXPECT_EQ(m.text(p.index), QStringLiteral("x"));
    }
}

// At namespace scope so that the lambdas in the table, which capture nothing, can use it.
const QString x = QStringLiteral("x");

// A new last child goes after the whole subtree of its parent: A covers rows 1 and 2, so a child
// added to A becomes row 3 and B moves to 4. The two cases at the end differ in parent only:
// insertBefore(6) equals the size and adds a top-level row, while insertAfter(5) makes a sibling
// of C under Ch1.
INSTANTIATE_TEST_SUITE_P(
    TreeListModel, PlacementTest,
    ::testing::Values(
        Placement{"addUnderA", [](TreeListModel &m) { return m.appendChild(1, x); }, 3,
                  "Ch0() A(Ch0) A1(A) x(A) B(Ch0) Ch1() C(Ch1)"},
        Placement{"addUnderCh0", [](TreeListModel &m) { return m.appendChild(0, x); }, 4,
                  "Ch0() A(Ch0) A1(A) B(Ch0) x(Ch0) Ch1() C(Ch1)"},
        Placement{"addTopLevel", [](TreeListModel &m) { return m.appendChild(-1, x); }, 6,
                  "Ch0() A(Ch0) A1(A) B(Ch0) Ch1() C(Ch1) x()"},
        Placement{"insertBeforeA1", [](TreeListModel &m) { return m.insertBefore(2, x); }, 2,
                  "Ch0() A(Ch0) x(A) A1(A) B(Ch0) Ch1() C(Ch1)"},
        Placement{"insertBeforeA", [](TreeListModel &m) { return m.insertBefore(1, x); }, 1,
                  "Ch0() x(Ch0) A(Ch0) A1(A) B(Ch0) Ch1() C(Ch1)"},
        Placement{"insertAtEnd", [](TreeListModel &m) { return m.insertBefore(6, x); }, 6,
                  "Ch0() A(Ch0) A1(A) B(Ch0) Ch1() C(Ch1) x()"},
        Placement{"addAfterA", [](TreeListModel &m) { return m.insertAfter(1, x); }, 3,
                  "Ch0() A(Ch0) A1(A) x(Ch0) B(Ch0) Ch1() C(Ch1)"},
        Placement{"addAfterLast", [](TreeListModel &m) { return m.insertAfter(5, x); }, 6,
                  "Ch0() A(Ch0) A1(A) B(Ch0) Ch1() C(Ch1) x(Ch1)"},
        Placement{"removeA", [](TreeListModel &m) { return m.removeSubtree(1) ? -1 : -2; }, -1,
                  "Ch0() B(Ch0) Ch1() C(Ch1)"},
        Placement{"outOfRange",
                  [](TreeListModel &m) {
                      // Rows 0 to 5 exist, so 6 and -1 lie just outside at either end.
                      const bool removed = m.removeSubtree(6) || m.removeSubtree(-1);
                      // insertBefore is tried with 7 because 6, the size, is a valid place for it.
                      // appendChild is not tried with -1, which means the top level there.
                      if (m.appendChild(6, x) != -1 || m.insertBefore(7, x) != -1 || m.insertBefore(-1, x) != -1
                          || m.insertAfter(6, x) != -1 || removed)
                          return -2;
                      return -1;
                  },
                  -1, "Ch0() A(Ch0) A1(A) B(Ch0) Ch1() C(Ch1)"}),
    [](const ::testing::TestParamInfo<Placement> &info) { return std::string(info.param.name); });

// The Knowledge Tree adds a card's row after the card was numbered c in its
// chapter; each mode must put the row at c under the card's parent.
TEST(TreeListModel, KnowledgeTreeInsertModesPutTheRowAtItsNumber)
{
    // Here c is the row number the new row must get, and reference is the row it is placed
    // against. Only mode 1 reads reference; the other modes work from c or c - 1.
    struct Case
    {
        int mode, reference, c;
        const char *parent;
    } cases[] = {
        {0, 1, 2, "A"},   // first child of A, which has children
        {0, 3, 4, "B"},   // first child of B, which has none
        {1, 1, 3, "Ch0"}, // next sibling of A, after its subtree
        {-1, 3, 3, "Ch0"}, // before B
        {-1, 2, 2, "A"},  // before A1
        {2, 6, 7, "Ch2"}, // first card of a new chapter
    };
    for (const Case &k : cases) {
        TreeListModel m;
        fillStandardTree(m);
        if (k.mode == 2)
            m.appendChild(-1, QStringLiteral("Ch2"));
        // The row just above the new one. In modes 0 and 2 it is also the parent.
        const int d = k.c - 1;
        switch (k.mode) {
        case 0:
            // With children present, inserting before the first child takes over that child's
            // parent: for c = 2 the new row goes before A1 and under A. B has no children, and row
            // 4 after it is Ch1, so inserting before 4 would give a top-level row; appending to B
            // gives row 4 with the right parent.
            if (m.childCountOf(d) != 0)
                m.insertBefore(k.c, x);
            else
                m.appendChild(d, x);
            break;
        case 1: m.insertAfter(k.reference, x); break;
        case 2: m.appendChild(d, x); break;
        case -1: m.insertBefore(k.c, x); break;
        }
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " c " << k.c);
        EXPECT_EQ(m.text(k.c), x);
        EXPECT_EQ(m.text(m.parentOf(k.c)), QString::fromUtf8(k.parent));
        EXPECT_EQ(m.lastAdded(), k.c);
    }
}

TEST(TreeListModel, ChildCountsAndParentsOfTopLevelRows)
{
    TreeListModel m;
    fillStandardTree(m);
    // Direct children only: A1 is under Ch0 too, but one level further down.
    EXPECT_EQ(m.childCountOf(0), 2);
    EXPECT_EQ(m.childCountOf(1), 1);
    EXPECT_EQ(m.childCountOf(2), 0);
    EXPECT_EQ(m.childCountOf(9), 0);
    EXPECT_EQ(m.parentOf(0), -1);
    EXPECT_EQ(m.parentOf(4), -1);
    // Row 6 does not exist, yet it gives the same -1 as a top-level row, so -1 alone does not
    // prove that a row is there.
    EXPECT_EQ(m.parentOf(6), -1);
    // The row added last keeps its identity while others move around it.
    m.appendChild(1, x);
    m.insertBefore(0, QStringLiteral("first"));
    EXPECT_EQ(m.lastAdded(), 0);
    // Row 3 is A1 by now, since "first" pushed everything down by one. The new row becomes 4, and
    // 3 once "first" is gone.
    const int added = m.appendChild(3, x);
    ASSERT_TRUE(m.removeSubtree(0)); // the row "first", above it
    EXPECT_EQ(m.lastAdded(), added - 1);
    // Removing the parent takes the last added row with it, and lastAdded then falls back to -1
    // instead of pointing at whatever row moved up.
    m.removeSubtree(m.parentOf(m.lastAdded()));
    EXPECT_EQ(m.lastAdded(), -1);
}

TEST(TreeListModel, SelectionIsOrderedAndTravelsWithItsRows)
{
    TreeListModel m;
    for (int i = 0; i < 8; ++i)
        m.appendChild(-1, QString::number(i));
    // Set out of order and with two rows that do not exist: 99 and -1 must be ignored, and
    // selectedAt must still answer in row order.
    for (int row : {5, 1, 3, 99, -1})
        m.setSelectedFlag(row, true);
    EXPECT_EQ(m.selectedCount(), 3);
    EXPECT_EQ(m.selectedAt(0), 1);
    EXPECT_EQ(m.selectedAt(1), 3);
    EXPECT_EQ(m.selectedAt(2), 5);
    EXPECT_EQ(m.selectedAt(3), -1);
    EXPECT_EQ(m.selectedAt(-1), -1);

    m.insertBefore(0, x); // every selected row moves down by one
    EXPECT_EQ(m.selectedAt(0), 2);
    EXPECT_EQ(m.selectedAt(2), 6);
    EXPECT_EQ(m.text(m.selectedAt(0)), QStringLiteral("1"));

    // The selection was 2, 4 and 6 after the insertion. Row 4 leaves it, and 6 moves up to 5.
    m.removeSubtree(4); // the row "3", selected
    EXPECT_EQ(m.selectedCount(), 2);
    EXPECT_EQ(m.selectedAt(1), 5);

    m.clear();
    EXPECT_EQ(m.size(), 0);
    EXPECT_EQ(m.selectedCount(), 0);
    EXPECT_EQ(m.selectedAt(0), -1);
}

TEST(TreeListModel, CellsFillColumnsOneToN)
{
    TreeListModel m;
    // Column 0 is the row text, so fourteen columns hold thirteen cells, with cells[k - 1] in
    // column k.
    m.setColumns(14);
    QStringList cells;
    for (int k = 1; k <= 13; ++k)
        cells << QStringLiteral("c%1").arg(k);
    cells[1] = QStringLiteral("x^2 & y<3\r\nline two");
    const int row = m.appendChild(-1, QString(), cells);
    EXPECT_EQ(m.cell(row, 0), QString());
    for (int k = 1; k <= 13; ++k)
        EXPECT_EQ(m.cell(row, k), cells[k - 1]) << k;
    EXPECT_EQ(m.cell(row, 14), QString());
    EXPECT_EQ(m.cell(row, -1), QString());

    // What the view shows stays on one line; the stored text is untouched.
    EXPECT_EQ(m.data(m.indexOfRow(row, 2)).toString(), QStringLiteral("x^2 & y<3 line two"));
    EXPECT_EQ(m.data(m.indexOfRow(row, 2), Qt::EditRole).toString(), cells[1]);

    m.setCell(row, 13, QStringLiteral("new"));
    m.setCell(row, 14, QStringLiteral("ignored"));
    EXPECT_EQ(m.cell(row, 13), QStringLiteral("new"));

    // Cells past the columns are dropped, not kept out of sight.
    const int wide = m.appendChild(-1, QString(), cells + QStringList{QStringLiteral("14th")});
    // Checked through the export because cell() gives an empty text past the last column and so
    // could not tell a dropped cell from a hidden one.
    EXPECT_EQ(m.exportRows()[std::size_t(wide)].cells.size(), 13);
}

TEST(TreeListModel, TextCompareIsDigitAwareAndCaseInsensitive)
{
    // Runs of digits compare by value, so T9 comes before T10 and T010 equals T10. The
    // twenty-digit number does not fit in 64 bits and must still come out larger than 1.
    struct Case
    {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"T9", "T10", -1},  {"T13", "T11", 1}, {"t10", "T10", 0},  {"T010", "T10", 0}, {"apple", "Banana", -1},
        {"", "a", -1},      {"x2y", "x2z", -1}, {"10", "9", 1},     {"a", "a1", -1},    {"99999999999999999999", "1", 1},
    };
    for (const Case &k : cases) {
        const int c = TreeListModel::compareText(QString::fromUtf8(k.a), QString::fromUtf8(k.b));
        // Reduces the result to -1, 0 or 1, since only its sign matters. The swapped call must
        // give the opposite sign, which sorting needs for a consistent order.
        EXPECT_EQ((c > 0) - (c < 0), k.sign) << k.a << " vs " << k.b;
        const int r = TreeListModel::compareText(QString::fromUtf8(k.b), QString::fromUtf8(k.a));
        EXPECT_EQ((r > 0) - (r < 0), -k.sign) << k.b << " vs " << k.a;
    }
}

TEST(TreeListModel, SortIsStableAndKeepsSubtrees)
{
    TreeListModel m;
    m.setColumns(3);
    const auto add = [&](const char *key, const char *name) {
        return m.appendChild(-1, QString::fromUtf8(name), {QString::fromUtf8(key)});
    };
    add("T13", "a");
    const int b = add("T2", "b");
    m.appendChild(b, QStringLiteral("b-child"));
    add("t10", "c");
    add("T2", "d");
    add("T11", "e");

    // b and d share the key T2 and keep their order, and b-child stays behind b although it has no
    // key of its own.
    m.sortTopLevel(1, true);
    EXPECT_EQ(describe(m), QStringLiteral("b() b-child(b) d() c() e() a()"));
    // Descending is not the ascending list reversed: b still comes before d, because equal keys
    // keep their order in this direction too.
    m.sortTopLevel(1, false);
    EXPECT_EQ(describe(m), QStringLiteral("a() e() c() b() b-child(b) d()"));
    m.sortTopLevel(0, true);
    EXPECT_EQ(describe(m), QStringLiteral("a() b() b-child(b) c() d() e()"));
}

// Rows are given by name, several separated by a space, which works because the names in the
// standard tree are unique.
struct Move
{
    const char *selected;
    const char *target;
    DropMark mark;
    const char *after; // nullptr: refused, rows unchanged
};

class MoveTest : public ::testing::TestWithParam<Move>
{};

TEST_P(MoveTest, SelectedRowsMoveWithTheirSubtrees)
{
    TreeListModel m;
    fillStandardTree(m);
    const Move &mv = GetParam();
    for (const QString &name : QString::fromUtf8(mv.selected).split(u' '))
        m.setSelectedFlag(rowNamed(m, name), true);
    const int target = rowNamed(m, QString::fromUtf8(mv.target));
    const bool moved = m.moveSelected(target, mv.mark);
    EXPECT_EQ(moved, mv.after != nullptr);
    EXPECT_EQ(describe(m), mv.after ? QString::fromUtf8(mv.after) : kStandard);
    // The moved rows are still the selected ones.
    QStringList selected;
    for (int i = 0; i < m.selectedCount(); ++i)
        selected << m.text(m.selectedAt(i));
    // Compares the number only. For "A A1" it must stay 2, although A1 travels inside A and is not
    // moved by itself.
    EXPECT_EQ(selected.size(), QString::fromUtf8(mv.selected).split(u' ').size());
}

// Above and Below give the moved rows the target's parent, Onto makes them its last children, and
// several rows keep their flat order: B and C dropped above A1 become rows 2 and 3 under A. When A
// and A1 are both selected, A1 stays under A. A drop on a moved row or inside its subtree is
// refused, as with A onto A1, since A would end up beneath itself.
INSTANTIATE_TEST_SUITE_P(
    TreeListModel, MoveTest,
    ::testing::Values(Move{"B", "A", DropMark::Above, "Ch0() B(Ch0) A(Ch0) A1(A) Ch1() C(Ch1)"},
                      Move{"A", "C", DropMark::Below, "Ch0() B(Ch0) Ch1() C(Ch1) A(Ch1) A1(A)"},
                      Move{"A1 B", "C", DropMark::Onto, "Ch0() A(Ch0) Ch1() C(Ch1) A1(C) B(C)"},
                      Move{"A A1", "Ch1", DropMark::Onto, "Ch0() B(Ch0) Ch1() C(Ch1) A(Ch1) A1(A)"},
                      Move{"B C", "A1", DropMark::Above, "Ch0() A(Ch0) B(A) C(A) A1(A) Ch1()"},
                      Move{"A", "A1", DropMark::Onto, nullptr}, Move{"A", "A", DropMark::Below, nullptr},
                      Move{"Ch0", "C", DropMark::Above, "Ch1() Ch0(Ch1) A(Ch0) A1(A) B(Ch0) C(Ch1)"}));

TEST(TreeListModel, MovedRowsKeepTheirDataAndFlags)
{
    TreeListModel m;
    fillStandardTree(m);
    m.setRowData(1, QStringLiteral("uid-A"));
    m.setExpandedFlag(1, true);
    m.setSelectedFlag(1, true);
    ASSERT_TRUE(m.moveSelected(5, DropMark::Onto));
    // Looked up again because the move renumbers the rows: A was row 1 and is now row 4, right
    // below C at 3.
    const int a = rowNamed(m, QStringLiteral("A"));
    EXPECT_EQ(m.rowData(a), QStringLiteral("uid-A"));
    EXPECT_TRUE(m.isExpanded(a));
    EXPECT_TRUE(m.isSelected(a));
    EXPECT_TRUE(m.isExpanded(rowNamed(m, QStringLiteral("C")))); // opened to show what was dropped
    EXPECT_FALSE(m.moveSelected(-1, DropMark::Onto));
    // A is still selected, and dropping it onto Ch0 would be a valid move, so the selection must
    // be emptied for the refusal to show anything.
    m.setAllSelectedFlags(false);
    EXPECT_FALSE(m.moveSelected(0, DropMark::Onto)); // nothing selected
}

// A row's parent must be -1, the row just before it or an ancestor of that row. In {-1, 0, 1, 0,
// 2} row 3 goes back to parent 0, which closes the subtrees of rows 1 and 2, so row 4 can no
// longer name 2. Going up several levels at once is fine.
TEST(TreeListModel, ImportTakesOnlyAValidPreOrder)
{
    const auto rows = [](std::initializer_list<int> parents) {
        TreeListRows out;
        for (int p : parents)
            out.push_back(TreeListRow{p, QStringLiteral("r%1").arg(out.size()), {}, {}, false});
        return out;
    };
    struct Case
    {
        std::initializer_list<int> parents;
        bool valid;
    } cases[] = {
        {{}, true},
        {{-1, 0, 1, 0, -1, 4}, true},
        {{-1, 0, 1, 2, 1, 0}, true},
        {{0}, false},          // its own parent
        {{-1, 2, -1}, false},  // a later row
        {{-1, 0, 1, 0, 2}, false}, // a row whose subtree has closed
        {{-1, -2}, false},
    };
    for (const Case &k : cases) {
        TreeListModel m;
        fillStandardTree(m);
        // A refused import must keep this selection along with the rows, while an accepted one,
        // even of no rows, clears it.
        m.setSelectedFlag(2, true);
        QString error;
        const TreeListRows input = rows(k.parents);
        EXPECT_EQ(m.importRows(input, &error), k.valid);
        if (!k.valid) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(describe(m), kStandard);
            EXPECT_EQ(m.selectedCount(), 1);
            continue;
        }
        ASSERT_EQ(std::size_t(m.size()), input.size());
        EXPECT_EQ(m.selectedCount(), 0);
        const TreeListRows back = m.exportRows();
        for (std::size_t i = 0; i < input.size(); ++i)
            EXPECT_EQ(back[i].parent, input[i].parent);
    }
}

TEST(TreeListModel, ImportRefusesChainsDeeperThanTheViewCanLayOut)
{
    for (int depth : {TreeListModel::kMaxDepth, TreeListModel::kMaxDepth + 1}) {
        TreeListRows chain(static_cast<std::size_t>(depth));
        for (int i = 0; i < depth; ++i)
            chain[std::size_t(i)].parent = i - 1;
        // Makes the accepted case one row longer than kMaxDepth, so a limit on the number of rows
        // instead of the depth would fail here.
        chain.push_back(TreeListRow{}); // and back to the top
        TreeListModel m;
        QString error;
        EXPECT_EQ(m.importRows(chain, &error), depth == TreeListModel::kMaxDepth) << depth;
        EXPECT_EQ(error.isEmpty(), depth == TreeListModel::kMaxDepth);
    }
}

// Every loop over rows stays linear: a chain as deep as it is long, and a
// wide flat list, both far past what a learner keeps.
TEST(TreeListModel, LargeTreesStayLinear)
{
    constexpr int kRows = 200000;
    // Must be created before the models, so that the steps of both trees count towards the one
    // limit at the end.
    const platform::WorkCountScope work;
    {
        TreeListModel m;
        for (int i = 0; i < kRows; ++i)
            ASSERT_EQ(m.appendChild(i - 1, x), i);
        EXPECT_EQ(m.parentOf(kRows - 1), kRows - 2);
        m.setSelectedFlag(kRows / 2, true);
        EXPECT_EQ(m.insertAfter(kRows - 1, x), kRows);
        // Row 100000 goes to the top with everything below it, including the row just inserted. It
        // becomes row 0 and its 100000 descendants become rows 1 to 100000, which the removal of
        // row 1 then takes out together.
        EXPECT_TRUE(m.moveSelected(0, DropMark::Above));
        EXPECT_EQ(m.exportRows().size(), std::size_t(kRows + 1));
        EXPECT_TRUE(m.removeSubtree(1)); // most of the chain at once
    } // and the rest torn down without recursion

    TreeListModel flat;
    flat.setColumns(2);
    // Makes 2000 groups of one top-level row and 99 children; row 250, for example, goes under row
    // 200. The keys fall as the rows rise, so the ascending sort has to reverse all the groups.
    for (int i = 0; i < kRows; ++i)
        flat.appendChild(i % 100 == 0 ? -1 : (i / 100) * 100, QString(), {QString::number(kRows - i)});
    ASSERT_EQ(flat.size(), kRows);
    flat.setAllSelectedFlags(true);
    long long sum = 0;
    for (int i = 0; i < flat.selectedCount(); ++i)
        sum += flat.selectedAt(i);
    // Adds up to 0 + 1 + ... + 199999 = 19999900000 if each row is selected once. That is too
    // large for 32 bits, hence the cast before multiplying.
    EXPECT_EQ(sum, (long long)kRows * (kRows - 1) / 2);
    flat.sortTopLevel(1, true);
    for (int i = 0; i < kRows; ++i)
        flat.setSelectedFlag(i, i % 2 == 1); // children only: the top-level rows are even
    // The target is an even row and its parent is a top-level row, so neither is selected and the
    // drop is allowed. It moves 100000 separate rows, the case where one walk for each would be
    // costly.
    EXPECT_TRUE(flat.moveSelected(kRows - 2, DropMark::Below));
    EXPECT_EQ(flat.size(), kRows);
    // Some twenty walks over all rows in all; one walk per added, selected or
    // moved row is tens of billions of steps.
    EXPECT_LE(work.steps(), 64u * kRows) << "a loop over the rows is not linear";
}

} // namespace
