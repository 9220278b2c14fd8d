// The idea editor and the pickers made with the study program's main window.
#include "controller/DlgMain.h"
#include "controller/StartupRules.h"
#include "editor/DlgChild.h"
#include "editor/DlgIdeaEdit.h"
#include "editor/DlgPickColor.h"
#include "editor/DlgPickZoom.h"
#include "editor/MainEditorWindows.h"
#include "editor/PickerPopups.h"
#include "model/ExceptionLog.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockHost.h"
#include "platform/docking/DockPopup.h"
#include "platform/system/Clock.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/FakeMainWindowServices.h"
#include "tests/support/TestEnv.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

struct MainEditorWindowsTest : ::testing::Test
{
    platform::ManualClock clock{std::int64_t(1700000000) * 1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    FakeMainWindowServices pc;

    void SetUp() override
    {
        ResetExceptionThrottle();
        pc.folder = testenv::freshFolder(QStringLiteral("maineditors"));
    }
};

TEST_F(MainEditorWindowsTest, TheEditorAndThePickersServeTheMainWindowWhileItLives)
{
    auto window = std::make_unique<DlgMain>(pc.Controller(), pc, startup::ReadCommandTail(QString(), pc.folder));
    {
        // Made before the main window starts, as the program does.
        MainEditorWindows editing(*window);
        window->OnInitDialog();
        EXPECT_EQ(window->IdeaEditor(), &editing.Editor());
        EXPECT_EQ(DlgChild::IdeaEditor(), &editing.Editor());
        EXPECT_FALSE(editing.Editor().IsOpen());

        // The palette goes into the popup that is about to show.
        platform::DockFrame &frame = *window->GetDockControl();
        frame.clickTool(frame.tool(QStringLiteral("IdeaEnhancersFillColorPopup")), frame.mapToGlobal(QPoint(10, 10)));
        ASSERT_NE(editing.Pickers().ColorPicker(), nullptr);
        platform::DockPopup *fill = frame.popup(QStringLiteral("fPickerFillColor"));
        ASSERT_NE(fill, nullptr);
        ASSERT_NE(fill->hostedObject(), nullptr);
        EXPECT_EQ(fill->hostedObject()->hWnd(), editing.Pickers().ColorPicker());
        fill->hide();

        // The dispatcher's operations reach the pickers.
        EXPECT_TRUE(window->RunOperation(QStringLiteral("QueueAddedColor"), QStringLiteral("1193046")));
        EXPECT_TRUE(editing.Pickers().ColorPicker()->SwatchColors().contains(1193046u));
        EXPECT_EQ(editing.Pickers().ColorPicker()->RecentColor(), 1193046u);
        EXPECT_FALSE(window->RunOperation(QStringLiteral("SyncZoomPicker"))) << "no card window is current";
        EXPECT_NE(editing.Pickers().ZoomPicker(), nullptr);
    }
    EXPECT_EQ(window->IdeaEditor(), nullptr);
    EXPECT_EQ(DlgChild::IdeaEditor(), nullptr);
    EXPECT_FALSE(window->HasOperation(QStringLiteral("QueueAddedColor")));
    window->close();
}

} // namespace
