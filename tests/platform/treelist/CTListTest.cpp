/*
 * Drives the list with synthesised mouse, key and drag events and checks that its rows, its tree
 * view and its signals stay in agreement. Rows are addressed by one flat number that counts down
 * the whole tree, parents before children, including rows under collapsed parents. Many signals
 * carry a bool reference through which a connected handler cancels an edit, consumes a key or
 * refuses a drag, so the handlers must run directly inside the emitting call. Most tests start
 * from a small expanded tree in a shown window, because focus, row rectangles and mouse positions
 * depend on one.
 */
#include "platform/system/WorkCount.h"
#include "platform/treelist/CTList.h"
#include "platform/treelist/TreeListView.h"
#include "platform/treelist/VirtualKeys.h"
#include "tests/support/ChapterTreeRows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <memory>

using platform::CTList;
using platform::TreeListView;

namespace {

// A shown, active list: Ch0 { A { A1 }, B }, Ch1 { C }, everything expanded.
class ListFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.resize(400, 300);
        fill();
        show(list);
    }

    // Gives the row numbers used throughout: Ch0 is 0, A 1, A1 2, B 3, Ch1 4 and C 5. It clears
    // first, so a test can call it again to start over.
    void fill()
    {
        list.clear();
        const int ch0 = list.addRow(QStringLiteral("Ch0"));
        const int a = list.addRow(QStringLiteral("A"), ch0);
        list.addRow(QStringLiteral("A1"), a);
        list.addRow(QStringLiteral("B"), ch0);
        const int ch1 = list.addRow(QStringLiteral("Ch1"));
        list.addRow(QStringLiteral("C"), ch1);
        // Rows are expanded only once the tree is complete; the leaves get the flag as well.
        for (int row = 0; row < list.rowCount(); ++row)
            list.setExpanded(row, true);
    }

    // Editing needs the keyboard focus, so the window is activated as well as shown, and waiting
    // for exposure means that the row rectangles are laid out.
    static void show(QWidget &w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }

    // The point is in viewport coordinates, so the mouse events that use it go to list.viewport().
    QPoint centre(int row) const { return list.rowRect(row, CTList::RowPart::Item).center(); }

    // Writes each row as its text with the parent's text in brackets, for example "Ch0() A(Ch0)
    // A1(A)", so one comparison covers both order and nesting.
    QString texts() const
    {
        QStringList out;
        for (int row = 0; row < list.rowCount(); ++row)
            out << QStringLiteral("%1(%2)").arg(list.rowText(row),
                                                list.parentRow(row) < 0 ? QString() : list.rowText(list.parentRow(row)));
        return out.join(u' ');
    }

    CTList list;
};

// An interval-list set-up: four columns, hours and minutes editable.
void fillIntervals(CTList &list, const std::vector<int> &minutes)
{
    // The texts given to addRow start at column 1, and column 0, the tree column, stays empty. The
    // second entry, 80 minutes, becomes index 1, hours 1 and minutes 20.
    list.clear();
    list.setColumns(4);
    list.setHeader(1, QStringLiteral("Interval Index"));
    list.setHeader(2, QStringLiteral("Time Hours"));
    list.setHeader(3, QStringLiteral("Mins"));
    for (std::size_t i = 0; i < minutes.size(); ++i)
        list.addRow(QStringList{QString::number(i), QString::number(minutes[i] / 60), QString::number(minutes[i] % 60)});
}

TEST_F(ListFixture, DoubleClickSelectsTheRowAndFiresOnce)
{
    // A double click is made of several presses and releases, and together they must give one
    // signal.
    QSignalSpy spy(&list, &CTList::rowDoubleClicked);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre(3));
    EXPECT_EQ(spy.count(), 1);
    ASSERT_EQ(list.selectedCount(), 1);
    EXPECT_EQ(list.selectedRow(0), 3);

    // Off the rows: nothing to open.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, 290));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(ListFixture, EnterCommitsAndEscapeCancels)
{
    QStringList accepting;
    int committed = 0;
    // This signal comes before the text is stored and its last argument can cancel; editCommitted
    // comes only after the text is taken.
    QObject::connect(&list, &CTList::editAccepting, [&](int row, int column, const QString &text, bool &) {
        accepting << QStringLiteral("%1/%2/%3").arg(row).arg(column).arg(text);
    });
    QObject::connect(&list, &CTList::editCommitted, [&](int, int) { ++committed; });

    ASSERT_TRUE(list.beginEdit(3));
    ASSERT_TRUE(list.editor()->isVisible());
    EXPECT_EQ(list.editor()->selectedText(), QStringLiteral("B")); // typing replaces the old text
    QTest::keyClicks(list.editor(), QStringLiteral("Beta"));
    QTest::keyClick(list.editor(), Qt::Key_Return);
    EXPECT_FALSE(list.isEditing());
    EXPECT_EQ(list.rowText(3), QStringLiteral("Beta"));
    EXPECT_EQ(accepting, QStringList{QStringLiteral("3/0/Beta")});
    EXPECT_EQ(committed, 1);

    ASSERT_TRUE(list.beginEdit(3));
    QTest::keyClicks(list.editor(), QStringLiteral("Gamma"));
    QTest::keyClick(list.editor(), Qt::Key_Escape);
    EXPECT_FALSE(list.isEditing());
    EXPECT_FALSE(list.editor()->isVisible());
    EXPECT_EQ(list.rowText(3), QStringLiteral("Beta"));
    // Both counts still stand at one from the first edit, so Escape asks no handler at all.
    EXPECT_EQ(accepting.size(), 1);
    EXPECT_EQ(committed, 1);
}

TEST_F(ListFixture, LosingTheFocusCommits)
{
    // The second field sits inside the list, so the focus moves within one active window and only
    // the editor loses it.
    QLineEdit other(&list);
    other.move(0, 280);
    other.show();
    ASSERT_TRUE(list.beginEdit(5));
    ASSERT_TRUE(list.editor()->hasFocus());
    QTest::keyClicks(list.editor(), QStringLiteral("Cee"));
    other.setFocus(Qt::MouseFocusReason);
    // The edit is over as soon as setFocus returns, with no event loop run in between. The events
    // processed next must not undo the result.
    EXPECT_FALSE(list.isEditing());
    QApplication::processEvents();
    EXPECT_EQ(list.rowText(5), QStringLiteral("Cee"));
}

// A window torn down while its list is being edited runs no edit handler.
TEST(CTListEditing, DestroyingTheWindowWhileEditingCommitsNothing)
{
    // The counter lives outside the block because the handler refers to it while the window is
    // being destroyed.
    int accepting = 0;
    {
        auto window = std::make_unique<QWidget>();
        // The window owns the list and deletes it along with its other children, while the editor
        // still holds typed text.
        auto *list = new CTList(window.get());
        list->resize(300, 200);
        list->addRow(QStringLiteral("row"));
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QObject::connect(list, &CTList::editAccepting, [&](int, int, const QString &, bool &) { ++accepting; });
        ASSERT_TRUE(list->beginEdit(0));
        QTest::keyClicks(list->editor(), QStringLiteral("typed"));
    }
    QApplication::processEvents();
    EXPECT_EQ(accepting, 0);
}

TEST_F(ListFixture, CancelInEditAcceptingKeepsTheOldText)
{
    int committed = 0;
    // The typed "A & B" trips the first test, so the edit is cancelled and editCommitted must not
    // follow.
    QObject::connect(&list, &CTList::editAccepting, [](int, int, const QString &text, bool &cancel) {
        cancel = text.contains(u'&') || text.contains(u'<');
    });
    QObject::connect(&list, &CTList::editCommitted, [&](int, int) { ++committed; });
    ASSERT_TRUE(list.beginEdit(1));
    QTest::keyClicks(list.editor(), QStringLiteral("A & B"));
    QTest::keyClick(list.editor(), Qt::Key_Enter);
    EXPECT_EQ(list.rowText(1), QStringLiteral("A"));
    EXPECT_EQ(committed, 0);
}

TEST_F(ListFixture, ClearWhileEditingEndsTheEditQuietly)
{
    int accepting = 0;
    QObject::connect(&list, &CTList::editAccepting, [&](int, int, const QString &, bool &) { ++accepting; });
    ASSERT_TRUE(list.beginEdit(2));
    list.clear();
    EXPECT_FALSE(list.isEditing());
    EXPECT_FALSE(list.editor()->isVisible());
    EXPECT_EQ(list.rowCount(), 0);
    // A late request to commit must find no edit open, since the row it belonged to is gone.
    list.endEdit(true);
    EXPECT_EQ(accepting, 0);
    EXPECT_FALSE(list.beginEdit(0));
}

// The interval list reads its table back and refills the list from inside
// the commit; two edits in a row give the entry the learner typed.
TEST(CTListEditing, RefillFromInsideEditCommitted)
{
    CTList list;
    list.resize(400, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Minutes per row, shown as 1:00, 1:20 and 5:00.
    std::vector<int> table{60, 80, 300};
    fillIntervals(list, table);
    int refills = 0;
    // The handler throws away every row, including the edited one, while the list is still inside
    // its commit. The list may therefore not rely on the old row once the signal has been sent.
    QObject::connect(&list, &CTList::editCommitted, [&](int, int) {
        for (int i = 0; i < list.rowCount(); ++i)
            table[std::size_t(i)] = list.cellText(i, 2).toInt() * 60 + list.cellText(i, 3).toInt();
        fillIntervals(list, table);
        ++refills;
    });

    // The click makes the hours column current, and beginEdit without a column then edits that
    // one.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.view()->visualRect(list.model().indexOfRow(1, 2)).center());
    EXPECT_EQ(list.currentColumn(), 2);
    ASSERT_TRUE(list.beginEdit(1));
    QTest::keyClicks(list.editor(), QStringLiteral("2"));
    QTest::keyClick(list.editor(), Qt::Key_Return);
    ASSERT_TRUE(list.beginEdit(1, 3));
    QTest::keyClicks(list.editor(), QStringLiteral("5"));
    QTest::keyClick(list.editor(), Qt::Key_Return);
    EXPECT_EQ(refills, 2);
    // Row 1 goes from 80 to 140 when its hours become 2, since the 20 minutes stay, and then to
    // 125 when the minutes become 5.
    EXPECT_EQ(table[1], 125);

    // Starting the next edit while one is open commits it first; the refill
    // that follows leaves the new edit on the same row of the new rows.
    ASSERT_TRUE(list.beginEdit(2, 2));
    QTest::keyClicks(list.editor(), QStringLiteral("1"));
    ASSERT_TRUE(list.beginEdit(2, 3));
    EXPECT_EQ(refills, 3);
    // The commit has already turned 5:00 into 1:00, so the new editor shows the refilled minutes,
    // 0. Typing 30 then gives 1:30, which is 90.
    EXPECT_EQ(list.editor()->text(), QStringLiteral("0"));
    QTest::keyClicks(list.editor(), QStringLiteral("30"));
    QTest::keyClick(list.editor(), Qt::Key_Return);
    EXPECT_EQ(refills, 4);
    EXPECT_EQ(table[2], 90);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.cellText(1, 2), QStringLiteral("2"));
    EXPECT_EQ(list.cellText(1, 3), QStringLiteral("5"));
    EXPECT_FALSE(list.isEditing());
    QApplication::processEvents(); // nothing left behind to crash on
}

TEST_F(ListFixture, KeysArriveAsVirtualKeyCodesWithShiftBits)
{
    std::vector<std::pair<int, int>> keys;
    // The handler reads this flag at every key, so the test can switch between consuming and
    // passing on without reconnecting.
    bool consume = false;
    QObject::connect(&list, &CTList::keyPressed, [&](int vk, int shift, bool &consumed) {
        keys.emplace_back(vk, shift);
        consumed = consume;
    });
    // The codes are Windows virtual key codes, and the shift value adds 1 for Shift, 2 for Control
    // and 4 for Alt, so Control with Shift gives 3. The keypad modifier adds no bit but selects
    // another code for a digit: 7 is 103 on the keypad and 55 on the main keys.
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int vk, shift;
    } cases[] = {
        {Qt::Key_A, Qt::ControlModifier, 65, 2},        {Qt::Key_Z, Qt::NoModifier, 90, 0},
        {Qt::Key_Delete, Qt::ShiftModifier, 46, 1},     {Qt::Key_Return, Qt::NoModifier, 13, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, 13, 0},     {Qt::Key_Escape, Qt::NoModifier, 27, 0},
        {Qt::Key_F, Qt::AltModifier, 70, 4},            {Qt::Key_Shift, Qt::ShiftModifier, 16, 1},
        {Qt::Key_Control, Qt::ControlModifier, 17, 2},  {Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier, 53, 3},
        {Qt::Key_F2, Qt::NoModifier, 113, 0},           {Qt::Key_7, Qt::KeypadModifier, 103, 0},
        {Qt::Key_7, Qt::NoModifier, 55, 0},
    };
    for (const Case &k : cases) {
        keys.clear();
        QTest::keyPress(list.view(), k.key, k.modifiers); // after a press of each modifier
        ASSERT_FALSE(keys.empty()) << k.vk;
        // With modifiers set, QTest presses those keys first and each press is reported too, so
        // the key under test is the last entry.
        EXPECT_EQ(keys.back(), std::make_pair(k.vk, k.shift));
    }

    // A consumed key never reaches the view's own navigation.
    list.view()->setCurrentIndex(list.model().indexOfRow(0));
    consume = true;
    QTest::keyClick(list.view(), Qt::Key_Down);
    EXPECT_EQ(list.model().rowOfIndex(list.view()->currentIndex()), 0);
    consume = false;
    QTest::keyClick(list.view(), Qt::Key_Down);
    EXPECT_EQ(list.model().rowOfIndex(list.view()->currentIndex()), 1);
}

TEST_F(ListFixture, TheKeyThatStartsEditingIsNotTyped)
{
    QObject::connect(&list, &CTList::keyPressed, [&](int vk, int, bool &) {
        // The handler leaves the consumed flag alone, so this also shows that the list itself
        // keeps the starting key out of the editor.
        if (platform::vk::startsEdit(vk))
            list.beginEdit(list.selectedRow(0));
    });
    list.setSelected(5, true);
    QTest::keyClick(list.view(), Qt::Key_X);
    ASSERT_TRUE(list.isEditing());
    EXPECT_EQ(list.editor()->text(), QStringLiteral("C"));
    EXPECT_EQ(list.selectedRow(0), 5); // no keyboard search moved the selection
}

// A list of numbers types the starting key into the edit: "-" opens the
// edit and stays its first character. Keys that type nothing add nothing.
TEST_F(ListFixture, AListCanTypeTheKeyThatStartsEditing)
{
    QObject::connect(&list, &CTList::keyPressed, [&](int vk, int, bool &consumed) {
        // The open edit is checked first so that a key arriving during it does not begin another
        // one. Consuming the key only when the edit started leaves other keys to the view.
        if (platform::vk::startsEdit(vk) && !list.isEditing())
            consumed = list.beginEdit(list.selectedRow(0));
    });
    list.setStartingKeyTyped(true);
    list.setSelected(5, true);
    QTest::keyClick(list.view(), Qt::Key_Minus);
    ASSERT_TRUE(list.isEditing());
    QTest::keyClicks(list.editor(), QStringLiteral("5"));
    // The minus replaced the selected old text and left nothing selected, or the 5 would have
    // replaced it in turn.
    EXPECT_EQ(list.editor()->text(), QStringLiteral("-5"));
    // Dropping the edit leaves the row at "C", which the next edit shows. Backspace opens that
    // edit but must not delete the selected text.
    list.endEdit(false);
    QTest::keyClick(list.view(), Qt::Key_Backspace);
    ASSERT_TRUE(list.isEditing());
    EXPECT_EQ(list.editor()->text(), QStringLiteral("C"));
}

TEST(VirtualKeys, EditStartsOnTypingKeysOnly)
{
    using namespace platform::vk;
    // Anything not known as a navigation, modifier or function key counts as typing, even code 0.
    for (int code : {65, 90, 48, Space, Back, Delete, 186, 0})
        EXPECT_TRUE(startsEdit(code)) << code;
    for (int code : {Tab, Return, Shift, Control, Menu, Escape, Prior, Next, End, Home, Left, Up, Right, Down, F1, 123,
                     F24, LWin, Capital})
        EXPECT_FALSE(startsEdit(code)) << code;
    // Each button has a bit of its own, so these are not running numbers: the middle one is 4, not
    // 3.
    EXPECT_EQ(button(Qt::LeftButton), 1);
    EXPECT_EQ(button(Qt::RightButton), 2);
    EXPECT_EQ(button(Qt::MiddleButton), 4);
}

TEST_F(ListFixture, MouseSelectionReachesTheModel)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre(1));
    EXPECT_EQ(list.selectedCount(), 1);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(5));
    ASSERT_EQ(list.selectedCount(), 2);
    EXPECT_EQ(list.selectedRow(0), 1);
    EXPECT_EQ(list.selectedRow(1), 5);
    // The plain click drops the earlier selection and sets the anchor from which the Shift click
    // extends.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre(1));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(3));
    EXPECT_EQ(list.selectedCount(), 3); // rows 1..3
    EXPECT_EQ(list.view()->selectionModel()->selectedRows().size(), 3);

    // Programmatic selection shows in the view, and clearing clears both.
    list.clearSelection();
    list.setSelected(4, true);
    EXPECT_TRUE(list.view()->selectionModel()->isSelected(list.model().indexOfRow(4)));
    EXPECT_EQ(list.view()->selectionModel()->selectedRows().size(), 1);
    list.clearSelection();
    EXPECT_TRUE(list.view()->selectionModel()->selectedRows().isEmpty());

    // Select all includes rows under collapsed parents.
    list.setExpanded(1, false);
    list.selectAll();
    // A1 is hidden under the collapsed A and is counted all the same, in the model and in the
    // view.
    EXPECT_EQ(list.selectedCount(), 6);
    EXPECT_EQ(list.view()->selectionModel()->selectedRows().size(), 6);
}

// Rows added and removed around a selection, as the Knowledge Tree does
// one card at a time, leave model and view agreeing.
TEST_F(ListFixture, SelectionSurvivesSingleInsertsAndRemovals)
{
    list.setSelected(2, true); // A1
    list.setSelected(5, true); // C
    // Row numbers shift with every step. C goes from 5 to 4 here, to 5 with the new first row, to
    // 6 when A2 joins A, and back to 5 when A1 goes. The parent number 2 below already means A,
    // which the insertion moved down from 1.
    list.removeRow(3);         // B
    list.insertRow(0, QStringLiteral("first"));
    list.addRow(QStringLiteral("A2"), 2);
    list.removeRow(3); // A1 itself
    ASSERT_EQ(list.selectedCount(), 1);
    EXPECT_EQ(list.rowText(list.selectedRow(0)), QStringLiteral("C"));
    const QModelIndexList shown = list.view()->selectionModel()->selectedRows();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(list.model().rowOfIndex(shown[0]), list.selectedRow(0));
}

TEST_F(ListFixture, RightClickSelectsTheRowUnderThePointer)
{
    std::vector<std::array<int, 4>> released;
    // Records button, shift bits and position as the signal gives them, the position being in
    // viewport pixels.
    QObject::connect(&list, &CTList::mouseReleased,
            [&](int button, int shift, int x, int y) { released.push_back({button, shift, x, y}); });
    list.setSelected(1, true);
    list.setSelected(3, true);
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, centre(3));
    EXPECT_EQ(list.selectedCount(), 2); // already selected: the selection stays
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, centre(5));
    // Row 5 was not selected, so the right click replaces the whole selection with it.
    ASSERT_EQ(list.selectedCount(), 1);
    EXPECT_EQ(list.selectedRow(0), 5);
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[1], (std::array<int, 4>{2, 0, centre(5).x(), centre(5).y()}));
}

TEST(CTListColumns, HeaderClickHiddenColumnsAndWidths)
{
    CTList list;
    list.resize(600, 200);
    list.setColumns(14);
    for (int k = 1; k < 14; ++k)
        list.setHeader(k, QStringLiteral("H%1").arg(k));
    list.setColumnHidden(2, true);
    list.setColumnWidthTwips(0, 300);
    list.setColumnWidthTwips(1, 1500);
    QStringList cells;
    // These texts begin at column 1, so the number in each text equals its column.
    for (int k = 1; k <= 13; ++k)
        cells << QStringLiteral("v%1").arg(k);
    const int row = list.addRow(cells);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    EXPECT_EQ(list.headerText(3), QStringLiteral("H3"));
    EXPECT_EQ(list.headerText(0), QString());
    EXPECT_EQ(list.cellText(row, 2), QStringLiteral("v2")); // hidden, still readable
    EXPECT_EQ(list.cellText(row, 0), QString());
    EXPECT_TRUE(list.isColumnHidden(2));
    EXPECT_EQ(list.view()->columnWidth(0), 20); // 15 twips to a pixel at 96 DPI
    EXPECT_EQ(list.view()->columnWidth(1), 100);

    QSignalSpy spy(&list, &CTList::headerClicked);
    QHeaderView *header = list.header();
    // The point lies a few pixels inside the section, because a press on the boundary between two
    // sections would start a resize instead of a click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
    ASSERT_EQ(spy.count(), 1);
    // The signal gives the column's own number, 3, although it is only the third visible section,
    // at place 2 counted from zero, with column 2 hidden.
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
}

TEST_F(ListFixture, RowRectIsTheTextPartAndEmptyWhenHidden)
{
    QIcon icon;
    EXPECT_FALSE(CTList::loadIcon(QStringLiteral(":/no/such/bitmap.bmp"), icon));
    // The icon is 17 pixels wide, so the text part must begin at least that far right of the item
    // part, which includes the icon.
    QPixmap pixmap(17, 16);
    pixmap.fill(Qt::red);
    list.setRowIcon(2, QIcon(pixmap));
    const QRect item = list.rowRect(2, CTList::RowPart::Item);
    const QRect text = list.rowRect(2);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_GE(text.left(), item.left() + 17);
    EXPECT_GT(item.left(), list.rowRect(1, CTList::RowPart::Item).left()); // indented under A

    list.setExpanded(1, false);
    // A row hidden by a collapsed parent and a row that does not exist both give an empty
    // rectangle, so callers can test for one thing.
    EXPECT_TRUE(list.rowRect(2).isEmpty());
    EXPECT_TRUE(list.rowRect(99).isEmpty());
}

TEST_F(ListFixture, OutOfRangeCallsAreIgnored)
{
    list.setRowText(99, QStringLiteral("x"));
    list.setRowData(-1, QStringLiteral("x"));
    list.setSelected(99, true);
    list.setExpanded(-5, true);
    list.setCellText(0, 40, QStringLiteral("x"));
    list.setRowIcon(99, QIcon());
    list.setDropMark(7);
    // The drag handlers use marks 1 to 3, and a request for 7 must leave one of these behind.
    EXPECT_EQ(list.dropMark(), 3);
    EXPECT_EQ(list.rowText(99), QString());
    // The same -1 stands for a top-level row, so it does not tell whether a row exists.
    EXPECT_EQ(list.parentRow(99), -1);
    EXPECT_EQ(list.selectedCount(), 0);
    EXPECT_FALSE(list.removeRow(99));
    EXPECT_FALSE(list.beginEdit(99));
    EXPECT_EQ(list.rowCount(), 6);
}

// Drags are synthesised: the view's own payload, moves and a drop.
class DragFixture : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        list.setDragMoveEnabled(true);
        // The Knowledge Tree's rule: above or below when left of the text and
        // on a card row, onto it otherwise; never outside the rows.
        QObject::connect(&list, &CTList::dragMoving, [this](int row, const QPoint &pos, bool &refuse) {
            ++moves;
            // A negative row means that the pointer is over no row.
            if (row < 0) {
                refuse = true;
                return;
            }
            const QRect r = list.rowRect(row);
            // Mark 1 places the dragged rows onto the target, 2 above it and 3 below it.
            int mark = 1;
            if (pos.x() < r.left() && list.parentRow(row) != -1)
                mark = pos.y() < r.top() + r.height() / 2 ? 2 : 3;
            list.setDropMark(mark);
        });
        QObject::connect(&list, &CTList::rowsDropped, [this] { ++drops; });
    }

    // The cast holds only as long as CTList creates its view as a TreeListView, and it is needed
    // to reach makeDragData.
    TreeListView &view() { return *static_cast<TreeListView *>(list.view()); }

    // Enter, move to `pos`, and drop there; gives whether the move was accepted.
    bool dragTo(const QPoint &pos, const QMimeData *data = nullptr)
    {
        // Drag events keep a plain pointer to their data, so the payload must live until the drop
        // has been handled. It is built from the view as it stands, so the caller selects rows
        // first.
        std::unique_ptr<QMimeData> own(view().makeDragData());
        if (!data)
            data = own.get();
        QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(list.viewport(), &enter);
        QDragMoveEvent move(pos, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(list.viewport(), &move);
        // The answer is read before the drop, and the drop is sent even after a refusal, so
        // callers can check that a refused drop changes nothing.
        const bool accepted = move.isAccepted();
        QDropEvent drop(pos, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(list.viewport(), &drop);
        return accepted;
    }

    // Three pixels left of the text the handler picks above or below, and one pixel from the edge
    // keeps the point clearly in its half.
    QPoint leftOfText(int row, bool upper) const
    {
        const QRect r = list.rowRect(row);
        return QPoint(r.left() - 3, upper ? r.top() + 1 : r.bottom() - 1);
    }

    int moves = 0, drops = 0;
};

TEST_F(DragFixture, TheHandlersMarkDecidesThePlacement)
{
    // One drag: the text of the row to select, the target row, the spot on it, and the tree
    // expected afterwards. In the second case A lands below C and brings A1 along; in the third B
    // becomes a child of C.
    struct Case
    {
        const char *selected;
        int target;
        int where; // 0 onto the text, 1 upper half left of it, 2 lower half
        const char *after;
    } cases[] = {
        {"B", 1, 1, "Ch0() B(Ch0) A(Ch0) A1(A) Ch1() C(Ch1)"},
        {"A", 5, 2, "Ch0() B(Ch0) Ch1() C(Ch1) A(Ch1) A1(A)"},
        {"B", 5, 0, "Ch0() A(Ch0) A1(A) Ch1() C(Ch1) B(C)"},
        {"C", 0, 1, "Ch0() A(Ch0) A1(A) B(Ch0) C(Ch0) Ch1()"}, // chapter row: onto, never above
    };
    for (const Case &k : cases) {
        // The case before has moved rows, so the target numbers hold only after a refill. That
        // also clears the old selection.
        fill();
        const QString before = texts();
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.rowText(row) == QString::fromUtf8(k.selected))
                list.setSelected(row, true);
        const QPoint pos = k.where == 0 ? list.rowRect(k.target).center() : leftOfText(k.target, k.where == 1);
        drops = 0;
        EXPECT_TRUE(dragTo(pos)) << k.after;
        EXPECT_EQ(texts(), QString::fromUtf8(k.after)) << before.toStdString();
        EXPECT_EQ(drops, 1);
        // The moved row stays selected under its new number, so it is looked up by text.
        EXPECT_EQ(list.selectedCount(), 1);
        EXPECT_EQ(list.rowText(list.selectedRow(0)), QString::fromUtf8(k.selected));
    }
}

TEST_F(DragFixture, DropsIntoTheOwnSubtreeOrFromOutsideAreRefused)
{
    const QString before = texts();
    list.setSelected(1, true); // A, with A1 under it
    // A1 lies in the subtree being moved, so accepting this would make A a descendant of itself.
    // The handler itself raises no objection here; the refusal comes from the list.
    EXPECT_FALSE(dragTo(list.rowRect(2).center()));
    EXPECT_FALSE(dragTo(list.rowRect(1).center()));
    EXPECT_FALSE(dragTo(QPoint(5, 290))); // below every row: the handler refuses
    // The format name matches the list's own but the bytes do not come from a drag of this list,
    // so the name alone must not be enough.
    QMimeData foreign;
    foreign.setData(QStringLiteral("application/x-quillarbor-treelist-rows"), "forged");
    EXPECT_FALSE(dragTo(list.rowRect(5).center(), &foreign));
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(drops, 0);
}

TEST_F(DragFixture, ARefusedDragNeverStarts)
{
    int starts = 0;
    QObject::connect(&list, &CTList::dragStarting, [&](bool &refuse) {
        ++starts;
        refuse = true;
    });
    const QPoint from = centre(3);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 3; ++step) {
        // The pointer moves by two, four and six times the start distance, so each step alone
        // would be enough to begin a drag. The single start counted below shows that a refusal
        // holds until the button is released.
        const QPoint to = from + QPoint(0, step * QApplication::startDragDistance() * 2);
        QMouseEvent move(QEvent::MouseMove, to, list.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(list.viewport(), &move);
    }
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, from);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(drops, 0);
}

// The deepest tree a row file may hold, every row expanded, lays out and
// paints (the view recurses once per level).
TEST(CTListBatching, TheDeepestImportedTreeShows)
{
    CTList list;
    list.resize(300, 300);
    platform::TreeListRows chain(static_cast<std::size_t>(platform::TreeListModel::kMaxDepth));
    for (std::size_t i = 0; i < chain.size(); ++i) {
        // Each row hangs under the one before it, and the first gets parent -1, which makes it top
        // level.
        chain[i].parent = int(i) - 1;
        chain[i].expanded = true;
    }
    ASSERT_TRUE(list.importRows(chain));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.view()->scrollToBottom();
    list.grab();
    // The last row has no children and so nothing to open; the one before it is the deepest that
    // can be expanded.
    EXPECT_TRUE(list.view()->isExpanded(list.model().indexOfRow(int(chain.size()) - 2)));

    // Rows added below it by the program, expanded by flag, by call and by
    // "*", open no further than that depth.
    int parent = int(chain.size()) - 1;
    for (int i = 0; i < platform::TreeListModel::kMaxDepth * 2; ++i) {
        parent = list.addRow(QStringLiteral("deeper"), parent);
        list.setExpanded(parent, true);
    }
    list.view()->setCurrentIndex(list.model().indexOfRow(0));
    // In a QTreeView the asterisk expands everything below the current row, which is why row 0 is
    // made current first.
    QTest::keyClick(list.view(), Qt::Key_Asterisk);
    // Switching redraw off and on resets the view, which then applies the stored flags again and
    // must keep to the depth limit there too.
    list.setRedraw(false);
    list.setRedraw(true);
    list.grab();
    const int last = list.rowCount() - 1;
    EXPECT_TRUE(list.isExpanded(last)); // the flag is kept,
    // The row before the last is asked because it has a child, so depth is the only reason it
    // stays closed.
    EXPECT_FALSE(list.view()->isExpanded(list.model().indexOfRow(last - 1))); // but not shown
}

// Redraw off: no per-row view work; on: one reset that keeps the flags.
TEST(CTListBatching, FlagsSurviveTheBatchAndLargeListsStayLinear)
{
    CTList list;
    list.resize(300, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy inserted(&list.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&list.model(), &QAbstractItemModel::modelReset);

    // The work of the list's own walks; Qt's layout of the view is measured
    // in bench/ (the tree fill beside a plain QTreeView's).
    const platform::WorkCountScope work;
    list.setRedraw(false);
    list.clear();
    testenv::addChapterRows(list, 200);
    EXPECT_EQ(inserted.count(), 0);
    // Clearing may cause resets of its own, so the count is taken just before redraw comes back.
    const int resetsBefore = resets.count();
    list.setRedraw(true);
    EXPECT_EQ(resets.count(), resetsBefore + 1);
    QApplication::processEvents();
    // This allows 32 steps for each of the 20200 rows, 646400 in all. Walking the existing rows
    // for every row added would take about 204 million.
    EXPECT_LE(work.steps(), 32u * 200u * 101u) << "a walk of the rows for each row added, expanded or selected";

    ASSERT_EQ(list.rowCount(), 200 * 101);
    EXPECT_EQ(list.selectedCount(), 200);
    // A chapter takes 101 rows, so row 101 is the second chapter and row 102 the first row under
    // it.
    EXPECT_TRUE(list.view()->isExpanded(list.model().indexOfRow(101)));
    EXPECT_FALSE(list.view()->isExpanded(list.model().indexOfRow(102)));
    EXPECT_EQ(list.view()->selectionModel()->selectedRows().size(), 200);
    EXPECT_TRUE(list.view()->selectionModel()->isSelected(list.model().indexOfRow(102)));

    // A collapse by the user is kept in the model through the next reset.
    list.view()->collapse(list.model().indexOfRow(0));
    EXPECT_FALSE(list.isExpanded(0));
    list.sortTopLevel(0, false);
    // Descending order by plain text would put Chapter 99 first, so this also checks that the
    // numbers are compared as numbers or kept in their order of entry.
    EXPECT_EQ(list.rowText(0), QStringLiteral("Chapter 199"));
    // Chapter 0 moved to the end with all its rows, so its own row is 101 from the end. The
    // collapsed state must follow it there and not stay with row 0.
    const int chapter0 = int(list.rowCount()) - 101;
    EXPECT_EQ(list.rowText(chapter0), QStringLiteral("Chapter 0"));
    EXPECT_FALSE(list.view()->isExpanded(list.model().indexOfRow(chapter0)));
    EXPECT_TRUE(list.view()->isExpanded(list.model().indexOfRow(0)));
}

} // namespace
