#pragma once
// The whole main window as the program builds it (the idea editor and the
// pickers, the chapters and layouts, the Revision and Testing window), on a
// chapter file with one card of two joined ideas, opened in its card window.
// Boxes and notices are recorded; the clock is fixed.
#include "controller/CChildWnd.h"
#include "controller/ControllerServices.h"
#include "controller/DlgMain.h"
#include "controller/ProgramController.h"
#include "controller/StartupRules.h"
#include "controller/WorkspaceWindows.h"
#include "editor/DlgChild.h"
#include "editor/IdeaTextCapture.h"
#include "editor/MainEditorWindows.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasView.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Clock.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestModelServices.h"
#include "controller/PaneRegistry.h"
#include "tools/DlgRevisionAndTesting.h"
#include "tools/StudyPanes.h"
#include "tests/support/ManualClock.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace programwindowtest {

class ProgramWindowFixture : public ::testing::Test
{
protected:
    static constexpr std::int64_t kNow = 1700000000;

    void SetUp() override
    {
        folder = platform::AppPaths::programFolder();
        // Each case starts from the files a fresh program folder holds.
        removeOwnFiles();
        QImage prompt(40, 10, QImage::Format_RGB32);
        prompt.fill(Qt::white);
        prompt.save(folder + QStringLiteral("DefaultNewDataPrompt.bmp"), "BMP");
        pc.emplace(folder);
        pc->installModelServices();
        ASSERT_TRUE(pc->folders().LoadInstanceData());
        pc->folders().Data().SplashScreen = false;
        renderer.emplace();
        path = folder + QStringLiteral("road.chp");
        writeChapter();
        auto opened = std::make_unique<Chapter>();
        opened->SetPath(path);
        ASSERT_TRUE(opened->Load());
        chapter = pc->chapters().AddChapter(std::move(opened));
        services.emplace(*pc);
        window.emplace(*pc, *services, startup::readCommandTail(commandTail, folder));
        editing.emplace(*window);
        workspace.emplace(*window);
        pc->setRequestProcessor([this] { window->OnTimer(); });
        DlgChild::installCardWindowFactory();
        studypanes::registerStudyPanes(window->Panes());
        if (beforeInit)
            beforeInit();
        window->OnInitDialog();
        revision = window->Panes().Window<DlgRevisionAndTesting>(DlgRevisionAndTesting::kDockName);
        ASSERT_TRUE(revision);
        window->resize(1400, 900);
        window->show();
        // The idea editor closes when its window loses the focus, so the
        // main window is the active one, as the learner's is.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&*window));
        QApplication::processEvents();
        ui->clear();
    }
    void TearDown() override
    {
        if (window && !window->IsClosed())
            window->close();
        pc->setRequestProcessor({});
        CChildWnd::setCardWindowFactory({});
        revision = nullptr;
        workspace.reset();
        editing.reset();
        window.reset();
        services.reset();
        pc->Shutdown();
        renderer.reset();
        pc.reset();
        // Nor does a case leave its layouts to the tests after it.
        removeOwnFiles();
    }
    void removeOwnFiles()
    {
        for (const char *name : {"mcf.ini", "ColorPallete.ocx", "road.chp", "latestlayout.qlx", "DSLLatest.dsl",
                                 "LLTree.ini", "NewLLFiles.ini"})
            QFile::remove(folder + QLatin1String(name));
    }

    // Opens the card through the dispatcher, as the Knowledge Tree does.
    DlgChild *openCard()
    {
        // A command may have closed the chapter: it is opened again.
        chapter = nullptr;
        for (const auto &open : pc->chapters().Chapters())
            if (open->GetPath() == path)
                chapter = open.get();
        if (!chapter) {
            auto opened = std::make_unique<Chapter>();
            opened->SetPath(path);
            if (!opened->Load())
                return nullptr;
            chapter = pc->chapters().AddChapter(std::move(opened));
        }
        if (chapter->CardCount() == 0)
            return nullptr;
        Card *card = chapter->CardAt(0);
        pc->SendRequest(QStringLiteral("<RequestType>ActivateCard</RequestType><CompUIDOfCard>%1</CompUIDOfCard>")
                            .arg(card->GetCompUID()));
        for (int i = 0; i < 5 && !DlgChild::Of(window->CurrentCardWindow()); ++i)
            window->OnTimer();
        ticks(5); // what the opening queued after it (the view's centre) is done too
        return DlgChild::Of(window->CurrentCardWindow());
    }
    void ticks(int n = 3)
    {
        for (int i = 0; i < n; ++i)
            window->OnTimer();
        QApplication::processEvents();
    }

    // What a case sets before SetUp: the command line and what is done
    // just before the window's start-up.
    QString commandTail;
    std::function<void()> beforeInit;

    platform::ManualClock clock{kNow * 1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    QString folder, path;
    std::optional<ProgramController> pc;
    std::optional<ScopedIdeaTextCapture> renderer;
    std::optional<ControllerServices> services;
    std::optional<DlgMain> window;
    std::optional<MainEditorWindows> editing;
    std::optional<WorkspaceWindows> workspace;
    DlgRevisionAndTesting *revision = nullptr; // the pane's, owned by the main window
    Chapter *chapter = nullptr;

    // Texts of further ideas on the card, each joined from the question.
    virtual QStringList moreIdeaTexts() const { return {}; }

private:
    void writeChapter()
    {
        auto c = std::make_unique<Chapter>();
        auto card = c->NewCard();
        platform::CMetaDraw scratch;
        const QList<Idea *> ideas = testchapters::addQuestion(*card, scratch, QStringLiteral("Capital of France?"),
                                                              {{QStringLiteral("Paris"), QPoint(460, 120)}});
        Idea *question = ideas[0];
        card->AddAssociation(scratch, question, ideas[1]);
        const QStringList more = moreIdeaTexts();
        for (qsizetype i = 0; i < more.size(); ++i) {
            Idea *idea = card->AddIdea(scratch, QPoint(460, 300 + 160 * int(i)), &more[i], false);
            card->AddAssociation(scratch, question, idea);
        }
        card->SetTitle(QStringLiteral("France"));
        card->SetView(0.0f, 0.0f, 1.0f);
        EXPECT_TRUE(testchapters::keepDrawing(*card, scratch));
        EXPECT_TRUE(c->InsertCard(card, nullptr, 2));
        c->SetPath(path);
        EXPECT_TRUE(c->ChooseNameAndCreate(true));
    }
};

} // namespace programwindowtest
