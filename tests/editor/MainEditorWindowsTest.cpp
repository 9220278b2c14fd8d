// The idea editor and the pickers made with the study program's main window.
#include "controller/DlgMain.h"
#include "controller/ProgramController.h"
#include "controller/RequestQueue.h"
#include "controller/StartupRules.h"
#include "editor/DlgChild.h"
#include "editor/DlgIdeaEdit.h"
#include "editor/DlgPickColor.h"
#include "editor/DlgPickZoom.h"
#include "editor/MainEditorWindows.h"
#include "editor/PickerPopups.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/ExceptionLog.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockHost.h"
#include "platform/docking/DockPopup.h"
#include "platform/system/Clock.h"
#include "platform/system/ColorRef.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/FakeMainWindowServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ManualClock.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// The members are built in declaration order, so the manual clock exists before the scope that
// installs it, and both come before the recording UI and the fake services. They are destroyed in
// reverse, so the services go first.
struct MainEditorWindowsTest : ::testing::Test
{
    platform::ManualClock clock{std::int64_t(1700000000) * 1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    FakeMainWindowServices pc;

    void SetUp() override
    {
        // Runs before each test body, so throttling left over from an earlier test in the same
        // process cannot affect this one.
        resetExceptionThrottle();
        pc.folder = testenv::freshFolder(QStringLiteral("maineditors"));
    }
};

TEST_F(MainEditorWindowsTest, TheEditorAndThePickersServeTheMainWindowWhileItLives)
{
    // The window is declared outside the inner block so that it outlives the editor and pickers.
    // The checks after the block depend on that.
    auto window = std::make_unique<DlgMain>(pc.Controller(), pc, startup::readCommandTail(QString(), pc.folder));
    {
        // Made before the main window starts, as the program does.
        MainEditorWindows editing(*window);
        window->OnInitDialog();
        // The window and the static accessor of the card window class must hand out the same
        // editor. It exists from the start but stays closed until something opens it.
        EXPECT_EQ(window->IdeaEditor(), &editing.Editor());
        EXPECT_EQ(DlgChild::IdeaEditor(), &editing.Editor());
        EXPECT_FALSE(editing.Editor().IsOpen());

        // The palette goes into the popup that is about to show.
        platform::DockFrame &frame = *window->GetDockControl();
        frame.clickTool(frame.tool(QStringLiteral("IdeaEnhancersFillColorPopup")), frame.mapToGlobal(QPoint(10, 10)));
        ASSERT_NE(editing.Pickers().ColorPicker(), nullptr);
        // The popup is looked up after the click, and its hosted window must be the palette
        // itself, not a second copy.
        platform::DockPopup *fill = frame.popup(QStringLiteral("fPickerFillColor"));
        ASSERT_NE(fill, nullptr);
        ASSERT_NE(fill->hostedObject(), nullptr);
        EXPECT_EQ(fill->hostedObject()->hWnd(), editing.Pickers().ColorPicker());
        fill->hide();

        // The dispatcher's calls reach the pickers.
        ASSERT_EQ(window->Pickers(), &editing);
        window->Pickers()->QueueAddedColour(1193046u);
        // 1193046 is 0x123456. Its three low bytes all differ, so a conversion that swapped colour
        // channels would not compare equal.
        EXPECT_TRUE(editing.Pickers().ColorPicker()->swatchColors().contains(1193046u));
        EXPECT_EQ(editing.Pickers().ColorPicker()->recentColor(), 1193046u);
        EXPECT_FALSE(window->Pickers()->SyncZoomPicker()) << "no card window is current";
        EXPECT_NE(editing.Pickers().ZoomPicker(), nullptr);
    }
    // The end of the block destroyed the editor and pickers while the window still lives. All
    // three accessors must now give null instead of a dangling pointer.
    EXPECT_EQ(window->IdeaEditor(), nullptr);
    EXPECT_EQ(DlgChild::IdeaEditor(), nullptr);
    EXPECT_EQ(window->Pickers(), nullptr);
    window->close();
}

// The zoom picker follows the card window that becomes current, and the
// colour a learner adds through the Add Color popup reaches the palette.
TEST_F(MainEditorWindowsTest, ThePickersFollowTheCurrentCardAndTheAddedColour)
{
    auto window = std::make_unique<DlgMain>(pc.Controller(), pc, startup::readCommandTail(QString(), pc.folder));
    MainEditorWindows editing(*window);
    window->OnInitDialog();
    ProgramController &controller = pc.Controller();
    controller.installModelServices();
    Chapter *chapter = controller.chapters().AddChapter(std::make_unique<Chapter>());
    chapter->SetPath(pc.folder + QStringLiteral("zoom.chp"));
    // The two zooms differ, so a picker that kept the previous card's position would be noticed.
    for (const float zoom : {1.5f, 0.5f}) {
        auto card = chapter->NewCard();
        card->SetView(0.0f, 0.0f, zoom);
        chapter->InsertCard(card, nullptr, 2);
    }
    editing.Pickers().createPopups();
    // The first two passes open a window for each card. The third finds card 0 already open and
    // only activates it, so the picker has to follow activation as well as opening. With a canvas
    // zoom of 1.5 the expected position is 150.
    for (const int i : {0, 1, 0}) {
        Card *card = chapter->CardAt(i);
        if (window->FindCardWindowByName(card->GetCompUID()) < 0)
            ASSERT_TRUE(window->OpenCardAt(chapter, card, nullptr, false, QStringLiteral("TopLeft")));
        else
            window->GetDockControl()->findDocument(card->GetCompUID())->activate();
        const DlgChild *child = DlgChild::Of(window->CurrentCardWindow());
        ASSERT_TRUE(child && child->GetCard() == card);
        EXPECT_EQ(editing.Pickers().ZoomPicker()->Position(), qRound(child->GetCanvas().GetZoom() * 100)) << i;
    }

    // The colour is queued as the answer to the colour dialog, so it must be there before the
    // request is processed.
    ui->pushColour(platform::toQColor(0x00336699u));
    controller.SendRequest(Request(QStringLiteral("AddColor")).Text(QStringLiteral("ColorReferringTo"),
                                                                     QStringLiteral("TextColor")));
    window->ProcessRequests();
    ASSERT_NE(editing.Pickers().ColorPicker(), nullptr);
    EXPECT_EQ(editing.Pickers().ColorPicker()->recentColor(), 0x00336699u);
    // The card windows close before the chapters whose cards they show, and the main window closes
    // last.
    window->CloseAllCardWindows();
    controller.chapters().CloseAllChapters();
    window->close();
}

} // namespace
