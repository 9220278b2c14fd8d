#pragma once
// The real main window wired as the program wires it (the study panes, the
// workspace of card windows) on fake main-window services: the clock fixed,
// boxes recorded, and a fresh program folder and chapter folder for each
// case. start() builds the window; stop() takes it down again, so that the
// next start is the program's next run on the same folders.
#include "controller/DlgMain.h"
#include "controller/PaneRegistry.h"
#include "controller/WorkspaceWindows.h"
#include "tests/controller/ModelFixture.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/FakeMainWindowServices.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestIdeaTextRenderer.h"
#include "tools/StudyPanes.h"

#include <memory>
#include <optional>

struct MainWindowFixture : ::testing::Test
{
    platform::ManualClock clock{std::int64_t(ModelFixture::kNow) * 1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    // Installed by the cases whose ideas are drawn; before the services, so
    // that it outlives the window.
    std::optional<ScopedTestRenderer> renderer;
    FakeMainWindowServices services;
    QString folder;
    ProgramController *pc = nullptr;
    std::unique_ptr<DlgMain> window;
    std::unique_ptr<WorkspaceWindows> workspace;

    // The chapters go to a fresh "<name>-chapters", the program folder is a
    // fresh "<name>-home".
    explicit MainWindowFixture(const QString &name)
        : folder(testenv::freshFolder(name + QStringLiteral("-chapters")))
    {
        services.folder = testenv::freshFolder(name + QStringLiteral("-home"));
        pc = &services.Controller();
        pc->installModelServices();
    }
    ~MainWindowFixture() override
    {
        stop();
        pc->chapters().CloseAllChapters();
    }
    // `tail` is what follows the program on its command line.
    void start(const QString &tail = QString())
    {
        window = std::make_unique<DlgMain>(*pc, services, startup::readCommandTail(tail, services.folder));
        workspace = std::make_unique<WorkspaceWindows>(*window);
        studypanes::registerStudyPanes(window->Panes());
        window->OnInitDialog();
        pc->Requests().Clear();
    }
    void stop()
    {
        workspace.reset();
        window.reset();
    }
    // The UID text of the open card titled `title`; empty when none is.
    QString uidOf(const QString &title) const
    {
        for (const auto &chapter : pc->chapters().Chapters())
            if (Card *card = testchapters::findCard(*chapter, title))
                return card->GetCompUID();
        return {};
    }
};
