// The main window's tool bar in the whole program: the text size combo's
// choices become commands (a click that echoes the program's own change is
// passed over), and the one colour picker stays in the popup that holds it
// while another colour popup asks for it.
#include "ProgramWindowFixture.h"

#include "editor/DlgIdeaEdit.h"
#include "editor/PickerPopups.h"
#include "model/TimeStamp.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockPopup.h"
#include "platform/docking/DockTool.h"
#include "platform/richedit/CIdeaRichEdit.h"

namespace {

using programwindowtest::ProgramWindowFixture;

// Adds short cuts to the whole-program fixture for reaching tools, clicking them and finding combo
// items.
class ToolBar : public ProgramWindowFixture
{
protected:
    platform::DockFrame &frame() { return *window->GetDockControl(); }
    void click(const QString &tool)
    {
        frame().clickTool(frame().tool(tool), frame().mapToGlobal(QPoint(200, 40)));
        // Lets work queued by the click finish before the test looks at its effect.
        QApplication::processEvents();
    }
    // The 1-based item of the size combo whose caption is `size`.
    int sizeItem(int size)
    {
        const platform::DockTool *combo = frame().tool(QStringLiteral("TextEditSizeCombo"));
        // Finds the item by selecting each in turn and comparing its key, such as TextSize12. This
        // moves the combo's selection, so a caller must select the item it wants afterwards. 0
        // means no item matched.
        for (int i = 1; i <= combo->itemCount(); ++i) {
            frame().tool(QStringLiteral("TextEditSizeCombo"))->select(i);
            if (combo->selectedKey() == QStringLiteral("TextSize%1").arg(size))
                return i;
        }
        return 0;
    }
    Idea *firstIdea(Card &card)
    {
        const QList<Idea *> ideas = testchapters::liveIdeas(card);
        return ideas.isEmpty() ? nullptr : ideas.front();
    }
};

// A choice made less than 2000 ms after the program's own change to the combo counts as an echo;
// from 2000 ms on it runs.
TEST_F(ToolBar, ASizeChosenInTheComboRunsItsCommandUnlessItEchoesTheProgramsOwnChange)
{
    DlgChild *child = openCard();
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->StartEditIdeaText(firstIdea(*child->GetCard()), nullptr, false));
    ticks();
    DlgIdeaEdit &editor = editing->Editor();
    ASSERT_TRUE(editor.IsOpen());
    platform::DockTool *sizes = frame().tool(QStringLiteral("TextEditSizeCombo"));
    ASSERT_TRUE(sizes);
    const int twelve = sizeItem(12), twenty = sizeItem(20);
    ASSERT_GT(twelve, 0);
    ASSERT_GT(twenty, 0);
    editor.RichEdit().selectAll();

    // The rows build on each other, since the text keeps its size between them: the echo of 20
    // leaves the 12 of the first row, and the empty selection leaves the 20 of the third.
    struct Case
    {
        const char *what;
        std::int64_t msSinceProgramChange;
        int item;
        int size;
    } cases[] = {
        {"well after the program's change: the choice runs", 5000, twelve, 12},
        {"1999 ms after it: the echo is passed over", 1999, twenty, 12},
        {"2000 ms after it: the choice runs", 2000, twenty, 20},
        {"no item selected: nothing runs", 5000, 0, 20},
    };
    for (const Case &c : cases) {
        // Marks a change by the program at the present time; moving the manual clock on then sets
        // the exact age the click sees.
        pc->flags().noteComboChange();
        clock.advanceMs(c.msSinceProgramChange);
        sizes->select(c.item);
        click(QStringLiteral("TextEditSizeCombo"));
        ASSERT_TRUE(editor.IsOpen()) << c.what;
        // Selects the whole text again, so that the size read here and the next row's command
        // cover all of it.
        editor.RichEdit().selectAll();
        EXPECT_EQ(editor.RichEdit().GetFontSize(), c.size) << c.what;
    }
}

TEST_F(ToolBar, TheColourPickerStaysInTheLinePopupWhileItIsOpen)
{
    ASSERT_TRUE(openCard());
    PickerPopups &pickers = editing->Pickers();
    click(QStringLiteral("IdeaEnhancersLineColorPopup"));
    ASSERT_EQ(pickers.colorPopup(), QStringLiteral("fPickerLineColor"));
    platform::DockPopup *line = frame().popup(QStringLiteral("fPickerLineColor"));
    ASSERT_TRUE(line);
    // Remembered so that the end of the test can show that the very same picker object moved to
    // the fill popup.
    const auto *host = line->hostedObject();
    ASSERT_TRUE(host);

    // The fill popup asked for while the line popup is still up.
    pickers.OnToolPopup(QStringLiteral("IdeaEnhancersFillColorPopup"));
    EXPECT_EQ(pickers.colorPopup(), QStringLiteral("fPickerLineColor"));
    EXPECT_EQ(line->hostedObject(), host);
    EXPECT_EQ(frame().popup(QStringLiteral("fPickerFillColor"))->hostedObject(), nullptr);

    // Hiding the line popup gives the picker up once events have run. Only then does the same
    // request, passed over above, move it to the fill popup.
    line->hide();
    QApplication::processEvents();
    EXPECT_EQ(line->hostedObject(), nullptr);
    pickers.OnToolPopup(QStringLiteral("IdeaEnhancersFillColorPopup"));
    EXPECT_EQ(pickers.colorPopup(), QStringLiteral("fPickerFillColor"));
    EXPECT_EQ(frame().popup(QStringLiteral("fPickerFillColor"))->hostedObject(), host);
}

} // namespace
