// The main window's card windows on real cards: opening, activating,
// closing and trimming them, the history they write, the current card
// window, and the requests that reach them through the dispatcher.
#include "controller/CChildWnd.h"
#include "controller/DlgMain.h"
#include "controller/KnowledgeTreePane.h"
#include "controller/ProgramController.h"
#include "controller/ProgramFlags.h"
#include "controller/RequestDispatcher.h"
#include "controller/RequestQueue.h"
#include "editor/DlgChild.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/docking/DockDocument.h"
#include "platform/docking/DockFrame.h"
#include "platform/system/Clock.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/FakeMainWindowServices.h"
#include "tests/support/RecordingTreePane.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kCardWindowsNow = 1700000000;

struct CardWindowsTest : ::testing::Test
{
    platform::ManualClock clock{kCardWindowsNow * 1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScopedRecordingUi ui;
    FakeMainWindowServices services;
    ProgramController *pc = nullptr;
    std::unique_ptr<DlgMain> window;
    Chapter *chapter = nullptr;

    void SetUp() override
    {
        services.folder = testenv::freshFolder(QStringLiteral("cardwindows"));
        pc = &services.Controller();
        pc->installModelServices();
        window = std::make_unique<DlgMain>(*pc, services, startup::readCommandTail(QString(), services.folder));
        window->OnInitDialog();
        pc->Requests().Clear();
        chapter = pc->chapters().AddChapter(std::make_unique<Chapter>());
        chapter->SetPath(services.folder + QStringLiteral("one.chp"));
        for (int i = 0; i < 5; ++i) {
            auto card = chapter->NewCard();
            card->SetTitle(QStringLiteral("card %1").arg(i));
            chapter->InsertCard(card, nullptr, 2);
        }
        ui->clear();
    }
    void TearDown() override
    {
        window.reset();
        pc->chapters().CloseAllChapters();
    }

    Card *card(int i) const { return chapter->CardAt(i); }
    QString uid(int i) const { return card(i)->GetCompUID(); }
    bool open(int i) { return window->OpenCardAt(chapter, card(i), nullptr, false, QStringLiteral("CenterOnThisPoint")); }
    Card *currentCard() const
    {
        const DlgChild *child = DlgChild::Of(window->CurrentCardWindow());
        return child ? child->GetCard() : nullptr;
    }
    platform::DockDocument *document(int i) const { return window->GetDockControl()->findDocument(uid(i)); }
    void request(const QString &text)
    {
        pc->SendRequest(text);
        window->ProcessRequests();
    }
    // A recording Knowledge Tree whose rows are the chapter's cards.
    RecordingTreePane *installTree()
    {
        RecordingTreePane *tree = RecordingTreePane::InstallIn(window->Panes());
        if (tree)
            for (int i = 0; i < chapter->CardCount(); ++i)
                tree->rows << uid(i);
        return tree;
    }
    // The current window, as this window and the controller see it, agree.
    void expectCurrent(const Card *expected) const
    {
        EXPECT_EQ(currentCard(), expected);
        EXPECT_EQ(pc->Windows()->CurrentCardWindow(), DlgChild::Of(window->CurrentCardWindow()));
    }
};

TEST_F(CardWindowsTest, OpenedAndActivatedCardsBecomeCurrentWithHistory)
{
    ASSERT_TRUE(open(0));
    ASSERT_TRUE(open(1));
    EXPECT_EQ(window->GetCardWindowList().size(), 2);
    expectCurrent(card(1));
    EXPECT_EQ(document(1)->caption(), card(1)->DisplayTitle());
    EXPECT_EQ(window->History().Count(), 2);

    // Activating the open card: a notice, no second window, one more entry.
    request(Request(QStringLiteral("ActivateCard")).Text(QStringLiteral("CompUIDOfCard"), uid(0)));
    EXPECT_EQ(ui->noticeTexts(), QStringList{"Activating Card"});
    EXPECT_EQ(window->GetCardWindowList().size(), 2);
    expectCurrent(card(0));
    EXPECT_EQ(window->History().Count(), 3);

    request(Request(QStringLiteral("ActivateCard")).Text(QStringLiteral("CompUIDOfCard"), uid(2)));
    EXPECT_EQ(ui->noticeTexts(), (QStringList{"Activating Card", "Opening Card"}));
    EXPECT_EQ(window->FindCardWindowByName(uid(2)), 2);
    expectCurrent(card(2));
    Chapter *activeChapter = nullptr;
    Card *activeCard = nullptr;
    EXPECT_TRUE(window->GetActiveChapterAndCard(&activeChapter, &activeCard));
    EXPECT_EQ(activeCard, card(2));
    EXPECT_EQ(activeChapter, chapter);
}

TEST_F(CardWindowsTest, BackAndForwardActivateTheVisitedCardsWithoutNewEntries)
{
    open(0);
    open(1);
    window->ExecuteCommand(QStringLiteral("FileBack"));
    EXPECT_TRUE(window->skipNextHistoryEntry());
    window->ProcessRequests();
    expectCurrent(card(0));
    EXPECT_EQ(window->History().Count(), 2);
    window->ExecuteCommand(QStringLiteral("FileForward"));
    window->ProcessRequests();
    expectCurrent(card(1));
    EXPECT_EQ(window->History().Count(), 2);
    // At the end of the history nothing is queued.
    window->ExecuteCommand(QStringLiteral("FileForward"));
    EXPECT_TRUE(pc->Requests().IsEmpty());
}

// A step to a card that is gone activates nothing: the notice says so, and
// the next card opened is recorded all the same.
TEST_F(CardWindowsTest, BackToACardThatIsGoneLeavesTheNextVisitRecorded)
{
    const QString gone = QStringLiteral("123456-654321");
    open(0);
    auto entry = std::make_unique<CardHistoryEntry>();
    entry->cardUid = gone;
    window->History().Push(std::move(entry));
    open(1);
    ui->clear();
    window->ExecuteCommand(QStringLiteral("FileBack"));
    window->ProcessRequests();
    EXPECT_EQ(ui->noticeTexts(), QStringList{QStringLiteral("Failed to find card '%1' to open").arg(gone)});
    expectCurrent(card(1));
    open(2);
    EXPECT_FALSE(window->skipNextHistoryEntry());
    ASSERT_EQ(window->History().Count(), 3);
    EXPECT_EQ(window->History().At(window->History().CurrentIndex())->cardUid, uid(2));
    // Back from there reaches the card before the one that is gone.
    window->ExecuteCommand(QStringLiteral("FileBack"));
    window->ExecuteCommand(QStringLiteral("FileBack"));
    window->ProcessRequests();
    expectCurrent(card(0));
    EXPECT_EQ(window->History().Count(), 3);
}

TEST_F(CardWindowsTest, TheCurrentWindowNeverRefersToAClosedOne)
{
    open(0);
    open(1);
    open(2);
    // The learner closes the current window; the docking control makes
    // another active.
    document(2)->close();
    EXPECT_EQ(window->GetCardWindowList().size(), 2);
    ASSERT_NE(currentCard(), nullptr);
    EXPECT_NE(currentCard(), card(2));
    expectCurrent(currentCard());
    // A window that is not current closes without moving the current one.
    Card *before = currentCard();
    document(before == card(0) ? 1 : 0)->close();
    expectCurrent(before);
    window->GetDockControl()->closeAllDocuments();
    EXPECT_TRUE(window->GetCardWindowList().isEmpty());
    expectCurrent(nullptr);
    window->OnTimer(); // the tick finds no window
    expectCurrent(nullptr);
}

TEST_F(CardWindowsTest, DeleteCardClosesItsWindowBeforeTheCardIsFreed)
{
    open(0);
    open(1);
    const QString gone = uid(1);
    const Card *deleted = card(1);
    RecordingTreePane *tree = installTree();
    ASSERT_TRUE(tree);
    // When the window goes, its card is still in the chapter.
    int cardsWhenWindowWent = -1;
    bool cardStillThere = false;
    QObject::connect(DlgChild::Of(window->CurrentCardWindow()), &QObject::destroyed, [&] {
        cardsWhenWindowWent = chapter->CardCount();
        cardStillThere = chapter->CardAt(1) == deleted;
    });
    request(Request(QStringLiteral("DeleteCard")).Text(QStringLiteral("UIDOfCard"), gone));
    EXPECT_EQ(cardsWhenWindowWent, 5);
    EXPECT_TRUE(cardStillThere);
    EXPECT_EQ(chapter->CardCount(), 4);
    EXPECT_EQ(tree->calls.filter("DeleteCardRow"), QStringList{"DeleteCardRow " + gone + ' ' + gone});
    // The tree lets go of the gone card's row and marks the next current one.
    const qsizetype forgot = tree->calls.indexOf("ForgetCurrentRow");
    ASSERT_GE(forgot, 0);
    EXPECT_TRUE(tree->calls.mid(forgot).filter("MarkCurrentRow").value(0).startsWith("MarkCurrentRow " + uid(0)));
    EXPECT_EQ(window->FindCardWindowByName(gone), -1);
    EXPECT_FALSE(window->GetDockControl()->findDocument(gone));
    EXPECT_NE(currentCard(), nullptr);
    expectCurrent(currentCard());
    EXPECT_TRUE(ui->noticeTexts().contains(RequestDispatcher::kDeleted));

    // Requests still naming the card find nothing.
    ui->clear();
    request(Request(QStringLiteral("ActivateCard")).Text(QStringLiteral("CompUIDOfCard"), gone));
    request(Request(QStringLiteral("ChangeTitle"))
                .Text(QStringLiteral("CompUIDOfElement"), gone)
                .Text(QStringLiteral("NewName"), QStringLiteral("x")));
    request(Request(QStringLiteral("DeleteCard")).Text(QStringLiteral("UIDOfCard"), gone));
    EXPECT_EQ(ui->noticeTexts(),
              (QStringList{QStringLiteral("Failed to find card '%1' to open").arg(gone), RequestDispatcher::kDeleteFailed}));
    EXPECT_EQ(window->GetCardWindowList().size(), 1);
    EXPECT_EQ(chapter->CardCount(), 4);
}

// While a run walks the cards (an export, a print) no card is deleted
// under it: the busy box, and the card and its window stay.
TEST_F(CardWindowsTest, DeleteCardWhileARunWalksTheCardsIsRefused)
{
    open(1);
    ASSERT_TRUE(installTree());
    {
        const BusyScope busy(pc->flags());
        request(Request(QStringLiteral("DeleteCard")).Text(QStringLiteral("UIDOfCard"), uid(1)));
    }
    EXPECT_EQ(chapter->CardCount(), 5);
    EXPECT_EQ(window->GetCardWindowList().size(), 1);
    EXPECT_EQ(ui->boxTexts(), QStringList{ProgramFlags::busyText()});
    EXPECT_FALSE(pc->flags().isBusy());
}

// The chapter knows a card's children without the Knowledge Tree: with the
// pane closed a card with child cards is refused with the reason, and a card
// without any goes.
TEST_F(CardWindowsTest, DeleteCardWithoutTheTreeGoesByTheChaptersOwnChildren)
{
    ASSERT_EQ(window->KnowledgeTree(), nullptr);
    auto owned = chapter->NewCard();
    Card *child = owned.get();
    ASSERT_TRUE(chapter->InsertCard(owned, card(0), 0));
    const QString parent = uid(0);
    const QString childUid = child->GetCompUID();
    open(0);
    request(Request(QStringLiteral("DeleteCard")).Text(QStringLiteral("UIDOfCard"), parent));
    EXPECT_EQ(chapter->CardCount(), 6);
    EXPECT_EQ(window->GetCardWindowList().size(), 1);
    EXPECT_EQ(ui->boxTexts(), QStringList{KnowledgeTreePane::kHasChildrenMessage});
    EXPECT_EQ(ui->noticeTexts(), QStringList{RequestDispatcher::kDeleteFailed});

    ui->clear();
    ASSERT_EQ(chapter->IndexOfCard(child), 1);
    open(1);
    request(Request(QStringLiteral("DeleteCard")).Text(QStringLiteral("UIDOfCard"), childUid));
    ASSERT_EQ(chapter->CardCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(uid(i), childUid);
    EXPECT_EQ(window->FindCardWindowByName(childUid), -1);
    EXPECT_TRUE(ui->boxTexts().isEmpty());
    EXPECT_TRUE(ui->noticeTexts().contains(RequestDispatcher::kDeleted));
    // The parent may go now.
    ui->clear();
    open(0);
    request(Request(QStringLiteral("DeleteCard")).Text(QStringLiteral("UIDOfCard"), parent));
    EXPECT_EQ(chapter->CardCount(), 4);
    EXPECT_TRUE(ui->noticeTexts().contains(RequestDispatcher::kDeleted));
}

TEST_F(CardWindowsTest, ChangeTitleRetitlesTheCardAndItsWindow)
{
    open(3);
    RecordingTreePane *tree = installTree();
    ASSERT_TRUE(tree);
    const QString name = QStringLiteral("Rivers & <lakes>");
    request(Request(QStringLiteral("ChangeTitle"))
                .Text(QStringLiteral("CompUIDOfElement"), uid(3))
                .Text(QStringLiteral("NewName"), name));
    EXPECT_EQ(card(3)->Title(), name);
    EXPECT_EQ(document(3)->caption(), card(3)->DisplayTitle());
    EXPECT_EQ(tree->calls.filter("SetRowText"), QStringList{"SetRowText " + uid(3) + ' ' + card(3)->DisplayTitle()});
    EXPECT_FALSE(window->RetitleCardWindow(uid(4), name));
}

TEST_F(CardWindowsTest, TrimmingKeepsTheCurrentAndTheMostRecentlyActivatedOthers)
{
    pc->folders().Data().MaxNoOpenChildWindowsBeforeStartClosingInIdleTime = 1; // counts as 2
    for (int i = 0; i < 5; ++i) {
        clock.advanceMs(1000);
        open(i);
    }
    clock.advanceMs(1000);
    document(1)->activate();
    expectCurrent(card(1));
    window->ExecuteCommand(QStringLiteral("ViewDeleteExcessiveOpenChildWindows"));
    EXPECT_EQ(window->GetCardWindowList().size(), 2);
    EXPECT_GE(window->FindCardWindowByName(uid(1)), 0);
    EXPECT_GE(window->FindCardWindowByName(uid(4)), 0);
    EXPECT_EQ(window->GetDockControl()->documentCount(), 2);
    expectCurrent(card(1));
    // Saving the chapters belongs to the chapter commands, missing here.
    ASSERT_EQ(ui->noticeTexts().size(), 1);
    EXPECT_TRUE(ui->noticeTexts().first().endsWith(QStringLiteral(" is not available in this version.")));
    EXPECT_FALSE(ui->noticeTexts().first().contains(QStringLiteral("SaveChaptersForced")));
}

TEST_F(CardWindowsTest, QuickSwitchesSpareTheTreesRowPictures)
{
    open(0);
    open(1);
    RecordingTreePane *tree = installTree();
    ASSERT_TRUE(tree);
    tree->calls.clear();
    // Right after the other window was deactivated: no refresh.
    document(0)->activate();
    clock.advanceMs(600);
    // Closing clears the last deactivation: the next window refreshes.
    document(0)->close();
    // Each activation marks the new current card's row.
    const QStringList marks = tree->calls.filter("MarkCurrentRow");
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_EQ(marks.first(), "MarkCurrentRow " + uid(0) + " 0");
    EXPECT_TRUE(marks.contains("MarkCurrentRow " + uid(1) + " 1")) << marks.join('\n').toStdString();
}

TEST_F(CardWindowsTest, DefineHyperlinkModeCarriesIntoTheOpenedCard)
{
    open(0);
    // As the link command enters it: the program's mode and the current
    // window's own, so the window's tick does not take the mode back.
    pc->SetMode(ProgramController::DefineHyperlink, 0);
    DlgChild::Of(window->CurrentCardWindow())->SetLocalMode(DlgChild::DefineLink);
    open(1);
    EXPECT_EQ(DlgChild::Of(window->CurrentCardWindow())->GetLocalMode(), DlgChild::DefineLink);
    EXPECT_EQ(pc->GetMode(), ProgramController::DefineHyperlink);
}

TEST_F(CardWindowsTest, DockingEventsForOtherDocumentsChangeNothing)
{
    open(0);
    CChildWnd stranger;
    window->GetDockControl()->addDocument(QStringLiteral("1234567890123"), QStringLiteral("x"), &stranger);
    EXPECT_EQ(window->GetCardWindowList().size(), 1);
    expectCurrent(card(0));
    window->GetDockControl()->findDocument(QStringLiteral("1234567890123"))->close();
    EXPECT_EQ(window->GetCardWindowList().size(), 1);
    expectCurrent(card(0));
}

} // namespace
