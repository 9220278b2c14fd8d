// The study docks through every way the frame rebuilds its panes: with the
// real windows, after Close All, after the reload of the built-in layout and
// after loading a layout file, the Knowledge Tree and the Revision and
// Testing window are hosted in their panes, shown and working.
#include "controller/CChildWnd.h"
#include "controller/ControllerServices.h"
#include "controller/DlgMain.h"
#include "controller/PaneRegistry.h"
#include "controller/TemplatePane.h"
#include "controller/ProgramController.h"
#include "controller/RequestQueue.h"
#include "controller/StartupRules.h"
#include "controller/WorkspaceWindows.h"
#include "editor/DlgChild.h"
#include "editor/IdeaTextCapture.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockHost.h"
#include "platform/docking/DockToolWindow.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Clock.h"
#include "tests/support/RecordingUiServices.h"
#include "platform/treelist/CTList.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestModelServices.h"
#include "tools/DlgKnowledgeTree.h"
#include "tools/DlgLibrary.h"
#include "tools/DlgRevisionAndTesting.h"
#include "tools/StudyPanes.h"
#include "tests/support/ManualClock.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kPanesNow = 1700000000;

// A card whose question has two answers due an hour ago, and a card with
// nothing due.
void writeDueChapter(const QString &path)
{
    auto chapter = std::make_unique<Chapter>();
    auto card = chapter->NewCard();
    platform::CMetaDraw scratch;
    const QList<Idea *> ideas = testchapters::addFranceQuestion(*card, scratch);
    for (Idea *to : {ideas[1], ideas[2]}) {
        Assoc *assoc = card->AddAssociation(scratch, ideas[0], to);
        ASSERT_TRUE(assoc);
        assoc->setSchedule(std::uint32_t(kPanesNow) - 3600, 2);
    }
    card->SetTitle(QStringLiteral("France"));
    ASSERT_TRUE(testchapters::keepDrawing(*card, scratch));
    ASSERT_TRUE(chapter->InsertCard(card, nullptr, 2));
    // A card with nothing due, which opens without offering a test.
    auto later = chapter->NewCard();
    platform::CMetaDraw other;
    const QString spain = QStringLiteral("Spain");
    later->SetFirstObject(later->AddIdea(other, QPoint(120, 120), &spain, false));
    later->SetTitle(spain);
    ASSERT_TRUE(testchapters::keepDrawing(*later, other));
    ASSERT_TRUE(chapter->InsertCard(later, nullptr, 2));
    chapter->SetPath(path);
    ASSERT_TRUE(chapter->ChooseNameAndCreate(true));
}

struct StudyPanesTest : ::testing::Test
{
    platform::ManualClock clock{kPanesNow * 1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    ScopedIdeaTextCapture renderer; // idea texts are drawn as the learner sees them
    QString folder = platform::AppPaths::programFolder();
    QString chapterPath = testenv::freshFolder(QStringLiteral("study-panes")) + QStringLiteral("due.chp");
    std::unique_ptr<ProgramController> pc;
    std::unique_ptr<ControllerServices> services;
    std::unique_ptr<DlgMain> window;
    std::unique_ptr<WorkspaceWindows> workspace;

    StudyPanesTest()
    {
        pc = std::make_unique<ProgramController>(folder);
        pc->installModelServices();
        EXPECT_TRUE(pc->folders().LoadInstanceData());
        pc->folders().Data().SplashScreen = false;
        services = std::make_unique<ControllerServices>(*pc);
        window = std::make_unique<DlgMain>(*pc, *services, startup::readCommandTail(QString(), folder));
        workspace = std::make_unique<WorkspaceWindows>(*window);
        studypanes::registerStudyPanes(window->Panes());
        DlgChild::installCardWindowFactory();
        window->OnInitDialog();
        window->resize(1400, 900);
        window->show();
    }
    ~StudyPanesTest() override
    {
        window->close();
        workspace.reset();
        window.reset();
        CChildWnd::setCardWindowFactory({});
        pc->Shutdown();
    }

    void runRequests()
    {
        for (int i = 0; i < 5 && !pc->Requests().IsEmpty(); ++i)
            window->ProcessRequests();
    }
    void openChapter()
    {
        ui->pushFiles({chapterPath});
        window->ExecuteCommand(QStringLiteral("FileOpen"));
        runRequests();
    }

    // The pane `key` shows the registry's window for it; that window, or null.
    QWidget *shownPane(const QString &key)
    {
        platform::DockToolWindow *pane = window->GetDockControl()->toolWindow(key);
        QWidget *made = window->Panes().Window(key);
        EXPECT_TRUE(pane && made) << key.toStdString();
        if (!pane || !made)
            return nullptr;
        EXPECT_TRUE(pane->hostedObject() && pane->hostedObject()->hWnd() == made) << key.toStdString();
        QApplication::processEvents();
        EXPECT_TRUE(pane->dockWidget()->isVisible()) << key.toStdString();
        EXPECT_TRUE(made->isVisible()) << key.toStdString();
        return made->isVisible() ? made : nullptr;
    }

    // Both panes are there and do their work on the chapter opened again:
    // the due count shows, and the card's row opens the card.
    void expectWorkingPanes(const char *after)
    {
        SCOPED_TRACE(after);
        openChapter();
        ASSERT_EQ(pc->chapters().Chapters().size(), 1u);
        auto *revision = qobject_cast<DlgRevisionAndTesting *>(shownPane(DlgRevisionAndTesting::kDockName));
        auto *tree = qobject_cast<DlgKnowledgeTree *>(shownPane(KnowledgeTreePane::kPaneKey));
        ASSERT_TRUE(revision && tree);
        // The template panes share a tab group, so one of them is behind the other.
        for (const QString &key : {TemplatePane::kCardsKey, TemplatePane::kIdeasKey}) {
            platform::DockToolWindow *pane = window->GetDockControl()->toolWindow(key);
            QWidget *made = window->Panes().Window(key);
            ASSERT_TRUE(pane && made) << key.toStdString();
            EXPECT_TRUE(pane->hostedObject() && pane->hostedObject()->hWnd() == made) << key.toStdString();
        }
        EXPECT_TRUE(pc->flags().defaultCardCanvas() && pc->flags().defaultIdeaCanvas());
        EXPECT_EQ(revision->Edit(DlgRevisionAndTesting::kDue)->text(), QStringLiteral("1")); // one card due

        const Card *card = testchapters::findCard(*pc->chapters().Chapters()[0], QStringLiteral("Spain"));
        ASSERT_TRUE(card);
        const int row = tree->rowOfUid(card->GetCompUID());
        ASSERT_GE(row, 0);
        tree->List().clearSelection();
        tree->List().setSelected(row, true);
        Q_EMIT tree->List().rowDoubleClicked();
        runRequests();
        EXPECT_EQ(workspace->activeCardUid(), card->GetCompUID());
    }
};

TEST_F(StudyPanesTest, EveryWayOfRebuildingTheDocksKeepsBothPanesWorking)
{
    writeDueChapter(chapterPath);
    expectWorkingPanes("start-up");

    window->ExecuteCommand(QStringLiteral("FileCloseAll"));
    ASSERT_TRUE(pc->chapters().Chapters().empty());
    expectWorkingPanes("Close All");

    window->ExecuteCommand(QStringLiteral("ViewReloadDefault"));
    ASSERT_TRUE(pc->chapters().Chapters().empty());
    expectWorkingPanes("the reload of the built-in layout");

    const QString layout = folder + QStringLiteral("mine.qlx");
    ui->pushText(layout);
    window->ExecuteCommand(QStringLiteral("FileSaveLayout"));
    ASSERT_TRUE(QFileInfo::exists(layout));
    pc->SendRequest(Request(QStringLiteral("LoadAndActivateLayout")).Text(QStringLiteral("FilenameOfLayout"), layout));
    runRequests();
    expectWorkingPanes("loading a layout file");
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->boxTexts().join(u'\n').toStdString();
}

// Each pane has one recipe; a second registration of a key is a fault of
// the program, not a second window.
TEST_F(StudyPanesTest, APaneIsRegisteredOnce)
{
    PaneRegistry &panes = window->Panes();
    EXPECT_EQ(panes.Keys(), (QStringList{KnowledgeTreePane::kPaneKey, DlgRevisionAndTesting::kDockName,
                                         TemplatePane::kCardsKey, TemplatePane::kIdeasKey, DlgLibrary::kDockName}));
    EXPECT_EQ(panes.Caption(DlgRevisionAndTesting::kDockName), QStringLiteral("Revision and Testing"));
    const auto make = [](const PaneRegistry::Context &) { return std::make_unique<QWidget>(); };
    EXPECT_THROW(panes.Register({DlgRevisionAndTesting::kDockName, QStringLiteral("Again"), make}), std::logic_error);
    EXPECT_THROW(panes.Register({QString(), QStringLiteral("No key"), make}), std::logic_error);
    EXPECT_THROW(panes.Register({QStringLiteral("Later"), QStringLiteral("No factory"), {}}), std::logic_error);
    EXPECT_EQ(panes.Host(QStringLiteral("Nobody's")), nullptr);
}

} // namespace
